// The document printing window: the kind choice and what it prepares, the
// shortcut boxes, and the print that other windows ask of it while hidden.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScopeGuard>

#include "docprint/DocFixture.h"
#include "docprint/DocPrintWindows.h"
#include "docprint/frmHadpasatMismach.h"
#include "platform/Controls.h"
#include "printengine/frmTiloPP1RTL.h"
#include "shared/ComputerDate.h"
#include "shared/docprintlink.h"
#include "shared/windowregistry.h"

using namespace kem;
using namespace kem::test;

namespace {

class PrintWindow : public DocTest {
protected:
    PrintWindow() {
        hms(4, 1001, 3);
        customer(1, QStringLiteral("לקוח"));
        customer(2, QStringLiteral("לקוח ב"));
        for (int i = 0; i < 25; ++i)
            linesDoc(4, 1001, 1001 + i, 1, QStringLiteral("15032024"), {{5, 100, 117, QStringLiteral("x")}});
        OpenFileLkh();
        win = new frmHadpasatMismach;
    }
    ~PrintWindow() override { delete win; }
    void choose(int index) { win->optSoogMismach[std::size_t(index)]->click(); }

    frmHadpasatMismach* win = nullptr;
};

TEST_F(PrintWindow, KindChoicePreparesTheRanges) {
    choose(4);  // tax invoices
    EXPECT_EQ(win->txtFromNumber->text(), QStringLiteral("1001"));
    EXPECT_EQ(win->txtToNumber->text(), QStringLiteral("1025"));
    EXPECT_EQ(win->txtOtek->text(), QStringLiteral("3"));
    EXPECT_EQ(win->txtFromNumberCust->text(), QStringLiteral("1"));
    EXPECT_EQ(win->txtToNumberCust->text(), QStringLiteral("2"));
    EXPECT_EQ(win->txtFromHatach->text() + win->txtToHatach->text(), QStringLiteral("099"));
    EXPECT_EQ(win->txtFromKvuza->text() + win->txtToKvuza->text(), QStringLiteral("0500"));
    EXPECT_EQ(win->mskFromDate->Text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(win->mskToDate->Text(), KindChoiceToDate());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("הדפסת מסמכי חשבוניות מס"));
    EXPECT_FALSE(win->Frame1->isVisibleTo(win));
    EXPECT_TRUE(win->Frame2->isVisibleTo(win));
    // The choice is cleared for the next one.
    EXPECT_TRUE(win->optSoogMismach[0]->isChecked());
    EXPECT_EQ(gMismachPrintKind, 0);
    EXPECT_EQ(gMismachKind, 4);
}

TEST_F(PrintWindow, ToDateOfAKindChoice) {
    const int year = ComputerDate().year();
    gShnatMasNum = year;
    gShnatMas = QString::number(year);
    const QDate today = ComputerDate();
    EXPECT_EQ(KindChoiceToDate(), today < QDate(year, 12, 31) ? today.toString(QStringLiteral("dd/MM/yyyy"))
                                                               : QStringLiteral("31/12/%1").arg(year));
    gShnatMasNum = year - 1;
    gShnatMas = QString::number(year - 1);
    EXPECT_EQ(KindChoiceToDate(), QStringLiteral("31/12/%1").arg(year - 1));
}

TEST_F(PrintWindow, LastDocumentOnlyPrintsTheLastDocument) {
    choose(4);
    win->txtToNumber->setText(QStringLiteral("1010"));
    win->chkLast->click();
    EXPECT_EQ(win->txtFromNumber->text(), QStringLiteral("1025"));
    EXPECT_EQ(win->txtToNumber->text(), QStringLiteral("1025"));
    win->cmdIshur_Click();
    EXPECT_EQ(win->run().mPrintedNumbers, QList<std::int32_t>{1025});
    win->chkLast->click();
    EXPECT_EQ(win->txtFromNumber->text(), QStringLiteral("1001"));
    EXPECT_EQ(win->txtToNumber->text(), QStringLiteral("1025"));
}

TEST_F(PrintWindow, ShortcutAndOrderBoxes) {
    choose(4);
    win->txtOtek->setText(QStringLiteral("7"));
    win->chk1Otek->click();
    EXPECT_EQ(win->txtOtek->text(), QStringLiteral("1"));
    win->chk1Otek->click();
    EXPECT_EQ(win->txtOtek->text(), QStringLiteral("3"));  // the kind's copies, not the typed 7
    win->chkThisDate->click();
    EXPECT_EQ(win->mskFromDate->Text(), win->mskToDate->Text());
    win->chkThisDate->click();
    EXPECT_EQ(win->mskFromDate->Text(), QStringLiteral("01/01/2024"));
    win->chkMiunKlita[1]->click();
    EXPECT_FALSE(win->chkMiunKlita[0]->isChecked());
    win->chkMiunKlita[1]->click();
    EXPECT_TRUE(win->chkMiunKlita[0]->isChecked());
    // Typing the first customer number keeps the last equal to it.
    win->txtFromNumberCust->setFocus();
    win->txtFromNumberCust->selectAll();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    QCoreApplication::sendEvent(win->txtFromNumberCust, &key);
    EXPECT_EQ(win->txtToNumberCust->text(), QStringLiteral("2"));
}

// A date of the range typed and left: one that is no date names its box,
// and one outside the tax year, whose documents the report reads, is said
// (an empty report followed it without a word); the focus goes back to it.
TEST_F(PrintWindow, ARangeDateNamesItsBoxAndKeepsToTheTaxYear) {
    choose(4);
    win->show();
    QApplication::setActiveWindow(win);
    QCoreApplication::processEvents();
    const struct {
        DateBox* box;
        const char* typed;
        const char* message;  // "" none
    } cases[] = {
        {win->mskFromDate, "31022024", "התאריך לא חוקי (מתאריך)"},
        {win->mskFromDate, "01012023", "התאריך 01/01/2023 (מתאריך) אינו בשנת המס 2024"},
        {win->mskToDate, "01012025", "התאריך 01/01/2025 (עד תאריך) אינו בשנת המס 2024"},
        {win->mskToDate, "30062024", ""},
    };
    for (const auto& c : cases) {
        c.box->setFocus();
        c.box->setText(QString());
        c.box->setCursorPosition(0);
        for (const QChar ch : QString::fromLatin1(c.typed)) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (ch.unicode() - '0'), Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(c.box, &key);
        }
        ui.shown.clear();
        win->txtFromNumber->setFocus();
        QCoreApplication::processEvents();
        if (*c.message) {
            ASSERT_EQ(ui.shown.size(), 1) << c.typed;
            EXPECT_TRUE(ui.lastText().startsWith(QString::fromUtf8(c.message))) << ui.lastText().toStdString();
            EXPECT_EQ(QApplication::focusWidget(), c.box) << c.typed;
        } else {
            EXPECT_TRUE(ui.shown.isEmpty()) << c.typed;
        }
        c.box->setText(QStringLiteral("01/03/2024"));
    }
}

