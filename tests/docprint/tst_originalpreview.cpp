// A receipt just saved and printed to its preview: its original is marked
// printed as the job is built, so the preview does not let it go with one
// key. Driven as a person does, on the offscreen platform.
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "docprint/DocFixture.h"
#include "printengine/OutputFixture.h"
#include "printengine/ReportAdapters.h"
#include "printengine/frmTiloPP1RTL.h"

using namespace kem;
using namespace kem::test;

namespace {

class OriginalPreview : public DocTest {
protected:
    OriginalPreview() {
        preview = std::make_unique<frmTiloPP1RTL>(PrintEngine());
        SetPrintPreviewHost(preview.get());
    }
    ~OriginalPreview() override {
        SetPrintPreviewHost(nullptr);
        preview.reset();
    }
    // Receipt 1 of customer 1, saved a moment ago, and its print.
    void issueAndPrint() {
        hms(3, 1, 2);
        customer(1, QStringLiteral("משלם"));
        payments(3, 1, 1, 1, QStringLiteral("01022024"), {}, 100);
        gJustIssued = true;
        print(3, 1, 1, 2);
        gJustIssued = false;
    }
    QString mark() {
        RecordFile f;
        f.open(gMismachPath + QLatin1String(ExtsOf(3).head), 1024);
        RecKabalaHead h;
        f.read(1, h);
        return h.PrintedOriginal.str();
    }
    std::unique_ptr<frmTiloPP1RTL> preview;
};

} // namespace

TEST_F(OriginalPreview, F10OnAJustIssuedReceiptAsksToPrintItsOriginal) {
    issueAndPrint();
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(mark(), QStringLiteral("1")) << "marked as the job was built";
    const QString warning = QStringLiteral("נא הדפס את המסמכים כעת\r\nאחרת לא תוכל להדפיס יותר מסמך מקור\r\n"
                                           "אלא רק נאמן למקור");

    // F10: the question, whose default prints; the preview stays.
    preview->p1->setFocus();
    QTest::keyClick(preview->p1, Qt::Key_F10);
    ASSERT_FALSE(ui.shown.isEmpty());
    const MsgBoxRequest asked = ui.shown.front();
    EXPECT_EQ(asked.text, warning + QStringLiteral("\r\nהאם להדפיס את המסמך כעת?"));
    EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
    EXPECT_EQ(asked.defaultButton, 0);
    EXPECT_TRUE(preview->isVisible());
    // No printer here: the word that none is set up, and the preview stays
    // for its PDF button.
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אף מדפסת לא מחוברת למחשב")));

    // Esc, and then the button "סגור F10" with a "no": only that closes.
    QTest::keyClick(preview->p1, Qt::Key_Escape);
    EXPECT_TRUE(preview->isVisible());
    ui.answer(kMsgNo);
    QTest::mouseClick(preview->Cmd[0], Qt::LeftButton);
    EXPECT_FALSE(preview->isVisible());
}

// Another job (a report, another document) started while the original waits
// in the preview would replace it: the same question comes first, and after
// "print" nothing else starts until the original has gone to the printer.
TEST_F(OriginalPreview, ANewJobStartedWhileTheOriginalWaitsAsksAndWaitsForItsPrint) {
    issueAndPrint();
    ASSERT_TRUE(preview->isVisible());
    ASSERT_TRUE(PrintEngine().ForcePrintPending);
    TestPrinters printers;
    QTemporaryDir queues;
    printers.folder = queues.path();
    SetPrinterProvider(&printers);
    ProbeColourJet();
    const auto restore = qScopeGuard([] {
        SetPrinterProvider(nullptr);
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
    });
    const QString queue = printers.queueFile(QStringLiteral("Colour Jet"));
    const auto report = [] {
        OpenPrintPreview();
        ReportEngine().printText(QStringLiteral("דוח אחר"), 2);
        ReportEngine().printLastPage();
    };

    // "Print" (the default): the printer panel, and the report waits for it.
    ui.answer(kMsgYes);
    bool panelShown = false, reportStarted = false;
    QTimer::singleShot(0, preview.get(), [&] {
        panelShown = preview->fraPrinter->isVisible();
        reportStarted = PrintEngine().ItemCount > 0 && !PrintEngine().ForcePrintPending;
        preview->lblOK->click();
    });
    const qsizetype before = ui.shown.size();
    report();
    ASSERT_GT(ui.shown.size(), before) << "the new job asked nothing";
    EXPECT_TRUE(ui.shown.at(before).text.endsWith(QStringLiteral("האם להדפיס את המסמך כעת?")));
    EXPECT_TRUE(panelShown);
    EXPECT_FALSE(reportStarted);
    ASSERT_TRUE(QFileInfo::exists(queue)) << "the original reached no printer";
    EXPECT_TRUE(PdfPageText(queue, 1).contains(QStringLiteral("משלם")));
    EXPECT_FALSE(PdfPageText(queue, 1).contains(QStringLiteral("דוח אחר")));
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->windowModality(), Qt::NonModal) << "the report's preview keeps nothing else out";
    EXPECT_FALSE(PrintEngine().ForcePrintPending);

    // Given up with a "no": asked once, and the next job starts at once.
    PrintEngine().fxForcePrint(QStringLiteral("נא הדפס את המסמכים כעת"), 0);
    QFile::remove(queue);
    ui.answer(kMsgNo);
    const qsizetype asked = ui.shown.size();
    report();
    EXPECT_EQ(ui.shown.size(), asked + 1);
    EXPECT_FALSE(QFileInfo::exists(queue));
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(PrintEngine().ForcePrintPending);
}
