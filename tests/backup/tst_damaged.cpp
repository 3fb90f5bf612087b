// Damaged document files of a year: named when the year opens, written into
// by nothing, and repaired by the service entry without giving an issued
// number twice.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <stdexcept>

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backup/mdlKvatzimPgumim.h"
#include "issuing/DocumentSave.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlPtihatShana.h"
#include "issuing/mdlShmor.h"
#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "journal/JournalLine.h"
#include "journal/TnaTransfer.h"
#include "platform/DriveMap.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "platform/RecordUpdate.h"
#include "settings/documentsettings.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/yearcheck.h"
#include "support/BusinessFile.h"
#include "support/CountedCalls.h"
#include "support/TikLocks.h"
#include "support/Payments.h"
#include "support/TikTestSupport.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

template <class R> QByteArray Bytes(const R& rec) {
    return QByteArray(reinterpret_cast<const char*>(&rec), qsizetype(sizeof(R)));
}

constexpr std::int32_t kFirst = 4001;

// A line of income code 5 ("שירות"), 100 and 117 with VAT.
DocumentLine ServiceLine() {
    DocumentLine line;
    line.incomeCode = 5;
    line.pratimCode = 1;
    line.pratimTitle = QStringLiteral("שירות");
    line.details = QStringLiteral("שעות עבודה");
    line.sumNet = 100;
    line.sumGross = 117;
    return line;
}

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTikState();
        SetYearFileDamageSource(FindDocumentFileDamage);
        // Tax invoices (kind 4) numbered from 4001.
        QByteArray hms;
        for (int kind = 1; kind <= kMismachKindCount; ++kind) {
            RecHms h{};
            h.firstNumber = kind == kMismachHesh ? kFirst : 0;
            hms += Bytes(h);
        }
        write("hms", hms);
        OpenFileHms();
        // No box waits for the user while the business file is held alone.
        ui.whileShown = [this](const MsgBoxRequest& r) {
            const QString lck = book.drive().host(QStringLiteral("C:\\kem_win\\0001\\0001.lck"));
            if (!OtherStationCouldEnter(lck)) boxesUnderLock << r.text;
        };
    }
    void TearDown() override {
        CheckYearFiles(); // no mark passes to the next test
        SetYearFileDamageSource({});
        EXPECT_TRUE(boxesUnderLock.isEmpty()) << boxesUnderLock.join(u'|').toStdString();
    }
    QStringList boxesUnderLock;

    void write(const char* ext, const QByteArray& bytes) {
        book.drive().writeFile(gMismachPath + QLatin1String(ext), bytes);
    }
    QByteArray read(const char* ext) { return book.drive().readFile(gMismachPath + QLatin1String(ext)); }

    // Documents 4001..last as a save leaves them: a header, two lines and a
    // movement each; customer 100 + n, saved on day n of March.
    void issue(std::int32_t last) {
        QByteArray heads, lines, movements;
        for (std::int32_t n = kFirst; n <= last; ++n) {
            const int i = n - kFirst;
            RecMismachHead h{};
            h.Number = n;
            h.Customer = std::int16_t(100 + i);
            h.FirstLine = 2 * i + 1;
            h.Date.set(QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0')) + QStringLiteral("032025"));
            h.Structure.set(QStringLiteral("0"));
            heads += Bytes(h);
            for (int l = 0; l < 2; ++l) {
                RecMismachLine line{};
                line.Number = n;
                line.Customer = std::int16_t(100 + i);
                line.SumGross = 117;
                lines += Bytes(line);
                RecTna m{};
                m.SourceKind = kTnaHesh;
                m.Customer = std::int16_t(100 + i);
                m.Date.set(QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0')) + QStringLiteral("032025"));
                m.Transferred.set(QStringLiteral("0"));
                m.DebitCredit.set(QString(kMarkDebit));
                m.DocNumber.set(QString::number(n));
                m.Amount = 117;
                movements += Bytes(m);
            }
        }
        write("mr1", heads);
        write("mm1", lines);
        write("tna", movements);
    }

    // A year whose files hold what the program writes, made by hand.
    void handMadeYear(std::int32_t last) {
        issue(last);
        QByteArray journal;
        for (int i = 1; i <= 3; ++i) {
            RecKlt k{};
            k.date.set(QStringLiteral("15032025"));
            k.soogmam.set(QStringLiteral("0"));
            k.pratim.set(QStringLiteral("שכר טרחה"));
            k.dbcr.set(QString(kMarkCredit));
            k.schoomkollelmam = 117 * i;
            k.schoommam = 17 * i;
            k.chodesh = 3;
            k.misparindex = 1;
            k.misparlk = 1;
            journal += Bytes(k);
        }
        book.write(QStringLiteral("klt"), journal);
        RecInd income{};
        income.type.set(QStringLiteral("1"));
        income.key.set(QStringLiteral("100"));
        income.name.set(QStringLiteral("הכנסות"));
        income.percent.clear();
        income.vatRate = 17;
        income.advancesFlag.set(QStringLiteral("1"));
        income.reportGroup.set(QStringLiteral("1"));
        income.filler.clear();
        book.write(QStringLiteral("ind"), Bytes(income) + Bytes(income));
        RecLkh customer = NewLkhRecord();
        customer.code.set(QStringLiteral("1"));
        customer.name.set(QStringLiteral("כהן"));
        book.write(QStringLiteral("lkh"), Bytes(customer) + Bytes(customer));
        OpenFileMam();
        gMamFile.close();
    }

    // A year as the program's own runs leave it: the year opening carries
    // last year's index, customers, open transaction account and balances
    // into it and makes its month file, the saver issues invoices 4001..last of two lines each, every
    // movement is made permanent and the chains are built with their
    // balances.
    void programYear(std::int32_t last) {
        {
            RecordFile ind, lkh, klt;
            ind.open(gIndPathPrev + QStringLiteral("ind"), int(sizeof(RecInd)));
            gRecInd = RecInd{};
            gRecInd.type.set(QStringLiteral("1"));
            gRecInd.key.set(QStringLiteral("100"));
            gRecInd.name.set(QStringLiteral("הכנסות"));
            gRecInd.percent.clear();
            gRecInd.vatRate = 17;
            gRecInd.advancesFlag.set(QStringLiteral("1"));
            gRecInd.filler.clear();
            InitIndexRecord();
            ind.append(gRecInd);
            lkh.open(gIndPathPrev + QStringLiteral("lkh"), int(sizeof(RecLkh)));
            for (int c = 1; c <= 3; ++c) {
                RecLkh r = NewLkhRecord();
                r.code.set(QString::number(c));
                r.name.set(QStringLiteral("לקוח %1").arg(c));
                lkh.append(r);
            }
            klt.open(gIndPathPrev + QStringLiteral("klt"), int(sizeof(RecKlt)));
            for (int c = 1; c <= 3; ++c) {
                RecKlt k{};
                k.date.set(QStringLiteral("01062024"));
                k.soogmam.set(QStringLiteral("0"));
                k.pratim.set(QStringLiteral("שכר טרחה"));
                k.dbcr.set(QString(kMarkDebit));
                k.misparlk = std::int16_t(c);
                k.schoomkollelmam = 1000.0 * c;
                k.chodesh = 6;
                k.misparindex = 1;
                k.misparHakzaa.fill('0');
                k.filler.clear();
                klt.append(k);
            }
            // A transaction account of customer 1 left open, numbered from 1.
            RecordFile hms, hir, him;
            hms.open(gMismachPathPrev + QStringLiteral("hms"), 1024);
            RecHms one{};
            one.firstNumber = 1;
            hms.write(kMismachIska, one);
            hir.open(gMismachPathPrev + QStringLiteral("hir"), 1024);
            him.open(gMismachPathPrev + QStringLiteral("him"), 1024);
            RecMismachHead h{};
            h.Customer = 1;
            h.Number = 1;
            h.FirstLine = 1;
            h.Date.set(QStringLiteral("01062024"));
            h.Closed.set(QStringLiteral("0"));
            hir.append(h);
            RecMismachLine l{};
            l.Customer = 1;
            l.Number = 1;
            l.IncomeCode = 5;
            l.SumGross = 500;
            him.append(l);
        }
        CopyIndexAndConvertVat();
        CopyCustomerIndex();
        CarryOpenDocuments(kMismachIska, PrevYearFirstNumber(kMismachIska));
        OpenFileHms();  // the first numbers as the carry left them
        CarryBalances();
        OpenFileMam();
        OpenFileKlt();
        OpenFileLkh();

        RecordFile kdd;
        kdd.open(gMismachPath + QStringLiteral("kdd"), 1024);
        for (int c = 1; c <= kIncomeCodeCount; ++c) {
            RecKdd r;
            std::memset(static_cast<void*>(&r), ' ', sizeof r);
            r.vatFlag.set(c == 5 ? QStringLiteral("1") : QStringLiteral("0"));
            if (c == 5) {
                r.name.set(QStringLiteral("הכנסות"));
                r.indKey.set(QStringLiteral("100"));
                r.shortDetails.set(QStringLiteral("שירות"));
            }
            // The codes of the payment vouchers, as their first issue adds them.
            if (c == 6 || c == 7) {
                r.name.set(c == 6 ? QStringLiteral("פקדונות לקוחות") : QStringLiteral("הוצאות לקוחות"));
                r.indKey.set(c == 6 ? PikadonKey() : HotzLakoachKey());
            }
            kdd.write(c, r);
        }
        kdd.close();
        gToday = QStringLiteral("15032025");
        OpenFileTna();
        for (std::int32_t n = kFirst; n <= last; ++n) {
            OpenMismachHesh();
            DocumentHead head;
            head.customer = 1 + n % 3;
            head.forText1 = QStringLiteral("שירות");
            const DocumentLine line = ServiceLine();
            DocumentLine second = line;
            second.sumNet = 50;
            second.sumGross = 58.5;
            EXPECT_EQ(SaveLinesDocument(head, {line, second}), n);
        }
        CloseMismachFiles();
        OpenFileKlt();
        RecMam first{};
        UpdateRecord(gMamFile, 1, first, [](RecMam& r) { r.special44() = gKltCount + 1; });
        for (ChainKind kind : {ChainKind::Customers, ChainKind::Accounts}) {
            ChainOptions o;
            o.kind = kind;
            o.fromScratch = true;
            o.storeBalances = true;
            RunChains(o);
        }
        gMamFile.close();
        gKltFile.close();
        gLkhFile.close();
        gIndFile.close();
    }

    // The year's files of whole length, each with one record garbled
    // (random bytes, 0xFF, zeros), the last one or the one before it:
    // named, written into by nothing, and mended only from a backup.
    void expectGarbledFilesNamed() {
        ASSERT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();

        const struct {
            QString path;
            int recordLength;
        } files[] = {
            {gIndPath + QStringLiteral("klt"), 256},      {gIndPath + QStringLiteral("ind"), 1024},
            {gIndPath + QStringLiteral("lkh"), 2048},     {gIndPath + QStringLiteral("mam"), 1024},
            {gMismachPath + QStringLiteral("mr1"), 1024}, {gMismachPath + QStringLiteral("mm1"), 1024},
            {gMismachPath + QStringLiteral("tna"), 512},
        };
        QRandomGenerator random(77);
        for (const auto& f : files) {
            const QByteArray sound = book.drive().readFile(f.path);
            const int records = int(sound.size() / f.recordLength);
            for (const int fromEnd : {1, 2}) {
                for (const char* garbage : {"random", "0xFF", "zeros"}) {
                    // Zeros at the end of the movements are records it lost.
                    if (fromEnd == 1 && std::strcmp(garbage, "zeros") == 0 && f.path.endsWith(QStringLiteral("tna")))
                        continue;
                    if (fromEnd > records) continue;
                    SCOPED_TRACE(f.path.toStdString() + " " + garbage + " " + std::to_string(fromEnd));
                    QByteArray bad(f.recordLength, '\0');
                    if (std::strcmp(garbage, "random") == 0)
                        for (char& b : bad) b = char(random.bounded(256));
                    else if (std::strcmp(garbage, "0xFF") == 0)
                        bad.fill(char(0xFF));
                    QByteArray garbled = sound;
                    garbled.replace((records - fromEnd) * f.recordLength, f.recordLength, bad);
                    book.drive().writeFile(f.path, garbled);
                    ui.shown.clear();
                    EXPECT_FALSE(CheckYearFiles());
                    EXPECT_TRUE(ui.lastText().contains(f.path + QStringLiteral(" - "))) << ui.lastText().toStdString();
                    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אינו תקין")) ||
                                ui.lastText().contains(QStringLiteral("אינן תקינות")))
                        << ui.lastText().toStdString();
                    // Nothing more is written into it.
                    RecordFile file;
                    file.open(f.path, f.recordLength, RecordFile::Access::Shared);
                    EXPECT_THROW(file.write(1, sound.constData()), FileError);
                    file.close();
                    // Only a backup mends it; the service entry says so and
                    // writes nothing.
                    ui.shown.clear();
                    BdikatKvatzimPgumim();
                    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("גיבוי ושיחזור בכווץ"))) << ui.lastText().toStdString();
                    EXPECT_FALSE(ui.lastText().contains(QStringLiteral("האם לתקן"))) << ui.lastText().toStdString();
                    EXPECT_EQ(book.drive().readFile(f.path), garbled);
                    book.drive().writeFile(f.path, sound);
                    EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
                }
            }
        }
    }

    // The movements of invoices 4001..4010 (two each, the last ones of
    // the file) lose their last records.
    void expectLostMovementsMadeAgain() {
        const struct {
            int lost;
            bool zeroed;
            QString documents;
        } cases[] = {
            {1, false, QStringLiteral("4010")},
            {3, false, QStringLiteral("4009, 4010")},
            {3, true, QStringLiteral("4009, 4010")},
        };
        const QByteArray sound = read("tna");
        ASSERT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.lost) + (c.zeroed ? " zeroed" : " lost"));
            const qsizetype keep = sound.size() - c.lost * 512;
            QByteArray left = sound.left(keep);
            if (c.zeroed) left += QByteArray(c.lost * 512, '\0');
            write("tna", left);
            ui.shown.clear();
            EXPECT_FALSE(CheckYearFiles());
            EXPECT_TRUE(ui.lastText().contains(gMismachPath + QStringLiteral("tna"))) << ui.lastText().toStdString();
            EXPECT_TRUE(ui.lastText().contains(QStringLiteral("המסמכים ") + c.documents)) << ui.lastText().toStdString();
            OpenFileTna();
            RecTna m{};
            EXPECT_THROW(gTnaFile.append(m), FileError);
            gTnaFile.close();

            ui.answer(kMsgYes);
            BdikatKvatzimPgumim();
            EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
            const QByteArray repaired = read("tna");
            ASSERT_EQ(repaired.size(), sound.size());
            EXPECT_EQ(repaired.left(keep), sound.left(keep));
            for (qsizetype at = keep; at < sound.size(); at += 512) {
                RecTna was{}, now{};
                std::memcpy(&was, sound.constData() + at, sizeof was);
                std::memcpy(&now, repaired.constData() + at, sizeof now);
                EXPECT_EQ(now.SourceKind, was.SourceKind);
                EXPECT_EQ(now.DocNumber.str(), was.DocNumber.str());
                EXPECT_EQ(now.Customer, was.Customer);
                EXPECT_EQ(now.Amount, was.Amount);
                EXPECT_EQ(now.AmountNet, was.AmountNet);
                EXPECT_EQ(now.IncomeCode, was.IncomeCode);
                EXPECT_EQ(now.DebitCredit.str(), was.DebitCredit.str());
                EXPECT_EQ(now.Transferred.str(), QStringLiteral("0")) << "it reaches the journal";
            }
            ui.shown.clear();
            EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
            write("tna", sound);
        }
    }

    // A new header written as a save writes it: refused with the file's
    // damage, or written.
    bool headerWriteRefused() {
        OpenMismachHesh();
        RecMismachHead h{};
        h.Number = NextMismachNumber();
        h.Date.set(QStringLiteral("20032025"));
        h.Structure.set(QStringLiteral("0"));
        try {
            RecordFileLock lock(gMismachHeadFile);
            gMismachHeadFile.write(gMismachHeadFile.count() + 1, h);
        } catch (const FileError& e) {
            return e.number() == kErrBadRecordLength;
        }
        return false;
    }

    // A receipt (kind 3), or a tax invoice/receipt (kind 2) or a payment
    // voucher (kind 12) of one line, from customer 2 as the program saves
    // it: 17 of tax withheld and 100 by cheque. A voucher is of client
    // expenses (2) or of a deposit (1), its line of that kind's income code
    // (or of `code`).
    // The documents receive() saved are gone (its movements are the
    // caller's to put back).
    void undoReceipts() {
        for (const char* ext : {"kbr", "kbm", "hhr", "hhm", "khr", "khm", "kbr.sav", "hhr.sav", "str", "stm", "ktr",
                                "ktm", "str.sav"})
            write(ext, {});
    }
    // A payment voucher's lines take the income codes `codes` (one line of
    // its kind's code when none are given).
    std::int32_t receive(int kind, int shovarKind = 2, const std::vector<int>& codes = {}) {
        gFirstNumbers[std::size_t(kind - 1)] = kind == kMismachKabala ? 3001 : kind == kMismachShovar ? 12001 : 2001;
        ReceiptDocument r;
        r.head.customer = 2;
        r.head.forText1 = QStringLiteral("שירות");
        r.head.taxWithheld = 17;
        r.rows = {Payment("2-המחאה", 100, QStringLiteral("15/04/2025"))};
        r.totalReceived = 117;
        OpenFileTna();
        std::int32_t number = 0;
        if (kind == kMismachKabala) {
            OpenMismachKabala();
            number = SaveReceiptDocument(r);
        } else {
            QList<DocumentLine> lines{ServiceLine()};
            if (kind == kMismachShovar) {
                gShovarKind = shovarKind;
                OpenMismachShovarPkHz();
                lines.clear();
                for (const int code : codes.empty() ? std::vector<int>{shovarKind == 1 ? 6 : 7} : codes) {
                    DocumentLine line = ServiceLine();
                    line.incomeCode = code;
                    line.sumNet = line.sumGross;
                    lines.push_back(line);
                }
            } else {
                OpenMismachHeshKab();
            }
            number = SaveLinesDocument(r.head, lines, [r](DocumentSave& save) { SaveReceiptPart(save, r); });
            gShovarKind = 0;
        }
        CloseMismachFiles();
        gTnaFile.close();
        gMakorFile.close();
        return number;
    }

    BusinessFile book{QStringLiteral("0001"), 2025};
    ScriptedInteraction ui;
};

