// The depreciation forms: form 1342 (income tax and books) with its groups,
// sales and totals and next year's balances; form 1343 with the index rise;
// the pages, their reserves, foot blocks and pictures.
#include <QCheckBox>
#include <QPushButton>

#include <QRegularExpression>

#include "RegisterFixture.h"
#include "assets/MadadTable.h"
#include "assets/PhatFormPages.h"
#include "assets/PhatForms.h"
#include "assets/frmHdpPhat.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/cp1255.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "printengine/ReportAdapters.h"
#include "shared/windowregistry.h"

using namespace kem;
using namespace kem::test;

namespace {

Asset Item(std::int16_t group, const char* name, const char* bought, std::int32_t cost, float rate,
           std::int32_t accum = 0) {
    Asset a;
    a.group = group;
    a.name = QString::fromUtf8(name);
    a.bought = QString::fromLatin1(bought);
    a.cost = cost;
    a.rate = rate;
    a.accum = accum;
    return a;
}

void Groups(std::initializer_list<std::pair<int, const char*>> names) {
    OpenFileRkp();
    for (const auto& [g, name] : names) {
        RecRkp r = NewRecRkp();
        r.shamkvuza.set(QString::fromUtf8(name));
        gRkpFile.write(g, r);
    }
}

PhatRunResult RunForms(int mode, PhatFormOptions o = {}) {
    gPhatMode = mode;
    OpenFileRnp();
    OpenPhatFiles();
    return RunPhatForms(o);
}

// The texts printed at one X, in spool order.
QStringList TextsAt(float x, int page = 0) {
    QStringList out;
    for (const RecPrintItem& it : SpoolItems())
        if ((it.Kind == KindText || it.Kind == KindTextNewLine) && qAbs(it.X - x) < 0.5f &&
            (page == 0 || it.Page == page))
            out << it.Text.trimmed();
    return out;
}

class Forms : public AssetTest {
protected:
    explicit Forms(int year = 2024) : AssetTest(year) {}
    void groups(std::initializer_list<std::pair<int, const char*>> names) { Groups(names); }
    PhatRunResult run(int mode, PhatFormOptions o = {}) { return RunForms(mode, o); }
    static QStringList at(float x, int page = 0) { return TextsAt(x, page); }
    static int indexOf(const QStringList& all, const QString& text) { return int(all.indexOf(text)); }
    RecPht next(int n) const { return readRecord<RecPht>(PhtPath(0, 2025), 512, n); }
};

TEST_F(Forms, Form1342GroupsSalesAndTotalsAndNextYear) {
    groups({{1, "מבנים"}, {2, "ציוד משרדי"}, {3, "ריהוט"}});
    Asset printer = Item(2, "מדפסת", "01012019", 2000, 25, 1000);
    printer.sold = QStringLiteral("30062024");
    Asset furniture = Item(3, "כסאות", "01012021", 5000, 7, 1050);
    furniture.forced = 400;
    writeRegister({Item(2, "מחשב", "01012020", 10000, 33, 9900), Item(1, "מבנה", "15032024", 100000, 4), printer,
                   furniture, Item(1, "קרקע", "01012010", 0, 0), Item(2, "עתידי", "01012025", 900, 10)});
    ASSERT_EQ(run(0), PhatRunResult::Printed);
    EXPECT_TRUE(ui.shown.isEmpty());

    const QStringList all = spoolTexts();
    const int g1 = indexOf(all, QStringLiteral("מבנים")), g2 = indexOf(all, QStringLiteral("ציוד משרדי")),
              g3 = indexOf(all, QStringLiteral("ריהוט"));
    ASSERT_GE(g1, 0);
    EXPECT_LT(g1, g2);
    EXPECT_LT(g2, g3);
    EXPECT_FALSE(all.contains(QStringLiteral("קרקע")));
    EXPECT_FALSE(all.contains(QStringLiteral("עתידי")));

    PhatFormPages p(0);
    const auto X = [&p](int k) { return p.PhatColX[std::size_t(k)]; };
    // The year's depreciation column: 3191 (292 days over 366), 100 (cut at the
    // cost), 249 (sold: 182 days), 400 (forced).
    const QStringList phat = at(X(9));
    for (const char* v : {"3,191", "100", "249", "400", "349"})
        EXPECT_TRUE(phat.contains(QString::fromLatin1(v))) << v;
    EXPECT_TRUE(at(X(8)).contains(QStringLiteral("מאולץ")));
    EXPECT_TRUE(at(X(9) - 100).contains(QStringLiteral("#")));
    // The sale row and the group total after sales.
    EXPECT_TRUE(all.contains(QStringLiteral("מכירת מדפסת בתאריך 30/06/2024")));
    EXPECT_TRUE(all.contains(QStringLiteral("סה\"כ ציוד משרדי לאחר ניכוי מכירות")));
    for (const char* v : {"(2,000)", "(1,249)", "(751)"}) EXPECT_TRUE(all.contains(QString::fromLatin1(v))) << v;
    EXPECT_TRUE(all.contains(QStringLiteral("סה\"כ כללי לאחר מכירות נכסים")));
    EXPECT_TRUE(at(X(13)).contains(QStringLiteral("30/06/24")));

    // Next year's file: accumulated with this year's depreciation, and the rate.
    EXPECT_EQ(next(1).phatnizbarkodem, 10000);
    EXPECT_FLOAT_EQ(next(1).ahoozphat, 33);
    EXPECT_EQ(next(2).phatnizbarkodem, 3191);
    EXPECT_EQ(next(3).phatnizbarkodem, 1249);
    EXPECT_EQ(next(4).phatnizbarkodem, 1450);
    EXPECT_EQ(next(5).phatnizbarkodem, 0);
    EXPECT_TRUE(gPhatPreviewReturn);
}

TEST_F(Forms, ForcedAmountIsCappedAtTheRemainingCost) {
    groups({{1, "א"}});
    Asset a = Item(1, "נכס", "01012020", 1000, 10, 900);
    a.forced = 300;
    writeRegister({a});
    run(0);
    EXPECT_TRUE(at(PhatFormPages(0).PhatColX[9]).contains(QStringLiteral("100")));
    EXPECT_EQ(next(1).phatnizbarkodem, 1000);
}

// A forced amount typed in the register is the year's depreciation of the
// register, of both forms and of next year's balance alike, cut at what is
// left of the cost; the register says when it cuts, and a row is marked
// forced only when its amount is the forced one.
class ForcedAmounts : public RegisterTest {};

TEST_F(ForcedAmounts, OneRuleInTheRegisterTheFormsAndNextYear) {
    struct Case {
        std::int32_t accum;
        const char* forced;    // typed in the register
        std::int32_t amount;   // the year's depreciation
        const char* printed;
        bool marked;           // "מאולץ" and "#"
        bool told;             // the register tells of the cut
    } cases[] = {
        {0, "300", 300, "300", true, false},        // below what is left
        {0, "1000", 1000, "1,000", true, false},    // at it
        {0, "1200", 1000, "1,000", true, true},     // above it: what is left
        {900, "300", 100, "100", true, true},
        {1000, "50", 0, "0", false, true},          // nothing left
        {0, "", 100, "100", false, false},          // not forced: the rate
    };
    for (int mode : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(mode) + " accum " + std::to_string(c.accum) + " forced " + c.forced);
            delete w;
            w = nullptr;
            CloseAssetFiles();
            QFile::remove(HostPath(PhtPath(mode, 2025)));
            Groups({{1, "ציוד"}});
            Asset a;
            a.accum = c.accum;
            writeRegister({a}, mode);
            open(mode);
            const int before = int(ui.shown.size());
            edit(rowOf(1), kPcIluz, QString::fromLatin1(c.forced));
            g->Select(rowOf(2), kPcKvuza);
            ASSERT_FALSE(w->rowChanged(rowOf(1)));
            EXPECT_EQ(pht(1, mode).iluzphat, std::int32_t(Val(QString::fromLatin1(c.forced))));
            QStringList told;
            for (int i = before; i < int(ui.shown.size()); ++i) told << ui.shown[i].text;
            if (c.told) {
                EXPECT_EQ(told.size(), 1) << told.join(u'|').toStdString();
                EXPECT_TRUE(!told.isEmpty() && told[0].contains(QStringLiteral("גבוה מיתרת העלות שטרם הופחתה")));
                EXPECT_TRUE(!told.isEmpty() && told.back().endsWith(QStringLiteral("יהיה ") + QString::fromLatin1(c.printed)))
                    << told.join(u'|').toStdString();
            } else {
                EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
            }
            delete w;
            w = nullptr;

            ASSERT_EQ(RunForms(mode), PhatRunResult::Printed);
            PhatFormPages p(mode);
            const auto X = [&p](int k) { return p.PhatColX[std::size_t(k)]; };
            EXPECT_EQ(TextsAt(X(9)).filter(QRegularExpression(QStringLiteral("^[0-9,]+$"))).value(0),
                      QString::fromLatin1(c.printed));
            EXPECT_EQ(TextsAt(X(8)).contains(QStringLiteral("מאולץ")), c.marked);
            EXPECT_EQ(TextsAt(X(9) - 100).contains(QStringLiteral("#")), c.marked);
            EXPECT_EQ(TextsAt(X(8)).contains(QStringLiteral("10.00")), !c.marked);
            const RecPht next = readRecord<RecPht>(PhtPath(mode, 2025), 512, 1);
            EXPECT_EQ(next.phatnizbarkodem, c.accum + c.amount);
        }
    }
}

