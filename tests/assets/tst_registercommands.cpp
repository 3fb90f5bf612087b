// The register commands of the asset window: selling through the wizard,
// cancelling one sale or all sales of the year, and the split.
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>

#include "RegisterFixture.h"
#include "assets/MechiraRecord.h"
#include "platform/FileSystem.h"
#include "platform/VbKeys.h"
#include "shared/windowregistry.h"

using namespace kem;
using namespace kem::test;

namespace {

// Builds one register row from a sale date written ddmmyyyy. An empty string leaves the asset
// unsold, and main is the number of the main asset it belongs to, with 0 for an asset that stands
// alone.
Asset Sold(const char* sold, std::int32_t main = 0) {
    Asset a;
    a.bought = QStringLiteral("01012015");
    a.sold = QString::fromLatin1(sold);
    a.mainAsset = main;
    return a;
}

// Runs the commands by selecting a grid cell and sending a key, then looks at three places: the
// messages recorded in ui, the grid text and the records on disk. The mode number, 0 or 1, picks
// one of two parallel registers, each with its own sale file.
class Commands : public RegisterTest {
protected:
    // A test registers an opener that captures a local counter by reference. Clearing the registry
    // keeps that opener from being called after the counter is gone.
    ~Commands() override { ClearWindowRegistry(); }
    // A sale file of the kind with the sale records of the assets.
    void writeSales(int mode, std::initializer_list<int> assets) {
        RecordFile f;
        f.open(GraPath(mode), 4096);
        int n = 0;
        // Records are numbered from 1 in list order, and the same asset may appear twice. {4, 2,
        // 2} gives record 1 to asset 4 and records 2 and 3 to asset 2, with amounts 1004, 1002 and
        // 1002.
        for (int a : assets) {
            RecGra r = BlankRecGra();
            r.misparNeches = std::int16_t(a);
            r.schoomMechira = 1000 + a;
            f.write(++n, r);
        }
    }
    // Reads the record back from the file by path, so a check sees what was stored and not what
    // the window still holds.
    RecGra sale(int mode, int n) const { return readRecord<RecGra>(GraPath(mode), 4096, n); }
};

TEST_F(Commands, SellingOpensTheWizardOrSaysWhyNot) {
    int opened = 0;
    // A counter takes the place of the real wizard, so opened tells whether the command went
    // through.
    RegisterWindow(QStringLiteral("frmMechiratNeches"), [&opened] { ++opened; });
    // Asset 1 is unsold, 2 was sold in an earlier year, 3 is an unsold secondary of asset 1, and 4
    // is a secondary of asset 1 sold within the tax year 2024.
    writeRegister({Sold(""), Sold("01062022"), Sold("", 1), Sold("01062024", 1)});
    open();
    g->Select(rowOf(1), kPcShem);
    key(118);
    EXPECT_EQ(opened, 1);
    // These two globals are how the wizard learns which asset and which grid row it works on, so
    // they must be set when it opens.
    EXPECT_EQ(gMisparNeches, 1);
    EXPECT_EQ(gNechesGridRow, rowOf(1));

    g->Select(rowOf(2), kPcShem);
    key(118);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הנכס נמכר כבר בשנת 2022\nאם ברצונך לבצע מכירה של הנכס בשנת מס 2024\n"
                                            "יש צורך קודם בביטול המכירה שבוצעה בשנת 2022\n"
                                            "ורק אח\"כ ניתן יהיה לבצע מכירה בשנת 2024"));
    g->Select(rowOf(3), kPcShem);
    key(118);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("הנכס שביקשת למכור מוגדר כנכס מישני לנכס מספר 1.")));

    // A secondary asset sold in the tax year with its main asset opens the wizard again.
    g->Select(rowOf(4), kPcShem);
    key(118);
    EXPECT_EQ(opened, 2);
    // The empty new row is not in the register: nothing happens.
    const int shown = int(ui.shown.size());
    g->Select(rowOf(5), kPcShem);
    key(118);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(int(ui.shown.size()), shown);
}