TEST_F(DamagedFiles, AMonthFileCutBelowHalfARecordIsNamedNotMadeAgain) {
    // What was left of the month file: the first 300 bytes of record 1.
    const QByteArray left(300, char(7));
    book.write(QStringLiteral("mam"), left);
    OpenFileMam();  // the year's opening opens it before the check
    EXPECT_EQ(book.read(QStringLiteral("mam")), left);
    EXPECT_FALSE(CheckYearFiles());
    EXPECT_TRUE(ui.lastText().contains(gIndPath + QStringLiteral("mam"))) << ui.lastText().toStdString();
    EXPECT_EQ(book.read(QStringLiteral("mam")), left);

    // Repaired, it is a month file of 32 records that keeps what was left.
    ui.answer(kMsgYes);
    BdikatKvatzimPgumim();
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
    const QByteArray mam = book.read(QStringLiteral("mam"));
    ASSERT_EQ(mam.size(), 32 * 1024);
    EXPECT_EQ(mam.left(300), left);
    EXPECT_EQ(mam.mid(300, 268), QByteArray(268, '\0'));
    EXPECT_EQ(mam.mid(568, 456), QByteArray(456, ' '));
}

namespace {

// The business file's folder, whose flushes are counted.
QByteArray BusinessFolder() { return QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/'; }

} // namespace

// The repairs of the service entry with each of their flushes failing once,
// EIO and ENOSPC (a month file cut inside a record, made whole by the year
// check's repair; headers, lines and movements lost): a repair whose flush
// failed is not told as done; the box names the file it could not repair.
TEST_F(DamagedFiles, ARepairWhoseFlushFailsIsNotToldAsDone) {
    const struct {
        const char* name;
        QString path;  // the file the repair writes
        std::function<void()> damage;
    } cases[] = {
        {"a month file cut inside a record", gIndPath + QStringLiteral("mam"),
         [this] { book.write(QStringLiteral("mam"), QByteArray(300, char(7))); }},
        {"headers lost", gMismachPath + QStringLiteral("mr1"),
         [this] {
             issue(4010);
             write("mr1", read("mr1").left(8 * 1024));
         }},
        {"lines lost", gMismachPath + QStringLiteral("mm1"),
         [this] {
             issue(4010);
             write("mm1", read("mm1").left(17 * 1024));
         }},
        {"movements lost", gMismachPath + QStringLiteral("tna"),
         [this] {
             issue(4010);
             write("tna", read("tna").left(17 * 512));
         }},
    };
    const CountedCallHooks kept = CountedCalls();
    const QString repaired = QStringLiteral("הקבצים תוקנו");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long flushes = 0;
        int trials = 0, toldDone = 0;
        // A first repair makes the year's files it opens again that were
        // missing, each new file flushed in its folder once: the flushes are
        // counted from the next repair on, where every trial finds them.
        c.damage();
        ASSERT_FALSE(CheckYearFiles());
        CloseSharedFiles();
        CloseMismachFiles();
        gTnaFile.close();
        ui.shown.clear();
        ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
        ASSERT_EQ(ui.lastText(), repaired);
        for (const int error : {EIO, ENOSPC}) {
            for (long k = 0; k == 0 || k <= flushes; ++k) {
                SCOPED_TRACE(std::string(error == EIO ? "EIO" : "ENOSPC") + ", flush " + std::to_string(k) + " failing");
                c.damage();
                ui.shown.clear();
                ASSERT_FALSE(CheckYearFiles());
                CloseSharedFiles();
                CloseMismachFiles();
                gTnaFile.close();
                ui.shown.clear();
                ui.answer(kMsgYes);
                FlushesFail(BusinessFolder(), k, error);
                BdikatKvatzimPgumim();
                const bool failed = gFailed;
                const long counted = gFlushes;
                FlushesSound(kept);
                if (k == 0) {
                    ASSERT_EQ(ui.lastText(), repaired);
                    flushes = counted;
                    ASSERT_GT(flushes, 0);
                    continue;
                }
                ASSERT_TRUE(failed);
                ++trials;
                bool done = false, notRepaired = false;
                for (const MsgBoxRequest& box : ui.shown) {
                    done = done || box.text == repaired;
                    notRepaired = notRepaired || (box.text.startsWith(QStringLiteral("לא ניתן היה לתקן את הקבצים:")) &&
                                                  box.text.contains(c.path));
                }
                toldDone += done;
                EXPECT_FALSE(done) << "told repaired over a flush that failed";
                EXPECT_TRUE(notRepaired) << ui.lastText().toStdString();
            }
        }
        std::printf("[ tally ] repair of %s: %ld flushes, %d trials failing one once (EIO, ENOSPC): %d told repaired\n",
                    c.name, flushes, trials, toldDone);
    }
}

