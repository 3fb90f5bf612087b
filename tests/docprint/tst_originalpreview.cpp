// A receipt just saved and printed to its preview: its original is marked
// printed as the job is built, so the preview does not let it go with one
// key. Driven as a person does, on the offscreen platform.
#include <QPushButton>
#include <QTest>

#include "docprint/DocFixture.h"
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
