// The double-entry export: amounts, the file's lines, the visual order and
// the movements each kind of document gives.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include "exports/HebrewVisual.h"
#include "exports/frmMimshak1.h"
#include "exports/frmTnuotKfula.h"
#include "exports/mdlKfula.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/Controls.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shared/windowregistry.h"
#include "support/BusinessFile.h"
#include "support/TikTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

template <class R> QByteArray Bytes(const std::vector<R>& recs) {
    return QByteArray(reinterpret_cast<const char*>(recs.data()), qsizetype(recs.size() * sizeof(R)));
}

// One movement as (debit, credit, ref1, ref2, value date, details, amount), trimmed.
struct Move {
    QString debit, credit, ref1, ref2, value, details, amount;
    bool operator==(const Move&) const = default;
};
void PrintTo(const Move& m, std::ostream* os) {
    *os << "[" << m.debit.toStdString() << "|" << m.credit.toStdString() << "|" << m.ref1.toStdString() << "|"
        << m.ref2.toStdString() << "|" << m.value.toStdString() << "|" << m.details.toStdString() << "|"
        << m.amount.toStdString() << "]";
}
std::vector<Move> Moves(const KfulaRun& run) {
    std::vector<Move> out;
    for (const RecKfulaTemp& r : run.moves)
        out.push_back({r.DebitKey.trimmed(), r.CreditKey.trimmed(), r.Reference1.trimmed(), r.Reference2.trimmed(),
                       r.ValueDate.str(), r.Details.trimmed(), r.AmountText.str()});
    return out;
}

TEST(Kfula, AmountsAreASignAndAgorotInElevenPlaces) {
    const struct {
        double amount;
        const char* text;
    } cases[] = {{1234.5, "+     123450"}, {-1234.5, "-     123450"}, {-0.5, "-        050"},
                 {999999999.99, "+99999999999"}, {0.005, "+        001"},
                 // No agorot: "+", whatever the amount's sign.
                 {0, "+        000"}, {-0.004, "+        000"}};
    for (const auto& c : cases) EXPECT_EQ(FormatKfulaAmount(c.amount), QString::fromLatin1(c.text)) << c.amount;
}

TEST(Kfula, TheDefaultRangeIsThePreviousMonth) {
    const struct {
        QDate today;
        const char *from, *to;
    } cases[] = {{QDate(2025, 1, 15), "01-12-2024", "31-12-2024"},
                 {QDate(2024, 3, 5), "01-02-2024", "29-02-2024"},
                 {QDate(2023, 3, 5), "01-02-2023", "28-02-2023"},
                 {QDate(2100, 3, 1), "01-02-2100", "28-02-2100"},
                 {QDate(2026, 10, 31), "01-09-2026", "30-09-2026"}};
    for (const auto& c : cases) {
        const auto [from, to] = frmTnuotKfula::DefaultRange(c.today);
        EXPECT_EQ(from, QString::fromLatin1(c.from));
        EXPECT_EQ(to, QString::fromLatin1(c.to));
    }
}

