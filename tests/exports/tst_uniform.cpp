// The uniform-structure export 1.31: the account totals, the B100 and B110
// records, the frame of both files and the checks before a run.
#include <gtest/gtest.h>

#include <QApplication>

#include <map>

#include <QDateTime>
#include <QMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "exports/UniformExport.h"
#include "exports/UniformFormat.h"
#include "exports/frmOpenFormat.h"
#include "masterdata/FormSupport.h"
#include "masterdata/mdlCountries.h"

#include <QDialog>
#include "platform/FileSystem.h"
#include "platform/cp1255.h"
#include "shared/custbalance.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlZip.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "support/BusinessFile.h"
#include "support/Spool.h"
#include "support/TikTestSupport.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

template <class R> QByteArray Bytes(const std::vector<R>& recs) {
    return QByteArray(reinterpret_cast<const char*>(recs.data()), qsizetype(recs.size() * sizeof(R)));
}

struct Mv {
    int account;
    double amount, vat;
    const char* reference = "";
    int customer = 0;
    const char16_t* mark = u" ";
    int month = 3;
    const char* date = "15032024";
    int kind = 0;
};

class Uniform : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTikState();
        gDrive = QStringLiteral("C");
        gRecHkm = RecHkm{};
        std::memset(&gRecHkm, ' ', sizeof gRecHkm);
        gRecHkm.ShamHevra.set(QStringLiteral("עסק לדוגמה"));
        gRecHkm.OsekMorshe.set(QStringLiteral("514713288"));
        gRecHkm.TikMasHachnasa.set(QStringLiteral("000000000"));
        gRecHkm.TeudatZehoot.set(QStringLiteral("000000000"));
        gRecHkm.TikNikoiim.set(QStringLiteral("000000000"));
        gRecHkm.KodSoogEsek.set(QStringLiteral("0"));
        gRecHkm.Mikood.set(QStringLiteral("6100000"));
        gRecHkm.Mikood5.set(QStringLiteral("99999"));
        identity();
    }
    // The software's identity of an installation, in publisher.ini.
    void identity(const QByteArray& keys = "SoftwareRegistrationNumber=2468\r\nManufacturerVatNumber=512345679\r\n"
                                           "ManufacturerName=Maker Ltd\r\n") {
        book.drive().writeFile(gRoot + QStringLiteral("publisher.ini"), "[General]\r\n" + keys);
    }
    void index(std::vector<std::tuple<char, const char*, int>> accounts) {
        std::vector<RecInd> ind(accounts.size());
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            ind[i].type.set(QString(QChar(std::get<0>(accounts[i]))));
            ind[i].key.set(QString::fromUtf8(std::get<1>(accounts[i])));
            ind[i].name.set(QStringLiteral("חשבון %1").arg(i + 1));
            ind[i].code6111 = std::int16_t(std::get<2>(accounts[i]));
        }
        book.write(QStringLiteral("ind"), Bytes(ind));
    }
    void journal(const std::vector<Mv>& moves) {
        std::vector<RecKlt> klt(moves.size());
        for (std::size_t i = 0; i < moves.size(); ++i) {
            RecKlt& r = klt[i];
            std::memset(&r, ' ', sizeof r);
            r.date.set(QString::fromLatin1(moves[i].date));
            r.pratim.set(QStringLiteral("  פרטים  "));
            r.misparindex = std::int16_t(moves[i].account);
            r.schoomkollelmam = moves[i].amount;
            r.schoommam = moves[i].vat;
            r.asmachta.set(QString::fromLatin1(moves[i].reference));
            r.misparlk = std::int16_t(moves[i].customer);
            r.dbcr.set(QString::fromUtf16(moves[i].mark));
            r.chodesh = std::int16_t(moves[i].month);
            r.soogmismach = std::int16_t(moves[i].kind);
        }
        book.write(QStringLiteral("klt"), Bytes(klt));
    }
    void customers(std::vector<std::tuple<const char*, int, int>> accounts) {
        std::vector<RecLkh> lkh(accounts.size());
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            std::memset(&lkh[i], ' ', sizeof(RecLkh));
            lkh[i].code.set(QString::fromLatin1(std::get<0>(accounts[i])));
            lkh[i].name.set(QStringLiteral("לקוח"));
            lkh[i].group = std::int16_t(std::get<1>(accounts[i]));
            lkh[i].country = std::int16_t(std::get<2>(accounts[i]));
            lkh[i].zip.set(QStringLiteral("1234567"));
        }
        book.write(QStringLiteral("lkh"), Bytes(lkh));
    }
    void open() {
        CloseSharedFiles();
        OpenFileKlt();
        OpenFileInd();
        OpenFileLkh();
        FindSystemIndexAccounts();
    }
    // The records of one run of the writers, as text lines.
    QStringList lines(const QByteArray& data) {
        QStringList out = FromCp1255(data).split(QStringLiteral("\r\n"));
        if (!out.isEmpty() && out.back().isEmpty()) out.pop_back();
        return out;
    }

    BusinessFile book{QStringLiteral("0001"), 2024};
    ScriptedInteraction ui;
};