TEST_F(Forms, SummariesOnlyPrintNoAssetRowsButTheSameTotals) {
    groups({{1, "מחשבים"}});
    writeRegister({Item(1, "שרת", "01012022", 3000, 33), Item(1, "מסך", "01012023", 1000, 33)});
    PhatFormOptions o;
    o.summariesOnly = true;
    run(0, o);
    const QStringList all = spoolTexts();
    EXPECT_FALSE(all.contains(QStringLiteral("שרת")));
    EXPECT_TRUE(all.contains(QStringLiteral("סה\"כ מחשבים")));
    EXPECT_TRUE(at(PhatFormPages(0).PhatColX[9]).contains(QStringLiteral("1,320")));
}

TEST_F(Forms, AssetWithoutGroupOrPurchaseDateStopsTheRun) {
    groups({{1, "א"}});
    writeRegister({Item(0, "ללא קבוצה", "01012020", 1000, 10)});
    EXPECT_EQ(run(0), PhatRunResult::Stopped);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לנכס מספר 1 לא הוגדר מספר קבוצה\r\n"
                                            "נא עבור לעדכון נתונים בטופס פחת והגדר מספר קבוצה לנכס"));
    EXPECT_EQ(menus.back, 1);
    EXPECT_FALSE(FileHasData(PhtPath(0, 2025)));   // a stopped run writes nothing for next year

    writeRegister({Item(1, "בלי תאריך", "        ", 1000, 10)});
    EXPECT_EQ(run(0), PhatRunResult::Stopped);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לנכס מספר 1 לא נרשם תאריך רכישה חוקי")));
}