TEST(Kfula, HebrewComesInVisualOrderWithItsBracketsMirrored) {
    const struct {
        const char16_t *logical, *visual;
    } cases[] = {
        {u"", u""},
        {u"  שלום  ", u"םולש"},
        {u"קבלה-כהן", u"ןהכ-הלבק"},
        {u"חש' מס 01-11-30-11", u"01-11-30-11 סמ 'שח"},
        {u"מוצר (א)", u"(א) רצומ"},
        {u"ABC 123", u"ABC 123"},
        {u"שיק 1234", u"1234 קיש"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HebrewToVisual(QString::fromUtf16(c.logical)), QString::fromUtf16(c.visual))
            << QString::fromUtf16(c.logical).toStdString();
}

TEST(Kfula, TheFileHasAHeaderAMovementLineEachAndATrailer) {
    test::TempDrive drive;
    std::vector<RecKfulaTemp> moves(2);
    for (RecKfulaTemp& r : moves) {
        std::memset(&r, ' ', sizeof r);
        r.MoveDate.set(QStringLiteral("150325"));
        r.ValueDate.set(QStringLiteral("150425"));
        r.AmountText.set(FormatKfulaAmount(1234.5));
        r.CurrencyMark.set(QStringLiteral("  $"));
    }
    moves[0].DebitKey.set(QStringLiteral("1001"));
    moves[0].Reference1.set(QStringLiteral("123456"));  // six characters: the last five stay
    moves[0].Details.set(QStringLiteral("%1").arg(QStringLiteral("פרטים ארוכים מאוד של התנועה"), 40));
    moves[1].CreditKey.set(QStringLiteral("4000000001"));  // ten characters: the first two go
    const QString path = QStringLiteral("C:\\kem_win\\movein.dat");
    WriteMoveinFile(path, moves);
    const QByteArray data = drive.readFile(path);
    const QList<QByteArray> lines = data.split('\n');
    ASSERT_EQ(lines.size(), 5);  // four lines and the empty rest after the last line end
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(lines[i].endsWith('\r')) << i;
        EXPECT_EQ(lines[i].size(), 89) << i;
    }
    EXPECT_EQ(lines[0], QByteArray("  0") + QByteArray(84, ' ') + "*\r");
    EXPECT_EQ(lines[3], QByteArray(88, '9') + "\r");
    const QString first = FromCp1255(lines[1].chopped(1));
    EXPECT_EQ(first.mid(0, 8), QStringLiteral("    1001"));
    EXPECT_EQ(first.mid(8, 8), QString(8, u' '));
    EXPECT_EQ(first.mid(16, 5), QStringLiteral("23456"));
    EXPECT_EQ(first.mid(21, 6), QStringLiteral("150325"));
    EXPECT_EQ(first.mid(38, 12), QStringLiteral("+     123450"));
    EXPECT_EQ(first.mid(50, 3), QStringLiteral("  $"));
    // The first 22 logical characters, in visual order, right-aligned.
    EXPECT_EQ(first.mid(53, 22), PadLeft(HebrewToVisual(QStringLiteral("פרטים ארוכים מאוד של התנועה").left(22)), 22));
    EXPECT_EQ(first.right(13), QString(12, u' ') + QStringLiteral("*"));
    EXPECT_EQ(FromCp1255(lines[2]).mid(8, 8), QStringLiteral("00000001"));
    // What the file holds shortened is named for the run's report.
    EXPECT_EQ(MoveinFieldsShortened(moves),
              (QStringList{QStringLiteral("האסמכתא 123456 נרשמה בקובץ כ-23456"),
                           QStringLiteral("מפתח החשבון 4000000001 נרשם בקובץ כ-00000001")}));
}

class KfulaDocs : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTikState();
        std::vector<RecLkh> lkh(4);
        const char16_t* names[] = {u"כהן \"בעמ\"", u"בנק לאומי", u"ספק", u"רכוש"};
        const char* keys[] = {"30001", "60001", "40001", "90001"};
        const int groups[] = {10, 910, 600, 1500};
        for (int i = 0; i < 4; ++i) {
            lkh[std::size_t(i)].name.set(QString::fromUtf16(names[i]));
            lkh[std::size_t(i)].doubleEntryKey.set(QString::fromLatin1(keys[i]));
            lkh[std::size_t(i)].group = std::int16_t(groups[i]);
        }
        book.write(QStringLiteral("lkh"), Bytes(lkh));
        std::vector<RecKdd> kdd(97);
        const char* iface[] = {"1000", "1100", "1200", "1300", "1400"};
        for (int i = 0; i < 5; ++i) kdd[std::size_t(i)].interfaceAccount.set(QString::fromLatin1(iface[i]));
        kdd[0].doubleEntryKey.set(QStringLiteral("5001"));
        kdd[1].doubleEntryKey.set(QStringLiteral("5002"));
        write("kdd", Bytes(kdd));
        CloseSharedFiles();
        OpenFileLkh();
        run.keys = ReadKfulaKeys();
        run.fromText = QStringLiteral("01-03-2025");
        run.toText = QStringLiteral("31-03-2025");
        run.fromDate = 20250301;
        run.toDate = 20250331;
    }
    void write(const char* ext, const QByteArray& bytes) { book.drive().writeFile(gMismachPath + QLatin1String(ext), bytes); }

    RecMismachHead Head(int customer, int number, const char* date, int firstLine) {
        RecMismachHead h{};
        h.Customer = std::int16_t(customer);
        h.Number = number;
        h.Date.set(QString::fromLatin1(date));
        h.FirstLine = firstLine;
        h.ForText1.set(QStringLiteral("עבור \"שירות\""));
        return h;
    }
    RecMismachLine Line(int number, int code, double net, double gross, const QString& details = QString()) {
        RecMismachLine l{};
        l.Number = number;
        l.IncomeCode = std::int16_t(code);
        l.SumNet = net;
        l.SumGross = gross;
        l.Details.set(details);
        return l;
    }
    RecKabalaHead Receipt(int account, const char* date, int firstLine) {
        RecKabalaHead h{};
        h.Customer = std::int16_t(account);
        h.Date.set(QString::fromLatin1(date));
        h.FirstLine = firstLine;
        return h;
    }
    RecKabalaLine Pay(int number, double amount, const char* cheque, const char* due, int type = 2) {
        RecKabalaLine l{};
        l.Number = number;
        l.Amount = amount;
        l.Cheque.set(QString::fromLatin1(cheque));
        l.DueDate.set(QString::fromLatin1(due));
        l.PaymentType = std::int16_t(type);
        l.Details.set(QStringLiteral("שיק \"ב\""));
        return l;
    }

    BusinessFile book{QStringLiteral("0001"), 2025};
    ScriptedInteraction ui;
    KfulaRun run;
};

