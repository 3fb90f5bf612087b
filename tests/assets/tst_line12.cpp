// Line 12 of form 1399 (the original price adjusted to 31.12.1993) of an
// asset bought before 1994 with improvements, typed through the sale
// wizard and read where the user reads it: on the wizard, in the sale
// record (the taxable inflationary amount, line 12 less line 9), on page 1
// of the printed form and in the appendix of improvements.
#include <functional>

#include <QImage>
#include <QLineEdit>

#include "RegisterFixture.h"
#include "assets/Form1399Pages.h"
#include "assets/MadadTable.h"
#include "assets/MechiraRecord.h"
#include "assets/PerutRvHon.h"
#include "assets/TaxYearSettings.h"
#include "assets/frmMechiratNeches.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "printengine/ReportAdapters.h"
#include "shared/runtime.h"
#include "shared/windowregistry.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

// November 1993 over each of these indexes is a round multiple: an amount of
// 1990 doubles to the end of 1993, one of 1993 gains a quarter.
constexpr double kIndex1989 = 7902681;    // known on 1.1.1990 and on 15.3.1990
constexpr double kIndex1993 = 12644289;   // known on 15.3.1993 and on 15.6.1993

class Line12 : public RegisterTest {
protected:
    Line12() {
        UseBusinessFile(QStringLiteral("0001"), 2016);
        gHelpRoot = gRoot;
        gBusinessKind = QStringLiteral("2");
        gTikName = QStringLiteral("ישראל ישראלי");
        gMisparTikMas = QStringLiteral("012345678");
        gPrintForm = nullptr;
        gCanvasForm = nullptr;
        SetMenuItemRunner([](const QString&) { return true; });
        CreateFolder(gHelpRoot + QStringLiteral("help"));
        OpenMadadTable();
        month(1989, 11, kIndex1989);   // known on 1.1.1990
        month(1990, 2, kIndex1989);    // known on 15.3.1990
        month(1993, 2, kIndex1993);    // known on 15.3.1993
        month(1993, 5, kIndex1993);    // known on 15.6.1993
        month(2009, 11, 20000000);     // known on 1.1.2010
        month(2016, 5, 25000000);      // known on 30.6.2016
        formFiles();
        OpenFileNsh();
        gRecNsh.masShuli.set(QStringLiteral("47"));
        gNshFile.write(1, gRecNsh);
        gNshFile.close();
    }
    ~Line12() override {
        delete wiz;
        SetMenuItemRunner({});
        gCanvasForm = nullptr;
    }
    void month(int year, int m, double v) {
        RecMadad r{};
        ReadMadadYear(year, r);
        r.month[m - 1] = v;
        WriteMadadYear(year, r);
    }
    // The pictures and layouts of the individual's two pages: every cell
    // of every row has its place.
    void formFiles() {
        for (int page = 1; page <= 2; ++page) {
            QImage white(620, 877, QImage::Format_RGB32);
            white.fill(Qt::white);
            ASSERT_TRUE(white.save(HostPath(gHelpRoot + QStringLiteral("help\\") + Picture1399Name(false, page, 2016))));
            QFile f(HostPath(gHelpRoot + QStringLiteral("help\\") + Layout1399Name(false, page, 2016)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            for (int row = 1; row <= 23; ++row)
                for (int cell = 1; cell <= 22; ++cell)
                    f.write(QStringLiteral("%1 %2  %3  %4\r\n")
                                .arg(row, 3)
                                .arg(cell, 2)
                                .arg(300.0 + cell * 450.0, 9, 'f', 1)
                                .arg(300.0 + row * 650.0, 9, 'f', 1)
                                .toLatin1());
        }
    }
    // The machine bought 1.1.1990 (or on `bought`) for 100,000, not
    // depreciated, and its improvements after it in the register.
    void registerWith(const std::vector<Asset>& improvements, const char* bought = "01011990") {
        Asset a;
        a.name = QStringLiteral("מבנה");
        a.bought = QString::fromLatin1(bought);
        a.cost = 100000;
        a.rate = 0;
        std::vector<Asset> all{a};
        for (Asset i : improvements) {
            i.name = QStringLiteral("השבחה");
            i.rate = 0;
            i.mainAsset = 1;
            all.push_back(i);
        }
        writeRegister(all);
    }
    QLineEdit* edit(const char* name) const { return qobject_cast<QLineEdit*>(wiz->control(QString::fromLatin1(name))); }
    // The sale of 30.06 for 400,000, walked to its end as the user walks it.
    void sell() {
        gPhatMode = 0;
        OpenFileRnp();
        OpenPhatFiles();
        gMisparNeches = 1;
        gNechesGridRow = rowOf(1);
        wiz = new frmMechiratNeches;
        wiz->setAttribute(Qt::WA_DeleteOnClose, false);
        wiz->show();
        edit("mskDate")->setText(QStringLiteral("30-06"));
        edit("TXT_0")->setText(QStringLiteral("400000"));
        edit("TXT_3")->setText(QStringLiteral("קונה"));
        wiz->cmdNext_Click();
        ASSERT_EQ(wiz->step(), 1) << ui.lastText().toStdString();
        wizardLine12 = wiz->lines().line12;
        wizardLine9 = wiz->lines().line9;
        wiz->cmdNext_Click();
        ASSERT_EQ(wiz->step(), 4) << ui.lastText().toStdString();
        wiz->cmdNext_Click();
        ASSERT_EQ(wiz->step(), 3) << ui.lastText().toStdString();
        ui.answer(kMsgYes);
        wiz->cmdNext_Click();
        ASSERT_FALSE(wiz->isVisible());
        record = readRecord<RecGra>(GraPath(0), 4096, 1);
    }
    static QString placed(int rowX, int cellX, int rowY, int cellY) {
        for (const PlacedItem& p : g1399.placed)
            if (p.page == 1 && p.rowX == rowX && p.cellX == cellX && p.rowY == rowY && p.cellY == cellY)
                return p.text.trimmed().remove(QChar(','));
        return QStringLiteral("none");
    }
    // The texts of a column of the appendix below its two heading lines,
    // the empty ones left out.
    static QStringList appendixColumn(float x) {
        QStringList out;
        for (const RecPrintItem& it : spool())
            if (isText(it) && it.Page == 3 && qAbs(it.X - x) < 0.5f) out << it.Text.trimmed();
        out = out.mid(2);
        out.removeAll(QString());
        return out;
    }
    // The printed form, its values placed and its appendix spooled.
    void print() {
        delete wiz;
        wiz = nullptr;
        CloseAssetFiles();
        OpenFileRnp();
        PrintPerutRvHon();
    }
    // The last text of the appendix's column 9: its total.
    static QString appendixTotal() {
        QString last = QStringLiteral("none");
        for (const RecPrintItem& it : spool())
            if (isText(it) && it.Page == 3 && qAbs(it.X - 9650.5f) < 0.5f) last = it.Text.trimmed();
        return last;
    }

    frmMechiratNeches* wiz = nullptr;
    std::int32_t wizardLine12 = 0, wizardLine9 = 0;
    RecGra record{};
};

Asset Improvement(const char* completed, std::int32_t cost, const char* used = "") {
    Asset i;
    i.bought = QString::fromLatin1(completed);
    i.used = QString::fromLatin1(used);
    i.cost = cost;
    return i;
}

// The asset's 100,000 stands at 200,000 at the end of 1993. An improvement
// completed after 1993 carried no inflation before 1994: it enters line 12
// at its balance, so that it adds nothing to the taxable inflationary
// amount, whatever the count of improvements; one completed in 1993 is
// adjusted to the end of 1993 even when it was first used in 1994.
TEST_F(Line12, OneValueOnTheWizardThePrintedFormAndTheAppendix) {
    const struct {
        const char* what;
        std::vector<Asset> improvements;
        std::int32_t line12, line9;
        const char* appendix;   // column 9's total, with four or more
    } cases[] = {
        {"four improvements, three of 2010",
         {Improvement("15031990", 1000), Improvement("01012010", 2000), Improvement("01012010", 3000),
          Improvement("01012010", 4000)},
         200000 + 2000 + 9000, 110000, "11000"},
        {"completed in 1993, first used in 1994",
         {Improvement("15031993", 10000, "01021994")}, 200000 + 12500, 110000, nullptr},
        {"three of 2010", {Improvement("01012010", 2000), Improvement("01012010", 3000), Improvement("01012010", 4000)},
         200000 + 9000, 109000, nullptr},
        {"three of 2010 and a register line of no cost",
         {Improvement("01012010", 2000), Improvement("01012010", 3000), Improvement("01012010", 4000),
          Improvement("01012010", 0)},
         200000 + 9000, 109000, "9000"},
        {"of 1990 and 1993", {Improvement("15031990", 1000), Improvement("15061993", 5000)}, 200000 + 2000 + 6250, 106000,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CloseAssetFiles();
        for (const QString& f : {GraPath(0), RnpPath(0), PhtPath(0, 2016)}) QFile::remove(HostPath(f));
        registerWith(c.improvements);
        sell();
        if (HasFatalFailure()) return;
        EXPECT_EQ(wizardLine12, c.line12);
        EXPECT_EQ(wizardLine9, c.line9);
        EXPECT_EQ(record.inflationTaxable, c.line12 - c.line9);

        delete wiz;
        wiz = nullptr;
        CloseAssetFiles();
        OpenFileRnp();
        PrintPerutRvHon();
        EXPECT_EQ(placed(5, 5, 11, 1), QString::number(c.line12)) << "page 1, line 12";
        EXPECT_EQ(placed(4, 1, 12, 1), QString::number(c.line9)) << "page 1, line 9";
        EXPECT_EQ(placed(17, 4, 17, 1), QString::number(c.line12 - c.line9)) << "page 1, line 23";
        if (c.appendix) EXPECT_EQ(appendixTotal(), QString::fromLatin1(c.appendix)) << "the appendix";
        PrintEngine().Unload();
        gPrintForm = nullptr;
    }
}

// An asset bought after 1993 has no column of 31.12.1993: the rows of its
// improvements leave it empty on the wizard, on page 1 and in the appendix,
// however many improvements it has.
TEST_F(Line12, AnAssetBoughtAfter1993LeavesTheColumnOf1993EmptyEverywhere) {
    month(1994, 11, 16000000);  // known on 1.1.1995
    for (const int count : {3, 4}) {
        SCOPED_TRACE(std::to_string(count) + " improvements");
        CloseAssetFiles();
        for (const QString& f : {GraPath(0), RnpPath(0), PhtPath(0, 2016)}) QFile::remove(HostPath(f));
        std::vector<Asset> improvements;
        for (int k = 1; k <= count; ++k) improvements.push_back(Improvement("01012010", 1000 * k));
        registerWith(improvements, "01011995");
        sell();
        if (HasFatalFailure()) return;
        EXPECT_EQ(wizardLine12, 0);
        for (int l = 4; l <= 6; ++l) EXPECT_EQ(wiz->lines().cost[std::size_t(l)].adjusted93, 0) << "wizard, line " << l;
        print();
        for (int row = 5; row <= 11; ++row) EXPECT_EQ(placed(5, 5, row, 1), QStringLiteral("none")) << "page 1, row " << row;
        if (count < 4) continue;
        EXPECT_EQ(appendixColumn(8450.5f).size(), count + 1) << "the appendix: a row of each improvement and the total";
        EXPECT_EQ(appendixColumn(9650.5f), QStringList()) << "the appendix";
        PrintEngine().Unload();
        gPrintForm = nullptr;
    }
}

// Page 1 prints line 12 as the wizard computed it at the sale, which the
// sale record keeps: an index of the table or a cost of the register
// changed after the sale leaves it as it was.
TEST_F(Line12, PageOnePrintsLine12AsTheWizardRecordedIt) {
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the index of 1993 in the table", [this] { month(1993, 2, kIndex1993 * 2); }},
        {"the improvement's cost in the register",
         [] {
             RecordFile rnp;
             rnp.open(RnpPath(0), 1024);
             RecRnp r{};
             rnp.read(2, r);
             r.mehirmekori = 20000;
             rnp.write(2, r);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        CloseAssetFiles();
        for (const QString& f : {GraPath(0), RnpPath(0), PhtPath(0, 2016)}) QFile::remove(HostPath(f));
        month(1993, 2, kIndex1993);
        registerWith({Improvement("15031993", 10000)});
        sell();
        if (HasFatalFailure()) return;
        ASSERT_EQ(wizardLine12, 200000 + 12500);
        EXPECT_EQ(record.line12, wizardLine12) << "the sale record";
        delete wiz;
        wiz = nullptr;
        CloseAssetFiles();
        c.change();
        print();
        EXPECT_EQ(placed(5, 5, 11, 1), QString::number(wizardLine12)) << "page 1, line 12";
        EXPECT_EQ(placed(17, 4, 17, 1), QString::number(wizardLine12 - wizardLine9)) << "page 1, line 23";
        PrintEngine().Unload();
        gPrintForm = nullptr;
    }
}

} // namespace

namespace {

// The sale corrected on a second walk whose calculation stops on a missing
// purchase index: the price and date typed stand in the record, and the form
// prints none of the first walk's figures beside them; it is refused, naming
// the purchase index.
TEST_F(Line12, ACorrectionThatStopsLeavesNoFigureOfTheFirstWalk) {
    registerWith({});
    sell();
    if (HasFatalFailure()) return;
    ASSERT_EQ(record.line16, 300000);
    ASSERT_EQ(record.line12, 200000);
    const auto reopen = [this] {
        delete wiz;
        gMisparNeches = 1;
        gNechesGridRow = rowOf(1);
        wiz = new frmMechiratNeches;
        wiz->setAttribute(Qt::WA_DeleteOnClose, false);
        wiz->show();
    };
    // Walked again only to look, its entries as they were: its figures stay.
    reopen();
    wiz->cmdNext_Click();
    ASSERT_EQ(wiz->step(), 1) << ui.lastText().toStdString();
    wiz->close();
    EXPECT_EQ(readRecord<RecGra>(GraPath(0), 4096, 1).line16, 300000);

    month(1989, 11, 0);   // the purchase month's index gone from the table
    reopen();
    ASSERT_EQ(edit("TXT_0")->text(), QStringLiteral("400000"));
    edit("TXT_0")->setText(QStringLiteral("600000"));
    wiz->cmdNext_Click();
    EXPECT_EQ(wiz->step(), 0);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("טבלת המדדים לא מעודכנת"))) << ui.lastText().toStdString();
    wiz->close();

    const RecGra r = readRecord<RecGra>(GraPath(0), 4096, 1);
    EXPECT_EQ(r.schoomMechira, 600000);
    EXPECT_EQ(r.line16, 0);
    EXPECT_EQ(r.line12, 0);
    EXPECT_EQ(r.inflationTaxable, 0);
    EXPECT_EQ(r.line21, 0);
    EXPECT_DOUBLE_EQ(r.madadRechisha, 0);

    print();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("מדד רכישה של נכס מספר 1 שנמכר הינו אפס")))
        << ui.lastText().toStdString();
    EXPECT_EQ(placed(14, 2, 14, 1), QStringLiteral("none")) << "page 1, line 16";
    EXPECT_EQ(placed(5, 5, 11, 1), QStringLiteral("none")) << "page 1, line 12";
    PrintEngine().Unload();
    gPrintForm = nullptr;
}

} // namespace
