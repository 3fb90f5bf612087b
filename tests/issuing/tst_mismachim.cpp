#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/FileSystem.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/records.h"
#include "shared/tikfiles.h"
#include "support/BusinessFile.h"
#include "support/TikTestSupport.h"

using namespace kem;

namespace {

template <class R> QByteArray Bytes(const R& rec) {
    return QByteArray(reinterpret_cast<const char*>(&rec), sizeof(R));
}

template <class R> R Zeroed() {
    R rec;
    std::memset(static_cast<void*>(&rec), 0, sizeof(R));
    return rec;
}

// Expected bytes of a record, put together field by field at the offsets of
// the layout.
class Golden {
public:
    explicit Golden(int size) : b_(size, '\0') {}
    Golden& i16(int at, std::int16_t v) { return raw(at, &v, 2); }
    Golden& i32(int at, std::int32_t v) { return raw(at, &v, 4); }
    Golden& f32(int at, float v) { return raw(at, &v, 4); }
    Golden& f64(int at, double v) { return raw(at, &v, 8); }
    Golden& text(int at, int width, const QString& s) {
        const QByteArray t = ToCp1255(s).leftJustified(width, ' ', true);
        return raw(at, t.constData(), width);
    }
    const QByteArray& bytes() const { return b_; }

private:
    Golden& raw(int at, const void* p, int n) {
        std::memcpy(b_.data() + at, p, size_t(n));
        return *this;
    }
    QByteArray b_;
};

TEST(DocumentRecords, MismachHeadLayout) {
    RecMismachHead h = Zeroed<RecMismachHead>();
    h.Customer = 321;
    h.Number = 1000123;
    h.Date.set(QStringLiteral("01022024"));
    h.FirstLine = 77;
    h.ForText1.set(QStringLiteral("עבור שירותי ייעוץ"));
    h.ForText2.set(QStringLiteral("המשך"));
    h.blank98.clear();
    h.blank103.clear();
    h.blank104.set(QStringLiteral("0"));
    h.Structure.set(QStringLiteral("#"));
    h.PrintedOriginal.set(QStringLiteral("1"));
    h.Closed.set(QStringLiteral("1"));
    h.zero108.set(QStringLiteral("0"));
    h.ExecCaseNo.set(QStringLiteral("12345-06-24"));
    h.ExecOffice.set(QStringLiteral("25"));
    h.TaxWithheld = 12.5f;
    h.Total = 0;
    h.zero140.set(QStringLiteral("0"));
    h.TransactionType.set(QStringLiteral("3"));
    h.blank142.clear();

    Golden g(1024);
    g.i16(0, 321).i32(2, 1000123).text(6, 8, "01022024").i32(14, 77)
        .text(18, 40, QStringLiteral("עבור שירותי ייעוץ")).text(58, 40, QStringLiteral("המשך"))
        .text(98, 6, "").text(104, 1, "0").text(105, 1, "#").text(106, 1, "1").text(107, 1, "1")
        .text(108, 1, "0").text(109, 17, "12345-06-24").text(126, 2, "25").f32(128, 12.5f).f64(132, 0)
        .text(140, 1, "0").text(141, 1, "3").text(142, 882, "");
    EXPECT_EQ(Bytes(h), g.bytes());
}

TEST(DocumentRecords, KabalaHeadLayout) {
    RecKabalaHead h = Zeroed<RecKabalaHead>();
    h.Customer = 12;
    h.Number = 0;
    h.Date.set(QStringLiteral("31122024"));
    h.FirstLine = 9;
    h.ForText1.set(QStringLiteral("תקבול"));
    h.ForText2.clear();
    h.blank98.clear();
    h.blank103.clear();
    h.blank104.clear();
    h.Structure.set(QStringLiteral("@"));
    h.PrintedOriginal.set(QStringLiteral("0"));
    h.Closed.set(QStringLiteral("1"));
    h.zero108.set(QStringLiteral("0"));
    h.ExecCaseNo.clear();
    h.ExecOffice.set(QStringLiteral("0"));
    h.TaxWithheld = -3.25f;
    h.CashDeposit.set(QStringLiteral("1"));
    h.blank143.clear();

    Golden g(1024);
    g.i16(0, 12).i32(2, 0).text(6, 8, "31122024").i32(14, 9).text(18, 40, QStringLiteral("תקבול"))
        .text(58, 40, "").text(98, 7, "").text(105, 1, "@").text(106, 1, "0").text(107, 1, "1")
        .text(108, 1, "0").text(109, 17, "").text(126, 2, "0").f32(128, -3.25f).text(142, 1, "1")
        .text(143, 881, "");
    EXPECT_EQ(Bytes(h), g.bytes());  // 132..141 stay zero bytes
}

TEST(DocumentRecords, MismachLineLayout) {
    RecMismachLine l = Zeroed<RecMismachLine>();
    l.Customer = 32767;
    l.Number = 55;
    l.IncomeCode = 888;
    l.PratimCode = 99;
    l.PratimTitle.set(QStringLiteral("ייעוץ"));
    l.SumNet = 100.0;
    l.SumGross = 117.0;
    l.Details.set(QStringLiteral("פרטי השורה"));
    l.PaidSoFar = 17.5;
    l.PaidIskaLine = 400000;
    l.Paid.set(QStringLiteral("1"));
    l.blank122.clear();

    Golden g(1024);
    g.i16(0, 32767).i32(2, 55).i16(6, 888).i16(8, 99).text(10, 15, QStringLiteral("ייעוץ")).f64(25, 100.0)
        .f64(33, 117.0).text(41, 40, QStringLiteral("פרטי השורה")).f64(81, 17.5).i32(89, 400000)
        .text(121, 1, "1").text(122, 902, "");
    EXPECT_EQ(Bytes(l), g.bytes());
}

TEST(DocumentRecords, KabalaLineLayout) {
    RecKabalaLine l = Zeroed<RecKabalaLine>();
    l.Customer = 7;
    l.Number = 2001;
    l.LineKind = 98;
    l.Amount = 1234.56;
    l.Details.set(QStringLiteral("מס במקור"));
    l.PaymentType = kPaymentCreditCard;
    l.Cheque.set(QStringLiteral("@"));
    l.Bank = kCardLeumiCard;
    l.Branch = kCreditInstalments;
    l.Account.set(QStringLiteral("מזומנים"));
    l.DueDate.set(QStringLiteral("15032024"));
    l.Redeemed.set(QStringLiteral("1"));
    l.KbzNumber = 3005;
    l.KbzLine = 41;
    l.BankAccount = 910;
    l.blank97.clear();

    Golden g(1024);
    g.i16(0, 7).i32(2, 2001).i16(6, 98).f64(8, 1234.56).text(16, 40, QStringLiteral("מס במקור")).i16(56, 3)
        .text(58, 6, "@").i16(64, 6).i16(66, 2).text(68, 10, QStringLiteral("מזומנים")).text(78, 8, "15032024")
        .text(86, 1, "1").i32(87, 3005).i32(91, 41).i16(95, 910).text(97, 927, "");
    EXPECT_EQ(Bytes(l), g.bytes());
}

TEST(DocumentRecords, TnaLayout) {
    RecTna t = Zeroed<RecTna>();
    t.SourceKind = kTnaShovarPayment;
    t.Date.set(QStringLiteral("02012024"));
    t.Customer = 15;
    t.PratimCode = 3;
    t.IncomeCode = 12;
    t.Cheque.set(QStringLiteral("123456"));
    t.Bank = 12;
    t.Branch = 600;
    t.Account.set(QStringLiteral("9988776655"));
    t.DueDate.set(QStringLiteral("01022024"));
    t.Details.set(QStringLiteral("שיק דחוי"));
    t.PaymentType = kPaymentCheque;
    t.Transferred.set(QStringLiteral("0"));
    t.zero87.set(QStringLiteral("0"));
    t.AmountNet = 0;
    t.Amount = -99.99;
    t.DebitCredit.set(QString(QChar(kMarkCredit)));
    t.KupaClosed.set(QStringLiteral("0"));
    t.ShovarKind.set(QStringLiteral("2"));
    t.BankAccount = 905;
    t.DocNumber.set(QStringLiteral("1001"));
    t.PratimTitle.set(QStringLiteral("כותרת"));
    t.PaysIska.set(QStringLiteral("1"));
    t.RedeemsKbz.set(QStringLiteral("0"));
    t.blank150.clear();

    Golden g(512);
    g.i16(0, 20).text(2, 8, "02012024").i16(10, 15).i16(12, 3).i16(14, 12).text(16, 6, "123456").i16(22, 12)
        .i16(24, 600).text(26, 10, "9988776655").text(36, 8, "01022024").text(44, 40, QStringLiteral("שיק דחוי"))
        .i16(84, 2).text(86, 1, "0").text(87, 1, "0").f64(88, 0).f64(96, -99.99).text(104, 1, QStringLiteral("ז"))
        .text(113, 1, "0").text(118, 1, "2").i16(119, 905).text(121, 6, "1001").text(127, 15, QStringLiteral("כותרת"))
        .text(142, 1, "1").text(143, 1, "0").text(150, 362, "");
    EXPECT_EQ(Bytes(t), g.bytes());  // 144..149, the reference number, stays zero
}

class Mismachim : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetTikState();
        gShovarKind = 0;
        gMismachKind = 0;
        gFirstNumbers.fill(0);
        SetPtihatShanaHandler([this] { ++yearWindowShown; });
    }
    void TearDown() override {
        SetPtihatShanaHandler(nullptr);
        test::ResetTikState();
    }

    void PutHms(int kind, std::int32_t firstNumber, int remarkLine = -1) {
        RecordFile hms;
        hms.open(gMismachPath + QStringLiteral("hms"), 1024);
        RecHms r = Zeroed<RecHms>();
        r.firstNumber = firstNumber;
        r.copies.set(QStringLiteral("2"));
        for (auto& line : r.remarks) line.clear();
        if (remarkLine >= 0) r.remarks[remarkLine].set(QStringLiteral("הערה"));
        r.blank485.clear();
        hms.write(kind, r);
    }

    static void AppendRecords(const QString& ext, int n) {
        RecordFile f;
        f.open(gMismachPath + ext, 1024);
        RecMismachHead h = Zeroed<RecMismachHead>();
        for (int i = 0; i < n; ++i) f.append(h);
    }

    static RecTna Movement(const QString& date, double amount, const char* transferred = "0") {
        RecTna t = Zeroed<RecTna>();
        t.Date.set(date);
        t.Amount = amount;
        t.Transferred.set(QLatin1String(transferred));
        return t;
    }

    // Last year's movements: `count` records taken into the journal, with
    // `odd` written at record `at`.
    static void PutLastYearTna(int count, int at, const RecTna& odd) {
        RecordFile tna;
        tna.open(gMismachPathPrev + QStringLiteral("tna"), 512);
        const RecTna done = Movement(QStringLiteral("10062023"), 50.0, "1");
        for (int n = 1; n <= count; ++n) tna.write(n, n == at ? odd : done);
    }

    static void PutLastYearKdd() {
        RecordFile kdd;
        kdd.open(gMismachPathPrev + QStringLiteral("kdd"), 1024);
        RecKdd r;
        std::memset(static_cast<void*>(&r), ' ', sizeof r);
        r.name.set(QStringLiteral("הכנסות"));
        kdd.write(1, r);
    }

    test::BusinessFile file{QStringLiteral("0001"), 2024};
    test::ScriptedInteraction ui;
    test::RecordingMainWindow main;
    int yearWindowShown = 0;
};