TEST_F(Uniform, TotalsTakeTheSideFromTheSignOfTheAmount) {
    index({{'1', "40", 1010}, {'2', "50", 2010}, {'4', "60", 0}});
    customers({{"C1", 10, 0}});
    journal({{1, 1170, 170, "", 1, u"ז"}, {1, -234, -34}, {2, -117, -17}, {3, 50, 5}, {9, 10, 0}});
    open();
    const ExportTotals t = LoadExportTotals();
    EXPECT_DOUBLE_EQ(t.indCredit[1], 1000);
    EXPECT_DOUBLE_EQ(t.indDebit[1], 200);
    EXPECT_DOUBLE_EQ(t.indCredit[2], 100);
    // Sundry income has its own lines, its amount without VAT on its side and
    // its VAT in the sales VAT, as every income account's.
    EXPECT_DOUBLE_EQ(t.indCredit[3], 45);
    EXPECT_DOUBLE_EQ(t.salesVatSum, 141);
    // The VAT accounts' totals are their lines: each movement's VAT on its side.
    EXPECT_DOUBLE_EQ(t.salesVatCredit, 175);
    EXPECT_DOUBLE_EQ(t.salesVatDebit, 34);
    EXPECT_DOUBLE_EQ(t.inputVatCredit, 17);
    EXPECT_DOUBLE_EQ(t.lkhCredit[1], 1170);
    EXPECT_EQ(gKltFirstMonth, 3);
}

