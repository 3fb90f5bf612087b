// The first number, copies and remarks of each document kind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "SettingsFixture.h"
#include "issuing/mdlMismachim.h"
#include "settings/documentsettings.h"
#include "settings/frmMisparRishon.h"
#include "platform/TypedText.h"

using namespace kem;
using namespace kem::test;

namespace {

class KindSettings : public SettingsTest {
protected:
    RecHms hms(int kind) {
        RecHms r{};
        gHmsFile.read(kind, r);
        return r;
    }
    void oneDocument(const char* head) {
        file.drive().writeFile(gMismachPath + QLatin1String(head), QByteArray(1024, '\0'));
    }
    void choose(frmMisparRishon& w, int index) {
        auto* cbo = Child<QComboBox>(&w, "cboChoose");
        cbo->setCurrentIndex(index);
        w.cboChooseClick();
    }
    void ctrlKey(QWidget* target, int key, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, key, mods), release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
};

TEST_F(KindSettings, StoringAKindWritesItsRecordAndFirstNumber) {
    frmMisparRishon w;
    auto* first = Child<QLineEdit>(&w, "txtMisparRishon");
    auto* copies = Child<QLineEdit>(&w, "txtOtek");
    auto* save = Child<QPushButton>(&w, "cmdShmor");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(first->isHidden());

    choose(w, kMismachHesh);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(first->isEnabled());
    EXPECT_EQ(first->text(), QStringLiteral("0"));
    first->setText(QStringLiteral("1001"));
    copies->setText(QStringLiteral("12"));
    const QString longRemark = QString(70, QChar(u'א'));
    Child<QLineEdit>(&w, "txtRemark(0)")->setText(longRemark);  // the box takes 60
    Child<QLineEdit>(&w, "txtRemark(7)")->setText(QStringLiteral("שורה אחרונה"));
    w.cmdShmorClick();

    EXPECT_TRUE(ui.shown.isEmpty());
    const QByteArray rec = recordBytes(gMismachPath + QStringLiteral("hms"), 1024, kMismachHesh);
    EXPECT_EQ(rec.left(4), QByteArray::fromHex("E9030000"));
    EXPECT_EQ(rec.mid(4, 1), QByteArray("1"));
    EXPECT_EQ(hms(kMismachHesh).remarks[0].str(), QString(60, QChar(u'א')));
    EXPECT_EQ(hms(kMismachHesh).remarks[7].trimmed(), QStringLiteral("שורה אחרונה"));
    EXPECT_EQ(gFirstNumbers[kMismachHesh - 1], 1001);
    // Back to the prompt.
    EXPECT_EQ(Child<QComboBox>(&w, "cboChoose")->currentIndex(), 0);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(first->isHidden());

    // The kind is shown as stored; issuing numbers its first document from it.
    choose(w, kMismachHesh);
    EXPECT_EQ(first->text(), QStringLiteral("1001"));
    EXPECT_EQ(copies->text(), QStringLiteral("1"));
    OpenMismachHesh();
    EXPECT_EQ(NextMismachNumber(), 1001);
    CloseMismachFiles();

    // A kind never stored shows an empty copies box: what is typed into it is
    // what is stored, as it is when a blank stands before it.
    choose(w, kMismachKabala);
    EXPECT_EQ(copies->text(), QString());
    copies->end(false);
    copies->insert(QStringLiteral("2"));
    w.cmdShmorClick();
    EXPECT_EQ(hms(kMismachKabala).copies.str(), QStringLiteral("2"));
    EXPECT_EQ(StoreKindSettings(kMismachKabala, QStringLiteral("0"), QStringLiteral(" 3"), {}), StoreKindResult::Stored);
    EXPECT_EQ(hms(kMismachKabala).copies.str(), QStringLiteral("3"));
}

// The boxes take what their fields keep, as the user types and pastes: the
// copies one digit (a letter was stored as "x" copies without a word), a
// remark line the 60 characters of code page 1255 its field holds; what
// does not fit is refused with the note why, and nothing is cut unseen.
TEST_F(KindSettings, TheBoxesTakeWhatTheirFieldsKeep) {
    frmMisparRishon w;
    w.show();
    QApplication::setActiveWindow(&w);
    choose(w, kMismachHesh);
    auto* copies = Child<QLineEdit>(&w, "txtOtek");
    auto* remark = Child<QLineEdit>(&w, "txtRemark(1)");
    copies->clear();
    const auto key = [](QLineEdit* box, const QString& text, Qt::KeyboardModifiers m = Qt::NoModifier, int k = 0) {
        box->setFocus();
        QKeyEvent down(QEvent::KeyPress, k, m, text), up(QEvent::KeyRelease, k, m, text);
        QApplication::sendEvent(box, &down);
        QApplication::sendEvent(box, &up);
    };
    const auto paste = [&](QLineEdit* box, const QString& text) {
        QApplication::clipboard()->setText(text);
        key(box, QStringLiteral("\x16"), Qt::ControlModifier, Qt::Key_V);
    };
    const struct {
        QLineEdit* box;
        bool pasted;
        QString typed, after, note;
    } cases[] = {
        {copies, false, QStringLiteral("x"), QString(), QStringLiteral("בשדה זה רק ספרות")},
        {copies, true, QStringLiteral("x"), QString(), QStringLiteral("בשדה זה רק ספרות")},
        {copies, true, QStringLiteral("12"), QString(), QStringLiteral("ההדבקה לא נקלטה: בשדה זה תו אחד בלבד")},
        {copies, false, QStringLiteral("3"), QStringLiteral("3"), QString()},
        {copies, false, QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("בשדה זה תו אחד בלבד")},
        {remark, true, QString(59, QChar(u'ב')), QString(59, QChar(u'ב')), QString()},
        {remark, false, QStringLiteral("ع"), QString(59, QChar(u'ב')), QStringLiteral("התו \"ع\" אינו מתקבל בשדה זה")},
        {remark, true, QStringLiteral("גד"), QString(59, QChar(u'ב')),
         QStringLiteral("ההדבקה לא נקלטה: בשדה זה עד 60 תווים")},
        {remark, false, QStringLiteral("ג"), QString(59, QChar(u'ב')) + QChar(u'ג'), QString()},
        {remark, false, QStringLiteral("ד"), QString(59, QChar(u'ב')) + QChar(u'ג'),
         QStringLiteral("בשדה זה עד 60 תווים")},
    };
    for (const auto& c : cases) {
        if (c.pasted)
            paste(c.box, c.typed);
        else
            key(c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.after) << c.typed.toStdString();
        if (!c.note.isEmpty()) {
            EXPECT_EQ(FieldNote(c.box), c.note) << c.typed.toStdString();
        }
    }
    w.cmdShmorClick();
    EXPECT_EQ(hms(kMismachHesh).copies.str(), QStringLiteral("3"));
    EXPECT_EQ(hms(kMismachHesh).remarks[1].str(), QString(59, QChar(u'ב')) + QChar(u'ג'));
}

TEST_F(KindSettings, BadFirstNumbersAreRefusedAndNothingIsWritten) {
    StoreFirstNumber(kMismachKabala, 500);
    for (const char* text : {"12abc", "abc", "-5", "1.5", "", " 7 7"}) {
        const StoreKindResult r =
            StoreKindSettings(kMismachKabala, QString::fromLatin1(text), QStringLiteral("3"), {QStringLiteral("x")});
        EXPECT_EQ(r, StoreKindResult::BadFirstNumber) << text;
    }
    EXPECT_EQ(hms(kMismachKabala).firstNumber, 500);
    EXPECT_TRUE(hms(kMismachKabala).remarks[0].isBlank());
    EXPECT_EQ(gFirstNumbers[kMismachKabala - 1], 500);
    EXPECT_EQ(StoreKindSettings(kMismachKabala, QStringLiteral(" 0 "), QString(), {}), StoreKindResult::Stored);
    EXPECT_EQ(hms(kMismachKabala).firstNumber, 0);
    EXPECT_EQ(hms(kMismachKabala).copies.str(), QStringLiteral(" "));  // an empty box: 0 copies

    // Through the window: a Hebrew message, and the kind stays on the screen.
    frmMisparRishon w;
    choose(w, kMismachKabala);
    Child<QLineEdit>(&w, "txtMisparRishon")->setText(QStringLiteral("12abc"));
    w.cmdShmorClick();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("המספר הראשון חייב להיות מספר שלם וחיובי")));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(Child<QComboBox>(&w, "cboChoose")->currentIndex(), kMismachKabala);
    EXPECT_EQ(hms(kMismachKabala).firstNumber, 0);
}