TEST_F(KfulaDocs, ATaxInvoiceOfTwoLinesInSummaryAndInFullDetail) {
    write("mr1", Bytes(std::vector<RecMismachHead>{Head(1, 7, "10032025", 1), Head(1, 8, "01042025", 3)}));
    write("mm1", Bytes(std::vector<RecMismachLine>{Line(7, 1, 100, 117, QStringLiteral("ייעוץ \"א\"")),
                                                   Line(7, 2, 50, 58.5), Line(8, 1, 10, 11.7)}));
    OpenMismachHesh();
    TnuotMismachim(run);
    const QString range = QStringLiteral("חש' מס 01-03-31-03");
    EXPECT_EQ(Moves(run), (std::vector<Move>{
                              {"30001", "", "7", "", "100325", "ייעוץ 'א'", "+      11700"},
                              {"30001", "", "7", "", "100325", "", "+       5850"},
                              {"", "5001", "7", "7", "310325", range, "+      10000"},
                              {"", "5002", "7", "7", "310325", range, "+       5000"},
                              {"", "1300", "7", "7", "310325", range, "+       2550"},
                          }));
    EXPECT_DOUBLE_EQ(run.workAmount, 25.5);

    run.moves.clear();
    run.perutHachnasot = true;
    TnuotMismachim(run);
    const QString name = QStringLiteral("כהן \"בעמ\"");
    EXPECT_EQ(Moves(run), (std::vector<Move>{
                              {"30001", "", "7", "", "100325", "ייעוץ 'א'", "+      11700"},
                              {"", "5001", "7", "", "100325", name, "+      10000"},
                              {"", "1300", "7", "", "100325", name, "+       1700"},
                              {"30001", "", "7", "", "100325", "", "+       5850"},
                              {"", "5002", "7", "", "100325", name, "+       5000"},
                              {"", "1300", "7", "", "100325", name, "+        850"},
                          }));
}

TEST_F(KfulaDocs, ReceiptsAndTemporaryReceiptsDebitTheBoxesAndCreditTheCustomer) {
    write("kdr", Bytes(std::vector<RecKabalaHead>{Receipt(1, "15032025", 1)}));
    write("kdm", Bytes(std::vector<RecKabalaLine>{Pay(1, 500, "1234", "15042025"), Pay(1, 400, "1235", "15052025"),
                                                  Pay(2, 9, "9", "15052025")}));
    OpenMismachKbz();
    run.mode = 1;
    TnuotKabalot(run);
    const QString kz = QStringLiteral("ק.ז.-כהן \"בעמ\"");
    EXPECT_EQ(Moves(run), (std::vector<Move>{
                              {"1100", "", "1234", "1", "150425", kz, "+      50000"},
                              {"", "30001", "1234", "1", "150425", "שיק 'ב'", "+      50000"},
                              {"1100", "", "1235", "1", "150525", kz, "+      40000"},
                              {"", "30001", "1235", "1", "150525", "שיק 'ב'", "+      40000"},
                          }));

    // A receipt: cash has no cheque reference; the tax withheld goes to the withholding account.
    run.moves.clear();
    write("kbr", Bytes(std::vector<RecKabalaHead>{Receipt(1, "20032025", 1)}));
    write("kbm", Bytes(std::vector<RecKabalaLine>{Pay(3, 50, "@", "20032025", 0), Pay(3, 100, "*", "20032025", 1)}));
    OpenMismachKabala();
    run.mode = 2;
    TnuotKabalot(run);
    const std::vector<Move> got = Moves(run);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].debit, QStringLiteral("1200"));
    EXPECT_EQ(got[2].debit, QStringLiteral("1000"));
    EXPECT_EQ(got[2].ref1, QString());
}