TEST_F(Uniform, AMovementGivesItsNetItsVatAndItsCustomersLine) {
    index({{'1', "40", 1010}, {'2', "50", 2010}});
    customers({{"C1", 10, 0}});
    journal({{1, 1170, 170, "A12", 1, u"ח"}, {2, -117, -17, "", 0, u" ", 2, "10022024"}});
    open();
    const ExportTotals totals = LoadExportTotals();
    UniformWriter w;
    UniformRun run;
    run.data = &w;
    run.vatNumber = "514713288";
    WriteJournalSection(run, totals);
    const QStringList l = lines(w.pending());
    ASSERT_EQ(l.size(), 5);
    for (const QString& r : l) EXPECT_EQ(r.size(), 317);
    const QString net = l[0], vat = l[1], customer = l[2];
    EXPECT_EQ(net.mid(0, 4), QStringLiteral("B100"));
    EXPECT_EQ(net.mid(4, 9), QStringLiteral("000000001"));
    EXPECT_EQ(net.mid(22, 10), QStringLiteral("0000000001"));
    EXPECT_EQ(net.mid(60, 20), QStringLiteral("A12").leftJustified(20));
    EXPECT_EQ(net.mid(106, 50).trimmed(), QStringLiteral("פרטים"));
    EXPECT_EQ(net.mid(156, 8), QStringLiteral("20240331"));
    EXPECT_EQ(net.mid(164, 8), QStringLiteral("20240315"));
    EXPECT_EQ(net.mid(172, 15).trimmed(), QStringLiteral("40"));
    EXPECT_EQ(net.mid(202, 1), QStringLiteral("2"));
    EXPECT_EQ(net.mid(203, 3), QStringLiteral("   "));  // no foreign-currency amount, no currency
    EXPECT_EQ(net.mid(206, 15), QStringLiteral("+00000000100000"));
    EXPECT_EQ(net.mid(275, 8), QStringLiteral("20240410"));  // no entry date: the 10th of the next month
    // One reference for every line of the movement; the lines numbered 1, 2, 3.
    EXPECT_EQ(vat.mid(60, 20), net.mid(60, 20));
    EXPECT_EQ(vat.mid(22, 15), QStringLiteral("000000000100002"));
    EXPECT_EQ(vat.mid(172, 15), QStringLiteral("מעמ עס         "));
    EXPECT_EQ(vat.mid(202, 1), QStringLiteral("2"));
    EXPECT_EQ(vat.mid(206, 15), QStringLiteral("+00000000017000"));
    EXPECT_EQ(customer.mid(22, 15), QStringLiteral("000000000100003"));
    EXPECT_EQ(customer.mid(172, 15), QStringLiteral("C1             "));
    EXPECT_EQ(customer.mid(202, 1), QStringLiteral("1"));
    EXPECT_EQ(customer.mid(206, 15), QStringLiteral("+00000000117000"));
    // The expense refund: credit side, positive, the input-VAT key; a blank
    // reference has no data.
    EXPECT_EQ(l[3].mid(22, 15), QStringLiteral("000000000200001"));
    EXPECT_EQ(l[3].mid(60, 20), QString(20, u'!'));
    EXPECT_EQ(l[3].mid(156, 8), QStringLiteral("20240229"));
    EXPECT_EQ(l[3].mid(202, 1), QStringLiteral("2"));
    EXPECT_EQ(l[3].mid(206, 15), QStringLiteral("+00000000010000"));
    EXPECT_EQ(l[4].mid(22, 15), QStringLiteral("000000000200002"));
    EXPECT_EQ(l[4].mid(172, 15), QStringLiteral("מעמ תש         "));
    EXPECT_EQ(l[4].mid(202, 1), QStringLiteral("2"));
    EXPECT_EQ(l[4].mid(206, 15), QStringLiteral("+00000000001700"));
}

// A sale of 4,000 and 720 VAT paid on a tax invoice/receipt, charged either
// by the invoice's own charge line or by the transaction account (4,720) the
// invoice pays: the customer's account record is its card (charged 4,720,
// paid 4,720), and each sale's lines balance in the file alike, the charge
// of the transaction account in them as the invoice's own charge is.
TEST_F(Uniform, ASaleChargedByATransactionAccountReadsAsItsCardAndBalancesAsAnyOther) {
    index({{'1', "40", 1010}, {'6', "עסקה", 0}, {'6', "חיובחק", 0}, {'6', "קופה", 0}});
    customers({{"C1", 10, 0}, {"C2", 10, 0}});
    journal({// Customer 1: the transaction account, then the invoice/receipt paying it.
             {2, 4720, 0, "3001", 1, u"ח", 3, "05032024", 1},
             {1, 4720, 720, "2001", 1, u"ז", 3, "15032024", 2},
             {4, 4720, 0, "2001", 1, u" ", 3, "15032024", 0},
             // Customer 2: an invoice/receipt with its own charge line.
             {3, 4720, 0, "2002", 2, u"ח", 3, "15032024", 0},
             {1, 4720, 720, "2002", 2, u"ז", 3, "15032024", 2},
             {4, 4720, 0, "2002", 2, u" ", 3, "15032024", 0}});
    open();
    ASSERT_EQ(gSysAccIska, 2);
    const ExportTotals totals = LoadExportTotals();
    UniformWriter w;
    UniformRun run;
    run.data = &w;
    run.vatNumber = "514713288";
    WriteJournalSection(run, totals);
    WriteAccountSection(run, totals);
    // The debits less the credits of each sale's lines, in agorot.
    std::map<int, std::int64_t> sale;
    QMap<QString, QString> b110;
    for (const QString& r : lines(w.pending())) {
        if (r.startsWith(QLatin1String("B110"))) b110[r.mid(22, 15).trimmed()] = r;
        if (!r.startsWith(QLatin1String("B100"))) continue;
        const std::int64_t v = r.mid(207, 14).toLongLong();
        sale[r.mid(60, 20).trimmed() == QLatin1String("2002") ? 2 : 1] += r.at(202) == QLatin1Char('1') ? v : -v;
    }
    EXPECT_EQ(sale[1], 0);
    EXPECT_EQ(sale[2], 0);
    for (const char* key : {"C1", "C2"}) {
        const QString r = b110.value(QString::fromLatin1(key));
        ASSERT_FALSE(r.isEmpty()) << key;
        EXPECT_EQ(r.mid(292, 30), QStringLiteral("+00000000472000+00000000472000")) << key;
    }
    EXPECT_DOUBLE_EQ(CustomerBalance(1), 0);
    EXPECT_DOUBLE_EQ(CustomerBalance(2), 0);
}