TEST_F(KindSettings, AKindWithDocumentsKeepsItsFirstNumber) {
    StoreFirstNumber(kMismachHeshKab, 100);
    oneDocument("hhr");
    frmMisparRishon w;
    auto* first = Child<QLineEdit>(&w, "txtMisparRishon");
    auto* cbo = Child<QComboBox>(&w, "cboChoose");
    choose(w, kMismachHeshKab);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_EQ(first->text(), QStringLiteral("100"));

    // Only Ctrl alone with the unlocking key opens the box.
    ctrlKey(cbo, frmMisparRishon::kUnlockKey, Qt::ControlModifier | Qt::ShiftModifier);
    ctrlKey(cbo, Qt::Key_F12, Qt::ControlModifier);
    ctrlKey(cbo, frmMisparRishon::kUnlockKey, Qt::NoModifier);
    EXPECT_FALSE(first->isEnabled());
    ctrlKey(cbo, frmMisparRishon::kUnlockKey, Qt::ControlModifier);
    EXPECT_TRUE(first->isEnabled());

    // Changed, the number is refused: every issued number would move.
    first->setText(QStringLiteral("200"));
    Child<QLineEdit>(&w, "txtRemark(0)")->setText(QStringLiteral("הערה"));
    w.cmdShmorClick();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("המספר הראשון נשאר 100")));
    EXPECT_EQ(hms(kMismachHeshKab).firstNumber, 100);
    EXPECT_TRUE(hms(kMismachHeshKab).remarks[0].isBlank());
    EXPECT_EQ(gFirstNumbers[kMismachHeshKab - 1], 100);

    // Unchanged, copies and remarks are stored.
    first->setText(QStringLiteral("100"));
    w.cmdShmorClick();
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(hms(kMismachHeshKab).remarks[0].trimmed(), QStringLiteral("הערה"));

    // The transfer voucher has no documents and stays open.
    choose(w, kMismachHaavara);
    EXPECT_TRUE(first->isEnabled());
}

TEST_F(KindSettings, ClosingReturnsToTheMainMenuOnce) {
    {
        frmMisparRishon w;
        w.show();
        w.close();
        w.reject();
    }
    EXPECT_EQ(menus.back, 1);
}

} // namespace
