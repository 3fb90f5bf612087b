// Reminders per tax year: the text and flags files, and the window.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shell/frmTizkorot.h"
#include "support/CountedCalls.h"
#include "support/TempDrive.h"

using namespace kem;

namespace {

class TizkorotTest : public ::testing::Test {
protected:
    TizkorotTest() {
        SetInteractionHandler(&ui);
        gRoot = QStringLiteral("C:\\kem_win\\");
        gTikNumber = QStringLiteral("0012");
        gShnatMas = QStringLiteral("2024");
        gTikFolder = gRoot + gTikNumber;
        gTizkorotPath.clear();
        gDirty = false;
    }
    ~TizkorotTest() override { SetInteractionHandler(nullptr); }

    static QString text(const QString& year) { return QStringLiteral("C:\\kem_win\\0012\\tz\\tz0012%1.txt").arg(year); }
    static QString flags(const QString& year) {
        return QStringLiteral("C:\\kem_win\\0012\\tz\\tz0012%1.hdsh").arg(year);
    }

    std::unique_ptr<frmTizkorot> open() {
        auto w = std::make_unique<frmTizkorot>();
        w->show();
        QApplication::processEvents();
        return w;
    }
    template <class T> static T* child(QWidget* w, const QString& name) { return w->findChild<T*>(name); }
    static QCheckBox* box(QWidget* w, int i) { return child<QCheckBox>(w, QStringLiteral("chkHodesh(%1)").arg(i)); }
    static QStringList items(QComboBox* c) {
        QStringList v;
        for (int i = 0; i < c->count(); ++i) v << c->itemText(i);
        return v;
    }
    static void typeYear(frmTizkorot* w, const QString& year) {
        child<QRadioButton>(w, QStringLiteral("optTizkorot(1)"))->click();
        auto* field = child<DateBox>(w, QStringLiteral("mskDateTizkorot"));
        field->setText(year);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(field, &enter);
    }
    RecHdsh flagsRecord(const QString& year, std::int32_t* count = nullptr) {
        RecordFile f;
        f.open(flags(year), 128, RecordFile::Access::ReadOnly);
        if (count) *count = f.count();
        RecHdsh r;
        f.read(1, r);
        return r;
    }