TEST_F(DamagedFiles, FilesOfWholeLengthWithGarbledContentsAreNamed) {
    handMadeYear(4010);
    expectGarbledFilesNamed();
}

TEST_F(DamagedFiles, FilesOfAYearOfTheProgramsOwnRunsWithGarbledContentsAreNamed) {
    programYear(4010);
    expectGarbledFilesNamed();
}

TEST_F(DamagedFiles, AHeaderFileCutInsideItsLastRecordGivesNoIssuedNumberAgain) {
    issue(4009);
    const QByteArray heads = read("mr1").left(8 * 1024 + 500); // document 4009's header cut
    write("mr1", heads);
    const QByteArray lines = read("mm1");
    EXPECT_FALSE(CheckYearFiles());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().contains(gMismachPath + QStringLiteral("mr1"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("(מספר 9) נקטעה"))) << ui.lastText().toStdString();
    // The next save would take 4009 again: its header is not written.
    EXPECT_TRUE(headerWriteRefused());
    EXPECT_EQ(read("mr1"), heads);

    // The service entry repairs it: what was left of the header stays, and
    // the next document is 4010.
    ui.answer(kMsgYes);
    BdikatKvatzimPgumim();
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
    EXPECT_EQ(read("mr1").size(), 9 * 1024);
    EXPECT_EQ(read("mr1").left(heads.size()), heads);
    EXPECT_EQ(read("mm1"), lines);
    OpenMismachHesh();
    EXPECT_EQ(NextMismachNumber(), 4010);
    EXPECT_FALSE(headerWriteRefused());
}

