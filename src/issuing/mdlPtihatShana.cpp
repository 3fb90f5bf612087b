#include "issuing/mdlPtihatShana.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QSet>
#include <QFile>

#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "platform/RegularFile.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"

namespace kem {
namespace {

constexpr int kDocLength = 1024;

void CopyWhenData(const QString& from, const QString& to) {
    if (!FileHasData(from)) return;
    if (!CopyFileTo(from, to, true)) throw FileError(kErrDeviceIo, to);
}

// The VAT messages of the years of a change: the year before, the rates.
QString ChangeMessage(int year, const char* from, const char* to, const char* reducedFrom, const char* reducedTo) {
    return QStringList{QStringLiteral("לתשומת ליבך!"),
                       QStringLiteral("לאחר העתקת אינדכס הכנסות והוצאות משנת ") + QString::number(year - 1) +
                           QStringLiteral(" לשנת ") + QString::number(year),
                       QStringLiteral("אם התוכנה תזהה מע'מ בשיעור ") + QString::fromLatin1(from) +
                           QStringLiteral("% אזי תהפוך אותו ל ") + QString::fromLatin1(to) + QStringLiteral("%"),
                       QStringLiteral("אם התוכנה תזהה מע'מ בשיעור ") + QString::fromLatin1(reducedFrom) +
                           QStringLiteral("% אזי תהפוך אותו ל ") + QString::fromLatin1(reducedTo) + QStringLiteral("%"),
                       QStringLiteral("בכל מקרה אחר תצטרך לשנות באופן יזום את שיעור המע'מ")}
        .join(QStringLiteral("\r\n"));
}

bool Option(std::size_t at) { return gRecKll.filler.at(at) == QLatin1Char('1'); }

} // namespace

YearOpeningHooks& GetYearOpeningHooks() {
    static YearOpeningHooks hooks;
    return hooks;
}

bool DetailedOpeningBalances() { return Option(1); }

// ---- VAT of the index --------------------------------------------------------------

bool ConvertVatRate(int taxYear, float& r) {
    const float old = r;
    switch (taxYear) {
    case 2010:
        r = r * 16 / 15.5f;
        break;
    case 2013:
        if (r == 16.0f) r = 17;
        else if (r >= 10.66f && r <= 10.67f) r = 11.33f;
        break;
    case 2014:
    case 2025:  // 17% became 18% again on 1 January 2025
        if (r == 17.0f) r = 18;
        else if (r == 11.33f) r = 12;
        else if (r > 1) r = r * 18 / 17;
        break;
    case 2016:
        if (r == 18.0f) r = 17;
        else if (r == 12.0f) r = 11.33f;
        else if (r > 1) r = r * 17 / 18;
        break;
    default:
        break;
    }
    return r != old;
}

QString VatConversionMessage(int taxYear) {
    switch (taxYear) {
    case 2013: {
        QString m = ChangeMessage(2013, "16", "17", "10.67", "11.33");
        return m.replace(QStringLiteral("בשיעור 10.67%"), QStringLiteral("בשיעור 10.67% או 10.66%"));
    }
    case 2014: return ChangeMessage(2014, "17", "18", "11.33", "12");
    case 2016: return ChangeMessage(2016, "18", "17", "12", "11.33");
    case 2025: return ChangeMessage(2025, "17", "18", "11.33", "12");
    default: return QString();
    }
}

void CopyIndexAndConvertVat() {
    gIndFile.close();
    CopyWhenData(gIndPathPrev + QStringLiteral("ind"), gIndPath + QStringLiteral("ind"));
    // (The run shows the year's VAT message before it starts.)
    OpenFileInd();
    for (std::int32_t n = 1; n <= gIndCount; ++n) {
        gIndFile.read(n, gRecInd);
        if (ConvertVatRate(gShnatMasNum, gRecInd.vatRate)) gIndFile.write(n, gRecInd);
    }
}

void CopyCustomerIndex() {
    gLkhFile.close();
    CopyWhenData(gIndPathPrev + QStringLiteral("lkh"), gIndPath + QStringLiteral("lkh"));
    // The balance-items list is not carried.
    for (const char* grid : {"gcust", "gsapak", "gbank", "gashrai"})
        CopyWhenData(gIndPathPrev + QLatin1String(grid), gIndPath + QLatin1String(grid));
}

std::int32_t PrevYearFirstNumber(int kind) {
    const QString path = gMismachPathPrev + QStringLiteral("hms");
    if (!FileHasData(path)) return 0;
    RecordFile hms;
    hms.open(path, kDocLength, RecordFile::Access::ReadOnly);
    RecHms rec{};
    hms.read(kind, rec);
    return rec.firstNumber;
}

// ---- Open documents ---------------------------------------------------------------

void CarryOpenDocuments(int kind, std::int32_t prevFirst) {
    const bool iska = kind == kMismachIska;
    const QString headName = iska ? QStringLiteral("hir") : QStringLiteral("kdr");
    const QString lineName = iska ? QStringLiteral("him") : QStringLiteral("kdm");
    if (!FileHasData(gMismachPathPrev + headName) || !FileHasData(gMismachPathPrev + lineName)) return;

    if (iska) OpenMismachIska();
    else OpenMismachKbz();
    RecordFile& head = iska ? gMismachHeadFile : gKabalaHeadFile;
    RecordFile& lines = iska ? gMismachLineFile : gKabalaLineFile;
    RecordFile prevHead, prevLines;
    prevHead.open(gMismachPathPrev + headName, kDocLength, RecordFile::Access::ReadOnly);
    prevLines.open(gMismachPathPrev + lineName, kDocLength, RecordFile::Access::ReadOnly);
    const std::int32_t headCount = prevHead.count(), lineCount = prevLines.count();
    const std::int32_t lastNumber = prevFirst + headCount - 1;
    if (!iska) OpenFileLkh();

    // Headers of both kinds share their first 128 bytes (customer, number,
    // first line, closed mark); lines their number, and kind 5 its amount.
    std::int32_t first = 0;
    for (std::int32_t r = 1; r <= headCount && first == 0; ++r) {
        RecMismachHead h;
        prevHead.read(r, h);
        if (h.Closed.str() == QLatin1String("1")) continue;
        if (!iska && (h.Customer < 1 || h.Customer > gLkhCount)) continue;
        first = r;
    }
    std::int32_t cursor = 1;
    for (std::int32_t r = first; first > 0 && r <= headCount; ++r) {
        RecMismachHead h;
        prevHead.read(r, h);
        std::int32_t number = h.Number;
        if (number == 0 && h.FirstLine > 0) {
            RecKabalaLine l;
            prevLines.read(h.FirstLine, l);
            number = l.Number;
        }
        h.FirstLine = 0;
        const std::int32_t at = head.append(h);
        for (; cursor <= lineCount; ++cursor) {
            RecKabalaLine l;
            prevLines.read(cursor, l);
            if (l.Number == number) {
                const std::int32_t m = lines.append(l);
                if (h.FirstLine == 0) {
                    h.FirstLine = m;
                    head.write(at, h);
                }
            } else if (l.Number > number && l.Number <= lastNumber &&
                       (iska || (l.Amount > 1 && l.Amount < 10'000'000))) {
                break;  // the next document's lines begin here
            }
        }
    }
    if (first > 0) {
        auto& setFirst = GetYearOpeningHooks().SetCarriedFirstNumber;
        if (!setFirst) throw std::runtime_error("the document settings are not registered");
        setFirst(kind);
    }
    CloseMismachFiles();
}

// ---- Balances ---------------------------------------------------------------------

namespace {

struct Balances {
    double general = 0, kbz = 0, pikadon = 0, hotz = 0;
};

bool IsSupplier(std::int16_t group) { return group >= 501 && group <= 900; }
bool IsCardCompany(std::int16_t group) { return group >= 951 && group <= 999; }

QString Yy() { return gShnatMas.right(2); }

void AppendOpening(std::int32_t customer, std::int32_t account, const QString& label, const QString& mark,
                   double amount) {
    gLoop = customer;
    gToMonth = 1;
    NewOpeningBalanceRecord();
    gRecKlt.pratim.set(label + QStringLiteral("01/01/") + Yy());
    gRecKlt.dbcr.set(mark);
    gRecKlt.schoomkollelmam = amount;
    gRecKlt.misparindex = std::int16_t(account);
    gKltFile.append(gRecKlt);
}

// A record of last year carried as it stands (the detailed balances).
void AppendDetailed(const RecKlt& last, std::int32_t account, const QString& details, bool keepDue) {
    gLoop = last.misparlk;
    gToMonth = 1;
    NewOpeningBalanceRecord();
    RecKlt& r = gRecKlt;
    r.date = last.date;
    r.pratim.set(details);
    r.dbcr = last.dbcr;
    r.schoomkollelmam = last.schoomkollelmam;
    r.misparindex = std::int16_t(account);
    r.chequeNumber = last.chequeNumber;
    r.chequeBank = last.chequeBank;
    r.chequeBranch = last.chequeBranch;
    r.chequeAccount = last.chequeAccount;
    if (keepDue) r.chequeDueDate = last.chequeDueDate;
    r.asmachta = last.asmachta;
    gKltFile.append(r);
}

bool DatedThisYearOrLater(const RecKlt& r) { return r.date.str().right(4).toInt() >= gShnatMasNum; }

} // namespace

void CarryBalances(const std::function<void(const QString&)>& showCaption) {
    OpenFileInd();
    FindSystemIndexAccounts();
    const QString prevPath = gIndPathPrev + QStringLiteral("klt");
    if (!FileHasData(prevPath)) return;
    RecordFile prev;
    prev.open(prevPath, int(sizeof(RecKlt)), RecordFile::Access::ReadOnly);
    if (prev.count() == 0) return;

    OpenFileLkh();
    OpenFileKlt();
    const bool detailed = DetailedOpeningBalances();
    std::vector<Balances> sums(std::size_t(gLkhCount) + 1);
    std::vector<std::int16_t> groups(std::size_t(gLkhCount) + 1, 0);
    {
        RecordScanner scan(gLkhFile, 1, gLkhCount);
        while (const RecLkh* l = scan.nextAs<RecLkh>()) groups[std::size_t(scan.number())] = l->group;
    }
    const auto is = [](std::int16_t index, std::int32_t account) { return account > 0 && index == account; };
    double kupa = 0;
    {
        RecordScanner scan(prev);
        while (const RecKlt* k = scan.nextAs<RecKlt>()) {
            if (is(k->misparindex, gSysAccKupa)) kupa += k->schoomkollelmam;
            const bool debit = IsDebitMark(k->dbcr), credit = IsCreditMark(k->dbcr);
            if (!debit && !credit) continue;
            const std::int32_t c = k->misparlk;
            if (c < 1 || c > gLkhCount) continue;
            Balances& b = sums[std::size_t(c)];
            const double a = std::fabs(k->schoomkollelmam);
            const double creditFirst = credit ? a : -a;
            if (is(k->misparindex, gSysAccIska)) b.general += k->schoomkollelmam;
            else if (is(k->misparindex, gSysAccKzmanit)) { if (!detailed) b.kbz += creditFirst; }
            else if (is(k->misparindex, gSysAccPikadon)) b.pikadon += creditFirst;
            else if (is(k->misparindex, gSysAccHotzLakoach)) b.hotz += creditFirst;
            else b.general += IsSupplier(groups[std::size_t(c)]) ? creditFirst : -creditFirst;
        }
    }

    if (kupa > 0) {
        if (showCaption) showCaption(QStringLiteral("מעתיק סכומי קופה פתוחים משנה קודמת"));
        if (!detailed) {
            AppendOpening(0, gSysAccKupa, QStringLiteral("י.פ. קופה "), QStringLiteral(" "), kupa);
        } else {
            const QString prefix = QStringLiteral("תקבול בשיק");
            RecordScanner scan(prev);
            while (const RecKlt* k = scan.nextAs<RecKlt>()) {
                if (!is(k->misparindex, gSysAccKupa) || !DatedThisYearOrLater(*k)) continue;
                const QString details = k->pratim.trimmed();
                if (!k->pratim.str().startsWith(prefix)) continue;
                QString text = QStringLiteral("י.פ. 1.1.") + gShnatMas + QStringLiteral(" ") + QStringLiteral("שיק");
                if (details.size() > 10) text += QStringLiteral(" ") + details.mid(10).trimmed();
                RecKlt cheque = *k;
                cheque.dbcr.set(QStringLiteral(" "));
                AppendDetailed(cheque, gSysAccKupa, text.left(30), true);
            }
        }
    }

    // The open cash-box amounts among last year's document movements.
    OpenFileTna();
    const QString prevTna = gMismachPathPrev + QStringLiteral("tna");
    if (FileHasData(prevTna)) {
        RecordFile tna;
        tna.open(prevTna, 512, RecordFile::Access::ReadOnly);
        RecordScanner scan(tna);
        while (const RecTna* t = scan.nextAs<RecTna>())
            if (t->Amount > 0 && TnaOpenInKupa(*t)) gTnaFile.append(*t);
    }

    for (std::int32_t i = 1; i <= gLkhCount; ++i) {
        RecLkh r;
        gLkhFile.read(i, r);
        r.chainHead = r.chainTail = 0;
        r.balance = r.depositBalance = r.clientExpenseBalance = 0;
        gLkhFile.write(i, r);
    }

    const auto side = [](double b) { return SideMarkText(b <= 0); };
    for (std::int32_t i = 1; i <= gLkhCount; ++i) {
        const Balances& b = sums[std::size_t(i)];
        const std::int16_t group = groups[std::size_t(i)];
        const bool supplier = IsSupplier(group);
        if (std::fabs(b.general) > 0.6 && !(detailed && IsCardCompany(group))) {
            std::int32_t account = gSysAccYpSchar;
            QString label = QStringLiteral("י.פ. שכט ");
            if (detailed && group >= 0 && group <= 500) {
                account = gSysAccIska;
                label = QStringLiteral("י.פ. עסקה ");
            } else if (detailed && supplier) {
                account = gSysAccYPtiha;
                label = QStringLiteral("י.פ. ספק/ק.משנה ");
            }
            const bool debitSide = (b.general > 0) != supplier;
            AppendOpening(i, account, label, SideMarkText(debitSide), b.general);
        }
        if (!detailed && (b.kbz >= 0.9 || b.kbz <= -0.9))
            AppendOpening(i, gSysAccKzmanit, QStringLiteral("י.פ. ק.זמנית "), side(b.kbz), b.kbz);
        if (std::fabs(b.pikadon) > 0.6)
            AppendOpening(i, gSysAccPikadon, QStringLiteral("י.פ. פקדון "), side(b.pikadon), b.pikadon);
        if (std::fabs(b.hotz) > 0.6)
            AppendOpening(i, gSysAccHotzLakoach, QStringLiteral("י.פ. הוצאות לקוח "), side(b.hotz), b.hotz);
    }

    if (detailed) {
        RecordScanner scan(prev);
        while (const RecKlt* k = scan.nextAs<RecKlt>()) {
            const std::int32_t c = k->misparlk;
            if (c < 1 || c > gLkhCount || !DatedThisYearOrLater(*k)) continue;
            if (is(k->misparindex, gSysAccKzmanit) && IsSideMark(k->dbcr))
                AppendDetailed(*k, gSysAccKzmanit, QStringLiteral("י.פ. ק.זמנית 01/01/") + Yy(), false);
        }
        RecordScanner cards(prev);
        while (const RecKlt* k = cards.nextAs<RecKlt>()) {
            const std::int32_t c = k->misparlk;
            if (c < 1 || c > gLkhCount || !IsCardCompany(groups[std::size_t(c)]) || !DatedThisYearOrLater(*k)) continue;
            AppendDetailed(*k, gSysAccYPtiha, k->pratim.str(), true);
        }
    }
}

// ---- The mark of the opening -------------------------------------------------------

namespace {

// The files the run appends to, whose lengths the mark keeps.
struct AppendedFile {
    const char* ext;
    bool document;  // of gMismachPath, else of gIndPath
    int recordLength;
};
constexpr AppendedFile kAppended[] = {
    {"klt", false, int(sizeof(RecKlt))}, {"tna", true, 512},       {"hir", true, kDocLength},
    {"him", true, kDocLength},           {"kdr", true, kDocLength}, {"kdm", true, kDocLength},
};
QString AppendedPath(const AppendedFile& f) { return (f.document ? gMismachPath : gIndPath) + QLatin1String(f.ext); }

const QByteArray kMarkTitle = QByteArrayLiteral("KEM_WIN year opening");
constexpr int kMarkVersion = 1;
const QByteArray kStateRunning = QByteArrayLiteral("running");
const QByteArray kStateDone = QByteArrayLiteral("done");

QByteArray MarkHash(const QByteArray& body) {
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
}

// The mark's own name (the business file and the year are in it): a mark
// that names another is of another business file or year.
QByteArray MarkName() {
    const QString path = YearOpeningMarkPath();
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1).toLatin1();
}

// The mark's text: its title and version, its name, the state, each file's
// length, and the hash of all that.
QByteArray MarkText(const QByteArray& state, const QList<std::pair<QString, std::int64_t>>& lengths) {
    QByteArray body = kMarkTitle + ' ' + QByteArray::number(kMarkVersion) + '\n';
    body += "file " + MarkName() + '\n';
    body += "state " + state + '\n';
    for (const auto& [ext, length] : lengths) body += ext.toLatin1() + ' ' + QByteArray::number(qint64(length)) + '\n';
    return body + "E " + MarkHash(body) + '\n';
}

void WriteMark(const QByteArray& state, const QList<std::pair<QString, std::int64_t>>& lengths) {
    WriteFileAtomically(YearOpeningMarkPath(), MarkText(state, lengths));
}

YearOpeningMark Damaged(const QString& reason) {
    YearOpeningMark m;
    m.state = YearOpeningMark::State::Damaged;
    m.reason = reason;
    return m;
}

YearOpeningMark Unreadable(int error) {
    YearOpeningMark m;
    m.state = YearOpeningMark::State::Unreadable;
    m.reason = FileErrorDescription(FileErrorFromErrno(error));
    return m;
}

// "file <tik><yy>m.pts" of another business folder of the data root, the
// same year.
bool IsMarkOfThisYearInAnotherFolder(const QByteArray& line) {
    const QByteArray own = "file " + MarkName();
    constexpr int kAt = 5;  // the folder's four digits
    if (line.size() != own.size() || line.left(kAt) != own.left(kAt) || line.mid(kAt + 4) != own.mid(kAt + 4))
        return false;
    for (int i = kAt; i < kAt + 4; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    return line.mid(kAt, 4) != "0000";
}

enum class MarkRead { Read, Missing, Failed, NotAFile, TooLong };
constexpr qint64 kMarkMaxBytes = 4096;

// Reads the whole mark at `host`. Failed leaves errno: a disk error, or the
// file gone or replaced while it was read (nothing is known of it then).
MarkRead ReadMarkFile(const QString& host, QByteArray& text) {
    const QByteArray native = QFile::encodeName(host);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return errno == ENOENT ? MarkRead::Missing : MarkRead::Failed;
    if (!S_ISREG(st.st_mode)) return MarkRead::NotAFile;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return MarkRead::Failed;
    char buffer[kMarkMaxBytes + 1];
    qint64 got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer + got, std::size_t(kMarkMaxBytes + 1 - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return MarkRead::Failed;
        }
        if (n == 0) break;
        got += n;
        if (got > kMarkMaxBytes) break;
    }
    ::close(fd);
    if (got > kMarkMaxBytes) return MarkRead::TooLong;
    text = QByteArray(buffer, got);
    return MarkRead::Read;
}

// The length of a file of the year; 0 when it is missing.
std::int64_t LengthOf(const QString& path) {
    const QString host = HostPath(path);
    struct stat st {};
    if (host.isEmpty() || ::lstat(QFile::encodeName(host).constData(), &st) != 0) {
        if (errno == ENOENT || host.isEmpty()) return 0;
        throw FileError(FileErrorFromErrno(errno), path);
    }
    if (!S_ISREG(st.st_mode)) throw FileError(kErrBadRecordLength, path);
    return std::int64_t(st.st_size);
}

// What the opening appends to a file, told from what others write there:
// movements and documents carried are last year's records (a header with
// its first line record changed), opening records of the journal are made
// of last year's (an opening record's marks, and its details an opening
// text or those of one of last year's records).
QByteArray RecordKey(const AppendedFile& f, const char* record) {
    QByteArray r(record, f.recordLength);
    const bool header = f.document && (qstrcmp(f.ext, "hir") == 0 || qstrcmp(f.ext, "kdr") == 0);
    if (header) std::memset(r.data() + offsetof(RecMismachHead, FirstLine), 0, sizeof(std::int32_t));
    if (qstrcmp(f.ext, "klt") == 0) {
        const RecKlt& k = *reinterpret_cast<const RecKlt*>(record);
        r = QByteArray(k.date.bytes, sizeof k.date.bytes) + QByteArray(k.pratim.bytes, sizeof k.pratim.bytes) +
            QByteArray(k.dbcr.bytes, sizeof k.dbcr.bytes) +
            QByteArray(reinterpret_cast<const char*>(&k.schoomkollelmam), sizeof k.schoomkollelmam);
    }
    return QCryptographicHash::hash(r, QCryptographicHash::Sha256);
}

bool IsOpeningJournalRecord(const RecKlt& k, const QSet<QByteArray>& lastYears, const AppendedFile& f) {
    if (k.soogmam.str() != QLatin1String("1") || k.soogmismach != 0 || k.schoommam != 0 || k.chodesh != 1 ||
        k.nextInd != 0 || k.nextLkh != 0)
        return false;
    return k.pratim.str().startsWith(QStringLiteral("י.פ. ")) ||
           lastYears.contains(RecordKey(f, reinterpret_cast<const char*>(&k)));
}

QString LastYearPath(const AppendedFile& f) {
    return (f.document ? gMismachPathPrev : gIndPathPrev) + QLatin1String(f.ext);
}

// The records of file `f` from record `from` on that are not the opening's:
// the first of them and how many (0: none). Throws FileError.
std::pair<std::int32_t, std::int32_t> NotTheOpenings(const AppendedFile& f, std::int32_t from) {
    RecordFile file;
    file.open(AppendedPath(f), f.recordLength, RecordFile::Access::ReadOnly);
    if (file.count() < from) return {0, 0};
    QSet<QByteArray> lastYears;
    if (FileHasData(LastYearPath(f))) {
        RecordFile last;
        last.open(LastYearPath(f), f.recordLength, RecordFile::Access::ReadOnly);
        RecordScanner scan(last);
        while (const char* r = scan.next()) lastYears.insert(RecordKey(f, r));
    }
    std::int32_t first = 0, count = 0;
    RecordScanner scan(file, from, file.count());
    while (const char* r = scan.next()) {
        const bool opening = qstrcmp(f.ext, "klt") == 0
                                 ? IsOpeningJournalRecord(*reinterpret_cast<const RecKlt*>(r), lastYears, f)
                                 : lastYears.contains(RecordKey(f, r));
        if (opening) continue;
        if (count++ == 0) first = scan.number();
    }
    return {first, count};
}

QString BeyondText(const AppendedFile& f, std::int32_t first, std::int32_t count) {
    return QStringLiteral("הקובץ ") + AppendedPath(f) + QStringLiteral(" מכיל ") + QString::number(count) +
           QStringLiteral(" רשומות (הראשונה: רשומה ") + QString::number(first) +
           QStringLiteral(") מעבר למה שפתיחת השנה כתבה בו");
}

// The files of this year (its journal's and its documents' names) that hold
// nothing: made by the entry into a year that was not opened. Called with
// the business file held alone.
void RemoveEmptyYearFiles() {
    const QString folder = HostPath(TikFolder());
    if (folder.isEmpty()) return;
    const QString ind = gIndPath.mid(gIndPath.lastIndexOf(QLatin1Char('\\')) + 1);
    const QString doc = gMismachPath.mid(gMismachPath.lastIndexOf(QLatin1Char('\\')) + 1);
    if (ind.isEmpty() || doc.isEmpty()) return;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    // The opening's mark is never the entry's: one left empty is damage the
    // year check names, not a file to take away.
    const QString mark = QFileInfo(HostPath(YearOpeningMarkPath())).fileName();
    QStringList empty;
    for (const QFileInfo& f : files) {
        const QString name = f.fileName();
        if (!name.startsWith(ind, Qt::CaseInsensitive) && !name.startsWith(doc, Qt::CaseInsensitive)) continue;
        if (name.compare(mark, Qt::CaseInsensitive) == 0) continue;
        struct stat st {};
        if (::lstat(QFile::encodeName(f.filePath()).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
            empty << f.filePath();
    }
    for (const QString& path : empty) ::unlink(QFile::encodeName(path).constData());
}

// An opening cut off that is not done again: a file holds more than it wrote.
struct OpeningNotRedone : std::runtime_error {
    explicit OpeningNotRedone(QString what) : std::runtime_error("not redone"), text(std::move(what)) {}
    QString text;
};

// Begins the run and returns the lengths its mark keeps: an opening cut off
// has what it appended cut back (the steps make the copies again whole); a
// new one writes its mark. Throws FileError; a new one has changed nothing
// then.
QList<std::pair<QString, std::int64_t>> BeginYearOpening(const YearOpeningMark& mark) {
    if (mark.state == YearOpeningMark::State::None) {
        QList<std::pair<QString, std::int64_t>> lengths;
        for (const AppendedFile& f : kAppended) lengths.append({QLatin1String(f.ext), LengthOf(AppendedPath(f))});
        WriteMark(kStateRunning, lengths);
        return lengths;
    }
    // Every file is checked before any is cut: one shorter than the mark says
    // was cut since, and the run's records in it cannot be told.
    for (const AppendedFile& f : kAppended) {
        const std::int64_t was = mark.lengths.at(qsizetype(&f - kAppended)).second;
        if (LengthOf(AppendedPath(f)) < was || was % f.recordLength != 0)
            throw FileError(kErrBadRecordLength, AppendedPath(f));
    }
    // Only what the opening wrote is cut back.
    if (QString beyond = BeyondTheOpening(mark); !beyond.isEmpty()) throw OpeningNotRedone(std::move(beyond));
    gKltFile.close();
    gTnaFile.close();
    CloseMismachFiles();
    CloseLinkedMismachFiles();
    for (const AppendedFile& f : kAppended) {
        const std::int64_t was = mark.lengths.at(qsizetype(&f - kAppended)).second;
        if (LengthOf(AppendedPath(f)) == was) continue;
        RecordFile file;
        file.open(AppendedPath(f), f.recordLength, RecordFile::Access::Shared);
        RecordFileLock lock(file);
        file.truncate(std::int32_t(was / f.recordLength));
        file.sync();
    }
    return mark.lengths;
}

} // namespace

QString YearOpeningMarkPath() { return gMismachPath + QStringLiteral("pts"); }

YearOpeningMark ReadYearOpeningMark() {
    const QString host = HostPath(YearOpeningMarkPath());
    if (host.isEmpty()) return {};
    QByteArray text;
    switch (ReadMarkFile(host, text)) {
    case MarkRead::Missing: return {};
    case MarkRead::Failed: return Unreadable(errno);
    case MarkRead::NotAFile: return Damaged(QStringLiteral("אינו קובץ"));
    case MarkRead::TooLong: return Damaged(QStringLiteral("אינו סימן של פתיחת שנה"));
    case MarkRead::Read: break;
    }
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    const qsizetype expected = 4 + qsizetype(std::size(kAppended));
    if (lines.isEmpty() || !lines.front().startsWith(kMarkTitle + ' '))
        return Damaged(QStringLiteral("אינו סימן של פתיחת שנה"));
    if (lines.front() != kMarkTitle + ' ' + QByteArray::number(kMarkVersion))
        return Damaged(QStringLiteral("נכתב בגירסה אחרת של התוכנה"));
    // The hash is the last line, of everything before it.
    const qsizetype hashAt = text.endsWith('\n') ? text.lastIndexOf('\n', text.size() - 2) + 1 : -1;
    if (lines.size() != expected || hashAt <= 0 || lines.back() != "E " + MarkHash(text.left(hashAt)))
        return Damaged(QStringLiteral("נקטע או שונה"));
    YearOpeningMark mark;
    if (lines[2] == "state " + kStateRunning) mark.state = YearOpeningMark::State::Running;
    else if (lines[2] == "state " + kStateDone) mark.state = YearOpeningMark::State::Done;
    else return Damaged(QStringLiteral("נקטע או שונה"));
    // A year copied whole into another business folder keeps the mark of
    // the first: of the same year and finished, it tells what it told there.
    if (lines[1] != "file " + MarkName() &&
        !(mark.state == YearOpeningMark::State::Done && IsMarkOfThisYearInAnotherFolder(lines[1])))
        return Damaged(QStringLiteral("הוא של תיק או של שנה אחרים"));
    for (qsizetype i = 0; i < qsizetype(std::size(kAppended)); ++i) {
        const QList<QByteArray> field = lines[3 + i].split(' ');
        bool ok = false;
        const qint64 length = field.size() == 2 ? field[1].toLongLong(&ok) : -1;
        if (!ok || length < 0 || field[0] != kAppended[i].ext) return Damaged(QStringLiteral("נקטע או שונה"));
        mark.lengths.append({QLatin1String(kAppended[i].ext), std::int64_t(length)});
    }
    return mark;
}

bool YearOpeningCutOff() { return ReadYearOpeningMark().state == YearOpeningMark::State::Running; }

QString YearOpeningMarkUnreadableText(const YearOpeningMark& mark) {
    return QStringLiteral("לא ניתן לקרוא את סימן פתיחת השנה ") + YearOpeningMarkPath() + QStringLiteral(" - ") +
           mark.reason + QStringLiteral(",") + QStringLiteral("\r\n") + QStringLiteral("ולכן לא ניתן לדעת אם פתיחת שנת ") +
           gShnatMas + QStringLiteral(" הושלמה. לא נכתב דבר והשנה לא נפתחה.") + QStringLiteral("\r\n") +
           QStringLiteral("נא בדוק את הכונן; הכניסה לשנה תנוסה שוב כאשר תבחר בה שוב.");
}

QString BeyondTheOpening(const YearOpeningMark& mark) {
    for (const AppendedFile& f : kAppended) {
        const qsizetype i = qsizetype(&f - kAppended);
        if (i >= mark.lengths.size()) break;
        const std::int64_t was = mark.lengths.at(i).second;
        if (was % f.recordLength != 0 || LengthOf(AppendedPath(f)) <= was) continue;
        const auto [first, count] = NotTheOpenings(f, std::int32_t(was / f.recordLength) + 1);
        if (count > 0) return BeyondText(f, first, count);
    }
    return {};
}

namespace {

// Every file the opening appends to holds only what an opening writes, and
// last year's files it reads are whole: the opening may be done again from
// them, from empty files. Throws FileError.
bool OpeningMayBeDoneAgainFromLastYear() {
    for (const AppendedFile& f : kAppended) {
        const std::int64_t now = LengthOf(AppendedPath(f)), last = LengthOf(LastYearPath(f));
        if (now % f.recordLength != 0 || last % f.recordLength != 0) return false;
        if (now > 0 && NotTheOpenings(f, 1).second > 0) return false;
    }
    for (const QString& path : {gIndPathPrev + QStringLiteral("ind"), gIndPathPrev + QStringLiteral("lkh")})
        if (LengthOf(path) % (path.endsWith(QLatin1String("ind")) ? std::int64_t(sizeof(RecInd))
                                                                    : std::int64_t(sizeof(RecLkh))) != 0)
            return false;
    return FileHasData(gIndPathPrev + QStringLiteral("ind"));
}

QStringList AppendedPaths() {
    QStringList paths;
    for (const AppendedFile& f : kAppended) paths << AppendedPath(f);
    return paths;
}

} // namespace

std::optional<YearFileDamage> YearOpeningMarkDamage() {
    const YearOpeningMark mark = ReadYearOpeningMark();
    YearFileDamage d;
    d.path = YearOpeningMarkPath();
    d.kept = AppendedPaths();
    const QString restore = QStringLiteral("יש לשחזר את השנה מגיבוי (גיבוי ושיחזור בכווץ)");
    try {
        switch (mark.state) {
        case YearOpeningMark::State::None:
        case YearOpeningMark::State::Done:
            return std::nullopt;
        case YearOpeningMark::State::Unreadable:
            // Nothing is known of it: not taken as whole.
            d.reason = QStringLiteral("לא ניתן לקרוא את סימן פתיחת השנה, ") + mark.reason +
                       QStringLiteral(", ולכן לא ניתן לדעת אם פתיחת השנה הושלמה");
            d.repair = QStringLiteral("נא בדוק את הכונן ונסה שוב");
            return d;
        case YearOpeningMark::State::Running: {
            const QString beyond = BeyondTheOpening(mark);
            if (beyond.isEmpty()) {
                // (The entry does it again before it lets the user in.)
                d.reason = QStringLiteral("פתיחת השנה נקטעה לפני שהסתיימה: היא תבוצע מחדש מנתוני שנה קודמת") +
                           QStringLiteral(" בכניסה הבאה לשנה");
                d.repair = QStringLiteral("יש לצאת מהשנה ולהיכנס אליה שוב");
                return d;
            }
            d.reason = QStringLiteral("פתיחת השנה נקטעה לפני שהסתיימה, ו") + beyond +
                       QStringLiteral(": לא ניתן לבצע אותה מחדש בלי למחוק רשומות אלה");
            d.repair = QStringLiteral("לא ייכתב דבר בשנה: ") + restore;
            return d;
        }
        case YearOpeningMark::State::Damaged:
            d.reason = QStringLiteral("סימן פתיחת השנה ") + mark.reason +
                       QStringLiteral(": לא ניתן לדעת אם פתיחת השנה הושלמה");
            if (OpeningMayBeDoneAgainFromLastYear()) {
                d.repair = QStringLiteral("בשנה אין דבר מלבד מה שפתיחת שנה כותבת: פתיחת השנה תבוצע מחדש") +
                           QStringLiteral(" מנתוני שנה קודמת בכניסה הבאה לשנה");
                d.fix = [] {
                    // From empty files: the entry cuts back what the opening
                    // wrote and does it again whole.
                    QList<std::pair<QString, std::int64_t>> lengths;
                    for (const AppendedFile& f : kAppended) lengths.append({QLatin1String(f.ext), 0});
                    WriteMark(kStateRunning, lengths);
                };
            } else {
                d.repair = restore;
            }
            return d;
        }
    } catch (const FileError& e) {
        d.reason = QStringLiteral("סימן פתיחת השנה ") + mark.reason + QStringLiteral(", ולא ניתן לקרוא את ") +
                   e.path() + QStringLiteral(": ") + FileErrorDescription(e.number());
        d.repair = QStringLiteral("נא בדוק את הכונן ונסה שוב");
        return d;
    }
    return std::nullopt;
}

void LeaveUnopenedYearForChooser() {
    CloseTikFilesKeepingLock();
    {
        // Only while no other station is in the business file: one may have
        // the year's empty files open.
        TikMaintenanceLock alone(1);
        if (alone.held()) RemoveEmptyYearFiles();
    }
    ReleaseTikWorkLock();
    LeaveTikForChooser();
}

// ---- The run --------------------------------------------------------------------------

bool YearAlreadyOpened() { return YearAlreadyOpened(ReadYearOpeningMark()); }

bool YearAlreadyOpened(const YearOpeningMark& mark) {
    switch (mark.state) {
    case YearOpeningMark::State::Running: return false;  // to be done again
    case YearOpeningMark::State::Done:
    case YearOpeningMark::State::Damaged:
    case YearOpeningMark::State::Unreadable: return true;  // nothing is carried a second time
    case YearOpeningMark::State::None: break;
    }
    // A year opened before the opening kept its mark, or one in which
    // documents were issued without an opening.
    for (const char* ext : {"hir", "kdr", "tna"})
        if (FileHasData(gMismachPath + QLatin1String(ext))) return true;
    const QString klt = gIndPath + QStringLiteral("klt");
    if (!FileHasData(klt)) return false;
    RecordFile journal;
    journal.open(klt, int(sizeof(RecKlt)), RecordFile::Access::ReadOnly);
    const QString date = QStringLiteral("0101") + gShnatMas;
    RecordScanner scan(journal);
    while (const RecKlt* k = scan.nextAs<RecKlt>())
        if (k->chodesh == 1 && k->soogmam.str() == QLatin1String("1") && k->date.str() == date &&
            k->pratim.str().startsWith(QStringLiteral("י.פ. ")))
            return true;
    return false;
}

namespace {

void CarrySettings(CarriedSettings part) {
    auto& carry = GetYearOpeningHooks().CarryDocumentSettings;
    if (!carry) throw std::runtime_error("the document settings are not registered");
    carry(part);
}

} // namespace

QList<YearOpeningStep> YearOpeningSteps(const std::function<void(const QString&)>& showCaption) {
    const std::int32_t iskaFirst = PrevYearFirstNumber(kMismachIska);
    const std::int32_t kbzFirst = PrevYearFirstNumber(kMismachKbz);
    return {
        {QStringLiteral("מעתיק הגדרות מפתחות חשבון ופרטים מקוצרים משנה קודמת"),
         [] { CarrySettings(CarriedSettings::IncomeCodes); }},
        {QStringLiteral("מעתיק הגדרות שנתיות למסמכים משנה קודמת"), [] { CarrySettings(CarriedSettings::DocumentKinds); }},
        {QStringLiteral("מעתיק אינדכס הכנסות והוצאות משנה קודמת"), CopyIndexAndConvertVat},
        {QStringLiteral("מעתיק אינדכס לקוחות,ספקים/ק.משנה,בנקים,חברות כ.אשראי משנה קודמת"), CopyCustomerIndex},
        {QStringLiteral("מעתיק חשבונות עסקה פתוחות משנה קודמת"),
         [iskaFirst] { CarryOpenDocuments(kMismachIska, iskaFirst); }},
        {QStringLiteral("מעתיק קבלות זמניות פתוחות משנה קודמת"), [kbzFirst] { CarryOpenDocuments(kMismachKbz, kbzFirst); }},
        {QStringLiteral("מעתיק משנה קודמת יתרות לקוחות,ספקים וכו'"), [showCaption] { CarryBalances(showCaption); }},
    };
}

YearOpeningRun RunYearOpening(const std::function<void(const QString&)>& showCaption) {
    YearOpeningRun run;
    // Shown before the business file is held alone: nothing waits for the
    // user while the other stations wait to enter.
    const QString message = VatConversionMessage(gShnatMasNum);
    if (!message.isEmpty()) HafakaMessage(message);
    // The run replaces the indexes and appends to the journal, the movements
    // and the documents: no other station works in the business file
    // meanwhile, and none opens the year or undoes its opening at once.
    TikMaintenanceLock alone;
    if (!alone.held()) {
        TellTikMaintenanceRefused(alone);
        return run;
    }
    const YearOpeningMark mark = ReadYearOpeningMark();
    if (mark.state == YearOpeningMark::State::Damaged || mark.state == YearOpeningMark::State::Unreadable) {
        run.outcome = mark.state == YearOpeningMark::State::Damaged ? YearOpeningRun::Outcome::MarkDamaged
                                                                    : YearOpeningRun::Outcome::MarkUnreadable;
        run.damage = mark.reason;
        return run;
    }
    if (mark.state != YearOpeningMark::State::Running && YearAlreadyOpened(mark)) {
        run.outcome = YearOpeningRun::Outcome::AlreadyOpened;
        return run;
    }
    run.outcome = YearOpeningRun::Outcome::Ran;
    // What a check of the year marked is written anew from last year's
    // files now; the entry that follows checks the year again.
    ClearYearFileMarks();
    QList<std::pair<QString, std::int64_t>> lengths;
    try {
        lengths = BeginYearOpening(mark);
    } catch (const OpeningNotRedone& e) {
        run.outcome = YearOpeningRun::Outcome::NotRedone;
        run.damage = e.text;
        return run;
    } catch (const std::exception&) {
        run.failed << (mark.state == YearOpeningMark::State::Running
                           ? QStringLiteral("ביטול מה שכתבה פתיחת השנה שנקטעה")
                           : QStringLiteral("רישום תחילת פתיחת השנה"));
        return run;
    }
    for (const YearOpeningStep& step : YearOpeningSteps(showCaption)) {
        if (showCaption) showCaption(step.caption);
        try {
            step.run();
        } catch (const std::exception&) {
            run.failed << step.caption;
        }
    }
    if (!run.failed.isEmpty()) return run;
    try {
        // Written last: the year is opened.
        WriteMark(kStateDone, lengths);
    } catch (const std::exception&) {
        run.failed << QStringLiteral("רישום סיום פתיחת השנה");
    }
    return run;
}

} // namespace kem
