// Form 1399 and the capital-gains printing run: the layout files and the
// placement of values, the company's and the individual's pages, page 2,
// the appendix of improvements and the yearly summary.
#include <cmath>
#include <cstdio>

#include <QImage>

#include "AssetFixture.h"
#include "assets/CapitalGain.h"
#include "assets/Form1399Pages.h"
#include "assets/MadadTable.h"
#include "assets/MechiraRecord.h"
#include "assets/PerutRvHon.h"
#include "assets/frmPicForFillBitmap.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/WrittenFile.h"
#include "printengine/PageRenderer.h"
#include "printengine/ReportAdapters.h"
#include "printengine/SpoolJob.h"
#include "printengine/frmTiloPP1RTL.h"
#include "shared/runtime.h"
#include "shared/windowregistry.h"

using namespace kem;
using namespace kem::test;

namespace {

// The layout positions of the fixture: every cell of every row has its place.
float CellX(int cell) { return 300.0f + float(cell) * 450.0f; }
float CellY(int row) { return 300.0f + float(row) * 650.0f; }

class Form1399 : public AssetTest {
protected:
    explicit Form1399(int year = 2016, const char* kind = "1") : AssetTest(year) {
        gBusinessKind = QString::fromLatin1(kind);
        gTikName = QStringLiteral("חברה לדוגמה בע\"מ");
        gMisparTikMas = QStringLiteral("512345678");
        gPrintForm = nullptr;
        gCanvasForm = nullptr;
        SetMenuItemRunner([this](const QString& item) {
            menuItems << item;
            return true;
        });
        CreateFolder(gHelpRoot + QStringLiteral("help"));
        OpenMadadTable();
        month(2009, 11, 100);   // known on 1.1.2010
        month(year, 5, 120);
    }
    ~Form1399() override {
        SetMenuItemRunner({});
        gCanvasForm = nullptr;
    }
    void month(int year, int m, double v) {
        RecMadad r{};
        ReadMadadYear(year, r);
        r.month[m - 1] = v;
        WriteMadadYear(year, r);
    }
    static QString helpFile(const QString& name) { return HostPath(gHelpRoot + QStringLiteral("help\\") + name); }
    // The picture and the layout of both pages of the kind and year.
    void formFiles(bool company, int year = 2016) {
        for (int page = 1; page <= 2; ++page) {
            QImage white(620, 877, QImage::Format_RGB32);
            white.fill(Qt::white);
            ASSERT_TRUE(white.save(helpFile(Picture1399Name(company, page, year))));
            QFile f(helpFile(Layout1399Name(company, page, year)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            for (int row = 1; row <= 23; ++row)
                for (int cell = 1; cell <= 22; ++cell)
                    f.write(QStringLiteral("%1 %2  %3  %4\r\n")
                                .arg(row, 3)
                                .arg(cell, 2)
                                .arg(double(CellX(cell)), 9, 'f', 1)
                                .arg(double(CellY(row)), 9, 'f', 1)
                                .toLatin1());
        }
    }
    // Asset 1 bought 1.1.2010 for 100,000 with 40,000 depreciation, sold
    // 30.6 of the year for 150,000; its sale record in slot `slot`.
    RecGra sale(std::int32_t asset = 1) const {
        RecGra s = BlankRecGra();
        s.misparNeches = std::int16_t(asset);
        s.dateMechira.set(QStringLiteral("3006") + gShnatMas);
        s.schoomMechira = 150000;
        s.madadMechira = 120;
        s.madadRechisha = 100;
        s.phatNizbar = 40000;
        s.line16 = 90000;
        s.line21 = 0;
        s.line22 = 78000;
        s.inflationTaxable = 0;
        s.inflationExempt = 12000;
        s.koneName.set(QStringLiteral("קונה"));
        return s;
    }
    std::vector<Asset> soldAsset(std::vector<Asset> more = {}) const {
        Asset a;
        a.name = QStringLiteral("מכונה");
        a.bought = QStringLiteral("01012010");
        a.cost = 100000;
        a.rate = 0;
        a.accum = 40000;
        a.sold = QStringLiteral("3006") + gShnatMas;
        std::vector<Asset> all{a};
        for (const Asset& m : more) all.push_back(m);
        return all;
    }
    void writeSales(const std::vector<RecGra>& sales) {
        RecordFile f;
        f.open(GraPath(0), 4096);
        for (std::size_t i = 0; i < sales.size(); ++i) f.write(std::int32_t(i + 1), sales[i]);
    }
    void run() {
        OpenFileRnp();
        PrintPerutRvHon();
    }
    static const PlacedItem* placedAt(int page, int rowX, int cellX, int rowY, int cellY) {
        for (const PlacedItem& p : g1399.placed)
            if (p.page == page && p.rowX == rowX && p.cellX == cellX && p.rowY == rowY && p.cellY == cellY) return &p;
        return nullptr;
    }
    static QString placedText(int page, int rowX, int cellX, int rowY, int cellY) {
        const PlacedItem* p = placedAt(page, rowX, cellX, rowY, cellY);
        return p ? p->text.trimmed() : QString();
    }
    // The texts printed at one X on a page, in spool order.
    static QStringList at(float x, int page) {
        QStringList out;
        for (const RecPrintItem& it : spool())
            if (isText(it) && qAbs(it.X - x) < 0.5f && it.Page == page) out << it.Text.trimmed();
        return out;
    }
    static std::vector<RecPrintItem> pictures() {
        std::vector<RecPrintItem> out;
        for (const RecPrintItem& it : spool())
            if (it.Kind == KindPictureFile) out.push_back(it);
        return out;
    }
    QStringList menuItems;
};

class Form1399Individual : public Form1399 {
protected:
    explicit Form1399Individual(int year = 2016) : Form1399(year, "2") {}
    void rate(int r) {
        OpenFileNsh();
        gRecNsh.masShuli.set(QString::number(r));
        gNshFile.write(1, gRecNsh);
        gNshFile.close();
    }
    // The fixture's sale (line 9 60,000, line 11 72,000, line 16 90,000: a
    // real gain of 78,000) with a replaced asset's real gain (line 17) and a
    // depletion deduction (line 19), its components computed and stored as
    // the wizard computes and stores them.
    RecGra saleWith(double line17, double line19) const {
        RecGra s = sale();
        ComponentInputs in;
        in.line9 = 60000;
        in.line11 = 72000;
        in.line16 = s.line16;
        in.line17 = line17;
        in.line19 = line19;
        in.purchaseDate = QStringLiteral("01012010");
        in.saleDate = QStringLiteral("3006") + gShnatMas;
        in.taxYear = gShnatMasNum;
        GainComponents c;
        EXPECT_EQ(ComputeComponents(in, c), SplitError::None);
        s.values695[1] = std::int32_t(line17);
        StoreComponents(s, c, s.line16, 12000, line19);
        return s;
    }
    static double amount(QString printed) { return printed.remove(QLatin1Char(',')).toDouble(); }
    // Prints the sale and checks that the components printed add up to the
    // real gain printed, and that each column's tax is its rate of the
    // column's total as printed; the printed line 21.
    QString printAndCheck(const RecGra& s, int columns, const std::vector<double>& rates) {
        writeRegister(soldAsset());
        writeSales({s});
        run();
        double sum = 0;
        for (int i = 1; i <= columns; ++i) sum += amount(placedText(1, 17, i, 17, 1));
        EXPECT_EQ(placedText(1, 16, 1, 16, 1), QStringLiteral("78,000"));
        EXPECT_EQ(sum, 78000) << "the components printed add up to the real gain";
        for (int i = 1; i <= columns; ++i) {
            const QString total = columns == 2 ? placedText(1, 17, i, 21, 1) : placedText(1, 17, i, 18, 4);
            const int rowX = i == 1 ? 15 : columns == 2 ? 16 : 17;
            const int cellX = i == 1 ? 1 : columns == 2 ? 1 : i;
            const double expected = std::round(rates[std::size_t(i - 1)] * amount(total) / 100);
            EXPECT_EQ(amount(placedText(1, rowX, cellX, 22, 1)), expected) << "column " << i;
        }
        return placedText(1, 17, 1, 17, 1);
    }
};

// Line 21 gives back lines 17 and 19: they are taxed at the marginal rate
// with the gain up to the determining date, and nothing of the real gain
// goes untaxed.
TEST_F(Form1399Individual, LinesSeventeenAndNineteenArePrintedAndTaxedInLineTwentyOne) {
    formFiles(false);
    rate(47);
    // 38,000 split by days: 730 before 1.1.2012, 1,642 after, of 2,372.
    EXPECT_EQ(printAndCheck(saleWith(30000, 10000), 3, {47, 20, 25}), QStringLiteral("40,000"));
    EXPECT_EQ(placedText(1, 15, 1, 22, 1), QStringLiteral("18,800"));   // 47% of 40,000
    EXPECT_EQ(printAndCheck(saleWith(0, 2500), 3, {47, 20, 25}), QStringLiteral("2,500"));
}

class Form1399Individual2010 : public Form1399Individual {
protected:
    Form1399Individual2010() : Form1399Individual(2010) {}
};

TEST_F(Form1399Individual2010, LinesSeventeenAndNineteenArePrintedAndTaxedInLineTwentyOne) {
    formFiles(false, 2010);
    rate(45);
    EXPECT_EQ(printAndCheck(saleWith(30000, 10000), 2, {45, 20}), QStringLiteral("40,000"));
    EXPECT_EQ(placedText(1, 17, 2, 17, 1), QStringLiteral("38,000"));
    EXPECT_EQ(placedText(1, 15, 1, 22, 1), QStringLiteral("18,000"));   // 45% of 40,000
    // Lines 17 and 19 above the real gain: all of it in line 21.
    EXPECT_EQ(printAndCheck(saleWith(70000, 20000), 2, {45, 20}), QStringLiteral("78,000"));
}

// ---- Layout files ---------------------------------------------------------------------

TEST_F(Form1399, LayoutLinesAreReadByColumnsAndTheLastLineOfACellCounts) {
    QFile f(helpFile(QStringLiteral("test.hsb")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("  4  2    523.5        812\r\n"   // row 4, cell 2
            "  0  3    100.0      100.0\r\n"   // row 0: skipped
            "abc  3    100.0      100.0\r\n"   // no number: skipped
            "  5  1    100.0      200.0\r\n"
            "  5  1    111.0      222.0\r\n"   // the second line of a cell wins
            "  6  7     10.0       20.0\r\n"   // the cell number in column 6 alone
            " 99  1     10.0       20.0\r\n"); // outside the table: ignored
    f.close();
    ASSERT_TRUE(ReadLayout1399(QStringLiteral("test.hsb"), 7, 12));
    EXPECT_FLOAT_EQ(LayoutX(4, 2), 523.5f * gPrintScale);
    EXPECT_FLOAT_EQ(LayoutY(4, 2), 812.0f * gPrintScaleY);
    EXPECT_FLOAT_EQ(LayoutX(5, 1), 111.0f * gPrintScale);
    EXPECT_FLOAT_EQ(LayoutY(5, 1), 222.0f * gPrintScaleY);
    EXPECT_FLOAT_EQ(LayoutX(6, 7), 10.0f * gPrintScale);
    EXPECT_EQ(LayoutX(3, 3), 0.0f);   // never named: the top right-hand corner
    EXPECT_EQ(LayoutX(99, 1), 0.0f);
    EXPECT_FALSE(ReadLayout1399(QStringLiteral("missing.hsb"), 7, 12));
}

TEST_F(Form1399, FileNamesFollowTheKindAndTheYear) {
    struct Case {
        bool company;
        int page, year;
        const char *picture, *layout;
    } cases[] = {
        {true, 1, 2012, "1399_2010h_1.jpg", "1399_2010h_1.hsb"},
        {true, 2, 2012, "1399_2011h_2.jpg", "1399_2011h_2.hsb"},
        {true, 1, 2016, "1399_2015h_1.jpg", "1399_2015h_1.hsb"},
        {true, 2, 2023, "1399_2020h_2.jpg", "1399_2019h_2.hsb"},
        {false, 1, 2013, "1399_2013y_1.jpg", "1399_2013y_1.hsb"},
        {false, 2, 2021, "1399_2020y_2.jpg", "1399_2020y_2.hsb"},
        {false, 1, 2021, "1399_2020y_1.jpg", "1399_2019y_1.hsb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Picture1399Name(c.company, c.page, c.year), QString::fromLatin1(c.picture)) << c.year;
        EXPECT_EQ(Layout1399Name(c.company, c.page, c.year), QString::fromLatin1(c.layout)) << c.year;
    }
}

// ---- The run -----------------------------------------------------------------------------

TEST_F(Form1399, CompanySaleGivesTwoPicturePagesAndTheSummary) {
    formFiles(true);
    writeRegister(soldAsset());
    writeSales({sale()});
    run();

    const std::vector<RecPrintItem> pics = pictures();
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_EQ(pics[0].Page, 1);
    EXPECT_EQ(pics[1].Page, 2);
    EXPECT_TRUE(pics[0].Text.trimmed().endsWith(QStringLiteral("temp\\pic_Page1.jpg"), Qt::CaseInsensitive));
    EXPECT_TRUE(pics[1].Text.trimmed().endsWith(QStringLiteral("temp\\pic_Page2.jpg"), Qt::CaseInsensitive));
    EXPECT_EQ(pages(), 3);
    EXPECT_TRUE(spoolTexts(3).contains(QStringLiteral("רכוז רווחי (הפסדי) הון לשנת מס 2016")));
    EXPECT_TRUE(gPhatPreviewReturn);

    // The sale amount at cell 4/1, the dates and indexes beside it.
    const PlacedItem* amount = placedAt(1, 4, 1, 4, 1);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text, QStringLiteral("150,000"));
    EXPECT_FLOAT_EQ(amount->x, CellX(1) * gPrintScale);
    EXPECT_FLOAT_EQ(amount->y, CellY(4) * gPrintScaleY);
    EXPECT_EQ(placedText(1, 4, 2, 4, 1), QStringLiteral("16   06   30"));
    EXPECT_EQ(placedText(1, 2, 2, 2, 2), QStringLiteral("512345678"));
    // Line 9 = 100,000 - 40,000; line 11 = 120,000 - 48,000.
    EXPECT_EQ(placedText(1, 4, 1, 12, 1), QStringLiteral("60,000"));
    EXPECT_EQ(placedText(1, 5, 4, 11, 1), QStringLiteral("72000"));
    EXPECT_EQ(placedText(2, 1, 1, 1, 1), QStringLiteral("512345678"));
}

TEST_F(Form1399, EverySaleDrawsOnAFreshPicture) {
    formFiles(true);
    std::vector<Asset> assets = soldAsset();
    assets.push_back(assets[0]);
    writeRegister(assets);
    RecGra second = sale(2);
    second.schoomMechira = 987654;
    writeSales({sale(), second});
    run();

    // The second asset's pages are pages 3 and 4 of the job.
    ASSERT_EQ(pictures().size(), 4u);
    EXPECT_EQ(placedText(3, 4, 1, 4, 1), QStringLiteral("987,654"));
    EXPECT_EQ(pages(), 5);
    const auto dark = [](int page) {
        const QImage image(HostPath(CurrentFolder() + QStringLiteral("temp\\pic_Page%1.jpg").arg(page)));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    // The values are drawn, and the third page holds no drawing of the first.
    const int first = dark(1), third = dark(3);
    EXPECT_GT(first, 100);
    EXPECT_LT(std::abs(third - first), first / 5);
}

// The pages of the form are pictures written into the shared temp folder
// and drawn when the preview, the printer or the PDF comes to them. A
// picture of another station user's put under a page's name by then
// (renamed over it, or written into it) is never drawn as her form's page,
// and she is told.
TEST_F(Form1399, APagesPictureAnotherUserPutInItsPlaceIsNeverDrawn) {
    formFiles(true);
    writeRegister(soldAsset());
    writeSales({sale()});
    const QString page = CurrentFolder() + QStringLiteral("temp\\pic_Page1.jpg");
    const QString his = HostPath(QStringLiteral("C:\\his.jpg"));
    for (const bool renamed : {true, false}) {
        SCOPED_TRACE(renamed ? "renamed over" : "written into");
        run();
        ASSERT_FALSE(pictures().empty());
        QImage mine(400, 300, QImage::Format_RGB32);
        mine.fill(Qt::green);
        ASSERT_TRUE(mine.save(his, "JPG"));
        if (renamed) {
            ASSERT_EQ(::rename(QFile::encodeName(his).constData(), QFile::encodeName(HostPath(page)).constData()), 0);
        } else {
            QFile in(his), out(HostPath(page));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite | QIODevice::Truncate));
            out.write(in.readAll());
        }
        ui.shown.clear();
        const SpoolJob job = SpoolJob::FromEngine(ReportEngine());
        const PageRenderer renderer(job);
        RenderOptions opt;
        opt.pictureMessages = true;
        const QImage drawn = renderer.renderImage(1, opt);
        int green = 0;
        for (int y = 0; y < drawn.height(); y += 4)
            for (int x = 0; x < drawn.width(); x += 4) {
                const QColor c = drawn.pixelColor(x, y);
                green += c.green() > 200 && c.red() < 60 && c.blue() < 60;
            }
        EXPECT_LT(green, 10) << "his picture drawn as the form's page";
        bool told = false;
        for (const MsgBoxRequest& box : ui.shown) told = told || box.text.contains(NotAsWrittenText(page));
        EXPECT_TRUE(told) << ui.lastText().toStdString();
        QFile::remove(his);
    }
}

TEST_F(Form1399, CompanyTaxIsOneRoundedFigureAndRowTwentyTwoShowsALoss) {
    formFiles(true);
    writeRegister(soldAsset());
    RecGra gain = sale();
    gain.line16 = 1001;
    writeSales({gain});
    run();
    // Line 20: line 16 + line 9 - line 11 = 1,001 + 60,000 - 72,000 < 0, so 0;
    // row 21 shows no tax, row 22 still shows the rate and a tax of 0.
    EXPECT_EQ(placedText(1, 16, 1, 16, 1), QStringLiteral("0"));
    EXPECT_EQ(placedText(1, 16, 1, 21, 1), QString());
    EXPECT_EQ(placedText(1, 22, 3, 22, 1), QStringLiteral("0"));
    EXPECT_EQ(placedText(1, 22, 2, 22, 1), QStringLiteral("25"));

    // Offsets below a loss: the real gain after them is -400, and row 22 its 25 %.
    RecGra offset = gain;
    offset.kizuzHonLine21 = 400;
    writeSales({offset});
    run();
    EXPECT_EQ(placedText(1, 16, 1, 20, 1), QStringLiteral("-400"));
    EXPECT_EQ(placedText(1, 16, 1, 21, 1), QString());
    EXPECT_EQ(placedText(1, 22, 3, 22, 1), QStringLiteral("-100"));

    RecGra big = sale();
    big.line16 = 13001;   // line 20 = 13,001 + 60,000 - 72,000 = 1,001
    writeSales({big});
    run();
    EXPECT_EQ(placedText(1, 16, 1, 16, 1), QStringLiteral("1,001"));
    // 25% of 1,001 = 250.25: the same 250 on both rows.
    EXPECT_EQ(placedText(1, 16, 1, 21, 1), QStringLiteral("250"));
    EXPECT_EQ(placedText(1, 22, 3, 22, 1), QStringLiteral("250"));
}

class Form1399Of2014 : public Form1399 {
protected:
    Form1399Of2014() : Form1399(2014) {}
};

TEST_F(Form1399Of2014, CompanyTaxRateOfTheYearIsPrintedExactly) {
    formFiles(true, 2014);
    writeRegister(soldAsset());
    RecGra big = sale();
    big.line16 = 13001;   // line 20 = 1,001
    writeSales({big});
    run();
    // 26.5 % of 1,001 = 265.265: the rate as the law gives it, 265 on both rows.
    EXPECT_EQ(placedText(1, 22, 2, 22, 1), QStringLiteral("26.5"));
    EXPECT_EQ(placedText(1, 16, 1, 21, 1), QStringLiteral("265"));
    EXPECT_EQ(placedText(1, 22, 3, 22, 1), QStringLiteral("265"));
}

TEST_F(Form1399, ReplacingAssetMayBeTheRegistersLastAndNeverBeyondIt) {
    formFiles(true);
    Asset replacing;
    replacing.name = QStringLiteral("מכונה חדשה");
    replacing.bought = QStringLiteral("01072016");
    replacing.cost = 200000;
    writeRegister(soldAsset({replacing}));
    RecGra s = sale();
    s.values695[2] = 2;   // the last record of the register
    writeSales({s});
    run();
    EXPECT_EQ(placedText(2, 4, 1, 4, 1), QStringLiteral("מכונה חדשה"));
    EXPECT_EQ(placedText(2, 6, 1, 6, 1), QStringLiteral("200,000"));

    s.values695[2] = 3;   // beyond the register
    writeSales({s});
    run();
    EXPECT_EQ(placedText(2, 4, 1, 4, 1), QString());
    EXPECT_EQ(pictures().size(), 2u);
}

TEST_F(Form1399, SaleRecordOfAnAssetNoLongerSoldIsReportedAndKept) {
    formFiles(true);
    std::vector<Asset> assets = soldAsset();
    Asset unsold = assets[0];
    unsold.sold.clear();
    assets.push_back(unsold);
    writeRegister(assets);
    writeSales({sale(2), sale(1)});
    run();

    EXPECT_EQ(pictures().size(), 2u);
    ASSERT_EQ(UnsoldSaleRecords(), std::vector<std::int32_t>{2});
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לא רשום להם תאריך מכירה")));
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("2")));
    const RecGra kept = readRecord<RecGra>(GraPath(0), 4096, 1);
    EXPECT_EQ(kept.misparNeches, 2);
    EXPECT_EQ(kept.schoomMechira, 150000);
}

TEST_F(Form1399, MissingPictureOffersTheDownloadAndEndsTheRun) {
    writeRegister(soldAsset());
    writeSales({sale()});
    ui.answer(kMsgNo);
    run();
    ASSERT_FALSE(ui.shown.isEmpty());
    const QString asked = ui.shown.back().text;
    EXPECT_TRUE(asked.startsWith(QStringLiteral("חסרים קבצים לצורך דוחות מס הכנסה")));
    EXPECT_EQ(ui.shown.back().buttons, MsgButtons::YesNo);
    // Every file of the form is named, and the folder it is copied into.
    const bool company = gBusinessKind != QLatin1String("2") && gBusinessKind != QLatin1String("3");
    for (int page : {1, 2})
        for (const QString& name : {Picture1399Name(company, page, 2016), Layout1399Name(company, page, 2016)})
            EXPECT_TRUE(asked.contains(name)) << name.toStdString() << "\n" << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("את הקבצים יש להעתיק לתיקיה ") + gHelpRoot + QStringLiteral("help\\")));
    EXPECT_TRUE(asked.contains(HostPath(gHelpRoot + QStringLiteral("help\\"))));
    EXPECT_TRUE(pictures().empty());
    EXPECT_FALSE(spoolTexts().contains(QStringLiteral("רכוז רווחי (הפסדי) הון לשנת מס 2016")));
    EXPECT_TRUE(ui.opened.isEmpty());