TEST_F(DamagedFiles, AnEmptiedHeaderFileIsNamedAndItsHeadersComeBackFromLinesAndMovements) {
    issue(4005);
    write("mr1", QByteArray());
    EXPECT_FALSE(CheckYearFiles());
    EXPECT_TRUE(ui.lastText().contains(gMismachPath + QStringLiteral("mr1"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("עד מספר 4005"))) << ui.lastText().toStdString();
    // Numbering does not start again at 4001 over documents that exist.
    EXPECT_TRUE(headerWriteRefused());
    EXPECT_TRUE(read("mr1").isEmpty());

    // The question names what the repair does; No changes nothing.
    ui.answer(kMsgNo);
    BdikatKvatzimPgumim();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("יתווספו כותרות למסמכים 4001 עד 4005"))) << ui.lastText().toStdString();
    EXPECT_TRUE(read("mr1").isEmpty());
    ui.answer(kMsgYes);
    BdikatKvatzimPgumim();
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
    const QByteArray heads = read("mr1");
    ASSERT_EQ(heads.size(), 5 * 1024);
    RecMismachHead third{};
    std::memcpy(&third, heads.constData() + 2 * 1024, sizeof third);
    EXPECT_EQ(third.Number, 4003);
    EXPECT_EQ(third.Customer, 102);
    EXPECT_EQ(third.FirstLine, 5);
    EXPECT_EQ(third.Date.str(), QStringLiteral("03032025"));
    OpenMismachHesh();
    EXPECT_EQ(NextMismachNumber(), 4006);
    EXPECT_FALSE(headerWriteRefused());
}

