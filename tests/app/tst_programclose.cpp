// The program's close keeps what was typed as each window's own close does:
// the journal's row corrected, the cursor still on it, is in the journal
// after the main window closed; a row whose save fails on the way out is
// told, and the program stays while the user keeps the window for it.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QtTest/QTest>

#include "WindowTour.h"
#include "journal/JournalFixture.h"
#include "platform/GridTestUtil.h"
#include "platform/Interaction.h"
#include "support/FullDisk.h"

using namespace kem;
using namespace kem::test;

namespace {

class ProgramClose : public WindowTour {
protected:
    void SetUp() override {
        WindowTour::SetUp();
        OpenFileInd();
        gIndFile.write(1, IndAccount(QStringLiteral("2"), QStringLiteral("200")));
        OpenFileInd();
        OpenFileKlt();
        OpenFileMam();
        OpenFileLkh();
    }

    frmTakTash* openJournal(int month) {
        OpenRegisteredWindow(QStringLiteral("frmTakTash"));
        settle();
        frmTakTash* j = nullptr;
        for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
            if (auto* w = qobject_cast<frmTakTash*>(sub->widget())) j = w;
        if (!j) return nullptr;
        j->lstHodeshKlitaClick(month - 1);
        settle();
        QApplication::setActiveWindow(&main);
        j->grid()->setFocus();
        return j;
    }

    // A cell typed into and left with Enter, as the keyboard does it.
    static void typeCell(frmTakTash* j, int row, JournalCol c, const QString& text) {
        VsGrid* g = j->grid();
        g->Select(row, j->col(c));
        test::type(*g, text);
        test::press(*g, Qt::Key_Return, QStringLiteral("\r"));
    }

    // Day 10, code 200, the details, reference 55, 117, Enter each.
    static void typeLine(frmTakTash* j, const QString& details) {
        const int row = j->lastRow();
        typeCell(j, row, kJcYom, QStringLiteral("10"));
        typeCell(j, row, kJcKod, QStringLiteral("200"));
        typeCell(j, row, kJcPratim, details);
        typeCell(j, row, kJcAsmachta, QStringLiteral("55"));
        typeCell(j, row, kJcSchoomKollelMam, QStringLiteral("117"));
    }

    // The details of journal record `n` as the disk holds them.
    QString details(int n) const {
        const QByteArray all = drive.readFile(Tik(QStringLiteral("0001"), QStringLiteral("000126.klt")));
        if (all.size() < n * int(sizeof(RecKlt))) return QStringLiteral("(no record %1)").arg(n);
        RecKlt r;
        std::memcpy(static_cast<void*>(&r), all.constData() + (n - 1) * int(sizeof(RecKlt)), sizeof r);
        return r.pratim.str().trimmed();
    }
    int records() const {
        return int(drive.readFile(Tik(QStringLiteral("0001"), QStringLiteral("000126.klt"))).size() / int(sizeof(RecKlt)));
    }
};

// Three lines typed in month 3, the details of the second corrected in its
// cell and, the cursor still on that row, the main window closed.
TEST_F(ProgramClose, TheJournalsCorrectedRowIsInTheJournalAfterTheProgramsClose) {
    frmTakTash* j = openJournal(3);
    ASSERT_NE(j, nullptr);
    typeLine(j, QStringLiteral("ראשונה"));
    typeLine(j, QStringLiteral("שנייה"));
    typeLine(j, QStringLiteral("שלישית"));
    ASSERT_EQ(records(), 3);
    typeCell(j, 2, kJcPratim, QStringLiteral("שנייה מתוקנת"));
    ASSERT_EQ(j->grid()->Row(), 2);
    ASSERT_EQ(details(2), QStringLiteral("שנייה"));
    ui.shown.clear();
    EXPECT_TRUE(main.close());
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
    ASSERT_EQ(records(), 3);
    EXPECT_EQ(details(1), QStringLiteral("ראשונה"));
    EXPECT_EQ(details(2), QStringLiteral("שנייה מתוקנת"));
    EXPECT_EQ(details(3), QStringLiteral("שלישית"));
}

// A new line typed whole, its amount's editor still open, whose save fails
// on the way out (the disk full): told before the program ends; Yes keeps
// the journal and the program with the line as typed, and the next close,
// the disk with room again, saves it and ends the program.
TEST_F(ProgramClose, ALineWhoseSaveFailsOnTheWayOutIsToldAndKeepsTheProgram) {
    frmTakTash* j = openJournal(3);
    ASSERT_NE(j, nullptr);
    typeLine(j, QStringLiteral("ראשונה"));
    ASSERT_EQ(records(), 1);
    const int row = j->lastRow();
    typeCell(j, row, kJcYom, QStringLiteral("10"));
    typeCell(j, row, kJcKod, QStringLiteral("200"));
    typeCell(j, row, kJcPratim, QStringLiteral("שנייה"));
    typeCell(j, row, kJcAsmachta, QStringLiteral("56"));
    j->grid()->Select(row, j->col(kJcSchoomKollelMam));
    test::type(*j->grid(), QStringLiteral("234"));
    ASSERT_TRUE(j->grid()->IsEditing());

    ui.shown.clear();
    ui.answer(kMsgYes);
    bool closed = true;
    {
        const FullDisk full(rlim_t(records()) * sizeof(RecKlt));
        closed = main.close();
    }
    EXPECT_FALSE(closed);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("ארעה שגיאה בשמירת השורה"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("האם להשאיר את החלון פתוח כדי לשמור את השורה?")));
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(j->isVisible());
    EXPECT_FALSE(gClosing);
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(j->grid()->TextMatrix(row, j->col(kJcPratim)), QStringLiteral("שנייה"));