TEST_F(Forms, RerunOfAYearAsksBeforeRewritingNextYear) {
    groups({{1, "א"}});
    writeRegister({Item(1, "נכס", "01012020", 1000, 10)});
    run(0);
    EXPECT_EQ(next(1).phatnizbarkodem, 100);
    EXPECT_TRUE(ui.shown.isEmpty());
    // The same figures again: nothing to ask.
    run(0);
    EXPECT_TRUE(ui.shown.isEmpty());

    // Next year's balance was changed since: the user is asked; No keeps it.
    RecordFile f;
    f.open(PhtPath(0, 2025), 512);
    RecPht p = NewRecPht();
    p.phatnizbarkodem = 555;
    f.write(1, p);
    f.close();
    ui.answer(kMsgNo);
    run(0);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("האם לעדכן בו את הפחת הנצבר")));
    EXPECT_EQ(next(1).phatnizbarkodem, 555);
    ui.answer(kMsgYes);
    run(0);
    EXPECT_EQ(next(1).phatnizbarkodem, 100);

    // A fiscal year that does not end on 31/12 leaves next year's file alone.
    gFiscalYearEnd = QStringLiteral("31/03/2024");
    DeleteFile(PhtPath(0, 2025));
    run(0);
    EXPECT_FALSE(FileHasData(PhtPath(0, 2025)));
}

TEST_F(Forms, PagesAreLandscapeNumberedAndTheForcedNoteStaysOnItsPage) {
    groups({{1, "ציוד"}});
    std::vector<Asset> assets;
    for (int i = 0; i < 60; ++i) assets.push_back(Item(1, "פריט", "01012020", 1000 + i, 10));
    assets[0].forced = 50;
    writeRegister(assets);
    run(0);
    ASSERT_GE(pages(), 2);
    EXPECT_TRUE(spoolTexts(1).contains(QStringLiteral("דף 1")));
    EXPECT_TRUE(spoolTexts(2).contains(QStringLiteral("דף 2")));
    const QString note = QStringLiteral("* טופס זה כולל נתונים מאולצים שהוזנו ע'י המשתמש, ומסומנים בסולמית (#)");
    EXPECT_TRUE(spoolTexts(1).contains(note));
    EXPECT_FALSE(spoolTexts(2).contains(note));
    for (int p = 1; p <= pages(); ++p)
        EXPECT_TRUE(spoolTexts(p).contains(QStringLiteral("ה נ ח י ו ת  ל מ י ל ו י  ה ט ו פ ס"))) << p;
    int landscape = 0;
    for (const RecPrintItem& it : spool())
        if (it.Kind == KindOrientation && it.Orientation.str() == QLatin1String("2")) ++landscape;
    EXPECT_GE(landscape, 2);
}