TEST_F(DamagedFiles, AHeaderFileThatLostItsLastRecordsIsNamedAndTheirNumbersAreNotGivenAgain) {
    for (const int lost : {1, 3}) {
        SCOPED_TRACE(lost);
        // Ten invoices, 4001 to 4010; the last headers are gone, their lines
        // and movements are there.
        issue(4010);
        write("mr1", read("mr1").left((10 - lost) * 1024));
        ui.shown.clear();
        EXPECT_FALSE(CheckYearFiles());
        EXPECT_TRUE(ui.lastText().contains(gMismachPath + QStringLiteral("mr1"))) << ui.lastText().toStdString();
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("עד מספר 4010"))) << ui.lastText().toStdString();
        EXPECT_TRUE(headerWriteRefused()) << "the next save would take " << 4011 - lost << " again";

        ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
        EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
        OpenMismachHesh();
        EXPECT_EQ(NextMismachNumber(), 4011);
        EXPECT_FALSE(headerWriteRefused());
    }
}

TEST_F(DamagedFiles, WhatAnInterruptedSaveLeavesIsNoDamage) {
    // A save of 4006 cut off after its line, before its header: the lines
    // of the number it took are there, and its journal is not settled. The
    // next save of the kind (or the year's opening) takes the line back.
    issue(4005);
    CloseMismachFiles();
    const pid_t pid = fork();
    if (pid == 0) {
        OpenMismachHesh();
        DocumentSave save(gMismachHeadFile, kFirst);
        RecMismachLine l{};
        l.Number = save.number();
        l.SumGross = 117;
        save.append(gMismachLineFile, &l);
        _exit(0);  // as a station that is killed: nothing is taken back
    }
    int status = 1;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(read("mm1").size(), 11 * 1024);
    EXPECT_TRUE(CheckYearFiles());
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
    EXPECT_TRUE(RecordFileDamage(book.drive().host(gMismachPath + QStringLiteral("mr1"))).isEmpty());

    RecoverDocumentSaves();
    EXPECT_EQ(read("mm1").size(), 10 * 1024);
    EXPECT_TRUE(CheckYearFiles());
    ui.shown.clear();
    BdikatKvatzimPgumim();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא נמצאו קבצים פגומים"))) << ui.lastText().toStdString();
}

TEST_F(DamagedFiles, ALinesFileShorterThanItsHeadersShowIsNamedAndItsLostLinesAreNeverAnothersDocument) {
    // Ten invoices of two lines each (records 1 to 20); the lines file
    // loses its last records.
    const struct {
        int lost;
        QString documents;
    } cases[] = {
        {1, QStringLiteral("4010")},
        {3, QStringLiteral("4009, 4010")},
        {10, QStringLiteral("4006, 4007, 4008, 4009, 4010")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lost);
        issue(4010);
        write("mm1", read("mm1").left((20 - c.lost) * 1024));
        ui.shown.clear();
        EXPECT_FALSE(CheckYearFiles());
        EXPECT_TRUE(ui.lastText().contains(gMismachPath + QStringLiteral("mm1"))) << ui.lastText().toStdString();
        // No new line goes where the headers of old documents point.
        OpenMismachHesh();
        RecMismachLine line{};
        line.Number = 4011;
        EXPECT_THROW(gMismachLineFile.append(line), FileError);
        EXPECT_EQ(read("mm1").size(), (20 - c.lost) * 1024);

        // The repair says which documents lost lines and keeps their records
        // theirs; the next document's lines come after them.
        ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
        ASSERT_GE(ui.shown.size(), 2);
        EXPECT_TRUE(ui.shown[ui.shown.size() - 2].text.contains(QStringLiteral("המסמכים ") + c.documents))
            << ui.shown[ui.shown.size() - 2].text.toStdString();
        EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
        const QByteArray lines = read("mm1");
        ASSERT_EQ(lines.size(), 20 * 1024);
        for (int r = 0; r < 20; ++r) {
            RecMismachLine l{};
            std::memcpy(&l, lines.constData() + r * 1024, sizeof l);
            EXPECT_EQ(l.Number, kFirst + r / 2) << "line record " << r + 1;
        }
        OpenMismachHesh();
        EXPECT_EQ(gMismachLineFile.append(line), 21);
    }
}

TEST_F(DamagedFiles, OldDocumentsWhoseLinesAnotherDocumentTookAreNamed) {
    // The lines file lost its last three records and a new invoice, 4011,
    // was saved over them: the first line of 4010 is now one of 4011's (and
    // so is the second of 4009).
    issue(4010);
    QByteArray lines = read("mm1").left(17 * 1024);
    QByteArray heads = read("mr1");
    QByteArray movements = read("tna");
    RecMismachHead h{};
    h.Number = 4011;
    h.Customer = 111;
    h.FirstLine = 18;
    h.Date.set(QStringLiteral("11032025"));
    heads += Bytes(h);
    for (int l = 0; l < 2; ++l) {
        RecMismachLine line{};
        line.Number = 4011;
        line.Customer = 111;
        line.SumGross = 117;
        lines += Bytes(line);
        RecTna m{};
        m.SourceKind = kTnaHesh;
        m.Customer = 111;
        m.Date.set(QStringLiteral("11032025"));
        m.Transferred.set(QStringLiteral("0"));
        m.DebitCredit.set(QString(kMarkDebit));
        m.DocNumber.set(QStringLiteral("4011"));
        m.Amount = 117;
        movements += Bytes(m);
    }
    write("mr1", heads);
    write("mm1", lines);
    write("tna", movements);
    EXPECT_FALSE(CheckYearFiles());
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אבדו שורות של המסמכים 4010"))) << ui.lastText().toStdString();

    ui.answer(kMsgYes);
    BdikatKvatzimPgumim();
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
    // 4010 points at lines of its own now, one for each of its movements,
    // not at 4011's.
    const QByteArray repaired = read("mm1");
    ASSERT_EQ(repaired.size(), 21 * 1024);
    RecMismachHead tenth{};
    std::memcpy(&tenth, read("mr1").constData() + 9 * 1024, sizeof tenth);
    EXPECT_EQ(tenth.FirstLine, 20);
    for (int r : {19, 20}) {
        RecMismachLine own{};
        std::memcpy(&own, repaired.constData() + r * 1024, sizeof own);
        EXPECT_EQ(own.Number, 4010);
    }
}

