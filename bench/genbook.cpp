#include "genbook.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/ProcessMemory.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/sidemark.h"
#include "shared/tikfiles.h"

namespace kem::bench {
namespace {

constexpr int kLkhRecordLength = 2048;
constexpr qint64 kChunkBytes = 4 << 20;

// Streams records to a host file in large chunks.
class ChunkWriter {
public:
    explicit ChunkWriter(const QString& winPath) : file_(HostPath(winPath)) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write " + winPath.toStdString());
        buf_.reserve(std::size_t(kChunkBytes));
    }
    ~ChunkWriter() { flush(); }
    void add(const void* data, std::size_t size) {
        const char* p = static_cast<const char*>(data);
        buf_.insert(buf_.end(), p, p + size);
        if (qint64(buf_.size()) >= kChunkBytes) flush();
    }
    qint64 written() const { return written_ + qint64(buf_.size()); }

private:
    void flush() {
        if (buf_.empty()) return;
        if (file_.write(buf_.data(), qint64(buf_.size())) != qint64(buf_.size()))
            throw std::runtime_error("write failed: " + file_.fileName().toStdString());
        written_ += qint64(buf_.size());
        buf_.clear();
    }

    QFile file_;
    std::vector<char> buf_;
    qint64 written_ = 0;
};

// Account types of the index: many expense accounts, fewer income accounts.
char AccountType(std::int32_t account) {
    static const char kTypes[] = {'1', '1', '2', '3', '3', '4', '4', '4', '5', '6', '7', '3'};
    return kTypes[std::size_t(account) % sizeof kTypes];
}

// Group of a customer-index account: customers, suppliers, banks, card
// companies, balance-sheet items.
std::int16_t CustomerGroup(std::int32_t n) {
    const int k = n % 20;
    if (k < 12) return std::int16_t(n % 500);
    if (k < 18) return std::int16_t(501 + n % 300);
    if (k == 18) return std::int16_t(901 + n % 40);
    return n % 2 ? std::int16_t(951 + n % 40) : std::int16_t(1001 + n % 100);
}

} // namespace

void UseHostFolder(const QString& hostFolder) {
    DriveMap::clear(); // nothing of the user's own drive map
    // The drive's own folder is the one the drive map trusts: it is there
    // before anything is made below it.
    QDir().mkpath(hostFolder);
    DriveMap::setDrive(QChar('C'), hostFolder);
    CreateFolder(QStringLiteral("C:\\kem_win\\"));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
}

void SelectBook(const QString& tik, int year) {
    CloseAllFiles();
    gRoot = QStringLiteral("C:\\kem_win\\");
    gTikNumber = tik;
    gTikFolderNumber = tik;
    gTikStem = tik + QStringLiteral("%1").arg(year % 100, 2, 10, QChar('0'));
    BuildPathPrefixes();
}