TEST_F(Forms, Form1342HeaderNamesTheFilesAssessingOffice) {
    QByteArray offices(180, ' ');
    offices.replace(90 + 4, 8, ToCp1255(QStringLiteral("חיפה    ")));
    offices.replace(90 + 60, 2, "05");
    file.drive().writeFile(gRoot + QStringLiteral("pshooma"), offices);
    const std::int16_t before = gRecHkm.Pshooma;
    gRecHkm.Pshooma = 2;
    groups({{1, "ציוד"}});
    writeRegister({Item(1, "מחשב", "01012020", 1000, 10)});
    run(0);
    gRecHkm.Pshooma = before;
    EXPECT_TRUE(spoolTexts(1).contains(QStringLiteral("משרד פקיד השומה: חיפה"))) << spoolTexts(1).join(u'|').toStdString();
}

TEST(PhatPages, ReserveAboveThePageNumberLine) {
    EXPECT_FALSE(PhatPageFull(0, 6800, 9000));
    EXPECT_TRUE(PhatPageFull(0, 6801, 9000));
    EXPECT_FALSE(PhatPageFull(1, 6800, 9000));
    EXPECT_FALSE(PhatPageFull(2, 6700, 9000));
    EXPECT_TRUE(PhatPageFull(2, 6701, 9000));
    PhatFormPages p(0);
    EXPECT_FLOAT_EQ(p.PhatColX[1], 850);
    EXPECT_FLOAT_EQ(p.PhatColX[13], 13090);
    EXPECT_FLOAT_EQ(p.PhatColX[16], 15590);
}

class FormsPictures : public Forms {
protected:
    explicit FormsPictures(int year) : Forms(year) {}
    void pictures() {
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        CreateFolder(QStringLiteral("C:\\kem_win\\help"));
        for (const char* n : {"1342_anach2017.jpg", "1343_anach2019.jpg", "RashootMisim.gif"})
            img.save(file.drive().host(QStringLiteral("C:\\kem_win\\help\\") + QString::fromLatin1(n)), "PNG");
    }
    // The picture files of the job, by the names their items carry.
    static QStringList pictureFiles() {
        QStringList out;
        for (const RecPrintItem& it : spool()) {
            if (it.Kind != KindPicture) continue;
            for (const char* n : {"1342_anach2017.jpg", "1343_anach2019.jpg", "RashootMisim.gif"})
                if (it.Text.str().contains(QString::fromLatin1(n))) out << QString::fromLatin1(n);
        }
        out.removeDuplicates();
        return out;
    }
};
class Pictures2018 : public FormsPictures {
protected:
    Pictures2018() : FormsPictures(2018) {}
};
class Pictures2019 : public FormsPictures {
protected:
    Pictures2019() : FormsPictures(2019) {}
};

TEST_F(Pictures2018, NoFormPictureBefore2019) {
    pictures();
    groups({{1, "א"}});
    writeRegister({Item(1, "נכס", "01012010", 1000, 10)});
    run(0);
    EXPECT_EQ(pictureFiles(), QStringList{QStringLiteral("RashootMisim.gif")});
}

TEST_F(Pictures2019, FormPictureFrom2019WhenTheHelpFolderHoldsIt) {
    groups({{1, "א"}});
    writeRegister({Item(1, "נכס", "01012010", 1000, 10)});
    run(0);
    EXPECT_TRUE(pictureFiles().isEmpty());   // no pictures installed: the form is drawn without them
    EXPECT_TRUE(ui.shown.isEmpty());
    pictures();
    run(0);
    EXPECT_TRUE(pictureFiles().contains(QStringLiteral("1342_anach2017.jpg")));
    run(1);
    EXPECT_TRUE(pictureFiles().isEmpty());   // the book form has none
    Asset car = Item(1, "רכב", "01012005", 1000, 10);
    car.vehicle = QStringLiteral("1");       // no index needed
    writeRegister({car});
    ASSERT_EQ(run(2), PhatRunResult::Printed);
    EXPECT_TRUE(pictureFiles().contains(QStringLiteral("1343_anach2019.jpg")));
}

class Form1343 : public Forms {
protected:
    Form1343() {
        OpenMadadTable();
        RecMadad y2005{};
        // February 2005, the month before a purchase in March: the rise is 1.2345.
        y2005.month[1] = 13025438;
        WriteMadadYear(2005, y2005);
    }
};