TEST_F(Commands, CancelSaleBlanksBothRegistersAndBothSaleFiles) {
    // In register 0, asset 3 is a secondary of asset 2, while asset 4 has the same sale date but
    // no link to it. Register 1 repeats the first three.
    writeRegister({Sold(""), Sold("01062024"), Sold("01062024", 2), Sold("01062024")}, 0);
    writeRegister({Sold(""), Sold("01062024"), Sold("01062024", 2)}, 1);
    writeSales(0, {4, 2, 2});
    writeSales(1, {2});
    open();
    g->Select(rowOf(2), kPcShem);
    // The answer is given before the key, because the question is asked while the key is being
    // handled.
    ui.answer(kMsgYes);
    key(116);
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("האם לבטל את מכירת נכס מספר 2?"));
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוטלה מכירת נכס מספר 2"));

    EXPECT_FALSE(DateIsSet(rnp(2, 0).datemechira));
    EXPECT_FALSE(DateIsSet(rnp(3, 0).datemechira));     // its secondary asset
    EXPECT_TRUE(DateIsSet(rnp(4, 0).datemechira));
    EXPECT_FALSE(DateIsSet(rnp(2, 1).datemechira));     // the other register
    // In the other register the asset with the same number is cleared, but its secondary asset
    // keeps its date.
    EXPECT_TRUE(DateIsSet(rnp(3, 1).datemechira));
    // A cleared date cell holds ten spaces, the width of a date such as 01/06/2024, and not an
    // empty string.
    EXPECT_EQ(g->TextMatrix(rowOf(2), kPcMechira), QString(10, QChar(' ')));
    EXPECT_EQ(g->TextMatrix(rowOf(3), kPcMechira), QString(10, QChar(' ')));
    EXPECT_EQ(g->TextMatrix(rowOf(4), kPcMechira), QStringLiteral("01/06/2024"));
    EXPECT_EQ(sale(0, 1).misparNeches, 4);
    EXPECT_EQ(sale(0, 2).misparNeches, 0);               // the first record of asset 2 freed
    EXPECT_EQ(sale(0, 2).schoomMechira, 0);
    // A freed record stays in the file as a reusable slot: asset number 0, amount 0 and a date of
    // eight nines.
    EXPECT_EQ(QByteArray(sale(0, 2).dateMechira.bytes, 8), QByteArray("99999999"));
    // The second record of asset 2 is left as it was, since the cancel stops at the first match.
    EXPECT_EQ(sale(0, 3).misparNeches, 2);
    EXPECT_EQ(sale(1, 1).misparNeches, 0);
    EXPECT_FALSE(gGraFile.isOpen());
}

TEST_F(Commands, CancelSaleRefusals) {
    // Three assets are written, so the fourth case below is the empty new row, which gets the same
    // answer as an unsold asset.
    writeRegister({Sold(""), Sold("01062022"), Sold("01062024", 1)});
    open();
    struct {
        int asset;
        const char* start;
    } cases[] = {{1, "אין אפשרות לבצע ביטול מכירה לנכס כי הוא לא נמכר"},
                 {2, "אפשר לבצע ביטול מכירה רק לנכס שנמכר בשנת מס נוכחית"},
                 {3, "אין אפשרות לבצע ביטול מכירה לנכס שמוגדר כנכס מישני לנכס ראשי אחר"},
                 {4, "אין אפשרות לבצע ביטול מכירה לנכס כי הוא לא נמכר"}};
    for (const auto& c : cases) {
        g->Select(rowOf(c.asset), kPcShem);
        key(116);
        EXPECT_TRUE(ui.lastText().startsWith(QString::fromUtf8(c.start))) << c.asset;
    }
    // One message per case: no confirmation was asked before a refusal.
    EXPECT_EQ(ui.shown.size(), 4u);
    EXPECT_TRUE(DateIsSet(rnp(3).datemechira));
}