TEST_F(Mismachim, SelectorsOpenTheKindsFiles) {
    struct Case {
        void (*select)();
        int kind;
        int printKind;
        const char16_t* title;
        QStringList files;
    };
    const Case cases[] = {
        {OpenMismachIska, 1, 1, u"חשבון עסקה", {"hir", "him"}},
        {OpenMismachHeshKab, 2, 2, u"חשבונית מס/קבלה", {"hhr", "hhm", "khr", "khm"}},
        {OpenMismachKabala, 3, 5, u"קבלה", {"kbr", "kbm"}},
        {OpenMismachHesh, 4, 4, u"חשבונית מס", {"mr1", "mm1"}},
        {OpenMismachKbz, 5, 3, u"קבלה זמנית", {"kdr", "kdm"}},
        {OpenMismachThIska, 6, 10, u"תעודת חיוב עסקה", {"thr", "thm"}},
        {OpenMismachTzIska, 7, 11, u"תעודת זיכוי עסקה", {"tzr", "tzm"}},
        {OpenMismachThMas, 8, 12, u"תעודת חיוב מס", {"hsr", "hsm"}},
        {OpenMismachTzMas, 9, 13, u"תעודת זיכוי מס", {"zsr", "zsm"}},
        {OpenMismachHafkada, 10, 7, u"שובר הפקדה", {"hfr", "hfm"}},
        {OpenMismachTM, 11, 6, u"תעודת משלוח", {"tmr", "tmm"}},
        {OpenMismachShovarPkHz, 12, 8, u"שובר תשלום פקדון/הוצ' לקוח", {"str", "stm", "ktr", "ktm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        c.select();
        EXPECT_EQ(gMismachKind, c.kind);
        EXPECT_EQ(gMismachPrintKind, c.printKind);
        EXPECT_EQ(gMismachTitle, QString::fromUtf16(c.title));
        QStringList open;
        for (RecordFile* f : {&gMismachHeadFile, &gMismachLineFile, &gKabalaHeadFile, &gKabalaLineFile})
            if (f->isOpen()) open << f->path().right(3);
        QStringList expected = c.files;
        open.sort();
        expected.sort();
        EXPECT_EQ(open, expected);
        for (const QString& ext : c.files) EXPECT_TRUE(FileExists(gMismachPath + ext)) << ext.toStdString();
    }
    CloseMismachFiles();
}

TEST_F(Mismachim, PaymentVoucherTitleBySubKind) {
    const char16_t* titles[] = {u"שובר תשלום פקדון/הוצ' לקוח", u"שובר תשלום פקדון", u"שובר תשלום הוצ' לקוח"};
    for (int sub = 0; sub <= 2; ++sub) {
        gShovarKind = sub;
        OpenMismachShovarPkHz();
        EXPECT_EQ(gMismachTitle, QString::fromUtf16(titles[sub]));
        EXPECT_EQ(gMismachPart, 1);
    }
}

TEST_F(Mismachim, NextNumberFromTheFirstNumber) {
    PutHms(kMismachHesh, 1000);
    OpenFileHms();
    EXPECT_EQ(gFirstNumbers[kMismachHesh - 1], 1000);
    OpenMismachHesh();
    EXPECT_EQ(NextMismachNumber(), 1000);
    RecMismachHead h = Zeroed<RecMismachHead>();
    h.Number = 1000;
    gMismachHeadFile.append(h);
    OpenMismachHesh();
    EXPECT_EQ(NextMismachNumber(), 1001);
    EXPECT_EQ(gNextMismachNumber, 1001);
}

TEST_F(Mismachim, NextNumberWithoutAFirstNumber) {
    OpenFileHms();  // new year: no settings yet
    OpenMismachIska();
    EXPECT_EQ(NextMismachNumber(), 0);
    AppendRecords(QStringLiteral("hir"), 3);
    OpenMismachIska();
    EXPECT_EQ(NextMismachNumber(), 3);
}

TEST_F(Mismachim, NextNumberCountsTheMainHeaderFile) {
    PutHms(kMismachHeshKab, 500);
    PutHms(kMismachKabala, 70);
    OpenFileHms();
    AppendRecords(QStringLiteral("hhr"), 2);
    AppendRecords(QStringLiteral("khr"), 5);
    AppendRecords(QStringLiteral("kbr"), 4);
    OpenMismachHeshKab();
    EXPECT_EQ(NextMismachNumber(), 502);
    OpenMismachKabala();
    EXPECT_EQ(NextMismachNumber(), 74);
    EXPECT_FALSE(gMismachHeadFile.isOpen());
    EXPECT_TRUE(gKabalaHeadFile.path().endsWith(QStringLiteral("kbr")));
    EXPECT_EQ(gMismachCount, 4);
}

TEST_F(Mismachim, CountsRoundHalfToEven) {
    OpenFileHms();
    const struct {
        int bytes;
        int count;
    } cases[] = {{2560, 2}, {3584, 4}, {1535, 1}, {1537, 2}};
    for (const auto& c : cases) {
        CloseMismachFiles();
        file.drive().writeFile(gMismachPath + QStringLiteral("hir"), QByteArray(c.bytes, '\0'));
        OpenMismachIska();
        EXPECT_EQ(NextMismachNumber(), c.count) << c.bytes;
    }
}

TEST_F(Mismachim, KindFromPrintKind) {
    const int kinds[] = {1, 2, 5, 4, 3, 11, 10, 12, 13, 6, 7, 8, 9};
    for (int p = 1; p <= 13; ++p) {
        gMismachPrintKind = p;
        MismachKindFromPrintKind();
        EXPECT_EQ(gMismachKind, kinds[p - 1]) << p;
    }
    for (int p : {0, 14}) {
        gMismachKind = 4;
        gMismachPrintKind = p;
        MismachKindFromPrintKind();
        EXPECT_EQ(gMismachKind, 4) << p;
    }
}

TEST_F(Mismachim, RemarkLines) {
    PutHms(kMismachHesh, 1);
    PutHms(kMismachKbz, 1, 7);
    gMismachKind = kMismachHesh;
    LoadMismachRemarks();
    EXPECT_FALSE(gMismachRemarksPresent);
    gMismachKind = kMismachKbz;
    LoadMismachRemarks();
    EXPECT_TRUE(gMismachRemarksPresent);
    EXPECT_EQ(gRecHms.copies.str(), QStringLiteral("2"));
}

TEST_F(Mismachim, LinkedFilesRecountAtEveryCall) {
    OpenFileHir();
    EXPECT_EQ(gHirCount, 0);
    const int handle = gHirFile.handle();
    AppendRecords(QStringLiteral("hir"), 1);
    OpenFileHir();
    EXPECT_EQ(gHirCount, 1);
    EXPECT_EQ(gHirFile.handle(), handle);
    OpenFileKdm();
    EXPECT_TRUE(gKdmFile.isOpen());
    CloseLinkedMismachFiles();
    EXPECT_FALSE(gHirFile.isOpen() || gKdmFile.isOpen());
}

TEST_F(Mismachim, FirstDocumentYearGetsBlankIncomeCodes) {
    OpenShanaMismachim();
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(main.menusSet, 1);
    EXPECT_TRUE(gKddFile.isOpen());
    EXPECT_EQ(file.drive().readFile(gMismachPath + QStringLiteral("kdd")), QByteArray(97 * 1024, ' '));
    EXPECT_EQ(yearWindowShown, 0);

    // Opened again: nothing asked, nothing written.
    gKddFile.close();
    file.drive().writeFile(gMismachPath + QStringLiteral("kdd"), QByteArray(1024, 'x'));
    OpenShanaMismachim();
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(file.drive().readFile(gMismachPath + QStringLiteral("kdd")), QByteArray(1024, 'x'));
    EXPECT_EQ(main.menusSet, 2);
}

TEST_F(Mismachim, NewTaxYearOpensTheYearWindowAtOnce) {
    file.drive().writeFile(gMismachPath + QStringLiteral("kdd"), QByteArray(1024, ' '));
    gNumflFile.open(QStringLiteral("C:\\kem_win\\numfl"), 128, RecordFile::Access::Exclusive);
    gNewTaxYear = true;
    OpenShanaMismachim();
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(yearWindowShown, 1);
    EXPECT_TRUE(gShanaOpening);
    EXPECT_EQ(main.menusHidden, 1);
    EXPECT_TRUE(gNumflFile.isOpen()); // the station keeps its working folder
    EXPECT_FALSE(gKddFile.isOpen());
    EXPECT_FALSE(gCancelAction);
}

TEST_F(Mismachim, WithoutTheYearWindowTheYearIsEnteredAsItStands) {
    SetPtihatShanaHandler(nullptr);
    file.drive().writeFile(gMismachPath + QStringLiteral("kdd"), QByteArray(1024, ' '));
    gNumflFile.open(QStringLiteral("C:\\kem_win\\numfl"), 128, RecordFile::Access::Exclusive);
    gNewTaxYear = true;
    OpenShanaMismachim();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("פתיחת שנה בהפקת חש/קבלות לשנת מס 2024\r\n"
                                               "אינה זמינה עדיין בגירסה זו של התוכנה.\r\n"
                                               "השנה תיפתח ללא העברת הנתונים מהשנה הקודמת."));
    EXPECT_FALSE(gShanaOpening);
    EXPECT_FALSE(gNewTaxYear);
    EXPECT_EQ(main.menusHidden, 0);
    EXPECT_EQ(main.menusSet, 1);
    EXPECT_TRUE(gNumflFile.isOpen());
    EXPECT_TRUE(gKddFile.isOpen());
    EXPECT_FALSE(gCancelAction);

    // A new document year confirmed goes the same way.
    ui.shown.clear();
    gKddFile.close();
    file.drive().writeFile(gMismachPath + QStringLiteral("kdd"), QByteArray());
    PutLastYearKdd();
    ui.answer(kMsgYes);
    OpenShanaMismachim();
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.shown[1].text.startsWith(QStringLiteral("פתיחת שנה בהפקת חש/קבלות")));
    EXPECT_FALSE(gShanaOpening);
    EXPECT_TRUE(gKddFile.isOpen());
}