    test::TempDrive drive;
    test::ScriptedInteraction ui;
};

TEST_F(TizkorotTest, TextFileRoundTripAddsNoEmptyLine) {
    CreateFolder(QStringLiteral("C:\\kem_win\\0012\\tz"));
    WriteTizkorotText(text("2024"), QStringLiteral("a"));
    EXPECT_EQ(drive.readFile(text("2024")), QByteArray("a\r\n"));
    // Loaded and saved again, any number of times, the file stays as it was.
    for (const QByteArray& stored :
         {QByteArray("a\r\n"), QByteArray("a\r\n\r\n"), QByteArray("\xf9\xec\xe5\xed\r\nb\r\n"), QByteArray("\r\n")}) {
        drive.writeFile(text("2025"), stored);
        for (int i = 0; i < 2; ++i) WriteTizkorotText(text("2025"), ReadTizkorotText(text("2025")));
        EXPECT_EQ(drive.readFile(text("2025")), stored);
    }
    EXPECT_EQ(ReadTizkorotText(text("2025").replace(QStringLiteral("2025"), QStringLiteral("2030"))), QString());
    drive.writeFile(text("2026"), QByteArray("\xf9\xec\xe5\xed\r\nb"));
    EXPECT_EQ(ReadTizkorotText(text("2026")), QStringLiteral("שלום\r\nb"));
}

TEST_F(TizkorotTest, FlagsKeyDoesNotDependOnTheDataRoot) {
    EXPECT_EQ(TizkorotFlagsPath(text("2024")), flags("2024"));
    EXPECT_EQ(TizkorotKey(flags("2024")), QStringLiteral("\\001"));
    EXPECT_EQ(TizkorotKey(QStringLiteral("D:\\data\\office\\kem_win\\0012\\tz\\tz00122024.hdsh")), QStringLiteral("\\001"));
    EXPECT_EQ(TizkorotKey(QStringLiteral("C:\\kem_win\\9876\\tz\\tz98762031.hdsh")), QStringLiteral("\\987"));
}

TEST_F(TizkorotTest, WindowShowsTheCurrentYearAndSavesItUnchanged) {
    drive.writeFile(text("2024"), QByteArray("a\r\n"));
    drive.writeFile(text("2026"), QByteArray("later\r\n"));
    auto w = open();
    EXPECT_EQ(w->shownYear(), QStringLiteral("2024"));
    EXPECT_EQ(gTizkorotPath, text("2024"));
    auto* field = child<QPlainTextEdit>(w.get(), QStringLiteral("txtTizkorot"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("a"));
    EXPECT_EQ(child<QLabel>(w.get(), QStringLiteral("Label1"))->text(), QStringLiteral("עדכון תזכורות לשנת מס 2024"));
    EXPECT_TRUE(child<QWidget>(w.get(), QStringLiteral("fraHodesh"))->isEnabled());
    EXPECT_EQ(items(child<QComboBox>(w.get(), QStringLiteral("cboTizkorot"))),
              (QStringList{QStringLiteral("שנת מס לעדכון"), QStringLiteral("2024"), QStringLiteral("2026")}));
    EXPECT_FALSE(gDirty);

    child<QPushButton>(w.get(), QStringLiteral("cmdShmor"))->click();
    EXPECT_EQ(drive.readFile(text("2024")), QByteArray("a\r\n"));
    EXPECT_EQ(ui.lastText(), QStringLiteral("השמירה בוצעה!"));

    // Saving writes one flags record with the file's own key, found again on reading.
    box(w.get(), 0)->setChecked(true);
    box(w.get(), 3)->setChecked(true);
    child<QPushButton>(w.get(), QStringLiteral("cmdShmor"))->click();
    child<QPushButton>(w.get(), QStringLiteral("cmdShmor"))->click();
    std::int32_t count = 0;
    const RecHdsh r = flagsRecord("2024", &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(r.key.str(), QStringLiteral("\\001"));
    for (int j = 0; j < 13; ++j) EXPECT_EQ(r.flags[j], j == 0 || j == 3 ? 1 : 0) << j;
    std::array<std::int16_t, 13> read{};
    EXPECT_TRUE(ReadTizkorotFlags(text("2024"), read));
    EXPECT_EQ(read[3], 1);
    w.reset();

    // Ticks without the save button are not stored, and no question is asked.
    auto again = open();
    EXPECT_TRUE(box(again.get(), 3)->isChecked());
    EXPECT_FALSE(box(again.get(), 5)->isChecked());
    box(again.get(), 5)->setChecked(true);
    ui.shown.clear();
    again->close();
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(flagsRecord("2024").flags[5], 0);
}

TEST_F(TizkorotTest, NewYearsOutsideTheRangeAreRefused) {
    auto w = open();
    auto* field = child<QPlainTextEdit>(w.get(), QStringLiteral("txtTizkorot"));
    EXPECT_FALSE(child<QWidget>(w.get(), QStringLiteral("fraHodesh"))->isEnabled());
    for (const char* year : {"2000", "2050", "1999"}) {
        const int beeps = ui.beeps;
        typeYear(w.get(), QString::fromLatin1(year));
        EXPECT_EQ(ui.beeps, beeps + 1) << year;
        EXPECT_FALSE(FileExists(text(QString::fromLatin1(year)))) << year;
    }
    EXPECT_EQ(w->shownYear(), QStringLiteral("2024"));

    // A new year gets an empty file at once and is listed in both lists.
    for (const char* year : {"2001", "2049"}) {
        typeYear(w.get(), QString::fromLatin1(year));
        EXPECT_EQ(w->shownYear(), QString::fromLatin1(year));
        EXPECT_EQ(FileSize(text(QString::fromLatin1(year))), 0) << year;
    }
    EXPECT_EQ(items(child<QComboBox>(w.get(), QStringLiteral("cboTizkorot1"))),
              (QStringList{QStringLiteral("שנת מס למחיקה"), QStringLiteral("2001"), QStringLiteral("2049")}));

    // Ticks of a new year are stored at its first save.
    field->setPlainText(QStringLiteral("להגיש דוח שנתי"));
    box(w.get(), 12)->setChecked(true);
    child<QPushButton>(w.get(), QStringLiteral("cmdShmor"))->click();
    EXPECT_EQ(flagsRecord("2049").flags[12], 1);
    EXPECT_EQ(drive.readFile(text("2049")), QByteArray("\xec\xe4\xe2\xe9\xf9 \xe3\xe5\xe7 \xf9\xf0\xfa\xe9\r\n"));
}

// A year whose file cannot be looked at (EIO on every look) is not given an
// empty file over its reminders: it is told, naming the file, and shown once
// it can be read.
TEST_F(TizkorotTest, AYearWhoseFileCannotBeLookedAtKeepsItsReminders) {
    auto w = open();
    typeYear(w.get(), QStringLiteral("2030"));
    auto* field = child<QPlainTextEdit>(w.get(), QStringLiteral("txtTizkorot"));
    field->setPlainText(QStringLiteral("דוח"));
    child<QPushButton>(w.get(), QStringLiteral("cmdShmor"))->click();
    typeYear(w.get(), QStringLiteral("2031"));
    const QByteArray before = drive.readFile(text("2030"));
    ASSERT_FALSE(before.isEmpty());
    {
        test::KeptCountedCalls kept;
        const QByteArray host = QFile::encodeName(HostPath(text("2030")));
        test::gWatchedFolder = QFile::encodeName(QFileInfo(HostPath(text("2030"))).path()) + '/';
        int looks = 0;
        test::CountedCalls().mayFail = [host](const char* p) { return p && host == p; };
        test::CountedCalls().seen = [host, &looks](const char* call, const char* p, const char*) {
            if (std::strcmp(call, "stat") != 0 || !p || host != p) return;
            ++looks;
            test::gFailSteps = 0;
            test::gFailed = false;
        };
        test::gLooksMayFail = true;
        test::gFailAt = 1;
        typeYear(w.get(), QStringLiteral("2030"));
        EXPECT_GT(looks, 0);
    }
    EXPECT_EQ(drive.readFile(text("2030")), before);
    EXPECT_TRUE(ui.lastText().contains(text("2030"))) << ui.lastText().toStdString();
    EXPECT_EQ(w->shownYear(), QStringLiteral("2031"));
    typeYear(w.get(), QStringLiteral("2030"));
    EXPECT_EQ(w->shownYear(), QStringLiteral("2030"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("דוח"));
}

TEST_F(TizkorotTest, ChangedTextIsOfferedForSavingBeforeAnotherYearIsShown) {
    drive.writeFile(text("2024"), QByteArray("a\r\n"));
    drive.writeFile(text("2026"), QByteArray("b\r\n"));
    auto w = open();
    auto* field = child<QPlainTextEdit>(w.get(), QStringLiteral("txtTizkorot"));
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(field, &key);
    EXPECT_TRUE(gDirty);

    ui.answer(kMsgYes);
    child<QRadioButton>(w.get(), QStringLiteral("optTizkorot(0)"))->click();
    auto* years = child<QComboBox>(w.get(), QStringLiteral("cboTizkorot"));
    EXPECT_TRUE(years->isEnabled());
    years->setCurrentIndex(2);
    emit years->activated(2);
    ASSERT_GE(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("חלו שינויים בתזכורות לשנת מס 2024\r\nהאם לשמור את השינויים?"));
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(drive.readFile(text("2024")), QByteArray("ax\r\n"));
    EXPECT_EQ(w->shownYear(), QStringLiteral("2026"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("b"));
    EXPECT_FALSE(gDirty);
}

TEST_F(TizkorotTest, DeletingAYearKeepsItsFlagsFileAndClearsTheTicks) {
    drive.writeFile(text("2024"), QByteArray("a\r\n"));
    drive.writeFile(text("2026"), QByteArray("b\r\n"));
    auto w = open();
    box(w.get(), 1)->setChecked(true);
    child<QPushButton>(w.get(), QStringLiteral("cmdShmor"))->click();
    auto* field = child<QPlainTextEdit>(w.get(), QStringLiteral("txtTizkorot"));
    auto* label = child<QLabel>(w.get(), QStringLiteral("Label1"));
    auto* del = child<QComboBox>(w.get(), QStringLiteral("cboTizkorot1"));
    child<QRadioButton>(w.get(), QStringLiteral("optTizkorot(2)"))->click();

    // No: nothing is deleted.
    ui.answer(kMsgNo);
    emit del->activated(2);
    EXPECT_TRUE(FileExists(text("2026")));

    // Another year: the shown text stays.
    ui.answer(kMsgYes);
    emit del->activated(2);
    EXPECT_FALSE(FileExists(text("2026")));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("a"));
    EXPECT_FALSE(box(w.get(), 1)->isChecked());
    EXPECT_EQ(ui.lastText(), QString(QChar(0x200E)) + QStringLiteral("!בוצע"));

    // The shown year: text and caption emptied; the flags file stays on disk.
    ui.answer(kMsgYes);
    emit del->activated(1);
    EXPECT_FALSE(FileExists(text("2024")));
    EXPECT_TRUE(FileExists(flags("2024")));
    EXPECT_TRUE(field->toPlainText().isEmpty());
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_EQ(del->count(), 1);
}

// A year's reminders whose file cannot be removed (the disk's error) are told
// not deleted with the file's path; the file, the shown text and the year
// in the lists stay.
TEST_F(TizkorotTest, AYearWhoseFileCannotBeRemovedIsToldNotDeleted) {
    drive.writeFile(text("2024"), QByteArray("a\r\n"));
    drive.writeFile(text("2026"), QByteArray("b\r\n"));
    auto w = open();
    auto* field = child<QPlainTextEdit>(w.get(), QStringLiteral("txtTizkorot"));
    auto* del = child<QComboBox>(w.get(), QStringLiteral("cboTizkorot1"));
    child<QRadioButton>(w.get(), QStringLiteral("optTizkorot(2)"))->click();
    const int years = del->count();
    const test::KeptCountedCalls kept;
    for (const char* year : {"2026", "2024"}) {
        SCOPED_TRACE(year);
        const QByteArray host = QFile::encodeName(drive.host(text(year)));
        test::CountedCalls().refuseUnlink = [host](const char* p) { return p && host == p ? EIO : 0; };
        ui.answer(kMsgYes);
        emit del->activated(QString::fromLatin1(year) == QStringLiteral("2026") ? 2 : 1);
        test::CountedCalls().refuseUnlink = {};
        EXPECT_TRUE(FileExists(text(year)));
        EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("תזכורות שנת מס ") + QString::fromLatin1(year) +
                                             QStringLiteral(" לא נמחקו")))
            << ui.lastText().toStdString();
        EXPECT_TRUE(ui.lastText().contains(text(year))) << ui.lastText().toStdString();
        EXPECT_EQ(field->toPlainText(), QStringLiteral("a"));
        EXPECT_EQ(del->count(), years);
    }
}

} // namespace