TEST_F(Commands, CancelAllSalesOfTheYear) {
    // Asset 3 is a secondary of asset 1 sold on another day of the same year, and asset 2 was sold
    // two years earlier.
    writeRegister({Sold("01062024"), Sold("01062022"), Sold("01032024", 1)});
    open();
    // With no sale file the command finds nothing to cancel, although two assets carry a 2024
    // date. The sale file decides, not the register.
    key(118, kCtrlMask);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא נמצאו מכירות נכסים בשנת המס 2024"));

    writeSales(0, {1});
    ui.answer(kMsgYes);
    key(118, kCtrlMask);
    // Entry 0 is the message of the first attempt, so the question is entry 1.
    EXPECT_EQ(ui.shown[1].text, QStringLiteral("האם ברצונך לבטל את כל מכירות הנכסים בשנת המס 2024?"));
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוטלו כל מכירות הנכסים בשנת המס 2024"));
    // Cancelling the whole year removes the sale file itself instead of freeing its records one by
    // one.
    EXPECT_FALSE(FileExists(GraPath(0)));
    EXPECT_FALSE(DateIsSet(rnp(1).datemechira));
    EXPECT_TRUE(DateIsSet(rnp(2).datemechira));
    // The secondary asset is cleared too, though the sale file held a record for asset 1 alone.
    EXPECT_FALSE(DateIsSet(rnp(3).datemechira));
    EXPECT_EQ(g->TextMatrix(rowOf(3), kPcMechira), QString(10, QChar(' ')));
    EXPECT_EQ(g->TextMatrix(rowOf(2), kPcMechira), QStringLiteral("01/06/2022"));
}

class Split : public Commands {
protected:
    // Line i of the split frame is the pair TxtK_i for the name and TxtA_i for the cost, counted
    // from 0. setText sends no key events, so the key filter of the cost boxes does not come into
    // play here.
    void fill(std::initializer_list<std::pair<const char*, const char*>> lines) {
        int i = 0;
        for (const auto& [name, cost] : lines) {
            box(QStringLiteral("TxtK_%1").arg(i))->setText(QString::fromUtf8(name));
            box(QStringLiteral("TxtA_%1").arg(i))->setText(QString::fromLatin1(cost));
            ++i;
        }
    }
};

TEST_F(Split, SplitGivesTheAccumulatedDepreciationByCost) {
    Asset a;
    a.name = QStringLiteral("מבנה");
    a.cost = 1000;
    a.accum = 333;
    a.bought = QStringLiteral("01012018");
    a.rate = 4;
    a.group = 7;
    writeRegister({a});
    open();
    g->Select(rowOf(1), kPcPizul);
    key(kKeyF3);
    ASSERT_TRUE(w->splitFrame()->isVisible());
    EXPECT_EQ(label("LblP_0"), QStringLiteral("פיצול נכס מספר 1 - מבנה - עלות 1000 ש\"ח"));

    // A cost takes whole shekels, typed or pasted.
    QApplication::clipboard()->setText(QStringLiteral("1e6"));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(box(QStringLiteral("TxtA_0")), &paste);
    EXPECT_EQ(box(QStringLiteral("TxtA_0"))->text(), QString());

    fill({{"חלק א", "500"}, {"", "0"}, {"חלק ב", "499"}});
    EXPECT_EQ(label("LblSachP"), QStringLiteral("999"));
    w->cmdIshur_Click();
    EXPECT_TRUE(w->splitFrame()->isVisible());
    EXPECT_EQ(ui.lastText(), QStringLiteral("סך עלות הנכסים שונה מעלות הנכס שפוצל\nעלות הנכס שפוצל הינו סך 1000\n"
                                            "נא לתקן את העלויות עד להגעה לסך הנ'ל"));
    // The refusal comes before anything is written.
    EXPECT_EQ(gRnpFile.count(), 1);

    box(QStringLiteral("TxtA_2"))->setText(QStringLiteral("500"));
    w->cmdIshur_Click();
    EXPECT_FALSE(w->splitFrame()->isVisible());
    EXPECT_EQ(ui.lastText(), QStringLiteral("טבלת הנכסים עודכנה"));
    ASSERT_EQ(gRnpFile.count(), 3);
    // The split asset stays in the register with its cost and accumulated depreciation, and is
    // marked with the first day of the tax year.
    EXPECT_EQ(rnp(1).datepizul.str(), QStringLiteral("01012024"));
    EXPECT_EQ(rnp(1).mehirmekori, 1000);
    EXPECT_EQ(pht(1).phatnizbarkodem, 333);
    EXPECT_EQ(rnp(2).shamneches.trimmed(), QStringLiteral("חלק א"));
    EXPECT_EQ(rnp(2).mehirmekori, 500);
    EXPECT_EQ(rnp(2).kodkvuza, 7);
    EXPECT_EQ(rnp(2).daterechisha.str(), QStringLiteral("01012018"));
    EXPECT_FLOAT_EQ(rnp(2).ahoozphat, 4);
    // 333 x 500 / 1000 is 166.5, cut to 166. The last piece takes what is left, 333 - 166 = 167,
    // so the pieces add up to the original.
    EXPECT_EQ(pht(2).phatnizbarkodem, 166);
    EXPECT_EQ(rnp(3).shamneches.trimmed(), QStringLiteral("חלק ב"));
    EXPECT_EQ(pht(3).phatnizbarkodem, 167);
    EXPECT_EQ(g->TextMatrix(rowOf(4), kPcNeches), QStringLiteral("4"));
    // Three assets and the empty new row, which already shows number 4.
    EXPECT_EQ(g->Rows(), kPhatFixedRows + 4);
}