TEST_F(Mismachim, NewDocumentYearIsAskedFor) {
    PutLastYearKdd();
    ui.answer(kMsgNo);
    OpenShanaMismachim();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text,
              QStringLiteral("הינך פותח שנה חדשה\r\nבהפקת חש/קבלות לשנת מס 2024\r\nהאם לאשר?"));
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.shown[0].defaultButton, 0);
    EXPECT_EQ(gMsgAnswer, kMsgNo);
    EXPECT_EQ(yearWindowShown, 0);
    EXPECT_EQ(main.menusSet, 0);
    EXPECT_TRUE(gKddFile.isOpen());
    EXPECT_EQ(gKddFile.length(), 0);

    gKddFile.close();
    ui.answer(kMsgYes);
    OpenShanaMismachim();
    EXPECT_EQ(yearWindowShown, 1);
    EXPECT_TRUE(gShanaOpening);
}

TEST_F(Mismachim, LastYearsUntransferredMovementsStopTheOpening) {
    struct Case {
        const char* what;
        RecTna odd;
        int at;
        bool stops;
    };
    const Case cases[] = {
        {"before the last 200", Movement(QStringLiteral("15032023"), 100.0), 250, false},
        {"the first of the last 200", Movement(QStringLiteral("15032023"), 100.0), 301, true},
        {"the last", Movement(QStringLiteral("15032023"), 100.0), 500, true},
        {"half a cent", Movement(QStringLiteral("15032023"), 0.005), 400, false},
        {"minus a cent", Movement(QStringLiteral("15032023"), -0.01), 400, true},
        {"dated in the new year", Movement(QStringLiteral("02012024"), 100.0), 400, false},
        {"transferred", Movement(QStringLiteral("15032023"), 100.0, "1"), 400, false},
    };
    PutLastYearKdd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseTikFiles();
        gClosing = gShanaOpening = false;
        yearWindowShown = main.programEnded = 0;
        ui.shown.clear();
        file.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000124"));
        PutLastYearTna(500, c.at, c.odd);

        ui.answer(kMsgYes);
        OpenShanaMismachim();
        const QByteArray numfl = file.drive().readFile(QStringLiteral("C:\\kem_win\\numfl"));
        if (c.stops) {
            ASSERT_EQ(ui.shown.size(), 2);
            EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("נא שים לב!\r\nבשנת מס קודמת 2023\r\n")));
            EXPECT_EQ(numfl.left(6), QByteArray("000123"));
            EXPECT_EQ(main.programEnded, 1);
            EXPECT_TRUE(gClosing);
            EXPECT_EQ(yearWindowShown, 0);
            EXPECT_FALSE(gNumflFile.isOpen());
        } else {
            EXPECT_EQ(ui.shown.size(), 1);
            EXPECT_EQ(numfl.left(6), QByteArray("000124"));
            EXPECT_EQ(yearWindowShown, 1);
            EXPECT_EQ(main.programEnded, 0);
        }
    }
}