TEST(Form1343Rise, PrintedWithFourDecimalsAppliedWithTwo) {
    const Form1343Rise r = RiseOf1343(13025438);
    EXPECT_NEAR(r.printed, 1.2345, 0.00001);
    EXPECT_DOUBLE_EQ(r.applied, 1.23);
}

TEST_F(Form1343, OnlyPurchasesUpTo2007WithTheIndexRise) {
    Asset car = Item(1, "רכב פרטי", "10032005", 10000, 10);
    car.vehicle = QStringLiteral("1");
    writeRegister({Item(1, "מכונה", "10032005", 10000, 10), Item(1, "חדש", "01012008", 5000, 10), car,
                   Item(1, "ללא מחיר", "10032005", 0, 10)});
    ASSERT_EQ(run(2), PhatRunResult::Printed);
    const QStringList all = spoolTexts();
    EXPECT_TRUE(all.contains(QStringLiteral("מכונה")));
    EXPECT_FALSE(all.contains(QStringLiteral("חדש")));
    EXPECT_FALSE(all.contains(QStringLiteral("ללא מחיר")));
    PhatFormPages p(2);
    p.Form1343X = {0, 1240, 7371, 9582, 11056, 1474, 5670, 6889, 7711, 8845, 9923};
    EXPECT_EQ(at(p.Form1343X[9]).mid(0, 2), (QStringList{QStringLiteral("1.2345"), QStringLiteral("0.0000")}));
    const QStringList deduction = at(p.Form1343X[10]);
    EXPECT_TRUE(deduction.contains(QStringLiteral("1230")));
    EXPECT_TRUE(deduction.contains(QStringLiteral("1,230")));   // the total
    EXPECT_FALSE(FileHasData(PhtPath(0, 2025)));   // form 1343 carries nothing into next year
}

TEST_F(Form1343, NoAssetOrAMissingIndexEndsTheRun) {
    writeRegister({Item(1, "חדש", "01012010", 5000, 10)});
    EXPECT_EQ(run(2), PhatRunResult::NothingToPrint);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא נמצאו נכסים שניתן לתבוע בגינם ניכוי נוסף"));

    writeRegister({Item(1, "ישן", "10061989", 5000, 10)});
    EXPECT_EQ(run(2), PhatRunResult::Stopped);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("טבלת המדדים לא מעודכנת")));
}

TEST_F(Forms, Form1343Of2024TakesThePurchaseIndexFromTheShippedTable) {
    // Nothing typed: the index of February 2005 (27,410,642.21) is the
    // shipped one, and the closing index is that of December 2007.
    writeRegister({Item(1, "מכונה", "10032005", 10000, 10)});
    ASSERT_EQ(run(2), PhatRunResult::Printed) << ui.lastText().toStdString();
    PhatFormPages p(2);
    p.Form1343X = {0, 1240, 7371, 9582, 11056, 1474, 5670, 6889, 7711, 8845, 9923};
    EXPECT_EQ(at(p.Form1343X[9]).value(0), QStringLiteral("0.0618"));
    EXPECT_DOUBLE_EQ(kForm1343ClosingIndex, 29105342.1);
}

TEST_F(Forms, WindowRunsTheFormAndItsCancelReturnsToTheRegister) {
    groups({{1, "א"}});
    writeRegister({Item(1, "נכס", "01012010", 1000, 10)});
    gPhatMode = 2;
    {
        frmHdpPhat w;
        EXPECT_TRUE(w.findChild<QCheckBox*>(QStringLiteral("chkRikuzim"))->isHidden());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("הדפסת ניכוי נוסף בשל פחת - טופס 1343"));
    }
    gPhatMode = 0;
    OpenFileRnp();
    OpenPhatFiles();
    int registerShown = 0;
    RegisterWindow(QStringLiteral("frmKlitaPhat"), [&registerShown] { ++registerShown; });
    gCallerFormName.clear();
    auto* w = new frmHdpPhat;
    w->show();
    w->cmdShow_Click();
    EXPECT_EQ(menus.back, 1);
    EXPECT_TRUE(spoolTexts().contains(QStringLiteral("נכס")));
    EXPECT_EQ(registerShown, 0);

    // Opened from the register: cancelling shows the register again.
    gCallerFormName = QStringLiteral("frmKlitaPhat");
    w = new frmHdpPhat;
    w->show();
    w->cmdBitul_Click();
    EXPECT_EQ(registerShown, 1);
    EXPECT_EQ(menus.back, 1);
    ClearWindowRegistry();
}

} // namespace
