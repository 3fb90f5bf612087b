#include "backup/mdlIndexCopy.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <QFileInfo>
#include <QRegularExpression>

#include "backup/ServiceMessages.h"
#include "backup/mdlBdikot.h"
#include "masterdata/frmKlitaIndex.h"
#include "masterdata/globals.h"
#include "masterdata/mdlChooseGrids.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/RegularFile.h"
#include "shared/globals.h"
#include "shared/journalrun.h"
#include "shared/indexvat.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runmark.h"
#include "shared/settingsfiles.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "shell/MDIRashi.h"

namespace kem {
namespace {

QString ThisYear(const char* ext) { return gIndPath + QLatin1String(ext); }
QString LastYear(const char* ext) { return gIndPathPrev + QLatin1String(ext); }

QString NotCopiedText(const QString& from) { return QStringLiteral("לא ניתן להעתיק את הקובץ ") + from; }

// What the user is told of a copy of `from` over `to` that did not go as it
// should: whether `to` is as it was or the whole copy (nothing when the copy
// is in place and on the disk).
QStringList CopyTold(const FileCopy& c, const QString& from, const QString& to) {
    const QString why = FileErrorDescription(c.error);
    switch (c.outcome) {
    case FileCopy::Copied: return {};
    case FileCopy::NotCopied:
        return {NotCopiedText(from),
                (c.sourceFailed ? QStringLiteral("קריאת הקובץ נכשלה: ")
                                : QStringLiteral("כתיבת הקובץ ") + to + QStringLiteral(" נכשלה: ")) + why,
                QStringLiteral("הקובץ ") + to + QStringLiteral(" נשאר כפי שהיה")};
    case FileCopy::CopiedUnflushed:
        return {QStringLiteral("הקובץ ") + from + QStringLiteral(" הועתק במלואו אל ") + to,
                QStringLiteral("אך לא ניתן לוודא שההעתק נשמר בדיסק: ") + why, QStringLiteral("נא בדוק את הכונן")};
    }
    return {};
}

struct IndexCopy {
    bool inPlace = false;  // the whole copy, its rates the year's, is this year's index
    QStringList told;      // what did not go as it should
};

// The tax year of an index by its name (<tik><yy>.ind), 0 when the name
// does not tell it.
int IndexYear(const QString& path) {
    static const QRegularExpression name(QStringLiteral("^\\d{4}(\\d{2})\\.ind$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = name.match(PathFileName(path));
    if (!m.hasMatch()) return 0;
    int yy = m.captured(1).toInt();
    return YearFromTwoDigits(yy);
}

// Replaces this year's index by a copy of `from`, its VAT rates made the
// year's on the way across every change of the rate between the year it is
// of and this one. An index of this year, of any business file, is taken as
// it is, and as converted only when its own year marks it so: one never
// checked keeps the year's check. An index whose name does not tell its
// year is taken as it is. This year's index is either as it was or the
// whole copy.
IndexCopy CopyIndexFrom(const QString& from) {
    const int fromYear = IndexYear(from);
    const int year = gShnatMasNum;
    const bool otherYear = fromYear > 0 && fromYear != year;
    const QString fromMark = from.left(from.size() - 3) + QStringLiteral("vatfix");
    bool fromConverted = false;
    if (fromYear == year) {
        try {
            fromConverted = IndexVatMarkSaysConverted(fromMark, from);
        } catch (const FileError& e) {
            // Rates not known to be the year's or not: nothing is copied.
            IndexCopy refused;
            refused.told << QStringLiteral("לא ניתן לקרוא את הקובץ ") + e.path() + QStringLiteral(": ") +
                                FileErrorDescription(e.number())
                         << QStringLiteral("ולכן לא ידוע אם אחוזי המע'מ באינדכס ") + from +
                                QStringLiteral(" הותאמו לשנת ") + gShnatMas
                         << QStringLiteral("נא בדוק את הכונן ובצע את ההעתקה שוב");
            return refused;
        }
    }
    std::function<void(char*)> rescale;
    if (otherYear)
        rescale = [fromYear, year](char* record) {
            RecInd r;
            std::memcpy(&r, record, sizeof r);
            r.vatRate = IndexVatRateIn(r.vatRate, fromYear, year);
            std::memcpy(record, &r, sizeof r);
        };
    // An index whose rates are not known to be the year's is not put under
    // a mark of the year's check left from the index before it: the mark
    // says so before the copy is in place, or nothing is copied.
    if (!otherYear && !fromConverted) {
        try {
            if (IndexVatConverted()) MarkIndexVatUnconverted();
        } catch (const FileError& e) {
            IndexCopy refused;
            refused.told << QStringLiteral("לא ניתן לרשום בקובץ ") + VatMarkPath() +
                                QStringLiteral(" שאחוזי המע'מ באינדכס שיועתק אינם מותאמים לשנת ") + gShnatMas +
                                QStringLiteral(": ") + FileErrorDescription(e.number())
                         << QStringLiteral("נא בדוק את הכונן ובצע את ההעתקה שוב");
            return refused;
        }
    }
    // A copy whose rates are the year's is marked so before it goes in
    // place, the mark naming the copy by its contents: killed at any point,
    // the mark and the index in place never disagree (the index before the
    // copy is not taken as converted, the copy is not converted again by
    // the year's check).
    bool markFailed = false;
    std::function<void(const QString&)> markFirst;
    if (otherYear || fromConverted)
        markFirst = [&markFailed](const QString& copyHost) {
            try {
                MarkIndexVatConvertedForCopy(copyHost);
            } catch (const FileError&) {
                markFailed = true;
                throw;
            }
        };
    gIndFile.close();
    const FileCopy c = CopyRecordsOver(from, ThisYear("ind"), int(sizeof(RecInd)), rescale, markFirst);
    IndexCopy done{c.inPlace(), {}};
    if (markFailed)
        done.told << NotCopiedText(from)
                  << QStringLiteral("לא ניתן לרשום בקובץ ") + VatMarkPath() +
                         QStringLiteral(" שאחוזי המע'מ באינדכס שיועתק הותאמו לשנת ") + gShnatMas + QStringLiteral(": ") +
                         FileErrorDescription(c.error)
                  << QStringLiteral("הקובץ ") + ThisYear("ind") + QStringLiteral(" נשאר כפי שהיה");
    else
        done.told = CopyTold(c, from, ThisYear("ind"));
    if (c.inPlace() && fromYear == 0)
        done.told << QStringLiteral("שם הקובץ ") + from + QStringLiteral(" אינו מציין את שנת המס של האינדכס,")
                  << QStringLiteral("ולכן אחוזי המע'מ הועתקו כפי שהם: נא בדוק שהם של שנת ") + gShnatMas;
    // The copy in place, its mark becomes one of the year, which keeps
    // speaking for the index when its accounts are worked in (when that
    // fails, the opening of the index does it).
    if (c.inPlace() && (otherYear || fromConverted)) SettleIndexVatMark();
    try {
        OpenFileInd();
    } catch (const FileError& e) {
        if (!c.inPlace()) throw;
        // The copy stands; what could not be done with it is told with it.
        done.told << QStringLiteral("האינדכס הועתק, אך לא ניתן לפתוח אותו: ") + e.path() + QStringLiteral(" - ") +
                         FileErrorDescription(e.number());
    }
    return done;
}

// An index of a business file's folder (this one's or another's) is read
// under that file's shared lock: not while another station maintains the
// file or a restore of it waits to be finished. The refusal's text, empty
// when the file may be read (`reading` holds the folder then).
QString ReadRefused(const QString& from, std::optional<TikReadLock>& reading) {
    const QString tik = BusinessFileOfPath(from);
    if (tik.isEmpty()) return {};
    reading.emplace(tik, TikMaintenanceWaitMs());
    if (reading->held()) return {};
    const QString text = ReadRefusalText(*reading);
    reading.reset();
    return text;
}

// Copies `from` over this year's index under the maintenance lock, unless
// another station filled the index while the questions waited; true when
// the copy is this year's index.
bool CopyIndexIfStillEmpty(const QString& from) {
    bool copied = false;
    QString refused;
    QStringList told;
    {
        std::optional<TikReadLock> reading;
        refused = ReadRefused(from, reading);
        if (refused.isEmpty()) {
            TikMaintenanceLock lock;
            if (!lock.held()) {
                reading.reset();
                TellTikMaintenanceRefused(lock);
                return false;
            }
            if (OpenFileInd() == 0) {
                IndexCopy copy = CopyIndexFrom(from);
                told = copy.told;
                copied = copy.inPlace;
                if (!copy.inPlace) told << QStringLiteral("לא הועתק כל אינדכס");
            }
        }
    }
    if (!refused.isEmpty()) told = QStringList{refused, QStringLiteral("לא הועתק כל אינדכס")};
    if (!told.isEmpty()) Tell(Lines(told), true);
    return copied;
}

const QString kPickListsRebuilt = QStringLiteral("שיחזור טבלאות לקוחות,ספקים/קבלני משנה,בנקים בוצע בהצלחה");

// The five pick lists of the customer index, built again from the index.
PickListWrite RebuildCustomerPickLists() {
    for (const QString* f : {&gGridFileCust, &gGridFileSapak, &gGridFileBank, &gGridFileAshrai, &gGridFileMazan})
        if (!f->isEmpty() && FileExists(*f)) DeleteFile(*f);
    gLakoachKind = 4;
    return BuildChooseGrids();
}

// What became of the rebuild, told.
void TellPickListsRebuilt(const PickListWrite& lists) {
    Tell(lists.ok() ? kPickListsRebuilt : PickListsNotWrittenText(lists, false), true);
}

void BackToMenu() {
    if (MDIRashi* w = MDIRashi::current()) w->BackToMainMenu();
}

// The record number of last year's index account with that key (the last one wins).
struct PrevAccounts {
    std::int32_t kzmanit = 0, pikadon = 0, hotz = 0, kupa = 0;
};
PrevAccounts FindPrevAccounts() {
    PrevAccounts a;
    RecordFile ind;
    ind.open(LastYear("ind"), int(sizeof(RecInd)), RecordFile::Access::Shared);
    RecordScanner scan(ind, 1, ind.count());
    while (const RecInd* r = scan.nextAs<RecInd>()) {
        const QString key = r->key.trimmed();
        if (key == QStringLiteral("קזמנית")) a.kzmanit = scan.number();
        if (key == PikadonKey()) a.pikadon = scan.number();
        if (key == HotzLakoachKey()) a.hotz = scan.number();
        if (key == QStringLiteral("קופה")) a.kupa = scan.number();
    }
    return a;
}

// The codes of a copy as the items of its repairs mark, and back.
constexpr std::size_t kCodesPerItem = kRunItemBytes / sizeof(std::int16_t);

std::vector<QByteArray> CodesAsItems(const std::vector<std::int16_t>& codes) {
    std::vector<QByteArray> items;
    for (std::size_t at = 0; at < codes.size(); at += kCodesPerItem) {
        const std::size_t count = std::min(kCodesPerItem, codes.size() - at);
        items.emplace_back(reinterpret_cast<const char*>(codes.data() + at), qsizetype(count * sizeof(std::int16_t)));
    }
    return items;
}

std::vector<std::int16_t> CodesOfItems(const std::vector<QByteArray>& items) {
    std::vector<std::int16_t> codes;
    for (const QByteArray& item : items) {
        const std::size_t at = codes.size();
        codes.resize(at + std::size_t(item.size()) / sizeof(std::int16_t));
        std::memcpy(codes.data() + at, item.constData(), (codes.size() - at) * sizeof(std::int16_t));
    }
    return codes;
}

// Writes code i into account i of the year's index, for the accounts it
// has, and flushes it; `copied` counts the accounts written, `flushing` is
// set once they all are. Writing them again leaves them as they are. The
// business file is held alone.
void WriteCodes6111(const std::vector<std::int16_t>& codes, std::int32_t* copied = nullptr, bool* flushing = nullptr) {
    OpenFileInd();
    const std::int32_t n = std::min(std::int32_t(codes.size()), gIndCount);
    for (std::int32_t i = 1; i <= n; ++i) {
        RecInd dst{};
        gIndFile.read(i, dst);
        dst.code6111 = codes[std::size_t(i - 1)];
        gIndFile.write(i, dst);
        if (copied) ++*copied;
    }
    // Told done only once it is on the disk.
    if (flushing) *flushing = true;
    gIndFile.sync();
}

// False when the index at `path` may not be read now (the user was told).
bool CopyCodes6111From(const QString& path) {
    std::optional<TikReadLock> reading;
    const QString refused = ReadRefused(path, reading);
    if (!refused.isEmpty()) {
        Tell(Lines({refused, QStringLiteral("לא הועתקו קודים של טופס 6111")}), true);
        return false;
    }
    // Every account of the year's index is written again: the business file
    // is held alone meanwhile, so that no station's index window writes an
    // account back over its code. What there is to tell comes after the file
    // is let go.
    std::optional<TikMaintenanceLock> lock;
    lock.emplace();
    if (!lock->held()) {
        reading.reset();
        TellTikMaintenanceRefused(*lock);
        return false;
    }
    // A file that fails (its opening, a read or a write) is told in the
    // copy's own words, with what was copied: the codes written stay, and
    // the copy chosen again copies them all.
    std::int32_t n = 0, copied = 0;
    bool flushing = false;
    std::optional<StoppedRepair> stopped;
    try {
        OpenFileInd();
        n = std::min(OpenFile1024(path), gIndCount);
        std::vector<std::int16_t> codes(std::size_t(std::max(n, 0)));
        for (std::int32_t i = 1; i <= n; ++i) {
            RecInd src{};
            gFile1024.read(i, src);
            codes[std::size_t(i - 1)] = src.code6111;
        }
        // The codes are in the repairs mark before the first is written: a
        // copy stopped part way is finished from there.
        RepairRun run(QString::fromLatin1(kCodes6111RepairKind), CodesAsItems(codes), &stopped);
        WriteCodes6111(codes, &copied, &flushing);
        run.settle();
    } catch (const FileError& e) {
        gFile1024.close();
        lock.reset();
        reading.reset();
        if (RepairLeftFirstTold(e, stopped)) return false;
        const QString what =
            flushing ? QStringLiteral("הקודים של ") + QString::number(copied) +
                           QStringLiteral(" החשבונות נכתבו, אך לא ניתן לוודא שנשמרו בדיסק")
            : copied == 0 ? QStringLiteral("לא הועתקו קודים של טופס 6111: אינדכס הכנסות והוצאות השנה נשאר כפי שהיה")
                          : QStringLiteral("הועתקו הקודים של ") + QString::number(copied) + QStringLiteral(" מתוך ") +
                                QString::number(n) + QStringLiteral(" חשבונות; בשאר החשבונות נשארו הקודים שהיו בהם");
        Tell(Lines({QStringLiteral("העתקת הקודים של טופס 6111 נכשלה בקובץ ") + e.path() + QStringLiteral(": ") +
                        FileErrorDescription(e.number()),
                    what,
                    QStringLiteral("נא בדוק את הכונן ובחר שוב באפשרות ההעתקה: היא תעתיק את כל הקודים")}),
             true);
        return false;
    }
    gFile1024.close();
    lock.reset();
    reading.reset();
    TellStoppedRepair(stopped);
    return true;
}

} // namespace

OpeningBalances AppendOpeningBalances() {
    OpeningBalances done;
    const std::int32_t customers = std::int32_t(FileSize(LastYear("lkh")) / qint64(sizeof(RecLkh)));
    const PrevAccounts acc = FindPrevAccounts();
    RecordFile prev;
    prev.open(LastYear("klt"), int(sizeof(RecKlt)), RecordFile::Access::Shared);
    if (prev.count() == 0) return done;
    std::vector<double> balance(std::size_t(customers) + 1), kzmanit(balance), pikadon(balance), hotz(balance);
    double cash = 0;
    RecordScanner scan(prev, 1, prev.count());
    while (const RecKlt* r = scan.nextAs<RecKlt>()) {
        const std::int32_t a = r->misparindex;
        if (acc.kupa > 0 && a == acc.kupa) {
            cash += r->schoomkollelmam;
            continue;
        }
        const std::int32_t c = r->misparlk;
        const bool debit = IsDebitMark(r->dbcr), credit = IsCreditMark(r->dbcr);
        if (c < 1 || c > customers || !(debit || credit)) continue;
        const double m = std::fabs(r->schoomkollelmam);
        std::vector<double>* deposit = a > 0 && a == acc.kzmanit   ? &kzmanit
                                       : a > 0 && a == acc.pikadon ? &pikadon
                                       : a > 0 && a == acc.hotz    ? &hotz
                                                                   : nullptr;
        if (deposit)
            (*deposit)[std::size_t(c)] += credit ? m : -m;
        else
            balance[std::size_t(c)] += debit ? m : -m;
    }

    OpenFileInd();
    OpenFileKlt();
    OpenFileMam();
    FindSystemIndexAccounts();
    int month = 1;
    if (gKltCount > 0) {
        RecKlt last{};
        gKltFile.read(gKltCount, last);
        month = last.chodesh;
    }
    const QString yy = gShnatMas.right(2);
    std::vector<RecKlt> lines;
    auto put = [&](std::int32_t customer, std::int32_t account, const QString& details, const QString& mark,
                   double amount) {
        gLoop = customer;
        gToMonth = month;
        NewOpeningBalanceRecord();
        gRecKlt.misparlk = std::int16_t(customer);
        gRecKlt.pratim.set(details + QStringLiteral("01/01/") + yy);
        gRecKlt.dbcr.set(mark);
        gRecKlt.schoomkollelmam = amount;
        gRecKlt.misparindex = std::int16_t(account);
        lines.push_back(gRecKlt);
    };
    for (std::int32_t c = 1; c <= customers; ++c) {
        const std::size_t i = std::size_t(c);
        if (std::fabs(balance[i]) > 0.99)
            put(c, gSysAccYpSchar, QStringLiteral("י.פ. שכט "), SideMarkText(balance[i] > 0),
                balance[i]);
        const struct {
            double value;
            std::int32_t account;
            const char16_t* text;
        } deposits[] = {{kzmanit[i], gSysAccKzmanit, u"י.פ. ק.זמנית "},
                        {pikadon[i], gSysAccPikadon, u"י.פ. פקדון "},
                        {hotz[i], gSysAccHotzLakoach, u"י.פ. הוצאות לקוח "}};
        for (const auto& d : deposits)
            if (std::fabs(d.value) > 0.99)
                put(c, d.account, QString::fromUtf16(d.text), SideMarkText(d.value <= 0),
                    d.value);
    }
    // The cash line belongs to no customer.
    if (acc.kupa > 0 && cash > 0.99) put(0, gSysAccKupa, QStringLiteral("י.פ. קופה "), kMarkDebitText, cash);
    if (!lines.empty()) {
        // All the opening movements or none: a write or flush that fails
        // takes back what it wrote.
        RecordFileLock lock(gKltFile);
        const std::int32_t before = gKltFile.count();
        try {
            NoteJournalRunReached();
            gKltFile.writeRecords(before + 1, lines.data(), std::int32_t(lines.size()));
            gKltFile.sync();
            done.written = int(lines.size());
        } catch (const FileError& e) {
            done.error = e.number();
            try {
                gKltFile.truncate(before);
                gKltFile.sync();
            } catch (const FileError&) {
                // The cut back not known to be on the disk: the journal as
                // the file now gives it.
                try {
                    done.cutBack = gKltFile.count() == before;
                } catch (const FileError&) {
                    done.cutBack = false;
                }
            }
        }
    }
    return done;
}

bool CreateLkhFromPrevYear() {
    bool copied = false;
    PickListWrite lists;
    OpenFileLkh();
    if (gLkhCount == 0 && FileHasData(LastYear("lkh")) &&
        Ask(Lines({QStringLiteral("אינדכס לקוחות,ספקים,בנקים של התיק במערכת לא קיים"),
                   kLtr + QStringLiteral("?") + QStringLiteral("האם ברצונך להעתיק את האינדכס מתיק נוכחי משנה קודמת")}),
            true)) {
        // Both questions come before the files are taken (the other stations
        // wait to enter while they are), the messages after.
        const bool balances =
            Ask(kLtr + QStringLiteral("?") + QStringLiteral("האם ברצונך להעתיק יתרות לקוחות,ספקים,בנקים משנה קודמת"),
                true);
        QStringList told;  // what did not go as it should
        bool taken = false, indexCopied = false;
        {
            TikMaintenanceLock lock;
            if (!lock.held()) TellTikMaintenanceRefused(lock);
            // Another station may have filled the index while the questions waited.
            taken = lock.held() && OpenFileLkh() == 0;
            bool indexInPlace = true;
            if (taken) {
                gLkhFile.close();
                OpenFileInd();
                if (gIndCount == 0) {
                    IndexCopy index = CopyIndexFrom(LastYear("ind"));
                    told << index.told;
                    indexInPlace = indexCopied = index.inPlace;
                }
            }
            if (taken && indexInPlace) {
                // The copied accounts start the year without chains or
                // balances: the copy is made so whole, and put in place once.
                const FileCopy lkh = CopyRecordsOver(LastYear("lkh"), ThisYear("lkh"), int(sizeof(RecLkh)), [](char* record) {
                    RecLkh c;
                    std::memcpy(&c, record, sizeof c);
                    c.chainHead = c.chainTail = 0;
                    c.balance = c.depositBalance = c.clientExpenseBalance = 0;
                    std::memcpy(record, &c, sizeof c);
                });
                told << CopyTold(lkh, LastYear("lkh"), ThisYear("lkh"));
                copied = lkh.inPlace();
            }
            // What cannot be opened after the copy is told with it.
            const auto reopen = [&told](const std::function<void()>& open) {
                try {
                    open();
                } catch (const FileError& e) {
                    told << QStringLiteral("לא ניתן לפתוח את הקובץ ") + e.path() + QStringLiteral(": ") +
                                FileErrorDescription(e.number());
                }
            };
            if (copied) {
                reopen([] { OpenFileLkh(); });
                if (balances) {
                    const QString notCopied = QStringLiteral("יתרות הלקוחות משנה קודמת לא הועתקו: ");
                    try {
                        const OpeningBalances b = AppendOpeningBalances();
                        if (b.error != 0)
                            told << notCopied + QStringLiteral("כתיבת הקובץ ") + ThisYear("klt") +
                                        QStringLiteral(" נכשלה: ") + FileErrorDescription(b.error)
                                 << (b.cutBack ? QStringLiteral("היומן נשאר כפי שהיה")
                                               : QStringLiteral("ייתכן שבסוף היומן נשארו חלק מתנועות הפתיחה: נא בדוק את סוף היומן"));
                    } catch (const FileError& e) {
                        // Before the journal was written: it is as it was.
                        told << notCopied + QStringLiteral("בקובץ ") + e.path() + QStringLiteral(": ") +
                                    FileErrorDescription(e.number())
                             << QStringLiteral("היומן נשאר כפי שהיה");
                    }
                }
                lists = RebuildCustomerPickLists();
                gKltFile.close();
                reopen(OpenFileKlt);
            }
        }
        if (taken && !copied) {
            if (indexCopied) told << QStringLiteral("אינדכס הכנסות והוצאות הועתק משנה קודמת");
            told << QStringLiteral("אינדכס לקוחות,ספקים,בנקים של התיק במערכת לא הועתק");
            Tell(Lines(told), true);
        }
        if (copied) {
            told.prepend(QStringLiteral("אינדכס לקוחות,ספקים,בנקים של התיק במערכת הועתק משנה קודמת"));
            Tell(Lines(told), true);
            TellPickListsRebuilt(lists);
            BackToMenu();
        }
    }
    OpenFileLkh();
    return copied;
}

void CreateIndFromPrevYear() {
    Beep();
    bool done = false, copied = false;
    if (FileHasData(LastYear("ind")) &&
        Ask(Lines({QStringLiteral("אינדכס הכנסות והוצאות לא קיים"),
                   kLtr + QStringLiteral("?") + QStringLiteral("האם ברצונך להעתיק את האינדכס מתיק נוכחי משנה קודמת")}),
            true)) {
        copied = CopyIndexIfStillEmpty(LastYear("ind"));
        done = true;
    }
    if (!done &&
        Ask(Lines({QStringLiteral("אינדכס הכנסות והוצאות לא קיים"),
                   kLtr + QStringLiteral("?") + QStringLiteral("האם ברצונך להעתיק אינדכס מכל תיק אחר")}),
            true)) {
        ChooseOtherIndexFile();
        if (gDialogPath.isEmpty())
            Tell(QStringLiteral("לא הועתק כל אינדכס"), true);
        else
            copied = CopyIndexIfStillEmpty(gDialogPath);
    }
    OpenFileInd();
    // The index window shows the codes of form 6111 from the program's table.
    try {
        OpenFileTofes6111();
    } catch (const FileError& e) {
        QStringList told;
        if (copied) told << QStringLiteral("אינדכס הכנסות והוצאות הועתק");
        told << QStringLiteral("חלון אינדכס הכנסות והוצאות לא נפתח: לא ניתן לפתוח את הקובץ ") + e.path() +
                    QStringLiteral(": ") + FileErrorDescription(e.number())
             << QStringLiteral("קובץ זה של התוכנה מותקן מחדש כשהוא חסר בהפעלה הבאה של התוכנה");
        Tell(Lines(told), true);
        return;
    }
    frmKlitaIndex::Open();
}

void ChooseOtherIndexFile() {
    gDialogPath.clear();
    FileDialogRequest r;
    r.title = QStringLiteral("סמן את הקובץ ואח'כ לחץ על 'פתח'");
    r.filter = QStringLiteral("??????.ind|??????.ind");
    r.filterIndex = 2;
    r.initDir = gRoot;
    r.mustExist = true;
    const QString start = CurrentFolder();
    QString chosen;
    const bool ok = ShowOpenDialog(r, chosen);
    SetCurrentFolder(start);
    if (!ok || chosen.isEmpty()) return;
    if (FileSize(chosen) <= 0) {
        Beep();
        Tell(QStringLiteral("0") + kLtr + QStringLiteral("גודל הקובץ שסימנת הינו ") + QStringLiteral("\r\n") +
             QStringLiteral("נא בחר קובץ אחר"));
        // An empty index file of a business file and year is removed.
        static const QRegularExpression indexName(QStringLiteral("^\\d{6}\\.ind$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        if (indexName.match(PathFileName(chosen)).hasMatch()) DeleteFile(chosen);
        return;
    }
    gDialogPath = chosen;
}

void HaatakatKodim6111_SK() {
    Beep();
    if (!FileHasData(LastYear("ind"))) {
        Tell(QStringLiteral("אינדכס הכנסות והוצאות לא קיים בשנה קודמת"));
        return;
    }
    if (!Ask(Lines({QStringLiteral("ביקשת להעתיק קודים של טופס 6111 מאינדכס הכנסות והוצאות של תיק נוכחי משנה קודמת"),
                    QStringLiteral("כל הקודים של 6111 שבאינדכס הכנסות והוצאות השנה יידרסו ע'י פעולת ההעתקה"),
                    QStringLiteral("האם להמשיך?")}),
             true))
        return;
    if (CopyCodes6111From(LastYear("ind"))) Tell(QStringLiteral("בוצע!"));
}

void HaatakatKodim6111_Other() {
    Tell(Lines({QStringLiteral("ביקשת להעתיק קודים של טופס 6111 מאינדכס הכנסות והוצאות אחר שתגדיר"),
                QStringLiteral("לתשומת ליבך, כל הקודים של 6111 שבאינדכס הכנסות והוצאות השנה יידרסו ע'י פעולת ההעתקה")}),
         true);
    ChooseOtherIndexFile();
    if (gDialogPath.isEmpty()) {
        Tell(QStringLiteral("לא הועתק כל אינדכס אחר לצורך העתקת קודים 6111"), true);
        return;
    }
    if (CopyCodes6111From(gDialogPath)) Tell(QStringLiteral("בוצע!"));
}

void ShihzurTavlatLekuot() { TellPickListsRebuilt(RebuildCustomerPickLists()); }

void RegisterIndexCopyRepairs() {
    RegisterRepairKind({QString::fromLatin1(kCodes6111RepairKind),
                        QStringLiteral("העתקת קודים של 6111 מאינדכס הכנסות והוצאות אחר"), [](const RunPlan& plan) {
                            WriteCodes6111(CodesOfItems(plan.items));
                            return QString();
                        }});
}

} // namespace kem