    // Yes without a download address says again what to copy, and where.
    ui.answer(kMsgYes);
    run();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא הוגדרה כתובת להורדת קבצי טפסי מס הכנסה.")));
    EXPECT_TRUE(ui.lastText().contains(Layout1399Name(company, 2, 2016)));
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("את הקבצים יש להעתיק לתיקיה ")));
    EXPECT_TRUE(ui.opened.isEmpty());

    // Yes opens the download address of the settings, only a web address.
    QFile ini(HostPath(gRoot + QStringLiteral("assets.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nTaxFormDownloadAddress=https://example.org/forms1399.zip\n");
    ini.close();
    ui.answer(kMsgYes);
    run();
    ASSERT_EQ(ui.opened.size(), 1);
    EXPECT_EQ(ui.opened[0], QStringLiteral("https://example.org/forms1399.zip"));
}

TEST_F(Form1399, FourImprovementsPrintTheAppendix) {
    formFiles(true);
    std::vector<Asset> more;
    for (int k = 1; k <= 4; ++k) {
        Asset imp;
        imp.name = QStringLiteral("השבחה %1").arg(k);
        imp.bought = k == 1 ? QStringLiteral("15031990") : QStringLiteral("01012010");
        imp.cost = 1000 * k;
        imp.rate = 0;
        imp.mainAsset = 1;
        more.push_back(imp);
    }
    month(1990, 2, 50);
    // Bought before 1994: the rows have the column of 31.12.1993.
    std::vector<Asset> assets = soldAsset(more);
    assets[0].bought = QStringLiteral("01011990");
    writeRegister(assets);
    writeSales({sale()});
    run();

    // Form pages 1 and 2, the appendix page 3, the summary page 4.
    EXPECT_EQ(pictures().size(), 2u);
    EXPECT_EQ(pages(), 4);
    const QStringList appendix = spoolTexts(3);
    EXPECT_TRUE(appendix.contains(QStringLiteral("פרטים על השבחות")));
    const QStringList numbers = at(850.5f, 3);
    for (const char* n : {"1", "2", "3", "4"}) EXPECT_TRUE(numbers.contains(QString::fromLatin1(n))) << n;
    // Column 9 of the 1990 improvement: 1,000 x 15805361.66 / 50.
    EXPECT_TRUE(at(9650.5f, 3).contains(QString::number(CLngRoundOr0(RoundHalfEven(1000.0 * kMadadNovember1993 / 50)))));
    // Columns 3 and 7 totals: 10,000.
    EXPECT_EQ(at(2650.5f, 3).count(QStringLiteral("10000")), 1);
    // Page 2 names the appendix; page 1 shows one summary row.
    EXPECT_EQ(placedText(1, 7, 7, 7, 1), QStringLiteral("לפי פרוט"));
    EXPECT_EQ(placedText(1, 4, 1, 7, 1), QStringLiteral("10,000"));
    bool notice = false;
    for (const PlacedItem& p : g1399.placed) notice |= p.page == 2 && p.text.startsWith(QStringLiteral("פרטי השבחות לפי נספח"));
    EXPECT_TRUE(notice);
}

// ---- The individual's form ----------------------------------------------------------------

TEST_F(Form1399Individual, NoMarginalRateStopsBeforeAnyJob) {
    formFiles(false);
    writeRegister(soldAsset());
    writeSales({sale()});
    run();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("התיק מוגדר כיחיד ולא מוגדר מס שולי לנישום\r\n"
                                               "נא עבור להגדרות שנתיות לשנת המס\r\n"
                                               "והגדר את שיעור המס השולי של הנישום"));
    EXPECT_EQ(gPrintForm, nullptr);
    EXPECT_EQ(menus.back, 1);
}

