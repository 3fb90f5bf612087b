#include "issuing/mdlPtihatShana.h"

#include <algorithm>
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
#include <QElapsedTimer>
#include <QDir>
#include <QSet>
#include <QFile>

#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlTnua.h"
#include "issuing/YearOpeningWords.h"
#include "issuing/records.h"
#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "platform/RegularFile.h"
#include "shared/globals.h"
#include "shared/indexvat.h"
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

bool Option(std::size_t at) { return gRecKll.filler.at(at) == QLatin1Char('1'); }

} // namespace

// ---- What the opening writes ------------------------------------------------------

namespace {

// The files of the year the opening writes: first those it appends to (the
// journal, the movements, the documents it carries), in the order the mark
// keeps their lengths, then those it replaces whole with what it copies from
// last year (the settings, the indexes and their pick lists, the mark that
// the index copied holds this year's VAT rates).
struct OpeningFile {
    const char* ext;
    bool document;     // of gMismachPath, else of gIndPath
    int recordLength;  // of its records; 0: read as a whole
    bool appended;
};
constexpr OpeningFile kOpeningFiles[] = {
    {"klt", false, int(sizeof(RecKlt)), true}, {"tna", true, 512, true},
    {"hir", true, kDocLength, true},           {"him", true, kDocLength, true},
    {"kdr", true, kDocLength, true},           {"kdm", true, kDocLength, true},
    {"kdd", true, 0, false},                   {"hms", true, kDocLength, false},
    {"gh", false, 0, false},                   {"gp", false, 0, false},
    {"gktl", false, 0, false},                 {"ktl", false, 0, false},
    {"ind", false, int(sizeof(RecInd)), false}, {"lkh", false, int(sizeof(RecLkh)), false},
    {"gcust", false, 0, false},                {"gsapak", false, 0, false},
    {"gbank", false, 0, false},                {"gashrai", false, 0, false},
    {"vatfix", false, 0, false},
};
constexpr qsizetype kAppendedFiles = 6;

QString OpeningPath(const OpeningFile& f) { return (f.document ? gMismachPath : gIndPath) + QLatin1String(f.ext); }
QString LastYearPath(const OpeningFile& f) {
    return (f.document ? gMismachPathPrev : gIndPathPrev) + QLatin1String(f.ext);
}
// A length in bytes of a file appended to (or of what was appended) that is
// whole records of it: the one rule by which a length is read, in the mark,
// in the files and in what a step appends.
bool WholeRecords(const OpeningFile& f, std::int64_t bytes) { return bytes >= 0 && bytes % f.recordLength == 0; }

const OpeningFile* OpeningFileNamed(const QString& ext) {
    for (const OpeningFile& f : kOpeningFiles)
        if (ext == QLatin1String(f.ext)) return &f;
    return nullptr;
}

// The length of a file of the year; 0 when it is missing. Throws FileError.
std::int64_t LengthOfFile(const QString& path) {
    const QString host = HostPath(path);
    struct stat st {};
    if (host.isEmpty() || ::lstat(QFile::encodeName(host).constData(), &st) != 0) {
        if (host.isEmpty() || errno == ENOENT) return 0;
        throw FileError(FileErrorFromErrno(errno), path);
    }
    if (!S_ISREG(st.st_mode)) throw FileError(kErrBadRecordLength, path);
    return std::int64_t(st.st_size);
}

// Whether a file holds anything; missing is empty, a file that cannot be
// looked at is an error, never taken as empty. Throws FileError.
bool HasData(const QString& path) { return LengthOfFile(path) > 0; }

// `bytes` bytes of a file from `at` on (fewer where it ends; nothing when it
// is missing; the rest of it with bytes < 0). Throws FileError.
QByteArray ReadFilePart(const QString& path, std::int64_t at = 0, std::int64_t bytes = -1) {
    const std::int64_t length = LengthOfFile(path);
    if (length <= at) return {};
    const std::int64_t wanted = bytes < 0 ? length - at : std::min(bytes, length - at);
    const int fd = OpenRegularFile(HostPath(path), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) throw FileError(FileErrorFromErrno(errno), path);
    QByteArray out(qsizetype(wanted), Qt::Uninitialized);
    std::int64_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::pread(fd, out.data() + got, std::size_t(wanted - got), off_t(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            throw FileError(FileErrorFromErrno(error), path);
        }
        got += n;
    }
    ::close(fd);
    return out;
}

QByteArray ReadWholeFile(const QString& path) { return ReadFilePart(path); }

// Last year's file copied, when it holds anything.
void PlanCopy(OpeningWrites& writes, const char* ext) {
    const OpeningFile& f = *OpeningFileNamed(QLatin1String(ext));
    if (HasData(LastYearPath(f))) writes.append({QLatin1String(ext), false, 0, ReadWholeFile(LastYearPath(f))});
}

// The first number of a kind in the document settings' bytes (records the
// file lacks are made, empty, as a write into them makes them).
void SetFirstNumber(QByteArray& hms, int kind, std::int32_t number) {
    const qsizetype at = qsizetype(kind - 1) * kDocLength;
    if (hms.size() < at + kDocLength) hms.append(QByteArray(at + kDocLength - hms.size(), '\0'));
    std::memcpy(hms.data() + at + offsetof(RecHms, firstNumber), &number, sizeof number);
}

OpeningWrites Planned(const std::function<void(OpeningWrites&)>& plan) {
    OpeningWrites writes;
    plan(writes);
    return writes;
}

// The writes of a part, in their order. Throws FileError.
void ApplyOpeningWrites(const OpeningWrites& writes) {
    const bool kddOpen = gKddFile.isOpen(), ktlOpen = gKtlFile.isOpen(), hmsOpen = gHmsFile.isOpen();
    const bool indOpen = gIndFile.isOpen(), lkhOpen = gLkhFile.isOpen(), kltOpen = gKltFile.isOpen();
    const bool tnaOpen = gTnaFile.isOpen();
    // Handles on the files replaced would not see the new ones; those on the
    // files appended to are opened again by what reads them.
    gKddFile.close();
    gHmsFile.close();
    gKtlFile.close();
    gIndFile.close();
    gLkhFile.close();
    gKltFile.close();
    gTnaFile.close();
    CloseMismachFiles();
    CloseLinkedMismachFiles();
    bool settings = false;
    for (const OpeningWrite& w : writes) {
        const OpeningFile* f = OpeningFileNamed(w.ext);
        if (!f || f->appended != w.append) throw std::logic_error("not a file the year opening writes");
        if (!w.append) {
            WriteFileAtomically(OpeningPath(*f), w.bytes);
            settings = settings || w.ext == QLatin1String("hms");
            continue;
        }
        if (w.bytes.isEmpty()) continue;
        RecordFile file;
        file.open(OpeningPath(*f), f->recordLength, RecordFile::Access::Shared);
        RecordFileLock lock(file);
        // Appended where the plan found the file's end, in one write.
        if (file.length() != w.at || !WholeRecords(*f, w.at) || !WholeRecords(*f, w.bytes.size()))
            throw FileError(kErrBadRecordLength, file.path());
        file.writeRecords(std::int32_t(w.at / f->recordLength) + 1, w.bytes.constData(),
                          std::int32_t(w.bytes.size() / f->recordLength));
        file.sync();
    }
    // Those that were open are open again, on the files as they are now.
    if (kddOpen) gKddFile.open(gMismachPath + QStringLiteral("kdd"), kDocLength);
    if (ktlOpen) OpenFileKtl();
    if (settings || hmsOpen) OpenFileHms();
    if (indOpen) OpenFileInd();
    if (lkhOpen) OpenFileLkh();
    if (kltOpen) OpenFileKlt();
    if (tnaOpen) OpenFileTna();
}

} // namespace

bool DetailedOpeningBalances() { return Option(1); }

// ---- VAT of the index --------------------------------------------------------------

QString VatConversionMessage(int taxYear) {
    if (!IndexVatRateChanged(taxYear)) return QString();
    const double from = IndexVatRateOfYear(taxYear - 1), to = IndexVatRateOfYear(taxYear);
    return QStringList{QStringLiteral("לתשומת ליבך!"),
                       QStringLiteral("לאחר העתקת אינדכס הכנסות והוצאות משנת ") + QString::number(taxYear - 1) +
                           QStringLiteral(" לשנת ") + QString::number(taxYear),
                       IndexVatChangeLine(from, to), IndexVatChangeLine(from * 2 / 3, to * 2 / 3),
                       QStringLiteral("בכל מקרה אחר תצטרך לשנות באופן יזום את שיעור המע'מ")}
        .join(QStringLiteral("\r\n"));
}