qint64 GenerateBook(const BookSize& size) {
    SelectBook(size.tik, size.year);
    CreateFolder(TikFolder());
    for (const char* ext : {"klt", "ind", "lkh", "mam"}) DeleteFile(gIndPath + QLatin1String(ext));

    std::mt19937 rng(size.seed);
    const std::int32_t n = size.journalRecords;
    const std::int32_t firstDraft = std::max(1, n - size.draftRecords + 1);

    // Account and customer of every movement, then the chains: each permanent
    // movement points to the next permanent movement of its account.
    std::vector<std::int16_t> account(std::size_t(n) + 1), customer(std::size_t(n) + 1);
    for (std::int32_t i = 1; i <= n; ++i) {
        account[std::size_t(i)] = std::int16_t(1 + rng() % std::uint32_t(size.indexAccounts));
        customer[std::size_t(i)] = rng() % 10 < 7 ? std::int16_t(1 + rng() % std::uint32_t(size.customers)) : 0;
    }
    std::vector<std::int32_t> nextInd(std::size_t(n) + 1, 0), nextLkh(std::size_t(n) + 1, 0);
    std::vector<std::int32_t> indHead(std::size_t(size.indexAccounts) + 1, 0), indTail(indHead.size(), 0);
    std::vector<std::int32_t> lkhHead(std::size_t(size.customers) + 1, 0), lkhTail(lkhHead.size(), 0);
    for (std::int32_t i = firstDraft - 1; i >= 1; --i) {
        const std::size_t a = std::size_t(account[std::size_t(i)]);
        nextInd[std::size_t(i)] = indHead[a];
        if (indHead[a] == 0) indTail[a] = i;
        indHead[a] = i;
        if (const std::size_t c = std::size_t(customer[std::size_t(i)]); c != 0) {
            nextLkh[std::size_t(i)] = lkhHead[c];
            if (lkhHead[c] == 0) lkhTail[c] = i;
            lkhHead[c] = i;
        }
    }

    qint64 bytes = 0;

    // Journal, in entry-month order.
    {
        std::array<QString, 16> details;
        for (std::size_t k = 0; k < details.size(); ++k)
            details[k] = QStringLiteral("תנועה לדוגמה מספר %1").arg(k + 1);
        ChunkWriter out(gIndPath + QStringLiteral("klt"));
        RecKlt r{};
        r.filler.clear();
        r.misparHakzaa.set(QString(30, QChar('0')));
        for (std::int32_t i = 1; i <= n; ++i) {
            const int month = 1 + int(std::int64_t(i - 1) * 12 / n);
            const int day = 1 + int(rng() % 28);
            const QString ddmm = QStringLiteral("%1%2").arg(day, 2, 10, QChar('0')).arg(month, 2, 10, QChar('0'));
            r.date.set(ddmm + QString::number(size.year));
            r.soogmam.set(QStringLiteral("0"));
            r.pratim.set(details[std::size_t(i) % details.size()]);
            r.soogmismach = customer[std::size_t(i)] ? 10 : 0;
            r.asmachtaOld.clear();
            r.misparlk = customer[std::size_t(i)];
            r.dbcr.set(customer[std::size_t(i)] ? SideMarkText(i % 2 != 0) : QString());
            const double gross = double(100 + rng() % 1'000'000) / 100.0;
            const bool withVat = AccountType(account[std::size_t(i)]) != '5';
            r.schoomkollelmam = gross;
            r.schoommam = withVat ? double(std::int64_t(gross * 17.0 / 117.0 * 100.0 + 0.5)) / 100.0 : 0.0;
            r.chodesh = std::int16_t(month);
            r.blank68.clear();
            r.misparindex = account[std::size_t(i)];
            r.nextInd = nextInd[std::size_t(i)];
            r.zero75 = 0;
            r.nextLkh = nextLkh[std::size_t(i)];
            r.chequeNumber.clear();
            r.chequeBank = 0;
            r.chequeBranch = 0;
            r.chequeAccount.clear();
            r.chequeDueDate.clear();
            r.writtenDate.set(QString::number(size.year) + ddmm.mid(2, 2) + ddmm.left(2));
            r.blank119.clear();
            r.soogreshooma.clear();
            r.bruto874.clear();
            r.asmachta.set(QString::number(100000 + i));
            out.add(&r, sizeof r);
        }
        bytes += out.written();
    }

    // Income and expense index.
    {
        ChunkWriter out(gIndPath + QStringLiteral("ind"));
        for (std::int32_t a = 1; a <= size.indexAccounts; ++a) {
            gRecInd = RecInd{};
            const char type = AccountType(a);
            gRecInd.type.set(QString(QChar(type)));
            gRecInd.key.set(QString::number(1000 + a));
            gRecInd.name.set((type == '1' || type == '5' ? QStringLiteral("הכנסות %1") : QStringLiteral("הוצאות %1")).arg(a));
            gRecInd.percent.clear();
            gRecInd.vatRate = type == '5' ? 0.0f : 17.0f;
            gRecInd.advancesFlag.set(type == '1' ? QStringLiteral("1") : QStringLiteral("0"));
            gRecInd.code6111 = 0;
            InitIndexRecord();
            gRecInd.chainFirst = indHead[std::size_t(a)];
            gRecInd.chainLast = indTail[std::size_t(a)];
            out.add(&gRecInd, sizeof gRecInd);
        }
        bytes += out.written();
    }

    // Customer index: blank records with a code, a name, a group and the
    // head and tail of the account's chain.
    {
        ChunkWriter out(gIndPath + QStringLiteral("lkh"));
        std::vector<char> rec(kLkhRecordLength);
        for (std::int32_t c = 1; c <= size.customers; ++c) {
            std::memset(rec.data(), ' ', rec.size());
            std::memset(rec.data() + 218, 0, 48); // numbers 218..265
            FixedText<10> code;
            FixedText<40> name;
            code.set(QString::number(c));
            name.set(QStringLiteral("לקוח לדוגמה %1").arg(c));
            std::memcpy(rec.data(), code.bytes, code.size());
            std::memcpy(rec.data() + 10, name.bytes, name.size());
            const std::int16_t group = CustomerGroup(c);
            std::memcpy(rec.data() + 220, &group, 2);
            std::memcpy(rec.data() + 250, &lkhHead[std::size_t(c)], 4);
            std::memcpy(rec.data() + 254, &lkhTail[std::size_t(c)], 4);
            out.add(rec.data(), rec.size());
        }
        bytes += out.written();
    }

    // Month and VAT control: created by the program from the journal, then
    // the draft and chain marks.
    OpenFileKlt();
    OpenFileMam();
    gMamFile.read(1, gRecMam);
    gRecMam.special44() = firstDraft;
    gMamFile.write(1, gRecMam);
    for (int rec : {2, 3}) {
        gMamFile.read(rec, gRecMam);
        gRecMam.special44() = firstDraft - 1;
        gMamFile.write(rec, gRecMam);
    }
    bytes += gMamFile.length();
    CloseAllFiles();
    return bytes;
}

