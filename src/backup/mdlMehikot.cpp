#include "backup/mdlMehikot.h"

#include <vector>

#include <QFile>

#include "backup/ServiceMessages.h"
#include "form6111/globals.h"
#include "masterdata/mdlLakoachDelete.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/apperrors.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runmark.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"

namespace kem {
namespace {

const QString kRefusal = QStringLiteral("כי קיימות שורות קליטה בספר הכנסות והוצאות");

// A box with Yes and No whose answer only closes it.
void Done(const QString& text) {
    Ask(text, true);
}

// The removal of `path` refused (error `error`): `failed` says what was not
// deleted; the file is on the disk as it was.
void TellNotRemoved(const QString& failed, const QString& path, int error) {
    Tell(SaveFailedMessage(failed, FileError(error, path), QStringLiteral("הקובץ נשאר בדיסק כפי שהיה")), true);
}

// Why the income/expense index cannot be deleted now; empty when it can.
QString IndRefusal() {
    OpenFileKlt();
    if (gKltCount > 0) return Lines({QStringLiteral("אינך רשאי למחוק את אינדכס הכנסות והוצאות"), kRefusal});
    return QString();
}

// Why the customer index cannot be deleted now; empty when it can. The
// documents, their lines and payments, the customer movements and the tax
// withheld name their accounts by number too.
QString LkhRefusal() {
    OpenFileKlt();
    if (gKltCount > 0) return Lines({QStringLiteral("אינך רשאי למחוק את אינדכס לקוחות,ספקים,בנקים"), kRefusal});
    OpenFileLkh();
    const std::vector<bool> used = FindReferencedLkhAccounts(gLkhCount);
    std::vector<std::int32_t> named;
    for (std::int32_t n = 1; n <= gLkhCount; ++n)
        if (used[std::size_t(n)]) named.push_back(n);
    if (named.empty()) return QString();
    return Lines({QStringLiteral("אינך רשאי למחוק את אינדכס לקוחות,ספקים,בנקים"), ReferencedLkhMessage(named)});
}

// Deletes the index `ext` of the year once the question was answered Yes:
// under the maintenance lock, after the refusal is asked again (another
// station may have worked in the file while the question waited). The
// message comes after the lock is let go.
void DeleteYearIndex(const char* ext, RecordFile& file, std::int32_t& count, QString (*refusal)(),
                     const QString& done, const QString& notDone) {
    const QString path = gIndPath + QLatin1String(ext);
    QString refused;
    int error = kErrNone;
    {
        TikMaintenanceLock lock;
        if (!lock.held()) {
            TellTikMaintenanceRefused(lock);
            return;
        }
        refused = refusal();
        if (refused.isEmpty()) {
            file.close();
            count = 0;
            error = RemoveFile(path);
        }
    }
    if (!refused.isEmpty())
        Tell(refused, true);
    else if (error != kErrNone)
        TellNotRemoved(notDone, path, error);
    else
        Done(done);
}

// Sets the tariff of every customer to 0 and flushes the index: a second
// pass finds none to clear. The business file is held alone.
void ClearTariffs() {
    OpenFileLkh();
    bool any = false;
    for (std::int32_t n = 1; n <= gLkhCount; ++n) {
        RecLkh r{};
        gLkhFile.read(n, r);
        if (r.group > 500 || r.tariff == 0) continue;
        r.tariff = 0;
        gLkhFile.write(n, r);
        any = true;
    }
    // Told done only once on the disk.
    if (any) gLkhFile.sync();
}

} // namespace

void MehikatInd() {
    if (const QString refused = IndRefusal(); !refused.isEmpty()) {
        Tell(refused, true);
        return;
    }
    if (!Ask(QStringLiteral("האם למחוק את כל האינדכס של הכנסות והוצאות?"), true)) return;
    DeleteYearIndex("ind", gIndFile, gIndCount, IndRefusal, QStringLiteral("אינדכס הכנסות והוצאות נמחק"),
                    QStringLiteral("אינדכס הכנסות והוצאות לא נמחק"));
}

void MehikatLkh() {
    if (OpenFileLkh() == 0) {
        Tell(QStringLiteral("לא קיים אינדכס לקוחות,ספקים,בנקים"), true);
        return;
    }
    if (const QString refused = LkhRefusal(); !refused.isEmpty()) {
        Tell(refused, true);
        return;
    }
    if (!Ask(QStringLiteral("האם למחוק את כל האינדכס של לקוחות,ספקים,בנקים?"), false)) return;
    DeleteYearIndex("lkh", gLkhFile, gLkhCount, LkhRefusal, QStringLiteral("אינדכס לקוחות,ספקים,בנקים נמחק"),
                    QStringLiteral("אינדכס לקוחות,ספקים,בנקים לא נמחק"));
}

void IpusTaarifLakoha() {
    if (!Ask(kLtr + QStringLiteral("?") + QStringLiteral("האם הינך בטוח שהינך מעונין למחוק את התעריפים של כל הלקוחות"),
             false))
        return;
    std::optional<StoppedRepair> stopped;
    try {
        // Every customer's record is written again: the business file is held
        // alone meanwhile, so that no station's customer window writes a
        // tariff back over it.
        TikMaintenanceLock lock;
        if (!lock.held()) {
            TellTikMaintenanceRefused(lock);
            return;
        }
        RepairRun run(QString::fromLatin1(kTariffsRepairKind), {}, &stopped);
        ClearTariffs();
        run.settle();
    } catch (const FileError& e) {
        if (RepairLeftFirstTold(e, stopped)) return;
        throw;
    }
    TellStoppedRepair(stopped);
    Tell(QStringLiteral("בוצעה מחיקת כל התעריפים של הלקוחות"), true);
}

void RegisterMehikotRepairs() {
    RegisterRepairKind({QString::fromLatin1(kTariffsRepairKind), QStringLiteral("אפס את התעריפים של כל הלקוחות"),
                        [](const RunPlan&) {
                            ClearTariffs();
                            return QString();
                        }});
}

void Mehikat_Motam() {
    const QString path = gRoot + gTikNumber + QStringLiteral("\\") + gTikNumber + gShnatMas.right(2) +
                         QStringLiteral(".mtn");
    gLongEnoughPath = path;
    FileLongEnough();
    if (!gLongEnough) {
        Tell(QStringLiteral("תנועות לדוח התאמה לא קיימות"), true);
        return;
    }
    const QString text = QStringLiteral("התנועות לדוח התאמה של התיק הנוכחי לשנת");
    if (!Ask(Lines({QStringLiteral("האם הינך מעונין למחוק את"), QStringLiteral("?") + kLtr + gShnatMas + QStringLiteral(" ") + text}),
             true))
        return;
    const QString what = kLtr + gShnatMas + QStringLiteral(" ") + text;
    int error = kErrNone;
    {
        // No other station may keep the file open in its window meanwhile:
        // what it wrote there would go with the file.
        TikMaintenanceLock lock;
        if (!lock.held()) {
            TellTikMaintenanceRefused(lock);
            return;
        }
        // The year's reconciliation file, open in its window's handle, is let
        // go once the user said Yes, before it is removed.
        gMtnFile.close();
        error = RemoveFile(path);
    }
    if (error != kErrNone) {
        TellNotRemoved(QStringLiteral("לא נמחקו") + QStringLiteral(" ") + what, path, error);
        return;
    }
    Tell(QStringLiteral("נמחקו") + QStringLiteral(" ") + what);
}

} // namespace kem