namespace {

void PlanIndex(OpeningWrites& writes) {
    // Last year's index, its VAT rates made this year's across a change of
    // the rate, and the year marked as holding them: one part, so that an
    // opening cut off and done again leaves neither without the other. (The
    // run shows the year's VAT message before it starts.) Without one the
    // year keeps its own index: its rates are the year's already.
    const QString last = gIndPathPrev + QStringLiteral("ind");
    if (!HasData(last)) return;
    QByteArray index = ReadWholeFile(last);
    const bool converted = IndexVatRateChanged(gShnatMasNum);
    for (qsizetype at = 0; converted && at + qsizetype(sizeof(RecInd)) <= index.size(); at += qsizetype(sizeof(RecInd))) {
        RecInd r = RecordAt<RecInd>(index.constData() + at);
        r.vatRate = IndexVatRateIn(r.vatRate, gShnatMasNum - 1, gShnatMasNum);
        std::memcpy(index.data() + at, &r, sizeof r);
    }
    writes.append({QStringLiteral("ind"), false, 0, index});
    if (converted) writes.append({QStringLiteral("vatfix"), false, 0, VatMarkContents()});
}

void PlanCustomerIndex(OpeningWrites& writes) {
    // The balance-items list is not carried.
    for (const char* file : {"lkh", "gcust", "gsapak", "gbank", "gashrai"}) PlanCopy(writes, file);
}

void PlanIncomeCodeSettings(OpeningWrites& writes) {
    // The catalogue goes with its grid file: the pick list and the items it
    // names stay one table, and the first edit of the new year keeps them.
    for (const char* file : {"kdd", "gh", "gp", "gktl", "ktl"}) PlanCopy(writes, file);
}

void PlanDocumentKindSettings(OpeningWrites& writes) {
    // Last year's document settings (the year's own without them), every
    // first number 0.
    const QString last = gMismachPathPrev + QStringLiteral("hms");
    QByteArray hms = ReadWholeFile(HasData(last) ? last : gMismachPath + QStringLiteral("hms"));
    for (int kind = 1; kind <= kMismachKindCount; ++kind) SetFirstNumber(hms, kind, 0);
    writes.append({QStringLiteral("hms"), false, 0, hms});
}

} // namespace

void CopyIndexAndConvertVat() {
    ApplyOpeningWrites(Planned(PlanIndex));
    OpenFileInd();
}
void CopyCustomerIndex() { ApplyOpeningWrites(Planned(PlanCustomerIndex)); }
void CarryDocumentSettings() {
    ApplyOpeningWrites(Planned(PlanIncomeCodeSettings));
    ApplyOpeningWrites(Planned(PlanDocumentKindSettings));
}

void SetCarriedFirstNumber(int kind) {
    if (kind != kMismachIska && kind != kMismachKbz) return;
    const bool iska = kind == kMismachIska;
    RecordFile head;
    head.open(gMismachPath + (iska ? QStringLiteral("hir") : QStringLiteral("kdr")), kDocLength);
    if (head.count() == 0) return;
    RecMismachHead h;
    head.read(1, h);
    std::int32_t number = h.Number;
    if (number == 0) {
        RecordFile lines;
        lines.open(gMismachPath + (iska ? QStringLiteral("him") : QStringLiteral("kdm")), kDocLength);
        // The Number field lies at offset 2 of both line layouts.
        RecMismachLine line;
        lines.read(h.FirstLine > 0 ? h.FirstLine : 1, line);
        number = line.Number;
    }
    head.close();
    QByteArray hms = ReadWholeFile(gMismachPath + QStringLiteral("hms"));
    SetFirstNumber(hms, kind, number);
    ApplyOpeningWrites({{QStringLiteral("hms"), false, 0, hms}});
}

std::int32_t PrevYearFirstNumber(int kind) {
    const QString path = gMismachPathPrev + QStringLiteral("hms");
    if (!HasData(path)) return 0;
    RecordFile hms;
    hms.open(path, kDocLength, RecordFile::Access::ReadOnly);
    RecHms rec{};
    hms.read(kind, rec);
    return rec.firstNumber;
}

// ---- Open documents ---------------------------------------------------------------

namespace {

void PlanOpenDocuments(OpeningWrites& writes, int kind, std::int32_t prevFirst) {
    const bool iska = kind == kMismachIska;
    const QString headName = iska ? QStringLiteral("hir") : QStringLiteral("kdr");
    const QString lineName = iska ? QStringLiteral("him") : QStringLiteral("kdm");
    if (!HasData(gMismachPathPrev + headName) || !HasData(gMismachPathPrev + lineName)) return;

    RecordFile prevHead, prevLines;
    prevHead.open(gMismachPathPrev + headName, kDocLength, RecordFile::Access::ReadOnly);
    prevLines.open(gMismachPathPrev + lineName, kDocLength, RecordFile::Access::ReadOnly);
    const std::int32_t headCount = prevHead.count(), lineCount = prevLines.count();
    const std::int32_t lastNumber = prevFirst + headCount - 1;
    if (!iska) OpenFileLkh();
    const std::int64_t headsAt = LengthOfFile(gMismachPath + headName);
    const std::int64_t linesAt = LengthOfFile(gMismachPath + lineName);
    const std::int32_t linesBefore = std::int32_t(linesAt / kDocLength);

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
    if (first == 0) return;
    QByteArray heads, lines;
    std::int32_t firstNumber = 0;
    std::int32_t cursor = 1;
    for (std::int32_t r = first; r <= headCount; ++r) {
        char head[kDocLength];
        prevHead.read(r, head);
        RecMismachHead h = RecordAt<RecMismachHead>(head);
        std::int32_t number = h.Number;
        if (number == 0 && h.FirstLine > 0) {
            RecKabalaLine l;
            prevLines.read(h.FirstLine, l);
            number = l.Number;
        }
        if (r == first) firstNumber = number;
        h.FirstLine = 0;
        for (; cursor <= lineCount; ++cursor) {
            char line[kDocLength];
            prevLines.read(cursor, line);
            const RecKabalaLine l = RecordAt<RecKabalaLine>(line);
            if (l.Number == number) {
                if (h.FirstLine == 0) h.FirstLine = linesBefore + std::int32_t(lines.size() / kDocLength) + 1;
                lines.append(line, kDocLength);
            } else if (l.Number > number && l.Number <= lastNumber &&
                       (iska || (l.Amount > 1 && l.Amount < 10'000'000))) {
                break;  // the next document's lines begin here
            }
        }
        std::memcpy(head, &h, sizeof h);
        heads.append(head, kDocLength);
    }
    if (!lines.isEmpty()) writes.append({lineName, true, linesAt, lines});
    writes.append({headName, true, headsAt, heads});
    // The kind's first number is its first carried document's.
    QByteArray hms = ReadWholeFile(gMismachPath + QStringLiteral("hms"));
    SetFirstNumber(hms, kind, firstNumber);
    writes.append({QStringLiteral("hms"), false, 0, hms});
}

} // namespace

void CarryOpenDocuments(int kind, std::int32_t prevFirst) {
    ApplyOpeningWrites(Planned([=](OpeningWrites& w) { PlanOpenDocuments(w, kind, prevFirst); }));
}

// ---- Balances ---------------------------------------------------------------------

namespace {

struct Balances {
    double general = 0, kbz = 0, pikadon = 0, hotz = 0;
};

bool IsSupplier(std::int16_t group) { return group >= 501 && group <= 900; }
bool IsCardCompany(std::int16_t group) { return group >= 951 && group <= 999; }

QString Yy() { return gShnatMas.right(2); }

// The journal's opening records, gathered in `out`.
void AppendOpening(QByteArray& out, std::int32_t customer, std::int32_t account, const QString& label,
                   const QString& mark, double amount) {
    gLoop = customer;
    gToMonth = 1;
    NewOpeningBalanceRecord();
    gRecKlt.pratim.set(label + QStringLiteral("01/01/") + Yy());
    gRecKlt.dbcr.set(mark);
    gRecKlt.schoomkollelmam = amount;
    gRecKlt.misparindex = std::int16_t(account);
    out.append(reinterpret_cast<const char*>(&gRecKlt), qsizetype(sizeof(RecKlt)));
}

// A record of last year carried as it stands (the detailed balances).
void AppendDetailed(QByteArray& out, const RecKlt& last, std::int32_t account, const QString& details,
                    bool keepDue) {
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
    out.append(reinterpret_cast<const char*>(&r), qsizetype(sizeof(RecKlt)));
}

bool DatedThisYearOrLater(const RecKlt& r) { return r.date.str().right(4).toInt() >= gShnatMasNum; }

} // namespace