// A line names its document as the C100 record does, with its type, only
// when the file holds that document; any other reference as it was typed,
// of no document type.
TEST_F(Uniform, AReferenceIsWrittenAsTypedAndADocumentHeldAsItsHeaderNamesIt) {
    index({{'1', "40", 1010}});
    journal({{1, 100, 0, "7", 0, u" ", 3, "15032024", 2},
             {1, 100, 0, "7"},
             {1, 100, 0, "A7"},
             {1, 100, 0, "0008", 0, u" ", 3, "15032024", 5},
             {1, 100, 0, "", 0, u" ", 3, "15032024", 12},
             {1, 100, 0, "0009", 0, u" ", 3, "15032024", 4},   // a tax invoice the file does not hold
             {1, 100, 0, "7", 0, u" ", 3, "15032024", 4}});    // nor a tax invoice 7
    open();
    const ExportTotals totals = LoadExportTotals();
    UniformWriter w;
    UniformRun run;
    run.data = &w;
    run.vatNumber = "514713288";
    run.holdDocument(UniformDocTypeCode(2), 7);
    run.holdDocument(UniformDocTypeCode(5), 8);
    WriteJournalSection(run, totals);
    const QStringList l = lines(w.pending());
    ASSERT_EQ(l.size(), 7);
    const char* fields[] = {"00000000000000000007320", "7                   000", "A7                  000",
                            "00000000000000000008400", "!!!!!!!!!!!!!!!!!!!!000", "0009                000",
                            "7                   000"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(l[i].mid(60, 23), QString::fromLatin1(fields[i])) << i;
    EXPECT_EQ(UniformDocTypeCode(2), 320);
}

TEST_F(Uniform, AccountRecordsCarryTheirClassAndCountry) {
    index({{'1', "40", 1010}, {'3', "70", 0}, {'5', "80", 0}, {'1', "90", 1030}});
    customers({{"C1", 12, 0}, {"S1", 600, 113}, {"K1", 960, 113}, {"B1", 910, kCountryIsrael}, {"M1", 1500, 0}});
    journal({{1, 100, 0}, {2, 200, 0}, {3, 300, 0}});
    open();
    const ExportTotals totals = LoadExportTotals();
    UniformWriter w;
    UniformRun run;
    run.data = &w;
    run.vatNumber = "514713288";
    WriteAccountSection(run, totals);
    QStringList l = lines(w.pending());
    for (const QString& r : l) EXPECT_EQ(r.size(), 376) << r.toStdString();
    // Accounts 1..3 with totals (4 has none), the cash account, the two VAT
    // accounts, and the four accounts of the customer index up to group 999.
    const QString cash = gSysAccKupa > 0 ? QStringLiteral("קופה") : QString();
    QStringList keys;
    for (const QString& r : l) keys << r.mid(22, 15).trimmed();
    EXPECT_TRUE(keys.contains(QStringLiteral("40")));
    EXPECT_FALSE(keys.contains(QStringLiteral("90")));
    EXPECT_TRUE(keys.contains(QStringLiteral("מעמ עס")));
    EXPECT_TRUE(keys.contains(QStringLiteral("מעמ תש")));
    EXPECT_FALSE(keys.contains(QStringLiteral("M1")));
    auto record = [&](const QString& key) {
        for (const QString& r : l)
            if (r.mid(22, 15).trimmed() == key) return r;
        return QString();
    };
    EXPECT_EQ(record(QStringLiteral("70")).mid(322, 4), QStringLiteral("8090"));
    EXPECT_EQ(record(QStringLiteral("80")).mid(322, 4), QStringLiteral("5290"));
    EXPECT_EQ(record(QStringLiteral("40")).mid(322, 4), QStringLiteral("1010"));
    EXPECT_EQ(record(QStringLiteral("40")).mid(307, 15), QStringLiteral("+00000000010000"));
    const QString c1 = record(QStringLiteral("C1"));
    EXPECT_EQ(c1.mid(230, 30).trimmed(), QStringLiteral("ישראל"));
    EXPECT_EQ(c1.mid(260, 2), QStringLiteral("IL"));
    EXPECT_EQ(c1.mid(322, 4), QStringLiteral("7310"));
    EXPECT_EQ(c1.mid(222, 8).trimmed(), QStringLiteral("1234567"));
    EXPECT_EQ(record(QStringLiteral("S1")).mid(260, 2), QStringLiteral("GR"));
    EXPECT_EQ(record(QStringLiteral("S1")).mid(322, 4), QStringLiteral("9220"));
    EXPECT_EQ(record(QStringLiteral("K1")).mid(322, 4), QStringLiteral("7360"));
    EXPECT_EQ(record(QStringLiteral("B1")).mid(87, 15).trimmed(), QStringLiteral("בנקים"));
    EXPECT_EQ(record(QStringLiteral("B1")).mid(322, 4), QStringLiteral("7110"));
    EXPECT_EQ(record(QStringLiteral("מעמ עס")).mid(292, 30), QStringLiteral("+00000000000000+00000000000000"));
    if (!cash.isEmpty()) EXPECT_EQ(record(cash).mid(322, 4), QStringLiteral("7110"));
}

TEST_F(Uniform, AFullRunWritesBothFilesInTheFolderOfTheMoment) {
    index({{'1', "40", 1010}});
    customers({{"C1", 12, 0}});
    journal({{1, 1170, 170, "A12", 1, u"ז"}});
    open();
    const ExportTotals totals = LoadExportTotals();
    UniformRun run;
    const QDateTime now(QDate(2025, 1, 7), QTime(9, 5));
    const UniformResult r = RunFullExport(totals, run, now);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.folder, QStringLiteral("C:\\OPENFRMT\\51471328.25\\01070905"));
    const QStringList data = lines(book.drive().readFile(r.folder + QStringLiteral("\\BKMVDATA.TXT")));
    const QStringList ini = lines(book.drive().readFile(r.folder + QStringLiteral("\\INI.TXT")));
    ASSERT_GE(data.size(), 4);
    EXPECT_EQ(data.front().size(), 95);
    EXPECT_TRUE(data.front().startsWith(QStringLiteral("A100000000001514713288")));
    EXPECT_EQ(data.front().mid(37, 8), QStringLiteral("&OF1.31&"));
    EXPECT_EQ(data.back().size(), 110);
    EXPECT_EQ(data.back().mid(45, 15).toInt(), data.size());
    EXPECT_EQ(data.back().mid(4, 9).toInt(), data.size());
    for (int i = 0; i < data.size(); ++i) EXPECT_EQ(data[i].mid(4, 9).toInt(), i + 1) << i;
    ASSERT_EQ(ini.size(), 7);
    EXPECT_EQ(ini[0].size(), 466);
    EXPECT_EQ(ini[0].mid(419, 1), QStringLiteral("0"));      // 1034: no branches
    EXPECT_EQ(ini[0].mid(420), QString(46, u' '));         // 1035: reserved
    EXPECT_EQ(ini[0].mid(9, 15).toInt(), data.size());
    EXPECT_EQ(ini[0].mid(22 + 11, 15), data.front().mid(22, 15));  // the primary identifier
    EXPECT_EQ(ini[0].mid(134, 50).trimmed(), r.folder);
    EXPECT_EQ(ini[0].mid(186, 9), QStringLiteral("514713288"));  // a company: its own registrar number
    EXPECT_EQ(ini[0].mid(354, 8).trimmed(), QStringLiteral("6100000"));
    EXPECT_EQ(ini[0].mid(362, 4), QStringLiteral("2024"));
    EXPECT_EQ(ini[1], QStringLiteral("B100000000000000003"));  // the income, its VAT and the customer
    EXPECT_EQ(ini[2].left(4), QStringLiteral("B110"));
    EXPECT_EQ(ini[6], QStringLiteral("M100000000000000000"));
    for (int i = 1; i < 7; ++i) EXPECT_EQ(ini[i].size(), 19);
    // The data file compressed beside it, as A000 names the program.
    EXPECT_EQ(ini[0].mid(396, 20).trimmed(), QStringLiteral("ZIP"));
    const QString zip = book.drive().host(r.folder + QStringLiteral("\\BKMVDATA.zip"));
    EXPECT_EQ(ZipEntryNames(zip), QStringList{QStringLiteral("BKMVDATA.TXT")});
    QTemporaryDir unpacked;
    QString error;
    ASSERT_TRUE(UnzipArchive(unpacked.path(), zip, {}, &error)) << error.toStdString();
    QFile entry(unpacked.filePath(QStringLiteral("BKMVDATA.TXT")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(), book.drive().readFile(r.folder + QStringLiteral("\\BKMVDATA.TXT")));
}

// The business's number of every record, of A000, of the folder and of the
// summary: the dealer number; without one (nine zeros or nines: an exempt
// dealer) the identity number; with neither no file at all.
TEST_F(Uniform, TheBusinessNumberIsTheDealersOrWithoutOneTheIdentityNumber) {
    index({{'1', "40", 1010}});
    customers({{"C1", 12, 0}});
    journal({{1, 800, 0, "1001", 1, u"ח"}});
    open();
    const ExportTotals totals = LoadExportTotals();
    const struct {
        const char *dealer, *id, *expected;
    } cases[] = {
        {"514713288", "058123456", "514713288"},
        {"000000000", "058123456", "058123456"},
        {"999999999", "058123456", "058123456"},
        {"000000000", "000000000", ""},
        {"         ", "         ", ""},
    };
    int minute = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dealer) + " / " + c.id);
        gRecHkm.OsekMorshe.set(QString::fromLatin1(c.dealer));
        gRecHkm.TeudatZehoot.set(QString::fromLatin1(c.id));
        const QString expected = QString::fromLatin1(c.expected);
        const QDateTime now(QDate(2025, 1, 7), QTime(9, ++minute));
        for (bool balancesOnly : {false, true}) {
            UniformRun run;
            const UniformResult r =
                balancesOnly ? RunBalancesOnlyExport(totals, run, now) : RunFullExport(totals, run, now);
            if (expected.isEmpty()) {
                EXPECT_FALSE(r.ok);
                EXPECT_TRUE(r.error.contains(QStringLiteral("מס' עוסק מורשה"))) << r.error.toStdString();
                EXPECT_TRUE(r.error.contains(QStringLiteral("מס' ת. זהות")));
                EXPECT_FALSE(FolderExists(QStringLiteral("C:\\OPENFRMT\\00000000.25")));
                continue;
            }
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.folder, QStringLiteral("C:\\OPENFRMT\\") + expected.left(8) + QStringLiteral(".25\\") +
                                    now.toString(QStringLiteral("MMddhhmm")));
            const QStringList data = lines(book.drive().readFile(r.folder + QStringLiteral("\\BKMVDATA.TXT")));
            ASSERT_GE(data.size(), 3);
            for (const QString& record : data) EXPECT_EQ(record.mid(13, 9), expected) << record.left(13).toStdString();
            const QStringList ini = lines(book.drive().readFile(r.folder + QStringLiteral("\\INI.TXT")));
            ASSERT_FALSE(ini.isEmpty());
            EXPECT_EQ(ini[0].mid(24, 9), expected);
            if (balancesOnly) continue;
            PrintUniformReports(run, r);
            int label = -1;
            QStringList texts;
            for (const RecPrintItem& item : SpoolItems())
                if (IsSpoolText(item)) texts << item.Text.trimmed();
            label = int(texts.indexOf(QStringLiteral("מספר עוסק מורשה:")));
            ASSERT_GE(label, 0);
            EXPECT_EQ(texts.value(label + 1), expected);
        }
    }
}