// Chain runs write the kind of run under way beside their mark: a run cut
// off (a station killed in the middle of it, or one still running on
// another station) leaves it there, and the year opens whole and lets the
// next run redo it.
TEST_F(DamagedFiles, AMonthFileAChainRunWasCutOffInIsWholeAndTheRunIsRedone) {
    programYear(4003);
    OpenFileKlt();
    OpenFileMam();
    OpenFileLkh();
    OpenFileInd();
    const auto markOf = [](int record) {
        RecMam m{};
        gMamFile.read(record, m);
        return m.special44();
    };
    const std::int32_t chained[] = {markOf(2), markOf(3)};
    QByteArray note;  // what the first run cut off left in its mark record
    ASSERT_GT(chained[1], 0);
    struct Cut : ChainProgress {
        void setVisible(bool) override {}
        void setRange(int, std::int32_t, std::int32_t, std::int32_t) override {}
        void setValue(int bar, std::int32_t) override {
            if (bar == 2) throw std::runtime_error("killed");
        }
    } cut;
    const struct {
        ChainKind kind;
        bool lawyer;
        bool recordOne;
        int record;
    } runs[] = {
        {ChainKind::Customers, false, false, 3},
        {ChainKind::Customers, true, true, 3},
        {ChainKind::Accounts, false, false, 2},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.record);
        // Stale balances, so that the rebuild has records to write.
        for (std::int32_t c = 1; c <= gLkhCount; ++c) {
            RecLkh r{};
            UpdateRecord(gLkhFile, c, r, [](RecLkh& l) { l.balance += 1; });
        }
        for (std::int32_t a = 1; a <= gIndCount; ++a) {
            RecInd r{};
            UpdateRecord(gIndFile, a, r, [](RecInd& i) { i.total447 += 1; });
        }
        ChainOptions o;
        o.kind = run.kind;
        o.fromScratch = true;
        o.storeBalances = true;
        o.lawyerBalances = run.lawyer;
        o.chainRecordOneWhenAllDrafts = run.recordOne;
        o.progress = &cut;
        EXPECT_THROW(RunChains(o), std::runtime_error);
        const QByteArray mam = book.read(QStringLiteral("mam"));
        ASSERT_NE(mam.at((run.record - 1) * 1024 + 568), ' ') << "the run leaves its kind";
        if (note.isEmpty()) note = mam.mid((run.record - 1) * 1024 + 568, 2);
        ui.shown.clear();
        EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
        // The next run redoes it.
        o.progress = nullptr;
        EXPECT_NO_THROW(RunChains(o));
        EXPECT_EQ(markOf(run.record), chained[run.record - 2]);
    }
    // What no run writes there is still named: a byte where a run's note
    // stands, and one after a note, or at the end of the record.
    gMamFile.close();
    const QByteArray whole = book.read(QStringLiteral("mam"));
    const struct {
        int at;
        bool afterNote;
    } strays[] = {{568, false}, {570, true}, {1023, true}};
    for (const auto& stray : strays) {
        SCOPED_TRACE(stray.at);
        QByteArray mam = whole;
        if (stray.afterNote) mam.replace(2 * 1024 + 568, 2, note);
        mam[2 * 1024 + stray.at] = 'X';
        book.write(QStringLiteral("mam"), mam);
        ui.shown.clear();
        EXPECT_FALSE(CheckYearFiles());
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("מספר 3 אינו תקין"))) << ui.lastText().toStdString();
    }
    book.write(QStringLiteral("mam"), whole);
}

// A record cut short is made whole with what a blank record of its file
// holds, and the field the cut lay in is blank when what was left of it is
// no value of the field: the year then opens whole and is written into.
TEST_F(DamagedFiles, ARecordCutShortIsMadeWholeAsABlankRecordAndTheYearOpensWhole) {
    programYear(4005);
    // A movement cut before its last fields is lost: it is made again after
    // the blank movement its record becomes.
    const struct {
        QString path;
        int recordLength;
        int kept;
    } cuts[] = {
        {gIndPath + QStringLiteral("klt"), 256, 5},      {gIndPath + QStringLiteral("klt"), 256, 48},
        {gIndPath + QStringLiteral("klt"), 256, 200},    {gIndPath + QStringLiteral("lkh"), 2048, 3},
        {gIndPath + QStringLiteral("lkh"), 2048, 600},   {gIndPath + QStringLiteral("ind"), 1024, 5},
        {gIndPath + QStringLiteral("mam"), 1024, 570},   {gMismachPath + QStringLiteral("mr1"), 1024, 3},
        {gMismachPath + QStringLiteral("mr1"), 1024, 9}, {gMismachPath + QStringLiteral("mm1"), 1024, 30},
        {gMismachPath + QStringLiteral("tna"), 512, 5},  {gMismachPath + QStringLiteral("tna"), 512, 87},
        {gMismachPath + QStringLiteral("tna"), 512, 104},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(c.kept));
        const QByteArray sound = book.drive().readFile(c.path);
        const qsizetype lastAt = sound.size() - c.recordLength;
        book.drive().writeFile(c.path, sound.left(lastAt + c.kept));
        ui.shown.clear();
        EXPECT_FALSE(CheckYearFiles());
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("נקטעה"))) << ui.lastText().toStdString();
        ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
        EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
        const QByteArray repaired = book.drive().readFile(c.path);
        const bool movement = c.path.endsWith(QStringLiteral("tna"));
        ASSERT_EQ(repaired.size(), sound.size() + (movement ? c.recordLength : 0));
        EXPECT_EQ(repaired.left(lastAt), sound.left(lastAt));
        if (movement) {
            RecTna was{}, blank{}, again{};
            std::memcpy(&was, sound.constData() + lastAt, sizeof was);
            std::memcpy(&blank, repaired.constData() + lastAt, sizeof blank);
            std::memcpy(&again, repaired.constData() + sound.size(), sizeof again);
            EXPECT_TRUE(IsEmptyMovement(blank));
            EXPECT_EQ(again.DocNumber.str(), was.DocNumber.str());
            EXPECT_EQ(again.Amount, was.Amount);
        }
        ui.shown.clear();
        EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
        RecordFile file;
        file.open(c.path, c.recordLength, RecordFile::Access::Shared);
        EXPECT_NO_THROW(file.write(std::int32_t(sound.size() / c.recordLength),
                                   static_cast<const void*>(sound.constData() + lastAt)));
        file.close();
        book.drive().writeFile(c.path, sound);
    }

    // The journal cut five bytes into its last movement: its date is blank,
    // the rest of it is a blank movement's, and the next one follows it.
    const QByteArray journal = book.read(QStringLiteral("klt"));
    book.write(QStringLiteral("klt"), journal.left(journal.size() - 256 + 5));
    EXPECT_FALSE(CheckYearFiles());
    ui.answer(kMsgYes);
    BdikatKvatzimPgumim();
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
    const QByteArray repaired = book.read(QStringLiteral("klt"));
    RecKlt last{};
    std::memcpy(&last, repaired.constData() + journal.size() - 256, sizeof last);
    // Every field is a blank record's: its texts blank and its numbers 0 (an
    // account, customer or link of blanks would name record 8224).
    RecKlt blank;
    std::memset(static_cast<void*>(&blank), ' ', sizeof blank);
    blank.soogmismach = 0;
    blank.misparlk = 0;
    blank.schoomkollelmam = 0;
    blank.schoommam = 0;
    blank.chodesh = 0;
    blank.misparindex = 0;
    blank.nextInd = 0;
    blank.zero75 = 0;
    blank.nextLkh = 0;
    blank.chequeBank = 0;
    blank.chequeBranch = 0;
    EXPECT_EQ(Bytes(last), Bytes(blank));
    EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
    OpenFileKlt();
    EXPECT_EQ(gKltFile.append(last), std::int32_t(journal.size() / 256) + 1);
    gKltFile.close();
    // A header cut before its number gets its number as the record's place
    // gives it: the next document is the next number.
    OpenMismachHesh();
    EXPECT_EQ(NextMismachNumber(), 4006);
    CloseMismachFiles();
}