namespace {

void PlanBalances(OpeningWrites& writes, const std::function<void(const QString&)>& showCaption) {
    OpenFileInd();
    FindSystemIndexAccounts();
    const QString prevPath = gIndPathPrev + QStringLiteral("klt");
    if (!HasData(prevPath)) return;
    RecordFile prev;
    prev.open(prevPath, int(sizeof(RecKlt)), RecordFile::Access::ReadOnly);
    if (prev.count() == 0) return;

    OpenFileLkh();
    const bool detailed = DetailedOpeningBalances();
    QByteArray journal;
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
            AppendOpening(journal, 0, gSysAccKupa, QStringLiteral("י.פ. קופה "), QStringLiteral(" "), kupa);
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
                AppendDetailed(journal, cheque, gSysAccKupa, text.left(30), true);
            }
        }
    }

    // The open cash-box amounts among last year's document movements.
    QByteArray movements;
    const QString prevTna = gMismachPathPrev + QStringLiteral("tna");
    if (HasData(prevTna)) {
        RecordFile tna;
        tna.open(prevTna, 512, RecordFile::Access::ReadOnly);
        const TransfersDepositedInJournal deposited(tna, prev);
        RecordScanner scan(tna);
        while (const RecTna* t = scan.nextAs<RecTna>())
            if (t->Amount > 0 && TnaOpenInKupa(*t, deposited.contains(scan.number())))
                movements.append(reinterpret_cast<const char*>(t), qsizetype(sizeof(RecTna)));
    }
    if (!movements.isEmpty())
        writes.append({QStringLiteral("tna"), true, LengthOfFile(gMismachPath + QStringLiteral("tna")), movements});

    // The customers' chains and balances begin anew.
    QByteArray customers = ReadWholeFile(gIndPath + QStringLiteral("lkh"));
    for (std::int32_t i = 1; i <= gLkhCount && qsizetype(i) * qsizetype(sizeof(RecLkh)) <= customers.size(); ++i) {
        char* at = customers.data() + qsizetype(i - 1) * qsizetype(sizeof(RecLkh));
        RecLkh r = RecordAt<RecLkh>(at);
        r.chainHead = r.chainTail = 0;
        r.balance = r.depositBalance = r.clientExpenseBalance = 0;
        std::memcpy(at, &r, sizeof r);
    }
    writes.append({QStringLiteral("lkh"), false, 0, customers});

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
            AppendOpening(journal, i, account, label, SideMarkText(debitSide), b.general);
        }
        if (!detailed && (b.kbz >= 0.9 || b.kbz <= -0.9))
            AppendOpening(journal, i, gSysAccKzmanit, QStringLiteral("י.פ. ק.זמנית "), side(b.kbz), b.kbz);
        if (std::fabs(b.pikadon) > 0.6)
            AppendOpening(journal, i, gSysAccPikadon, QStringLiteral("י.פ. פקדון "), side(b.pikadon), b.pikadon);
        if (std::fabs(b.hotz) > 0.6)
            AppendOpening(journal, i, gSysAccHotzLakoach, QStringLiteral("י.פ. הוצאות לקוח "), side(b.hotz), b.hotz);
    }

    if (detailed) {
        RecordScanner scan(prev);
        while (const RecKlt* k = scan.nextAs<RecKlt>()) {
            const std::int32_t c = k->misparlk;
            if (c < 1 || c > gLkhCount || !DatedThisYearOrLater(*k)) continue;
            if (is(k->misparindex, gSysAccKzmanit) && IsSideMark(k->dbcr))
                AppendDetailed(journal, *k, gSysAccKzmanit, QStringLiteral("י.פ. ק.זמנית 01/01/") + Yy(), false);
        }
        RecordScanner cards(prev);
        while (const RecKlt* k = cards.nextAs<RecKlt>()) {
            const std::int32_t c = k->misparlk;
            if (c < 1 || c > gLkhCount || !IsCardCompany(groups[std::size_t(c)]) || !DatedThisYearOrLater(*k)) continue;
            AppendDetailed(journal, *k, gSysAccYPtiha, k->pratim.str(), true);
        }
    }
    if (!journal.isEmpty())
        writes.append({QStringLiteral("klt"), true, LengthOfFile(gIndPath + QStringLiteral("klt")), journal});
}

} // namespace

void CarryBalances(const std::function<void(const QString&)>& showCaption) {
    ApplyOpeningWrites(Planned([&](OpeningWrites& w) { PlanBalances(w, showCaption); }));
    OpenFileKlt();
    OpenFileTna();
}

// ---- The mark of the opening -------------------------------------------------------

namespace {

const QByteArray kMarkTitle = QByteArrayLiteral("KEM_WIN year opening");
// 1: the lengths of the files appended to alone (read still); 2: with what
// the files replaced held before, and what each part wrote.
constexpr int kMarkVersion = 2;
constexpr int kLengthsOnlyVersion = 1;
const QByteArray kStateRunning = QByteArrayLiteral("running");
const QByteArray kStateDone = QByteArrayLiteral("done");
const QByteArray kNothing = QByteArrayLiteral("0");

QByteArray MarkHash(const QByteArray& body) {
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
}
// What a file replaced holds, as the mark keeps it ("0": nothing).
QByteArray ContentsHash(const QByteArray& contents) { return contents.isEmpty() ? kNothing : MarkHash(contents); }

// The marks of openings whose "done" was written but not known to be on the
// disk (the folder's flush failed) and whose "running" could not be written
// back over it, by host path: taken as not done in this process.
QSet<QString>& DoneNotKnownOnDisk() {
    static QSet<QString> marks;
    return marks;
}

// The mark's own name (the business file and the year are in it): a mark
// that names another is of another business file or year.
QByteArray MarkName() {
    const QString path = YearOpeningMarkPath();
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1).toLatin1();
}

// The mark's text: its title and version, its name, the state, each
// appended file's length before the opening, what each replaced file held
// before it ("b") and what a run cut off left there ("l"), each write ("a"
// appended, "r" replaced), and the hash of all that. What a run cut off left
// is of no use once the opening is done.
QByteArray MarkText(const QByteArray& state, const YearOpeningMark& mark) {
    QByteArray body = kMarkTitle + ' ' + QByteArray::number(kMarkVersion) + '\n';
    body += "file " + MarkName() + '\n';
    body += "state " + state + '\n';
    for (const auto& [ext, length] : mark.lengths) body += ext.toLatin1() + ' ' + QByteArray::number(qint64(length)) + '\n';
    for (const auto& [ext, hash] : mark.before) body += "b " + ext.toLatin1() + ' ' + hash + '\n';
    if (state != kStateDone)
        for (const auto& [ext, hash] : mark.left) body += "l " + ext.toLatin1() + ' ' + hash + '\n';
    for (const YearOpeningMark::Write& w : mark.writes) {
        if (w.append)
            body += "a " + w.ext.toLatin1() + ' ' + QByteArray::number(qint64(w.at)) + ' ' +
                    QByteArray::number(qint64(w.bytes)) + ' ' + w.hash + '\n';
        else
            body += "r " + w.ext.toLatin1() + ' ' + w.hash + '\n';
    }
    return body + "E " + MarkHash(body) + '\n';
}

void WriteMark(const QByteArray& state, const YearOpeningMark& mark) {
    const QString host = HostPath(YearOpeningMarkPath());
    try {
        WriteFileAtomically(YearOpeningMarkPath(), MarkText(state, mark));
    } catch (...) {
        // A "done" may stand under its name all the same, while the user is
        // told the opening was not completed: the run's mark is written
        // back over it, so that every station (and this program started
        // again) finds the opening cut off and does it again. Only when that
        // fails too is the "done" taken as not done by this process alone.
        if (state == kStateDone) {
            try {
                WriteFileAtomically(YearOpeningMarkPath(), MarkText(kStateRunning, mark));
                DoneNotKnownOnDisk().remove(host);
            } catch (...) {
                DoneNotKnownOnDisk().insert(host);
            }
        }
        throw;
    }
    DoneNotKnownOnDisk().remove(host);
}

// What a part wrote, as the mark keeps it.
void Note(YearOpeningMark& mark, const OpeningWrites& writes) {
    for (const OpeningWrite& w : writes)
        mark.writes.append({w.ext, w.append, w.at, std::int64_t(w.bytes.size()), w.append ? MarkHash(w.bytes) : ContentsHash(w.bytes)});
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
constexpr qint64 kMarkMaxBytes = 65536;

// Reads the whole mark at `host`. Failed leaves errno: a disk error, or the
// file gone or replaced while it was read (nothing is known of it then).
MarkRead ReadMarkFile(const QString& host, QByteArray& text) {
    const QByteArray native = QFile::encodeName(host);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return errno == ENOENT ? MarkRead::Missing : MarkRead::Failed;
    if (!S_ISREG(st.st_mode)) return MarkRead::NotAFile;
    const int fd = OpenRegularFile(host, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return MarkRead::Failed;
    std::vector<char> buffer(std::size_t(kMarkMaxBytes + 1));
    qint64 got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + got, std::size_t(kMarkMaxBytes + 1 - got));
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
    text = QByteArray(buffer.data(), got);
    return MarkRead::Read;
}

// The lines of a mark after its lengths: false when one is not of its form.
bool ReadRecordOfWrites(const QList<QByteArray>& lines, YearOpeningMark& mark) {
    const auto hash = [](const QByteArray& h) {
        return h == kNothing || (h.size() == 64 && QByteArray::fromHex(h).toHex() == h);
    };
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.split(' ');
        const OpeningFile* file = f.size() >= 3 ? OpeningFileNamed(QString::fromLatin1(f[1])) : nullptr;
        if (!file) return false;
        const QString ext = QString::fromLatin1(f[1]);
        if ((f[0] == "b" || f[0] == "l" || f[0] == "r") && f.size() == 3 && !file->appended && hash(f[2])) {
            if (f[0] == "b") mark.before.append({ext, f[2]});
            else if (f[0] == "l") mark.left.append({ext, f[2]});
            else mark.writes.append({ext, false, 0, 0, f[2]});
            continue;
        }
        bool atOk = false, bytesOk = false;
        const qint64 at = f.size() == 5 ? f[2].toLongLong(&atOk) : -1;
        const qint64 bytes = f.size() == 5 ? f[3].toLongLong(&bytesOk) : -1;
        if (f[0] != "a" || !file->appended || !atOk || !bytesOk || bytes <= 0 || !WholeRecords(*file, at) ||
            !WholeRecords(*file, bytes) || f[4].size() != 64 || !hash(f[4]))
            return false;
        mark.writes.append({ext, true, std::int64_t(at), std::int64_t(bytes), f[4]});
    }
    return true;
}