TEST_F(KfulaDocs, ADepositVoucherSumsItsChequesDueAndEveryVoucherBalances) {
    write("hfr", Bytes(std::vector<RecKabalaHead>{Receipt(2, "20032025", 1), Receipt(3, "21032025", 4)}));
    write("hfm", Bytes(std::vector<RecKabalaLine>{Pay(1, 100, "11", "19032025"), Pay(1, 200, "12", "20032025"),
                                                  Pay(1, 300, "13", "01032025"),
                                                  // a supplier voucher: a cheque summed, then cash
                                                  Pay(2, 40, "21", "01032025"), Pay(2, 60, "*", "21032025", 1)}));
    OpenMismachHafkada();
    run.mode = 3;
    TnuotKabalot(run);
    const std::vector<Move> got = Moves(run);
    ASSERT_EQ(got.size(), 8u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[std::size_t(i)].credit, QStringLiteral("1000")) << i;
    EXPECT_EQ(got[3], (Move{"60001", "", "13", "1", "010325", "הפקדת שיק", "+      60000"}));
    // The supplier's voucher: the summed cheque is debited before the cash line.
    double debit = 0, credit = 0;
    for (std::size_t i = 4; i < got.size(); ++i) {
        const double a = got[i].amount.mid(1).trimmed().toDouble();
        (got[i].debit.isEmpty() ? credit : debit) += a;
    }
    EXPECT_EQ(debit, credit);
    EXPECT_EQ(got[5], (Move{"40001", "", "21", "2", "010325", "הוצאת שיק מקופה", "+       4000"}));
    EXPECT_EQ(got[6].details, QStringLiteral("הוצאת מזומן מקופה"));
}

TEST_F(KfulaDocs, ATaxInvoiceReceiptPaidByChequeAndRedeemingATemporaryReceipt) {
    write("hhr", Bytes(std::vector<RecMismachHead>{Head(1, 21, "05032025", 1)}));
    write("hhm", Bytes(std::vector<RecMismachLine>{Line(21, 1, 1000, 1170)}));
    write("khr", Bytes(std::vector<RecKabalaHead>{Receipt(1, "05032025", 1)}));
    RecKabalaLine redeems = Pay(21, 300, "77", "05032025");
    redeems.KbzLine = 1;
    write("khm", Bytes(std::vector<RecKabalaLine>{Pay(21, 870, "55", "05062025"), redeems}));
    write("kdm", Bytes(std::vector<RecKabalaLine>{Pay(4, 300, "77", "10042025")}));
    OpenMismachHeshKab();
    run.kartisMale = true;
    TnuotHeshKab(run);
    const QString name = QStringLiteral("חש/קב-כהן \"בעמ\"");
    const QString purpose = QStringLiteral("עבור 'שירות'");
    const QString range = QStringLiteral("חש/קבלה 01-03-31-03");
    EXPECT_EQ(Moves(run), (std::vector<Move>{
                              {"1000", "", "21", "55", "050625", name, "+      87000"},
                              {"30001", "", "21", "", "050325", purpose, "+      87000"},
                              {"", "30001", "21", "55", "050325", "תקבול מחש/קבלה", "+      87000"},
                              {"30001", "", "21", "4", "100425", "פרעון קב זמנית", "+      30000"},
                              {"1000", "1100", "21", "4", "100425", name, "+      30000"},
                              {"30001", "", "21", "", "050325", purpose, "+      30000"},
                              {"", "30001", "21", "77", "050325", "תקבול מחש/קבלה", "+      30000"},
                              {"", "5001", "21", "21", "310325", range, "+     100000"},
                              {"", "1300", "21", "21", "310325", range, "+      17000"},
                          }));
}