TEST_F(Form1399Individual, ComponentsFrom2003And2012PayTheirTaxes) {
    formFiles(false);
    rate(47);
    writeRegister(soldAsset());
    RecGra s = sale();
    s.line22Text.set(QStringLiteral("1000"));
    s.line23Text.set(QStringLiteral("2000"));
    writeSales({s});
    run();
    EXPECT_EQ(pictures().size(), 2u);
    EXPECT_EQ(placedText(1, 17, 2, 22, 1), QStringLiteral("200"));   // 20% of the gain of 2003-2011
    EXPECT_EQ(placedText(1, 17, 3, 22, 1), QStringLiteral("500"));   // 25% of the gain after 2012
    EXPECT_EQ(placedText(1, 23, 2, 23, 1), QStringLiteral("47"));
}

TEST_F(Form1399Individual, SectionNinetySixWithoutAReplacingAssetOpensTheEntry) {
    formFiles(false);
    rate(47);
    writeRegister(soldAsset());
    RecGra s = sale();
    s.kizuzText[0].set(QStringLiteral("500"));   // section 96 against the first column
    writeSales({s});
    run();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אך לא צויין מספר הנכס לשיחלוף.")));
    EXPECT_EQ(menuItems, QStringList{QStringLiteral("IdkunTofesPhatMH")});
    EXPECT_EQ(pictures().size(), 1u);
}