// A lines file of whole length whose contents are garbled, or another
// year's put in its place (numbered 500 higher), beside a header file that
// lost its last header; or a header file that lost its last three headers
// where the movements show the last document saved but not the one before
// it: named, and the offered repair writes nothing that the files do not
// prove.
TEST_F(DamagedFiles, ARepairWritesNoHeaderOrLineThatTheFilesDoNotProve) {
    QRandomGenerator random(5);
    const struct {
        const char* variant;
        int headersLost;
        const char* named;
    } cases[] = {
        {"garbled", 0, "mm1"}, {"garbled", 1, "mm1"}, {"another year's", 0, "mm1"},
        {"another year's", 1, "mm1"}, {"a gap", 3, "mr1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " " + std::to_string(c.headersLost));
        issue(4010);
        QByteArray lines = read("mm1");
        QByteArray movements = read("tna");
        if (std::strcmp(c.variant, "garbled") == 0) {
            for (char& b : lines) b = char(random.bounded(256));
        } else if (std::strcmp(c.variant, "another year's") == 0) {
            for (qsizetype at = 0; at < lines.size(); at += 1024) {
                RecMismachLine l{};
                std::memcpy(&l, lines.constData() + at, sizeof l);
                l.Number += 500;
                std::memcpy(lines.data() + at, &l, sizeof l);
            }
        } else {
            // 4009's movements as a save taken back leaves them.
            for (int m : {16, 17}) {
                RecTna t{};
                std::memcpy(&t, movements.constData() + m * 512, sizeof t);
                EmptyMovement(t);
                std::memcpy(movements.data() + m * 512, &t, sizeof t);
            }
        }
        write("mm1", lines);
        write("tna", movements);
        const QByteArray heads = read("mr1").left((10 - c.headersLost) * 1024);
        write("mr1", heads);
        ui.shown.clear();
        EXPECT_FALSE(CheckYearFiles());
        EXPECT_TRUE(ui.lastText().contains(gMismachPath + QLatin1String(c.named))) << ui.lastText().toStdString();
        ui.shown.clear();
        ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
        for (const MsgBoxRequest& box : ui.shown)
            EXPECT_FALSE(box.text.contains(QStringLiteral("יתווספו כותרות"))) << box.text.toStdString();
        EXPECT_EQ(read("mr1"), heads);
        EXPECT_EQ(read("mm1"), lines);
        EXPECT_EQ(read("tna"), movements);
        OpenMismachHesh();
        EXPECT_EQ(NextMismachNumber(), 4011 - c.headersLost);
        CloseMismachFiles();
    }
}

// A movements file that lost its last records (one or three, or they are
// zeroed) is named as the headers and lines are: nothing is saved until it
// is repaired, and the repair makes the movements of those documents again
// from their lines, so that they reach the journal.
TEST_F(DamagedFiles, AMovementsFileThatLostItsLastRecordsIsNamedAndItsMovementsAreMadeAgain) {
    issue(4010);
    expectLostMovementsMadeAgain();
}

TEST_F(DamagedFiles, MovementsLostFromAYearOfTheProgramsOwnRunsAreMadeAgain) {
    programYear(4010);
    expectLostMovementsMadeAgain();
}

// Two tax invoices, then a receipt, a tax invoice/receipt or a payment
// voucher with tax withheld and a cheque, saved by the program: the file
// whole is no damage; the last movements it loses, gone or zeroed (the
// payment's, the tax withheld's and the line's), are named with their
// document and made again as the save made them, so that the money
// received reaches the journal.
TEST_F(DamagedFiles, PaymentsAndTaxWithheldLostFromTheMovementsAreNamedAndMadeAgain) {
    programYear(4002);
    const QByteArray invoices = read("tna");
    const struct {
        int kind;
        int lost;
        bool zeroed;
        int shovarKind = 2;
    } cases[] = {
        {kMismachKabala, 1, false},  {kMismachKabala, 2, false}, {kMismachKabala, 2, true},
        {kMismachHeshKab, 2, false}, {kMismachHeshKab, 3, true},
        {kMismachShovar, 1, false},  {kMismachShovar, 2, true},  {kMismachShovar, 3, false},
        {kMismachShovar, 1, false, 1}, {kMismachShovar, 3, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + ": " + std::to_string(c.lost) + (c.zeroed ? " zeroed" : " gone") +
                     " voucher kind " + std::to_string(c.shovarKind));
        write("tna", invoices);
        const std::int32_t number = receive(c.kind, c.shovarKind);
        const QByteArray sound = read("tna");
        ASSERT_EQ(sound.size(), invoices.size() + (c.kind == kMismachKabala ? 2 : 3) * 512);
        ASSERT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
        QByteArray left = sound.left(sound.size() - c.lost * 512);
        if (c.zeroed) left += QByteArray(c.lost * 512, '\0');
        write("tna", left);
        ui.shown.clear();
        EXPECT_FALSE(CheckYearFiles());
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("חסרות בו תנועות של המסמכים ") + QString::number(number)))
            << ui.lastText().toStdString();

        ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
        EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
        EXPECT_EQ(read("tna"), sound) << "made again as the save made them";
        ui.shown.clear();
        EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
        undoReceipts();  // for the next case
    }
}