TEST_F(Uniform, TheStartIsRefusedBeforeAnyFolderIsMade) {
    index({{'1', "40", 1010}, {'2', "50", 0}});
    journal({{1, 100, 0}});
    open();
    gRecHkm.TikNikoiim.set(QString());
    QStringList modal;
    SetModalRunner([&](QDialog* d) {
        modal << d->objectName();
        return 0;
    });
    frmOpenFormat* w = new frmOpenFormat;
    EXPECT_FALSE(w->CheckIdentifiers());
    EXPECT_EQ(modal, QStringList{QStringLiteral("frmHKM")});  // the business details open to correct it
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("מספר תיק ניכויים צ.ל. בן 9 ספרות")));
    SetUp();  // the details as corrected
    EXPECT_TRUE(w->CheckIdentifiers());
    w->cmdPrint_Click();  // account 2 has no form-6111 code
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לקוד מספר 2 באינדכס הכנסות והוצאות")));
    EXPECT_FALSE(FolderExists(QStringLiteral("C:\\OPENFRMT")));
    SetModalRunner({});
    // The index window the refusal opened is closed as the user closes it,
    // so that it keeps no keyboard from the windows of the tests after.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible()) t->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Uniform, WithoutTheSoftwaresIdentityNothingIsWritten) {
    index({{'1', "40", 1010}});
    journal({{1, 100, 0}});
    open();
    const ExportTotals totals = LoadExportTotals();
    const QDateTime now(QDate(2025, 1, 7), QTime(9, 5));
    const struct {
        QByteArray keys;
        QStringList named;
    } cases[] = {
        {QByteArray(), {QStringLiteral("SoftwareRegistrationNumber"), QStringLiteral("ManufacturerVatNumber"),
                        QStringLiteral("ManufacturerName")}},
        {"SoftwareRegistrationNumber=00000000\r\nManufacturerVatNumber=51234567X\r\nManufacturerName=Maker\r\n",
         {QStringLiteral("SoftwareRegistrationNumber"), QStringLiteral("ManufacturerVatNumber")}},
        {"SoftwareRegistrationNumber=123456789\r\nManufacturerVatNumber=512345679\r\n",
         {QStringLiteral("SoftwareRegistrationNumber"), QStringLiteral("ManufacturerName")}},
        // A dealer number whose check digit is not the one its digits give.
        {"SoftwareRegistrationNumber=2468\r\nManufacturerVatNumber=512345678\r\nManufacturerName=Maker\r\n",
         {QStringLiteral("ManufacturerVatNumber")}},
    };
    for (const auto& c : cases) {
        identity(c.keys);
        UniformRun run;
        const UniformResult full = RunFullExport(totals, run, now);
        const UniformResult balances = RunBalancesOnlyExport(totals, run, now);
        for (const UniformResult* r : {&full, &balances}) {
            EXPECT_FALSE(r->ok);
            EXPECT_TRUE(r->error.contains(QStringLiteral("C:\\kem_win\\publisher.ini"))) << r->error.toStdString();
            // Where the file lies on this computer, and who fills it.
            EXPECT_TRUE(r->error.contains(book.drive().host(gRoot + QStringLiteral("publisher.ini"))));
            EXPECT_TRUE(r->error.contains(QStringLiteral("את הקובץ ממלא מי שמתקין את התוכנה לעסק")));
            for (const QString& key : {QStringLiteral("SoftwareRegistrationNumber"),
                                       QStringLiteral("ManufacturerVatNumber"), QStringLiteral("ManufacturerName")})
                EXPECT_EQ(r->error.contains(key + QStringLiteral(" - ")), c.named.contains(key)) << key.toStdString();
        }
        EXPECT_FALSE(FolderExists(QStringLiteral("C:\\OPENFRMT")));
    }
    // The window says so and makes nothing.
    identity(QByteArray());
    frmOpenFormat* w = new frmOpenFormat;
    w->cmdPrint_Click();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא נוצרו הקבצים במבנה אחיד"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("publisher.ini")));
    EXPECT_FALSE(FolderExists(QStringLiteral("C:\\OPENFRMT")));
    delete w;
}