TEST(SplitShares, ByCostWithTheRemainderOnTheLastPiece) {
    EXPECT_EQ(SplitAccumShares({500, 500}, 1000, 333), (std::vector<std::int32_t>{166, 167}));
    EXPECT_EQ(SplitAccumShares({300, 300, 400}, 1000, 250), (std::vector<std::int32_t>{75, 75, 100}));
    // The remainder goes to the last piece that has a cost, not to the last line: the trailing
    // zero line gets nothing.
    EXPECT_EQ(SplitAccumShares({500, 0, 500, 0}, 1000, 333), (std::vector<std::int32_t>{166, 0, 167, 0}));
    // Each half counts as 0 before the adding, so the sum is 1 and not 2.
    EXPECT_EQ(SplitCostSum({QStringLiteral("0.5"), QStringLiteral("0.5"), QStringLiteral("1")}), 1);
}

TEST_F(Split, AlreadySplitOrSoldAssetsAndNewRowsAreRefused) {
    Asset split;
    split.split = QStringLiteral("01012023");
    writeRegister({split, Sold("01062024")});
    open();
    // Asset 1 is already split, asset 2 is sold, and 3 is the empty new row.
    for (int asset : {1, 2, 3}) {
        g->Select(rowOf(asset), kPcPizul);
        key(kKeyF3);
        EXPECT_FALSE(w->splitFrame()->isVisible()) << asset;
    }
    EXPECT_EQ(ui.shown.size(), 3u);
    EXPECT_TRUE(ui.shown[0].text.startsWith(QStringLiteral("הנכס כבר פוצל")));
}

TEST_F(Split, AbandoningWritesNothing) {
    writeRegister({Asset{}});
    open();
    g->Select(rowOf(1), kPcPizul);
    key(kKeyF3);
    fill({{"א", "1000"}});
    // Answering no keeps the frame open with its lines, while yes closes it. In both cases the
    // register is left alone.
    ui.answer(kMsgNo);
    w->cmdBitul_Click();
    EXPECT_TRUE(w->splitFrame()->isVisible());
    EXPECT_EQ(ui.shown[0].defaultButton, 1);
    ui.answer(kMsgYes);
    w->cmdBitul_Click();
    EXPECT_FALSE(w->splitFrame()->isVisible());
    EXPECT_EQ(gRnpFile.count(), 1);
    EXPECT_TRUE(rnp(1).datepizul.isBlank());
}

} // namespace