// ---- The summary ----------------------------------------------------------------------------

TEST_F(Form1399, SummaryTableAddsTheInflationaryOffsets) {
    CapitalGainTotals t;
    RecGra a = sale();
    a.inflationTaxable = 3000;
    a.kizuzHonLine23 = 500;   // capital losses against the taxable inflationary amount
    a.kizuz96Line21 = 100;
    AddSaleToTotals(t, a, false);
    const CapitalGainTable company = CapitalGainSummaryTable(t, true, false);
    EXPECT_FALSE(company.shown[0][3]);
    EXPECT_EQ(company.cell[0][4], 78000);
    EXPECT_EQ(company.cell[2][5], -500);
    EXPECT_EQ(company.cell[2][2], -500);
    EXPECT_EQ(company.cell[4][5], 2500);
    EXPECT_EQ(company.cell[4][2], 90000 - 600);
    EXPECT_FALSE(company.shown[1][6]);
    EXPECT_EQ(company.cell[4][6], 12000);

    // The four-period texts: halves to the even shekel after every addition.
    CapitalGainTotals n;
    RecGra b = sale();
    b.line22Text.set(QStringLiteral("1234.5"));
    b.line23Text.set(QStringLiteral("1235.5"));
    b.kizuzText[std::size_t((3 - 1) * 5 + (2 - 1))].set(QStringLiteral("300"));   // business losses, column 2
    b.kizuzText[std::size_t((2 - 1) * 5 + (4 - 1))].set(QStringLiteral("40"));    // capital losses, inflationary
    AddSaleToTotals(n, b, true);
    EXPECT_EQ(n.real2, 1234);
    EXPECT_EQ(n.real3, 1236);
    const CapitalGainTable table = CapitalGainSummaryTable(n, false, true);
    EXPECT_EQ(table.cell[3][4], -300);
    EXPECT_EQ(table.cell[4][4], 1234 - 300);
    EXPECT_EQ(table.cell[2][6], -40);
    EXPECT_EQ(table.cell[4][2], 90000 - 340);
}

TEST_F(Form1399, SummaryPrintsLossesInParentheses) {
    OpenPlainPrintPreview();
    CapitalGainTotals t;
    t.gain = -1234;
    t.real2 = 12345;
    t.count = 2;
    t.sales = 12345;
    t.offsets[1][1] = 500;
    QDateTime when = QDateTime::currentDateTime();
    PrintCapitalGainSummary(t, false, 2011, when);

    const std::vector<RecPrintItem> items = spool();
    const RecPrintItem* loss = findText(items, QStringLiteral("(1,234)"));
    ASSERT_NE(loss, nullptr);
    EXPECT_LT(loss->X, 4000.0f);
    EXPECT_NE(findText(items, QStringLiteral("12,345")), nullptr);
    EXPECT_NE(findText(items, QStringLiteral("(500)")), nullptr);
    EXPECT_NE(findText(items, QStringLiteral("12345")), nullptr);   // the sales total, not grouped
    EXPECT_NE(findText(items, QStringLiteral("היום הקובע")), nullptr);
    // The total of column 2: -1,234 - 500.
    EXPECT_NE(findText(items, QStringLiteral("(1,734)")), nullptr);
}

} // namespace