TEST(UniformFormat, TheCompressedCopyOfManyBlocksUnpacksToTheSameBytes) {
    // Deflated block by block on worker threads: the blocks must join into
    // one stream whose CRC and size are those of the whole.
    QTemporaryDir dir;
    QByteArray text;
    std::uint32_t x = 12345;
    while (text.size() < (3 << 20) + 777) {
        x = x * 1103515245u + 12345u;
        text += "B100" + QByteArray::number(x % 100000).rightJustified(9, '0') + QByteArray(int(x % 40), '!') +
                QByteArray::number(x) + "\r\n";
    }
    const QString archive = dir.filePath(QStringLiteral("BKMVDATA.zip"));
    {
        ZipEntryStream zip(archive, QStringLiteral("BKMVDATA.TXT"));
        for (qsizetype at = 0; at < text.size(); at += 70001)
            ASSERT_TRUE(zip.write(text.constData() + at, std::min<qsizetype>(70001, text.size() - at)));
        QString error;
        ASSERT_TRUE(zip.close(&error)) << error.toStdString();
    }
    EXPECT_EQ(ZipEntryNames(archive), QStringList{QStringLiteral("BKMVDATA.TXT")});
    QString error;
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    ASSERT_TRUE(UnzipArchive(dir.filePath(QStringLiteral("out")), archive, {}, &error)) << error.toStdString();
    QFile entry(dir.filePath(QStringLiteral("out/BKMVDATA.TXT")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll() == text);
    // A stream given up leaves no archive.
    { ZipEntryStream abandoned(dir.filePath(QStringLiteral("gone.zip")), QStringLiteral("X")); abandoned.write("abc", 3); }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone.zip"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone.zip.partial"))));
}