// A payment voucher whose every payment movement is lost, and whose lines'
// income codes no longer tell its kind (a code neither the deposits' nor the
// client expenses', or one line of each): nothing tells which voucher it
// was, so its payments are not made again with a kind of the repair's
// choosing; the file is named for a backup.
TEST_F(DamagedFiles, AVoucherWhoseKindNothingTellsIsNotMadeAgain) {
    programYear(4002);
    const QByteArray invoices = read("tna");
    const struct {
        const char* name;
        std::vector<int> codes;
    } cases[] = {{"a code of neither kind", {5}}, {"a deposit line and a client-expenses line", {6, 7}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("tna", invoices);
        undoReceipts();
        ASSERT_TRUE(CheckYearFiles()) << "the last case's marks go";
        const std::int32_t number = receive(kMismachShovar, 1, c.codes);
        const QByteArray sound = read("tna");
        ASSERT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
        // Its lines' movements, its payment's and its tax withheld's.
        const QByteArray left = sound.left(sound.size() - qsizetype(c.codes.size() + 2) * 512);
        write("tna", left);
        ui.shown.clear();
        EXPECT_FALSE(CheckYearFiles());
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("חסרות בו תנועות של המסמכים ") + QString::number(number)))
            << ui.lastText().toStdString();
        ui.shown.clear();
        ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
        bool told = false;
        for (const MsgBoxRequest& box : ui.shown) {
            EXPECT_FALSE(box.text.contains(QStringLiteral("האם לתקן"))) << box.text.toStdString();
            told = told || box.text.contains(QStringLiteral("שורות שובר התשלום ") + QString::number(number));
        }
        EXPECT_TRUE(told) << "the repair does not say why it cannot mend the file";
        EXPECT_EQ(read("tna"), left) << "written with a kind nothing proves";
    }
}

// A lines file of the same numbering as this year's with 30 documents more
// (another year's put in its place): the lines alone prove no document, so
// no header is made for them and nothing is written; the next invoice is the
// one after the last header.
TEST_F(DamagedFiles, LinesOfDocumentsNeverSavedMakeNoHeaders) {
    programYear(4040);
    const QByteArray otherYears = read("mm1");
    // This year: the first ten invoices.
    write("mr1", read("mr1").left(10 * 1024));
    write("mm1", otherYears.left(20 * 1024));
    write("tna", read("tna").left(20 * 512));
    ASSERT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
    write("mm1", otherYears);
    const QByteArray heads = read("mr1"), movements = read("tna");
    ui.shown.clear();
    EXPECT_FALSE(CheckYearFiles());
    EXPECT_TRUE(ui.lastText().contains(gMismachPath + QStringLiteral("mr1"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אינן מוכיחות"))) << ui.lastText().toStdString();
    ui.shown.clear();
    ui.answer(kMsgYes);
    BdikatKvatzimPgumim();
    for (const MsgBoxRequest& box : ui.shown) {
        EXPECT_FALSE(box.text.contains(QStringLiteral("יתווספו כותרות"))) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(QStringLiteral("האם לתקן"))) << box.text.toStdString();
    }
    EXPECT_EQ(read("mr1"), heads);
    EXPECT_EQ(read("mm1"), otherYears);
    EXPECT_EQ(read("tna"), movements);
    OpenMismachHesh();
    EXPECT_EQ(NextMismachNumber(), 4011);
    CloseMismachFiles();
}

// Headers and movements both lost at the end of a year whose movements the
// journal took: the journal lines of documents 4009 and 4010 show they were
// saved, and their headers are made again from them and from their lines.
TEST_F(DamagedFiles, HeadersWhoseMovementsAreLostTooComeBackFromTheJournal) {
    programYear(4010);
    // The transfer's lines of every movement, the movements marked.
    OpenFileInd();
    OpenFileLkh();
    OpenFileKlt();
    OpenFileTna();
    FindSystemIndexAccounts();
    gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
    LinkKodimToIndex();
    const TransferAccounts accounts = TransferAccounts::FromOpenFiles();
    for (std::int32_t n = 1; n <= gTnaFile.count(); ++n) {
        RecTna m{};
        gTnaFile.read(n, m);
        for (const JournalLine& line : TnaJournalLines(m, accounts)) {
            RecKlt rec{};
            PutLineIntoRecord(line, false, 3, rec);
            gKltFile.append(rec);
        }
        m.Transferred.set(QStringLiteral("1"));
        gTnaFile.write(n, m);
    }
    CloseSharedFiles();
    gKddFile.close();
    ASSERT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
    const QByteArray sound = read("mr1");
    write("mr1", sound.left(8 * 1024));
    write("tna", read("tna").left(16 * 512));
    ui.shown.clear();
    EXPECT_FALSE(CheckYearFiles());
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("עד מספר 4010"))) << ui.lastText().toStdString();
    ui.answer(kMsgYes);
    BdikatKvatzimPgumim();
    const QByteArray heads = read("mr1");
    ASSERT_EQ(heads.size(), 10 * 1024);
    for (int r : {8, 9}) {
        RecMismachHead was{}, made{};
        std::memcpy(&was, sound.constData() + r * 1024, sizeof was);
        std::memcpy(&made, heads.constData() + r * 1024, sizeof made);
        EXPECT_EQ(made.Number, was.Number);
        EXPECT_EQ(made.Customer, was.Customer);
        EXPECT_EQ(made.FirstLine, was.FirstLine);
        EXPECT_EQ(made.Date.str(), was.Date.str());
    }
    OpenMismachHesh();
    EXPECT_EQ(NextMismachNumber(), 4011);
    CloseMismachFiles();
}

} // namespace