QString PrepareBook(int argc, char** argv, QTemporaryDir& temp, const BookSize& size) {
    QString host;
    if (argc >= 2) {
        host = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
        QDir().mkpath(host);
    } else {
        if (!temp.isValid()) throw std::runtime_error("no temporary folder");
        host = temp.path();
    }
    UseHostFolder(host);
    SelectBook(size.tik, size.year);
    if (FileSize(gIndPath + QStringLiteral("klt")) <= 0) {
        std::printf("generating the year into %s ...\n", qPrintable(host));
        QElapsedTimer g;
        g.start();
        GenerateBook(size);
        std::printf("generated in %.1f s\n", double(g.elapsed()) / 1000.0);
    }
    return host;
}

BookSize SmallBook() {
    BookSize size;
    size.journalRecords = 1000;
    size.draftRecords = 0;
    size.customers = 2000;
    return size;
}

int RunBench(int argc, char** argv, const char* name, const std::function<int()>& body) {
    // As the program does.
    KeepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 2;
    }
}

int RunBookBench(int argc, char** argv, const char* name, const std::function<int(const QString& host)>& body,
                 const BookSize& size) {
    return RunBench(argc, argv, name, [&] {
        QTemporaryDir temp;
        return body(PrepareBook(argc, argv, temp, size));
    });
}

int RunSmallBookBench(int argc, char** argv, const char* name, const std::function<int(const BookSize& size)>& body) {
    return RunBench(argc, argv, name, [&] {
        QTemporaryDir temp;
        const BookSize size = SmallBook();
        PrepareBook(1, argv, temp, size);
        return body(size);
    });
}

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }
double Milliseconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double BestSeconds(int times, const std::function<void()>& step) {
    double best = 1e300;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        best = std::min(best, Seconds(t));
    }
    return best;
}

long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

double RunTimes::best() const { return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }

double RunTimes::median() const {
    if (seconds.empty()) return 0;
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    const std::size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

long RunTimes::bestFaults() const {
    if (seconds.empty()) return 0;
    return faults[std::size_t(std::min_element(seconds.begin(), seconds.end()) - seconds.begin())];
}

RunTimes TimeRuns(int times, const std::function<void()>& step, const std::function<void()>& after) {
    RunTimes r;
    for (int i = 0; i < times; ++i) {
        const long faults = MinorFaults();
        QElapsedTimer t;
        t.start();
        step();
        r.seconds.push_back(Seconds(t));
        r.faults.push_back(MinorFaults() - faults);
        if (after) after();
    }
    return r;
}

QByteArray FileHash(const QString& winPath) {
    QFile f(HostPath(winPath));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + winPath.toStdString());
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(&f);
    return h.result();
}

void ClearFields(const QString& winPath, int recordLength, const std::vector<RecordField>& fields) {
    QFile f(HostPath(winPath));
    if (!f.open(QIODevice::ReadWrite)) throw std::runtime_error("cannot write " + winPath.toStdString());
    const qint64 block = qint64(recordLength) * 4096;
    for (qint64 at = 0; at < f.size(); at += block) {
        f.seek(at);
        QByteArray buf = f.read(block);
        for (qint64 r = 0; r + recordLength <= buf.size(); r += recordLength)
            for (const RecordField& x : fields) std::memset(buf.data() + r + x.offset, 0, size_t(x.width));
        f.seek(at);
        f.write(buf);
    }
}

void OpenYear() {
    CloseAllFiles();
    OpenFileKlt();
    OpenFileMam();
    OpenFileLkh();
    OpenFileInd();
}

} // namespace kem::bench