TEST_F(Mismachim, RefusalStoresLastYearWithTwoDigits) {
    const struct {
        int year;
        const char* stem;
    } cases[] = {{2010, "000109"}, {2000, "000199"}, {2024, "000123"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        CloseTikFiles();
        gClosing = false;
        test::UseBusinessFile(QStringLiteral("0001"), c.year);
        PutLastYearKdd();
        PutLastYearTna(1, 1, Movement(QStringLiteral("0101") + QString::number(c.year - 1), 10.0));
        ui.answer(kMsgYes);
        OpenShanaMismachim();
        EXPECT_EQ(file.drive().readFile(QStringLiteral("C:\\kem_win\\numfl")).left(6), QByteArray(c.stem));
        // The box says, before its OK ends the program, that it will.
        EXPECT_TRUE(ui.lastText().endsWith(QStringLiteral("לאחר לחיצה על 'אישור' התוכנה תיסגר, ובהפעלתה הבאה תיפתח שנת מס ") +
                                           QString::number(c.year - 1) + QStringLiteral(".")))
            << ui.lastText().toStdString();
    }
}

TEST_F(Mismachim, UntransferredDocumentsWarnOnce) {
    OpenFileTna();
    WarnUntransferredDocs();
    EXPECT_TRUE(ui.shown.isEmpty());

    // Taken into the journal, but for one movement at the very start.
    const RecTna done = Movement(QStringLiteral("01012024"), 20.0, "1");
    for (int n = 1; n <= 500; ++n) gTnaFile.write(n, n == 1 ? Movement(QStringLiteral("01012020"), 5.0) : done);
    WarnUntransferredDocs();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("נא שים לב!\r\n"
                                            "קיימים מסמכי חש/קבלות שלא עברו עדיין לקליטת הכנסות והוצאות\r\n"
                                            "כדי להעביר את הסכומים הנ'ל יש צורך בהפעלת תוכנית קליטת הכנסות והוצאות"));

    gTnaFile.write(499, Movement(QStringLiteral("01012024"), -7.0));
    WarnUntransferredDocs();
    EXPECT_EQ(ui.shown.size(), 2);  // one more message for two movements

    for (int n : {1, 499}) gTnaFile.write(n, Movement(QStringLiteral("01012024"), 0.004));
    WarnUntransferredDocs();
    EXPECT_EQ(ui.shown.size(), 2);
}

} // namespace