    ui.shown.clear();
    EXPECT_TRUE(main.close());
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
    ASSERT_EQ(records(), 2);
    EXPECT_EQ(details(2), QStringLiteral("שנייה"));
}

// A settings window whose typed value its own close refuses is refused as
// well at the program's close, with the window's words: the program stays,
// the window and the value as typed; corrected, the window stores it.
TEST_F(ProgramClose, ASettingsWindowRefusingWhatIsTypedKeepsTheProgram) {
    struct Case {
        const char* form;
        const char* box;
        const char* refused;  // typed, then refused
        const char* sound;    // typed after it
        QString told;
        std::function<bool()> stored;  // the sound value is in the settings
        const char* otherBox = nullptr;  // a box the sound value needs as well
        const char* other = nullptr;
    };
    const Case cases[] = {
        {"frmHagdarotShnatiRV", "mskDateSiumRV", "3102", "3006",
         QStringLiteral("תאריך סיום דוח רווח והפסד אינו תאריך חוקי"),
         [] { return gRecHgdrWin.fiscalYearEnd.str() == QStringLiteral("3006"); }},
        {"frmHagdaratMadbekot", "txtMisparMadbekotPerPage", "0", "3",
         QStringLiteral("מספר המדבקות בדף ומספר המדבקות בשורה"), [] { return gRecKll.labelsPerPage == 3; },
         "txtMisparMadbekotPerShoora", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        OpenRegisteredWindow(QString::fromLatin1(c.form));
        settle();
        auto* box = main.findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        const auto typeIn = [&](QLineEdit* into, const char* text) {
            into->setFocus();
            into->selectAll();
            QTest::keyClick(into, Qt::Key_Backspace);
            into->setCursorPosition(0);
            QTest::keyClicks(into, QString::fromLatin1(text));
            settle();
        };
        typeIn(box, c.refused);
        ui.shown.clear();
        EXPECT_FALSE(main.close());
        ASSERT_FALSE(ui.shown.isEmpty());
        EXPECT_TRUE(ui.shown.front().text.startsWith(c.told)) << ui.shown.front().text.toStdString();
        EXPECT_TRUE(main.isVisible());
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(gClosing);

        typeIn(box, c.sound);
        if (c.otherBox) typeIn(main.findChild<QLineEdit*>(QString::fromLatin1(c.otherBox)), c.other);
        ui.shown.clear();
        QWidget* window = box->window() == &main ? box->parentWidget() : box->window();
        while (window && window->objectName() != QString::fromLatin1(c.form)) window = window->parentWidget();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->close()) << ui.lastText().toStdString();
        EXPECT_TRUE(c.stored()) << box->text().toStdString();
        settle();
    }
}

} // namespace