TEST_F(PrintWindow, KindsWithoutNumberOrDocuments) {
    choose(5);  // receipts: no first number
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא קבעת מספר ראשון לסוג המסמך שבחרת")));
    EXPECT_TRUE(win->Frame1->isVisibleTo(win));
    hms(3, 1, 1);
    choose(5);  // a first number but no documents
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לסוג המסמך שהגדרת אומנם נקבע מספר ראשון למסמך")));
    choose(9);  // the transfer voucher has no documents here
    EXPECT_EQ(ui.shown.size(), 3);
}

TEST_F(PrintWindow, ColourModeOutOfRangeBecomesTheFirst) {
    gRecHgdrWin.docPrint[3] = 3;       // print kind 4
    gRecHgdrWin.printSettings[3] = 1;
    choose(4);
    EXPECT_EQ(gRecHgdrWin.docPrint[3], 0);
    EXPECT_TRUE(win->optZeva[0]->isChecked());
    EXPECT_TRUE(win->optSemel[1]->isChecked());
}

// The run's end brings the preview to the front as it stands: maximised
// when a question during the run (the allocation number's) let it be
// maximised already, and back from minimised when the user minimised it.
TEST_F(PrintWindow, RunEndKeepsTheMaximisedPreviewAndRestoresAMinimisedOne) {
    frmTiloPP1RTL& preview = InstallPrintPreview();
    const auto closePreview = qScopeGuard([&preview] { delete &preview; });
    preview.showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(preview.isMaximized());
    win->runEnded();
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_TRUE(preview.isMaximized()) << "the run's end left the preview at its small size";

    preview.setWindowState(Qt::WindowMinimized);
    win->runEnded();
    QCoreApplication::processEvents();
    EXPECT_FALSE(preview.isMinimized());
}

TEST_F(PrintWindow, OtherWindowsPrintThroughTheHiddenWindow) {
    delete win;
    win = nullptr;
    RegisterDocPrintWindows();
    gMismachKind = 4;
    OpenFileHms();
    gHmsFile.read(4, gRecHms);
    gFirstMismachNumber = gRecHms.firstNumber;
    OpenMismachHesh();
    gHadpasaMode = 1;
    gJustIssued = true;
    MismachPrintRequest r;
    r.txtFromNumber = r.txtToNumber = QStringLiteral("1024");
    r.txtOtek = QStringLiteral("2");
    ASSERT_TRUE(PrintMismachim(r));
    gJustIssued = false;
    frmHadpasatMismach* hidden = frmHadpasatMismach::Loaded();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(hidden->run().mPrintedNumbers, QList<std::int32_t>{1024});
    EXPECT_EQ(count(QStringLiteral("מ ק ו ר")), 1);
    EXPECT_EQ(count(QStringLiteral("ה ע ת ק")), 1);
    delete hidden;
    SetMismachPrintHandler({});
    ClearWindowRegistry();
}

} // namespace