TEST_F(KfulaDocs, AMissingInterfaceKeySendsTheUserToTheirMaintenanceAndWritesNoFile) {
    std::vector<RecKdd> kdd(97);
    write("kdd", Bytes(kdd));
    CloseSharedFiles();
    QStringList ran;
    SetMenuItemRunner([&](const QString& item) {
        ran << item;
        return true;
    });
    frmTnuotKfula w;
    w.cboKfula->setCurrentIndex(1);
    w.cboKfula_Click();
    ASSERT_TRUE(w.cmdStartTnuot->isEnabled());
    w.cmdStartTnuot_Click();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("קיימים חשבונות שלא הגדרת להם מפתח חשבון של הנה'ח כפולה")));
    EXPECT_EQ(ran, QStringList{QStringLiteral("mnuMimshakKfula")});
    EXPECT_FALSE(QFileInfo::exists(book.drive().host(QStringLiteral("C:\\kem_win\\movein.dat"))));
    SetMenuItemRunner({});

    // There the boxes of the accounts never given are empty, and what is typed
    // into them is kept.
    {
        frmMimshak1 keys;
        for (int i = 0; i < 5; ++i) {
            auto* box = keys.findChild<QLineEdit*>(QStringLiteral("Txt1_%1").arg(i));
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), QString()) << i;
            box->end(false);
            box->insert(QString::number(1000 + 100 * i));
        }
        keys.accept();
    }
    RecKdd k{};
    for (int i = 0; i < 5; ++i) {
        gKddFile.read(i + 1, k);
        EXPECT_EQ(k.interfaceAccount.trimmed(), QString::number(1000 + 100 * i)) << i;
    }
}

TEST_F(KfulaDocs, TheRunWritesTheFileOrSaysThatNothingWasMade) {
    write("mr1", Bytes(std::vector<RecMismachHead>{Head(1, 7, "10032025", 1)}));
    write("mm1", Bytes(std::vector<RecMismachLine>{Line(7, 1, 100, 117)}));
    frmTnuotKfula w;
    w.cboKfula->setCurrentIndex(1);
    w.cboKfula_Click();
    w.mskFromDate->setText(QStringLiteral("01-04-2025"));
    w.mskToDate->setText(QStringLiteral("30-04-2025"));
    w.cmdStartTnuot_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא נוצרו כלל תנועות"));
    EXPECT_FALSE(QFileInfo::exists(book.drive().host(QStringLiteral("C:\\kem_win\\movein.dat"))));
    w.mskFromDate->setText(QStringLiteral("01-03-2025"));
    w.mskToDate->setText(QStringLiteral("31-03-2025"));
    w.cmdStartTnuot_Click();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("העברת התנועות הסתיימה\r\nקובץ movein.dat נוצר בספריה C:\\kem_win")));
    const QByteArray file = book.drive().readFile(QStringLiteral("C:\\kem_win\\movein.dat"));
    EXPECT_EQ(file.count('\n'), 2 + 3);
    EXPECT_EQ(book.drive().readFile(QStringLiteral("C:\\kem_win\\KfulaTemp")).size(), 3 * 256);
}

TEST_F(KfulaDocs, ASixDigitChequeNumberIsShortenedAndTheRunSaysSo) {
    write("kdr", Bytes(std::vector<RecKabalaHead>{Receipt(1, "15032025", 1)}));
    write("kdm", Bytes(std::vector<RecKabalaLine>{Pay(1, 500, "123456", "15042025"), Pay(1, 400, "1235", "15052025")}));
    frmTnuotKfula w;
    w.cboKfula->setCurrentIndex(1);
    w.cboKfula_Click();
    w.mskFromDate->setText(QStringLiteral("01-03-2025"));
    w.mskToDate->setText(QStringLiteral("31-03-2025"));
    w.cmdStartTnuot_Click();
    const QString report = ui.lastText();
    EXPECT_TRUE(report.startsWith(QStringLiteral("העברת התנועות הסתיימה"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("האסמכתא 123456 נרשמה בקובץ כ-23456"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("1235 נרשמה")));
    const QList<QByteArray> lines = book.drive().readFile(QStringLiteral("C:\\kem_win\\movein.dat")).split('\n');
    ASSERT_EQ(lines.size(), 2 + 4 + 1);
    EXPECT_EQ(lines[1].mid(16, 5), QByteArray("23456"));
    EXPECT_EQ(lines[3].mid(16, 5), QByteArray(" 1235"));
}

} // namespace