// ---- The records of the opening, as a mark of the first version tells them

// What the opening appends to a file, told from what others write there:
// movements and documents carried are last year's records (a header with
// its first line record changed), opening records of the journal are made
// of last year's (an opening record's marks, and its details an opening
// text or those of one of last year's records).
QByteArray RecordKey(const OpeningFile& f, const char* record) {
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

bool IsOpeningJournalRecord(const RecKlt& k, const QSet<QByteArray>& lastYears, const OpeningFile& f) {
    if (k.soogmam.str() != QLatin1String("1") || k.soogmismach != 0 || k.schoommam != 0 || k.chodesh != 1 ||
        k.nextInd != 0 || k.nextLkh != 0)
        return false;
    return k.pratim.str().startsWith(QStringLiteral("י.פ. ")) ||
           lastYears.contains(RecordKey(f, reinterpret_cast<const char*>(&k)));
}

// The records of file `f` from record `from` on that are not the opening's
// as last year's files tell them: the first of them and how many (0: none).
// Throws FileError.
std::pair<std::int32_t, std::int32_t> NotTheOpenings(const OpeningFile& f, std::int32_t from) {
    RecordFile file;
    file.open(OpeningPath(f), f.recordLength, RecordFile::Access::ReadOnly);
    if (file.count() < from) return {0, 0};
    QSet<QByteArray> lastYears;
    if (HasData(LastYearPath(f))) {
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

// The records of `f` between two byte offsets (less than a record: what it
// holds there is named as contents).
OpeningFinding RecordsFound(const OpeningFile& f, std::int64_t fromByte, std::int64_t toByte) {
    const std::int32_t count = std::int32_t((toByte - fromByte) / f.recordLength);
    if (count == 0) return {OpeningFinding::Kind::Contents, OpeningPath(f), 0, 0};
    return {OpeningFinding::Kind::Records, OpeningPath(f), std::int32_t(fromByte / f.recordLength) + 1, count};
}

// ---- What a file holds beyond what the opening wrote

// A file appended to, by the record of writes: each write the mark notes
// holds what was written (one cut short while it was written holds part of
// it), and nothing lies past them.
std::optional<OpeningFinding> BeyondTheWrites(const OpeningFile& f, const YearOpeningMark& mark, std::int64_t was) {
    const QString ext = QLatin1String(f.ext);
    const std::int64_t now = LengthOfFile(OpeningPath(f));
    QList<const YearOpeningMark::Write*> writes;
    for (const YearOpeningMark::Write& w : mark.writes)
        if (w.ext == ext && w.append) writes.append(&w);
    std::int64_t covered = was;
    for (qsizetype i = 0; i < writes.size(); ++i) {
        const YearOpeningMark::Write& w = *writes[i];
        if (w.at > covered || now <= w.at) break;  // not written (nor what follows)
        const std::int64_t end = w.at + w.bytes;
        // One that a later write begins inside was cut short (its step
        // failed): it holds part of what it was to write, at the most.
        const std::int64_t next = i + 1 < writes.size() ? writes[i + 1]->at : end;
        if (next < end) {
            covered = std::max(covered, std::min(now, next));
            continue;
        }
        if (now >= end && MarkHash(ReadFilePart(OpeningPath(f), w.at, w.bytes)) != w.hash)
            return RecordsFound(f, w.at, end);
        covered = std::max(covered, std::min(now, end));
    }
    if (now > covered) return RecordsFound(f, covered, now);
    return std::nullopt;
}

// A file replaced, by the record of writes: it holds what it held before
// the opening, what a run cut off left, or what one of the writes wrote.
std::optional<OpeningFinding> NotTheWrittenContents(const OpeningFile& f, const YearOpeningMark& mark) {
    const QString ext = QLatin1String(f.ext);
    const bool noted = std::any_of(mark.before.begin(), mark.before.end(), [&](const auto& b) { return b.first == ext; });
    const auto written = [&](const QByteArray& held) {
        // (Nothing noted of it: it held nothing before.)
        if (!noted && held == kNothing) return true;
        for (const auto& [e, hash] : mark.before + mark.left)
            if (e == ext && hash == held) return true;
        for (const YearOpeningMark::Write& w : mark.writes)
            if (w.ext == ext && !w.append && w.hash == held) return true;
        return false;
    };
    QByteArray contents = ReadWholeFile(OpeningPath(f));
    if (written(ContentsHash(contents))) return std::nullopt;
    // The index as a step left it, with the system accounts the carry of
    // the balances makes where it finds none.
    while (qstrcmp(f.ext, "ind") == 0 && contents.size() >= f.recordLength && contents.size() % f.recordLength == 0 &&
           IsSystemIndexKey(RecordAt<RecInd>(contents.constData() + contents.size() - f.recordLength).key.trimmed())) {
        contents.chop(f.recordLength);
        if (written(ContentsHash(contents))) return std::nullopt;
    }
    return OpeningFinding{OpeningFinding::Kind::Contents, OpeningPath(f), 0, 0};
}

// The records of a file the opening replaces (of `length` bytes each) that
// are not what the opening copies into it from last year's file. `asWork`:
// the fields set aside hold what a copy of last year's file leaves in them
// too (a customer's chains and balances cleared, the index's VAT rate last
// year's or as the opening converts it, a kind's first number last year's or
// none), so that nothing typed into them is taken for the opening's.
QList<std::int32_t> RecordsNotAsTheOpeningCopies(const OpeningFile& f, const QByteArray& now, const QByteArray& last,
                                                 int length, bool asWork = false) {
    const auto asCopied = [&f](const char* record, const char* lastYears) {
        if (qstrcmp(f.ext, "lkh") == 0) {
            const RecLkh r = RecordAt<RecLkh>(record);
            return r.chainHead == 0 && r.chainTail == 0 && r.balance == 0 && r.depositBalance == 0 &&
                   r.clientExpenseBalance == 0;
        }
        if (qstrcmp(f.ext, "ind") == 0) {
            const float rate = RecordAt<RecInd>(record).vatRate;
            const float was = RecordAt<RecInd>(lastYears).vatRate;
            return rate == was || rate == IndexVatRateIn(was, gShnatMasNum - 1, gShnatMasNum);
        }
        if (qstrcmp(f.ext, "hms") == 0) {
            const std::int32_t first = RecordAt<RecHms>(record).firstNumber;
            return first == 0 || first == RecordAt<RecHms>(lastYears).firstNumber;
        }
        return true;
    };
    const auto setAside = [&f](QByteArray r) {
        const auto zero = [&r](std::size_t at, std::size_t width) { std::memset(r.data() + at, 0, width); };
        if (qstrcmp(f.ext, "ind") == 0) zero(offsetof(RecInd, vatRate), sizeof(float));
        if (qstrcmp(f.ext, "hms") == 0) zero(offsetof(RecHms, firstNumber), sizeof(std::int32_t));
        if (qstrcmp(f.ext, "lkh") == 0) {
            zero(offsetof(RecLkh, chainHead), sizeof(std::int32_t));
            zero(offsetof(RecLkh, chainTail), sizeof(std::int32_t));
            zero(offsetof(RecLkh, balance), sizeof(double));
            zero(offsetof(RecLkh, depositBalance), sizeof(double));
            zero(offsetof(RecLkh, clientExpenseBalance), sizeof(double));
        }
        return r;
    };
    QList<std::int32_t> differing;
    for (qsizetype at = 0; at < now.size(); at += length) {
        const QByteArray record = now.mid(at, length);
        const bool copied = at + length <= last.size() && setAside(record) == setAside(last.mid(at, length)) &&
                            (!asWork || asCopied(record.constData(), last.constData() + at));
        // (Records the opening makes where last year's have none: empty
        // document settings, the index's system accounts. As work, a kind's
        // settings hold no first number then: the opening would set a typed
        // one to 0; without last year's settings it keeps the year's own,
        // each first number 0.)
        const auto madeSettings = [&] {
            const bool noFirst = RecordAt<RecHms>(record.constData()).firstNumber == 0;
            if (asWork && last.isEmpty()) return noFirst;
            return setAside(record) == QByteArray(length, '\0') && (!asWork || noFirst);
        };
        const bool made = at >= last.size() &&
                          ((qstrcmp(f.ext, "hms") == 0 && madeSettings()) ||
                           (qstrcmp(f.ext, "ind") == 0 && IsSystemIndexKey(RecordAt<RecInd>(record.constData()).key.trimmed())));
        // (As work, a kind's settings record that holds nothing at all, as
        // the settings window makes those before the one it writes: the
        // opening's copy loses nothing of it.)
        const bool nothing = asWork && qstrcmp(f.ext, "hms") == 0 && record == QByteArray(length, '\0');
        if (!copied && !made && !nothing) differing.append(std::int32_t(at / length) + 1);
    }
    return differing;
}

// A file the opening replaces holds nothing, or what the opening copies
// into it from last year's file (a record's fields the opening sets aside:
// the index's VAT rate, a customer's chains and balances, a kind's first
// number; records last year's file has gained since are no fault).
std::optional<OpeningFinding> NotAsTheOpeningCopies(const OpeningFile& f) {
    const QByteArray now = ReadWholeFile(OpeningPath(f));
    if (now.isEmpty()) return std::nullopt;
    // The year's own mark, never last year's.
    if (qstrcmp(f.ext, "vatfix") == 0 && now == VatMarkContents()) return std::nullopt;
    const QByteArray last = ReadWholeFile(LastYearPath(f));
    const int length = f.recordLength;
    if (length == 0 || now.size() % length != 0) {
        if (now == last) return std::nullopt;
        return OpeningFinding{OpeningFinding::Kind::Contents, OpeningPath(f), 0, 0};
    }
    const QList<std::int32_t> differing = RecordsNotAsTheOpeningCopies(f, now, last, length);
    if (differing.isEmpty()) return std::nullopt;
    return OpeningFinding{OpeningFinding::Kind::Records, OpeningPath(f), differing.front(), std::int32_t(differing.size())};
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
    // Listed through the folder checked: a link there is no file of the year.
    // A folder that cannot be listed keeps its files, as a removal that fails
    // keeps its file.
    QList<FolderEntry> files;
    if (!ListChecked(folder, files)) return;
    // The opening's mark is never the entry's: one left empty is damage the
    // year check names, not a file to take away.
    const QString mark = QFileInfo(HostPath(YearOpeningMarkPath())).fileName();
    QStringList empty;
    for (const FolderEntry& f : files) {
        const QString& name = f.name;
        if (f.type != S_IFREG) continue;
        if (!name.startsWith(ind, Qt::CaseInsensitive) && !name.startsWith(doc, Qt::CaseInsensitive)) continue;
        if (name.compare(mark, Qt::CaseInsensitive) == 0) continue;
        const QString path = folder + u'/' + name;
        const CheckedPlace place = CheckPlace(path);
        struct stat st {};
        if (place.ok() && !place.name.isEmpty() &&
            ::fstatat(place.folder.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_size == 0)
            empty << path;
    }
    for (const QString& path : empty) RemoveFile(path);
}

// An opening cut off that is not done again: a file holds more than it wrote;
// or one not begun: a file it appends to ends inside a record.
struct OpeningNotRedone : std::runtime_error {
    explicit OpeningNotRedone(OpeningFinding what) : std::runtime_error("not redone"), finding(std::move(what)) {}
    OpeningFinding finding;
};

// An opening not begun: the year was written into before it.
struct OpeningOverWork : std::runtime_error {
    explicit OpeningOverWork(QList<YearWork> what) : std::runtime_error("worked in"), work(std::move(what)) {}
    QList<YearWork> work;
};

// What each file the opening replaces holds now, as the mark keeps it.
QList<std::pair<QString, QByteArray>> ReplacedContents() {
    QList<std::pair<QString, QByteArray>> held;
    for (const OpeningFile& f : kOpeningFiles)
        if (!f.appended) held.append({QLatin1String(f.ext), ContentsHash(ReadWholeFile(OpeningPath(f)))});
    return held;
}

// Begins the run and returns the mark it keeps: an opening cut off has what
// it appended cut back (the steps make the copies again whole); a new one
// writes its mark. Throws FileError; a new one has changed nothing then.
YearOpeningMark BeginYearOpening(const YearOpeningMark& mark) {
    YearOpeningMark run;
    run.state = YearOpeningMark::State::Running;
    run.recordsWrites = true;
    if (mark.state == YearOpeningMark::State::None) {
        // Its appends would follow a record cut short, and the mark would
        // keep a length that is not whole records: nothing is begun.
        if (std::optional<OpeningFinding> cut = AppendedFileCutInsideARecord()) throw OpeningNotRedone(*cut);
        // Nor over what the year holds already (looked at under the file
        // held alone: another station may have written since the entry).
        if (QList<YearWork> work = WorkBeforeTheOpening(); !work.isEmpty()) throw OpeningOverWork(std::move(work));
        for (qsizetype i = 0; i < kAppendedFiles; ++i)
            run.lengths.append({QLatin1String(kOpeningFiles[i].ext), LengthOfFile(OpeningPath(kOpeningFiles[i]))});
        run.before = ReplacedContents();
        WriteMark(kStateRunning, run);
        return run;
    }
    // Every file is checked before any is cut: one shorter than the mark says
    // was cut since, and the run's records in it cannot be told.
    for (qsizetype i = 0; i < kAppendedFiles; ++i) {
        const OpeningFile& f = kOpeningFiles[i];
        if (LengthOfFile(OpeningPath(f)) < mark.lengths.at(i).second) throw FileError(kErrBadRecordLength, OpeningPath(f));
    }
    // Only what the opening wrote is cut back.
    if (std::optional<OpeningFinding> beyond = BeyondTheOpening(mark)) throw OpeningNotRedone(*beyond);
    gKltFile.close();
    gTnaFile.close();
    CloseMismachFiles();
    CloseLinkedMismachFiles();
    for (qsizetype i = 0; i < kAppendedFiles; ++i) {
        const OpeningFile& f = kOpeningFiles[i];
        const std::int64_t was = mark.lengths.at(i).second;
        if (LengthOfFile(OpeningPath(f)) == was) continue;
        RecordFile file;
        file.open(OpeningPath(f), f.recordLength, RecordFile::Access::Shared);
        RecordFileLock lock(file);
        file.truncate(std::int32_t(was / f.recordLength));
        file.sync();
    }
    run.lengths = mark.lengths;
    // What the replaced files hold is the opening's (it was just proved):
    // the run that does it again keeps it, with what they held before.
    const QList<std::pair<QString, QByteArray>> now = ReplacedContents();
    run.before = mark.recordsWrites ? mark.before : now;
    for (const auto& held : now)
        if (!run.before.contains(held)) run.left.append(held);
    WriteMark(kStateRunning, run);
    return run;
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
    if (lines.isEmpty() || !lines.front().startsWith(kMarkTitle + ' '))
        return Damaged(QStringLiteral("אינו סימן של פתיחת שנה"));
    const bool lengthsOnly = lines.front() == kMarkTitle + ' ' + QByteArray::number(kLengthsOnlyVersion);
    if (!lengthsOnly && lines.front() != kMarkTitle + ' ' + QByteArray::number(kMarkVersion))
        return Damaged(QStringLiteral("נכתב בגירסה אחרת של התוכנה"));
    // The hash is the last line, of everything before it.
    const qsizetype lengthsEnd = 3 + kAppendedFiles;
    const qsizetype hashAt = text.endsWith('\n') ? text.lastIndexOf('\n', text.size() - 2) + 1 : -1;
    if ((lengthsOnly ? lines.size() != lengthsEnd + 1 : lines.size() < lengthsEnd + 1) || hashAt <= 0 ||
        lines.back() != "E " + MarkHash(text.left(hashAt)))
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
    for (qsizetype i = 0; i < kAppendedFiles; ++i) {
        const QList<QByteArray> field = lines[3 + i].split(' ');
        bool ok = false;
        const qint64 length = field.size() == 2 ? field[1].toLongLong(&ok) : -1;
        if (!ok || !WholeRecords(kOpeningFiles[i], length) || field[0] != kOpeningFiles[i].ext)
            return Damaged(QStringLiteral("נקטע או שונה"));
        mark.lengths.append({QLatin1String(kOpeningFiles[i].ext), std::int64_t(length)});
    }
    mark.recordsWrites = !lengthsOnly;
    if (!ReadRecordOfWrites(lines.mid(lengthsEnd, lines.size() - lengthsEnd - 1), mark))
        return Damaged(QStringLiteral("נקטע או שונה"));
    if (mark.state == YearOpeningMark::State::Done && DoneNotKnownOnDisk().contains(host))
        mark.state = YearOpeningMark::State::Running;
    return mark;
}

bool YearOpeningCutOff() { return ReadYearOpeningMark().state == YearOpeningMark::State::Running; }

QString YearOpeningMarkUnreadableText(const YearOpeningMark& mark) {
    return QStringLiteral("לא ניתן לקרוא את סימן פתיחת השנה ") + YearOpeningMarkPath() + QStringLiteral(" (") +
           mark.reason + QStringLiteral("),") + QStringLiteral("\r\n") + QStringLiteral("ולכן לא ניתן לדעת אם פתיחת שנת ") +
           gShnatMas + QStringLiteral(" הושלמה. לא נכתב דבר והשנה לא נפתחה.") + QStringLiteral("\r\n") +
           QStringLiteral("נא בדוק את הכונן; הכניסה לשנה תנוסה שוב כאשר תבחר בה שוב.");
}

std::optional<OpeningFinding> BeyondTheOpening(const YearOpeningMark& mark) {
    // Every file is looked at, in the mark's order: the first found is named.
    for (const OpeningFile& f : kOpeningFiles) {
        const qsizetype i = qsizetype(&f - kOpeningFiles);
        if (!f.appended) {
            if (!mark.recordsWrites) continue;  // the first version kept nothing of them
            if (std::optional<OpeningFinding> found = NotTheWrittenContents(f, mark)) return found;
            continue;
        }
        if (i >= mark.lengths.size()) continue;
        const std::int64_t was = mark.lengths.at(i).second;  // whole records, as the mark is read
        if (mark.recordsWrites) {
            if (std::optional<OpeningFinding> found = BeyondTheWrites(f, mark, was)) return found;
            continue;
        }
        if (LengthOfFile(OpeningPath(f)) <= was) continue;
        const auto [first, count] = NotTheOpenings(f, std::int32_t(was / f.recordLength) + 1);
        if (count > 0) return OpeningFinding{OpeningFinding::Kind::Records, OpeningPath(f), first, count};
    }
    return std::nullopt;
}

std::optional<OpeningFinding> NotWhatAnOpeningWrites() {
    for (const OpeningFile& f : kOpeningFiles) {
        if (!f.appended) {
            if (std::optional<OpeningFinding> found = NotAsTheOpeningCopies(f)) return found;
            continue;
        }
        if (!WholeRecords(f, LengthOfFile(OpeningPath(f)))) return OpeningFinding{OpeningFinding::Kind::Cut, OpeningPath(f), 0, 0};
        if (LengthOfFile(OpeningPath(f)) == 0) continue;
        const auto [first, count] = NotTheOpenings(f, 1);
        if (count > 0) return OpeningFinding{OpeningFinding::Kind::Records, OpeningPath(f), first, count};
    }
    return std::nullopt;
}

std::optional<OpeningFinding> AppendedFileCutInsideARecord() {
    for (qsizetype i = 0; i < kAppendedFiles; ++i) {
        const OpeningFile& f = kOpeningFiles[i];
        if (!WholeRecords(f, LengthOfFile(OpeningPath(f)))) return OpeningFinding{OpeningFinding::Kind::Cut, OpeningPath(f), 0, 0};
    }
    return std::nullopt;
}

namespace {

// The note of the files cut inside a record before the opening: a line
// "cut <ext> <bytes> <hash> <record>" of each cut, with the whole records the
// file held before it, their hash, and the hash of the whole record its
// repair writes in place of the one cut. A file cut again after its repair
// has a line of each cut.
QString CutNoteMarkPath() { return gMismachPath + QStringLiteral("ptc"); }
constexpr qint64 kCutNoteMax = 16384;

struct CutNote {
    QByteArray ext;
    std::int64_t whole = 0;
    QByteArray hash;       // of the whole records before the cut
    QByteArray completed;  // of the record the repair writes
    QByteArray line() const {
        return "cut " + ext + ' ' + QByteArray::number(qint64(whole)) + ' ' + hash + ' ' + completed + '\n';
    }
};

// The note's lines; none when there is no note, or it cannot be read (the
// records the repairs completed are then taken as work). A line not of the
// note's form tells nothing.
QList<CutNote> NotedCuts() {
    QFile f;
    if (!OpenRegularFileForReading(f, HostPath(CutNoteMarkPath())) || f.size() > kCutNoteMax) return {};
    const auto hash = [](const QByteArray& h) { return h.size() == 64 && QByteArray::fromHex(h).toHex() == h; };
    QList<CutNote> notes;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> field = line.split(' ');
        if (field.size() != 5 || field[0] != "cut" || !hash(field[3]) || !hash(field[4])) continue;
        const OpeningFile* file = OpeningFileNamed(QString::fromLatin1(field[1]));
        bool ok = false;
        const qint64 whole = field[2].toLongLong(&ok);
        if (!file || !file->appended || !ok || !WholeRecords(*file, whole)) continue;
        notes.append({field[1], std::int64_t(whole), field[3], field[4]});
    }
    return notes;
}

// The records of a file the opening appends to that a repair completed
// after a cut noted before the opening, each holding what the repair writes
// and after the whole records the note names: written by no one.
QSet<std::int32_t> RecordsARepairCompleted(const OpeningFile& f, const QString& path, std::int64_t length) {
    QSet<std::int32_t> completed;
    if (!f.appended) return completed;
    QByteArray held;
    for (const CutNote& note : NotedCuts()) {
        if (note.ext != f.ext || length < note.whole + f.recordLength) continue;
        if (held.isNull()) held = ReadWholeFile(path);
        if (MarkHash(held.left(qsizetype(note.whole))) != note.hash) continue;
        if (MarkHash(held.mid(qsizetype(note.whole), f.recordLength)) != note.completed) continue;
        completed.insert(std::int32_t(note.whole / f.recordLength) + 1);
    }
    return completed;
}

} // namespace

void NoteCutBeforeTheOpening() {
    try {
        // The lines of cuts noted before stay while their file still holds
        // the records they name (a cut repaired since, its record not yet
        // carried past by the opening); a cut noted again is noted anew.
        QList<CutNote> notes;
        for (const CutNote& note : NotedCuts()) {
            const OpeningFile& f = *OpeningFileNamed(QString::fromLatin1(note.ext));
            const QByteArray held = ReadWholeFile(OpeningPath(f));
            if (held.size() > note.whole && MarkHash(held.left(qsizetype(note.whole))) == note.hash) notes.append(note);
        }
        const std::vector<YearFileDamage> damage = FindYearFileDamage();
        for (qsizetype i = 0; i < kAppendedFiles; ++i) {
            const OpeningFile& f = kOpeningFiles[i];
            const std::int64_t length = LengthOfFile(OpeningPath(f));
            if (WholeRecords(f, length)) continue;
            const std::int64_t whole = length - length % f.recordLength;
            // What its repair writes; a cut whose repair is not known is not
            // noted (the record it completes is taken as work).
            const auto repair = std::find_if(damage.begin(), damage.end(), [&](const YearFileDamage& d) {
                return d.path == OpeningPath(f) && d.fix && d.completes;
            });
            if (repair == damage.end()) continue;
            const QByteArray record = repair->completes();
            if (record.size() != f.recordLength) continue;
            notes.removeIf([&](const CutNote& n) { return n.ext == f.ext && n.whole == whole; });
            notes.append({QByteArray(f.ext), whole, MarkHash(ReadWholeFile(OpeningPath(f)).left(qsizetype(whole))),
                          MarkHash(record)});
        }
        QByteArray text;
        for (const CutNote& note : notes) text += note.line();
        if (!text.isEmpty()) WriteFileAtomically(CutNoteMarkPath(), text);
    } catch (const FileError&) {
        // Not noted: the completed record is taken as the year's.
    }
}

namespace {

// The files of the year that hold what was written into them before its
// opening, with their words: those the opening appends to hold none of
// their own then, and of those it replaces, the ones a user writes (not the
// grids made from them); each where last year's file is carried into it.
struct WorkFile {
    const char* ext;
    const char* what;
};
const WorkFile kWorkFiles[] = {
    {"klt", "יומן הכנסות והוצאות"},    {"tna", "תנועות המסמכים"},
    {"hir", "חשבונות עסקה"},           {"him", "שורות חשבונות עסקה"},
    {"kdr", "קבלות זמניות"},           {"kdm", "שורות קבלות זמניות"},
    {"kdd", "מפתחות חשבון של הכנסות"}, {"hms", "הגדרות שנתיות למסמכים"},
    {"ktl", "קטלוג פריטים"},           {"ind", "אינדכס הכנסות והוצאות"},
    {"lkh", "אינדכס לקוחות,ספקים,בנקים"},
};

} // namespace

QList<YearWork> WorkBeforeTheOpening() {
    QList<YearWork> work;
    for (const WorkFile& w : kWorkFiles) {
        const OpeningFile& f = *OpeningFileNamed(QLatin1String(w.ext));
        const QString path = OpeningPath(f);
        const std::int64_t length = LengthOfFile(path);
        if (length == 0) continue;
        // The opening neither replaces nor adds to it; but the document
        // settings, whose first numbers it sets to 0 all the same.
        if (!HasData(LastYearPath(f)) && qstrcmp(w.ext, "hms") != 0) continue;
        YearWork found{path, QString::fromUtf8(w.what), 0, 0, {}};
        const int record = f.recordLength > 0 ? f.recordLength : (f.document ? kDocLength : 0);
        if (record > 0 && f.appended) {
            // Every record written into it: the opening adds after them.
            // (But those a repair completed.)
            const QSet<std::int32_t> completed = RecordsARepairCompleted(f, path, length);
            for (std::int32_t n = 1; n <= std::int32_t(length / record); ++n)
                if (!completed.contains(n)) found.standing.append(n);
            if (found.standing.isEmpty()) continue;  // nothing but what a repair completed
        } else {
            // The records the opening's copy would replace by last year's;
            // last year's file copied as it is (by the program's own offer
            // after the opening was declined) is what the opening writes: no
            // work.
            const QByteArray now = ReadWholeFile(path), last = ReadWholeFile(LastYearPath(f));
            if (record > 0 && length % record == 0) {
                found.standing = RecordsNotAsTheOpeningCopies(f, now, last, record, true);
                if (found.standing.isEmpty()) continue;
            } else if (now == last) {
                continue;
            } else if (record > 0) {
                // Not whole records: what it holds cannot be read as records,
                // so nothing is known to be the opening's.
                found.cut = true;
            }
        }
        found.records = std::int32_t(found.standing.size());
        if (qstrcmp(w.ext, "klt") == 0) {
            RecordFile klt;
            klt.open(path, f.recordLength, RecordFile::Access::ReadOnly);
            RecordScanner scan(klt);
            while (const RecKlt* k = scan.nextAs<RecKlt>())
                found.openingBalances += k->pratim.str().startsWith(QStringLiteral("י.פ. "));
        }
        if (qstrcmp(w.ext, "ind") == 0 && !found.cut) {
            // The system accounts are made by what reads the index; the
            // year's own accounts are work.
            const QByteArray index = ReadWholeFile(path);
            QList<std::int32_t> own;
            for (const std::int32_t n : found.standing) {
                const QString key = RecordAt<RecInd>(index.constData() + qsizetype(n - 1) * f.recordLength).key.trimmed();
                if (!key.isEmpty() && !IsSystemIndexKey(key)) own.append(n);
            }
            if (own.isEmpty()) continue;
            found.standing = own;
            found.records = std::int32_t(own.size());
        }
        work.append(found);
    }
    return work;
}

namespace {

// Record numbers as the user reads them: "רשומה 4", "רשומות 1-3, 7" (the
// first runs of a long list, and how many more).
QString RecordNumbersText(const QList<std::int32_t>& numbers) {
    constexpr int kRunsTold = 8;
    QStringList runs;
    qsizetype i = 0, told = 0;
    while (i < numbers.size() && runs.size() < kRunsTold) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        runs << (j == i ? QString::number(numbers[i]) : QString::number(numbers[i]) + u'-' + QString::number(numbers[j]));
        told = j + 1;
        i = j + 1;
    }
    QString text = (numbers.size() == 1 ? QStringLiteral("רשומה ") : QStringLiteral("רשומות ")) + runs.join(QStringLiteral(", "));
    if (told < numbers.size()) text += QStringLiteral(" ועוד ") + QString::number(numbers.size() - told);
    return text;
}

} // namespace

QString YearWorkedInText(const QList<YearWork>& work, bool enteredAsItStands) {
    QStringList lines{QStringLiteral("פתיחת שנת ") + gShnatMas +
                      QStringLiteral(" בהפקת מסמכים לא בוצעה, כי כבר נכתבו בשנה נתונים לפני פתיחתה:")};
    for (const YearWork& w : work) {
        QString held = w.records > 0 ? QString::number(w.records) + QStringLiteral(" רשומות") : QStringLiteral("נתונים");
        if (w.cut) held += QStringLiteral(", והקובץ נקטע באמצע רשומה");
        if (w.openingBalances > 0)
            held += QStringLiteral(", מהן ") + QString::number(w.openingBalances) + QStringLiteral(" יתרות פתיחה");
        if (!w.standing.isEmpty()) held += QStringLiteral(" (") + RecordNumbersText(w.standing) + QStringLiteral(")");
        lines << w.what + QStringLiteral(" (") + w.path + QStringLiteral("): ") + held;
    }
    lines << QStringLiteral("פתיחת השנה מחליפה את האינדכסים וההגדרות של השנה בשל שנה קודמת ומוסיפה ליומן את יתרות")
          << QStringLiteral("שנה קודמת, ולכן הייתה מוחקת את מה שנכתב בשנה או מכפילה את היתרות שכבר בה.");
    lines << (enteredAsItStands
                  ? QStringLiteral("לא נכתב דבר: השנה נפתחת כפי שהיא, בלי יתרות ומסמכים פתוחים משנה קודמת.")
                  : QStringLiteral("לא נכתב דבר בשנה."));
    lines << QStringLiteral("כדי לפתוח את השנה מנתוני שנה קודמת יש לשחזר אותה מגיבוי שנעשה לפני שנכתבו בה נתונים")
          << QStringLiteral("(גיבוי ושיחזור בכווץ) ולבחור בה שוב; מה שנכתב בה מאז לא יישמר.");
    return lines.join(QStringLiteral("\r\n"));
}

QString YearOpeningFileCutText(const OpeningFinding& cut) {
    QString repair;
    for (const YearFileDamage& d : FindYearFileDamage())
        if (d.path == cut.path && d.fix) repair = d.repair;
    QStringList lines{QStringLiteral("פתיחת שנת ") + gShnatMas + QStringLiteral(" בהפקת מסמכים לא החלה:"),
                      OpeningFindingText(cut) + QStringLiteral(", ופתיחת השנה מוסיפה אליו."),
                      QStringLiteral("לא ייכתב דבר בשנה משנה קודמת עד שהקובץ יתוקן.")};
    lines << QStringLiteral("התיקון: שרות - בדיקה ותיקון קבצים פגומים") +
                 (repair.isEmpty() ? QString() : QStringLiteral(" (") + repair + QStringLiteral(")"));
    lines << QStringLiteral("לאחר התיקון פתיחת השנה תבוצע בכניסה הבאה לשנה.");
    return lines.join(QStringLiteral("\r\n"));
}

QStringList YearOpeningFilePaths() {
    QStringList paths;
    for (const OpeningFile& f : kOpeningFiles) paths << OpeningPath(f);
    return paths;
}

namespace {

// Last year's files the opening reads are whole: it may be done again from
// them. Throws FileError.
bool LastYearWhole() {
    for (const OpeningFile& f : kOpeningFiles)
        if (f.recordLength > 0 && !WholeRecords(f, LengthOfFile(LastYearPath(f)))) return false;
    return HasData(gIndPathPrev + QStringLiteral("ind"));
}

// The repair of a damaged mark: the opening done again at the next entry,
// from what the year holds now (which was proved the opening's) as a run cut
// off that wrote it. Throws FileError (a file found since to hold more).
void RedoOpeningFromWhatTheYearHolds() {
    // Offered before the file was held alone: another station may have
    // mended the year meanwhile.
    const YearOpeningMark now = ReadYearOpeningMark();
    if (now.state == YearOpeningMark::State::Unreadable) throw FileError(kErrDeviceIo, YearOpeningMarkPath());
    if (now.state != YearOpeningMark::State::Damaged) return;
    if (std::optional<OpeningFinding> found = NotWhatAnOpeningWrites()) throw FileError(kErrBadRecordLength, found->path);
    YearOpeningMark mark;
    for (qsizetype i = 0; i < kAppendedFiles; ++i) {
        const OpeningFile& f = kOpeningFiles[i];
        mark.lengths.append({QLatin1String(f.ext), 0});
        const QByteArray held = ReadWholeFile(OpeningPath(f));
        if (!held.isEmpty()) mark.writes.append({QLatin1String(f.ext), true, 0, std::int64_t(held.size()), MarkHash(held)});
    }
    // What the files replaced held before the opening is not known: taken
    // as nothing, with what they hold now as left by a run cut off.
    for (const auto& [ext, held] : ReplacedContents()) {
        mark.before.append({ext, kNothing});
        if (held != kNothing) mark.left.append({ext, held});
    }
    // The mark is marked with the files it keeps from writing: it is the
    // repair's to write.
    ClearRecordFileDamage(HostPath(YearOpeningMarkPath()));
    WriteMark(kStateRunning, mark);
}

} // namespace

std::optional<YearFileDamage> YearOpeningMarkDamage() {
    const YearOpeningMark mark = ReadYearOpeningMark();
    YearFileDamage d;
    d.path = YearOpeningMarkPath();
    d.kept = YearOpeningFilePaths();
    const QString restore = QStringLiteral("יש לשחזר את השנה מגיבוי (גיבוי ושיחזור בכווץ)");
    try {
        switch (mark.state) {
        case YearOpeningMark::State::None:
        case YearOpeningMark::State::Done:
            return std::nullopt;
        case YearOpeningMark::State::Unreadable:
            // Nothing is known of it: not taken as whole.
            d.reason = QStringLiteral("לא ניתן לקרוא את סימן פתיחת השנה (") + mark.reason +
                       QStringLiteral("): לא ניתן לדעת אם פתיחת השנה הושלמה");
            d.repair = QStringLiteral("נא בדוק את הכונן ונסה שוב");
            return d;
        case YearOpeningMark::State::Running: {
            const std::optional<OpeningFinding> beyond = BeyondTheOpening(mark);
            if (!beyond) {
                // (The entry does it again before it lets the user in.)
                d.reason = QStringLiteral("פתיחת השנה נקטעה לפני שהסתיימה: היא תבוצע מחדש מנתוני שנה קודמת") +
                           QStringLiteral(" בכניסה הבאה לשנה");
                d.repair = QStringLiteral("יש לצאת מהשנה ולהיכנס אליה שוב");
                return d;
            }
            d.reason = QStringLiteral("פתיחת השנה נקטעה לפני שהסתיימה, ו") + OpeningFindingText(*beyond) +
                       QStringLiteral(": לא ניתן לבצע אותה מחדש בלי למחוק ") + OpeningFindingObject(*beyond);
            d.repair = QStringLiteral("לא ייכתב דבר בשנה: ") + restore;
            return d;
        }
        case YearOpeningMark::State::Damaged: {
            d.reason = QStringLiteral("סימן פתיחת השנה ") + mark.reason +
                       QStringLiteral(": לא ניתן לדעת אם פתיחת השנה הושלמה");
            const std::optional<OpeningFinding> found = NotWhatAnOpeningWrites();
            if (!found && LastYearWhole()) {
                d.repair = QStringLiteral("בשנה אין דבר מלבד מה שפתיחת שנה כותבת: פתיחת השנה תבוצע מחדש") +
                           QStringLiteral(" מנתוני שנה קודמת בכניסה הבאה לשנה");
                d.fix = RedoOpeningFromWhatTheYearHolds;
            } else if (found) {
                d.repair = QStringLiteral("פתיחת השנה לא תבוצע מחדש, כי ") + OpeningFindingText(*found) +
                           QStringLiteral(": ") + restore;
            } else {
                d.repair = restore;
            }
            return d;
        }
        }
    } catch (const FileError& e) {
        d.reason = QStringLiteral("סימן פתיחת השנה ") + mark.reason + QStringLiteral(", ולא ניתן לקרוא את ") +
                   e.path() + QStringLiteral(" (") + FileErrorDescription(e.number()) + QStringLiteral(")");
        d.repair = QStringLiteral("נא בדוק את הכונן ונסה שוב");
        return d;
    }
    return std::nullopt;
}

void LeaveUnopenedYearForChooser(bool removeEmptyFiles) {
    CloseTikFilesKeepingLock();
    if (removeEmptyFiles) {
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
    case YearOpeningMark::State::None:
    case YearOpeningMark::State::Running: return false;  // to be done (again)
    case YearOpeningMark::State::Done:
    case YearOpeningMark::State::Damaged:
    case YearOpeningMark::State::Unreadable: break;  // nothing is carried a second time
    }
    return true;
}

QList<YearOpeningStep> YearOpeningSteps(const std::function<void(const QString&)>& showCaption) {
    // Each step reads what it needs of last year inside itself: what cannot
    // be read there fails that step, as any of its reads does.
    return {
        {QStringLiteral("מעתיק הגדרות מפתחות חשבון ופרטים מקוצרים משנה קודמת"), PlanIncomeCodeSettings},
        {QStringLiteral("מעתיק הגדרות שנתיות למסמכים משנה קודמת"), PlanDocumentKindSettings},
        {QStringLiteral("מעתיק אינדכס הכנסות והוצאות משנה קודמת"), PlanIndex},
        {QStringLiteral("מעתיק אינדכס לקוחות,ספקים/ק.משנה,בנקים,חברות כ.אשראי משנה קודמת"), PlanCustomerIndex},
        {QStringLiteral("מעתיק חשבונות עסקה פתוחות משנה קודמת"),
         [](OpeningWrites& w) { PlanOpenDocuments(w, kMismachIska, PrevYearFirstNumber(kMismachIska)); }},
        {QStringLiteral("מעתיק קבלות זמניות פתוחות משנה קודמת"),
         [](OpeningWrites& w) { PlanOpenDocuments(w, kMismachKbz, PrevYearFirstNumber(kMismachKbz)); }},
        {QStringLiteral("מעתיק משנה קודמת יתרות לקוחות,ספקים וכו'"),
         [showCaption](OpeningWrites& w) { PlanBalances(w, showCaption); }},
    };
}

namespace {

// How long a run waits for another station's maintenance of the business
// file to end: long enough for a run of the same opening.
constexpr int kOpeningWaitMs = 60000;
// How long a run waits for stations that work in the file before it names
// them: a station in the same window that clicked at once lets its own lock
// go a moment later, to take the file alone itself.
constexpr int kOpeningGraceMs = 3000;

// Another station holds the business file for maintenance (no station's
// shared lock of it can be had now), rather than working in it.
bool HeldForMaintenance(const QString& lockFile) {
    const int fd = OpenRegularFile(HostPath(lockFile), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool shared = SetTikLock(fd, TikLockMode::Shared);
    ::close(fd);
    return !shared;
}

// Whether the year's opening was done while this station waited for the
// business file (another station ran it): read under the station's shared
// lock, under which no opening runs or is undone. The station keeps that
// lock when it worked in the file before (`working`), else lets it go.
bool OpenedMeanwhile(const QString& tik, bool working) {
    if (!HoldTikWorkLock(tik).held()) return false;
    const bool done = ReadYearOpeningMark().state == YearOpeningMark::State::Done;
    if (!working || !done) ReleaseTikWorkLock();
    return done;
}

YearOpeningRun RunAlone(const std::function<void(const QString&)>& showCaption, TikMaintenanceLock& alone) {
    YearOpeningRun run;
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
    run.outcome = YearOpeningRun::Outcome::Ran;
    if (YearAlreadyOpened(mark)) {
        run.outcome = YearOpeningRun::Outcome::AlreadyOpened;
        return run;
    }
    // What a check of the year marked is written anew from last year's
    // files now; the entry that follows checks the year again.
    ClearYearFileMarks();
    YearOpeningMark record;
    try {
        record = BeginYearOpening(mark);
    } catch (const OpeningNotRedone& e) {
        run.outcome = e.finding.kind == OpeningFinding::Kind::Cut ? YearOpeningRun::Outcome::FileCut
                                                                  : YearOpeningRun::Outcome::NotRedone;
        run.finding = e.finding;
        return run;
    } catch (const OpeningOverWork& e) {
        run.outcome = YearOpeningRun::Outcome::WorkedIn;
        run.work = e.work;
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
            const OpeningWrites writes = Planned(step.plan);
            // Noted in the mark before any of it is written: a run cut off
            // is cut back by what the mark says it wrote.
            if (!writes.isEmpty()) {
                const qsizetype noted = record.writes.size();
                Note(record, writes);
                try {
                    WriteMark(kStateRunning, record);
                } catch (...) {
                    record.writes.resize(noted);  // nothing of them was written
                    throw;
                }
            }
            ApplyOpeningWrites(writes);
        } catch (const std::exception&) {
            run.failed << step.caption;
        }
    }
    if (!run.failed.isEmpty()) return run;
    try {
        // Written last: the year is opened, with the settings the entry made.
        FlushYearEntryFiles();
        WriteMark(kStateDone, record);
    } catch (const std::exception&) {
        run.failed << QStringLiteral("רישום סיום פתיחת השנה");
        run.doneNotKnownOnDisk = DoneNotKnownOnDisk().contains(HostPath(YearOpeningMarkPath()));
    }
    return run;
}

} // namespace

void FlushYearEntryFiles() {
    for (const QString& path : {gMismachPath + QStringLiteral("hgdr_WIN"), gIndPath + QStringLiteral("mam")}) {
        if (!FileIsThere(path)) continue;
        const int fd = OpenRegularFile(HostPath(path), O_RDONLY);
        if (fd < 0) throw FileError(FileErrorFromErrno(errno), path);
        const bool flushed = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
        const int error = errno;
        ::close(fd);
        if (!flushed) throw FileError(FileErrorFromErrno(error), path);
    }
}

YearOpeningRun RunYearOpening(const std::function<void(const QString&)>& showCaption) {
    // Shown before the business file is held alone: nothing waits for the
    // user while the other stations wait to enter.
    // (Told only where last year's index is there to be converted.)
    const QString message = VatConversionMessage(gShnatMasNum);
    if (!message.isEmpty() && FileSize(gIndPathPrev + QStringLiteral("ind")) > 0) HafakaMessage(message);
    // The run replaces the indexes and appends to the journal, the movements
    // and the documents: no other station works in the business file
    // meanwhile, and none opens the year or undoes its opening at once. The
    // file is taken alone anew, not by turning this station's shared lock
    // exclusive: two stations in the window at once would each wait for the
    // other's shared lock. So one runs, and the other waits for its end and
    // finds the year opened; this station's own lock is taken again after.
    const QString tik = gTikNumber;
    const bool working = TikWorkLockHeld(tik);
    if (working) ReleaseTikWorkLock();
    YearOpeningRun run;
    {
        // Another station's maintenance (its run of this opening) is waited
        // for to its end; stations that work in the file are named at once.
        std::optional<TikMaintenanceLock> alone;
        alone.emplace();
        QElapsedTimer waited;
        waited.start();
        while (!alone->held() && alone->outcome().kind == TikLockOutcome::Kind::Refused &&
               waited.elapsed() < kOpeningWaitMs &&
               (waited.elapsed() < kOpeningGraceMs || HeldForMaintenance(alone->outcome().lockFile))) {
            // Kept out by a station that ran the opening meanwhile and is
            // back at work in the file: nothing more to wait for.
            if (ReadYearOpeningMark().state == YearOpeningMark::State::Done &&
                !HeldForMaintenance(alone->outcome().lockFile))
                break;
            alone.reset();
            ::usleep(20000);
            alone.emplace();
        }
        if (!alone->held() && alone->outcome().kind == TikLockOutcome::Kind::Refused &&
            !HeldForMaintenance(alone->outcome().lockFile) && OpenedMeanwhile(tik, working)) {
            // Refused by a station that works in the file: the one that has
            // just run this opening, gone back to its work in the year.
            run.outcome = YearOpeningRun::Outcome::AlreadyOpened;
            return run;
        }
        run = RunAlone(showCaption, *alone);
    }
    if (working && !HoldTikWorkLock(tik).held()) {
        HafakaMessage(QStringLiteral("לא ניתן לחזור לעבוד בתיק ") + tik +
                      QStringLiteral(" כעת כי בתחנה אחרת מתבצעת בו פעולת תחזוקה; נא בחר בו שוב"));
        if (run.outcome == YearOpeningRun::Outcome::AlreadyOpened ||
            (run.outcome == YearOpeningRun::Outcome::Ran && run.failed.isEmpty()))
            run.outcome = YearOpeningRun::Outcome::NotAlone;
    }
    return run;
}

} // namespace kem