TEST(UniformFormat, TextIsWrittenInTheDeclaredCharacterSet) {
    // Each character ISO-8859-8 lacks as its nearest in it; Hebrew letters,
    // ASCII and the signs the set has stay as they are.
    const struct {
        const char16_t* text;
        const char16_t* written;
    } cases[] = {
        {u"בע\u05F4מ", u"בע\"מ"},              {u"ק\u05F3 שמונה", u"ק' שמונה"},
        {u"\u201Cמרכאות\u201D \u2013 \u2018א\u2019", u"\"מרכאות\" - 'א'"},
        {u"שָׁלוֹם", u"שלום"},                     {u"AZ az 09 ×÷", u"AZ az 09 ×÷"},
    };
    for (const auto& c : cases) {
        UniformWriter w;
        w.text(QString::fromUtf16(c.text), 20);
        const QByteArray bytes = w.pending();
        EXPECT_EQ(FromCp1255(bytes), QString::fromUtf16(c.written).leftJustified(20)) << QString::fromUtf16(c.text).toStdString();
        for (char b : bytes) EXPECT_NE(static_cast<unsigned char>(b), 0xD7);
    }
}

TEST(UniformFormat, FieldsAreFilledAndNeverCut) {
    UniformWriter w;
    w.digits(42, 5);
    w.text(QStringLiteral("אב"), 4);
    w.fill(3);
    w.amount(0.5, '+');
    w.amount(1234.5, '-');
    EXPECT_EQ(FromCp1255(w.pending()), QStringLiteral("00042אב  !!!+00000000000050-00000000123450"));
    w.setOwner(QStringLiteral("חשבון 7"));
    try {
        w.text(QStringLiteral("ארוך מדי"), 4);
        ADD_FAILURE() << "a long value was written";
    } catch (const UniformFieldError& e) {
        EXPECT_TRUE(e.text.contains(QStringLiteral("חשבון 7")));
    }
    EXPECT_THROW(w.digits(123456, 5), UniformFieldError);
    EXPECT_EQ(MonthEnd(2024, 2), QByteArray("0229"));
    EXPECT_EQ(MonthEnd(2100, 2), QByteArray("0228"));
    EXPECT_EQ(MonthEnd(2040, 2), QByteArray("0229"));
    EXPECT_EQ(UniformDate("29022007"), QByteArray("20070228"));
    EXPECT_EQ(UniformDate("29022008"), QByteArray("20080229"));
}

} // namespace
