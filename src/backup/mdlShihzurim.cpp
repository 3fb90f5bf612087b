#include "backup/mdlShihzurim.h"

#include <cstring>
#include <unordered_map>

#include <QFile>

#include "backup/ServiceMessages.h"
#include "backup/frmShonot.h"
#include "backup/mdlTyoota.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/Controls.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/RecordUpdate.h"
#include "shared/apperrors.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/runmark.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "shell/MDIRashi.h"
#include "shell/UnwiredHandlers.h"
#include "shell/mdlResize.h"
#include "shared/publisher.h"

namespace kem {
namespace {

// Bytes 0..127 of a receipt-part header are the fields it shares with the
// document header.
constexpr int kSharedHeadBytes = 128;

bool JournalReadyForMiun() {
    OpenFileKlt();
    OpenFileLkh();
    if (gKltCount == 0) {
        Tell(QStringLiteral("אין אפשרות לבצע מיון כי אין נתונים בקליטת הכנסות והוצאות חודשיות"), true);
        return false;
    }
    OpenFileMam();
    UpdateFirstDraftRecord();
    return true;
}

void ShowShonot(int mode) {
    if (MDIRashi* w = MDIRashi::current()) {
        w->PicRLock();
        w->setSizeMenuEnabled(false);
    }
    gMiunMode = mode;
    frmShonot::Show();
}

// Each record is read and written back under the file's lock: what another
// station writes into a customer's record meanwhile stays.
void ClearCustomerChains() {
    for (std::int32_t n = 1; n <= gLkhCount; ++n) {
        RecLkh r{};
        UpdateRecord(gLkhFile, n, r, [](RecLkh& c) {
            if (c.chainHead == 0 && c.chainTail == 0 && c.balance == 0 && c.depositBalance == 0 &&
                c.clientExpenseBalance == 0)
                return false;
            c.chainHead = c.chainTail = 0;
            c.balance = c.depositBalance = c.clientExpenseBalance = 0;
            return true;
        });
    }
}

// Writes every receipt part of the tax invoice/receipts again from its
// document, and flushes them: a second pass writes the same. The business
// file is held alone.
void RebuildReceiptParts() {
    CloseMismachFiles();
    OpenMismachHeshKab();
    OpenFileHms();
    const std::int32_t first = gFirstNumbers[1];
    const std::int32_t heads = gMismachHeadFile.count(), lineCount = gKabalaLineFile.count();
    // The first payment line of each document number, in one pass.
    std::unordered_map<std::int32_t, std::int32_t> firstLine;
    {
        RecordScanner scan(gKabalaLineFile, 1, lineCount);
        while (const RecKabalaLine* l = scan.nextAs<RecKabalaLine>()) {
            const std::int32_t number = l->Number; // a copy: the packed field lies at any address
            firstLine.try_emplace(number, scan.number());
        }
    }
    for (std::int32_t i = 1; i <= heads; ++i) {
        RecMismachHead doc{};
        gMismachHeadFile.read(i, doc);
        RecKabalaHead part{};
        if (i <= gKabalaHeadFile.count()) gKabalaHeadFile.read(i, part);
        // The shared fields come from the document header; the rest of the
        // receipt part stays.
        std::memcpy(&part, &doc, kSharedHeadBytes);
        const auto it = firstLine.find(i + first - 1);
        part.FirstLine = it == firstLine.end() ? 0 : it->second;
        gKabalaHeadFile.write(i, part);
    }
    // Told done only once on the disk.
    gKabalaHeadFile.sync();
}

} // namespace

void ShihzoorFirstNumklt() {
    {
        // Every month's first line is cleared and found again: the business
        // file is held alone meanwhile, so that no station's journal takes a
        // month cleared for one without lines and writes it its own start.
        TikMaintenanceLock lock;
        if (!lock.held()) {
            TellTikMaintenanceRefused(lock);
            return;
        }
        OpenFileKlt();
        OpenFileMam();
        UpdateFirstDraftRecord();
        // The first draft record stays where it is: confirmed lines never
        // become drafts again.
        RecomputeMonthFirstRecords();
    }
    Tell(QStringLiteral("שיחזור מספר ראשון הסתיים"), true);
}

void ShihzoorTfasim() {
    if (!Ask(Lines({QStringLiteral("כל הטפסים בתוכנה"), QStringLiteral("ישונו למידותיהם בהתאם להגדרת ברירת המחדל"),
                    QStringLiteral("?") + kLtr + QStringLiteral("האם הינך בטוח שהינך מעונין בכך")}),
             true, true))
        return;
    if (auto& end = GetShellHandlers().EndFormResize) end();
    const QString path = CurrentFolder() + kResizeFileName;
    if (const int error = RemoveFile(path); error != kErrNone) {
        Tell(SaveFailedMessage(QStringLiteral("מידות הטפסים לא שונו לפי ברירת המחדל"), FileError(error, path),
                               QStringLiteral("הקובץ נשאר בדיסק כפי שהיה")),
             true);
        return;
    }
    Tell(Lines({QStringLiteral("!") + kLtr + QStringLiteral("בוצע"), QStringLiteral("כל הטפסים בתוכנה שונו בהתאם"),
                QStringLiteral("למידותיהם לפי ברירת המחדל")}));
}

void ShihzurMishniHeshkab() {
    if (!Ask(Lines({QStringLiteral("נא שים לב!!"),
                    WithMakerLine(QStringLiteral("אופציה זאת נדרשת במקרה מאד חריג"), QStringLiteral("\r\n"),
                                  QStringLiteral("ומומלץ לפנות לחברת "), QStringLiteral(" לפני ביצוע אופציה זאת.")),
                    QStringLiteral("ביקשת לשחזר מספר ראשון מישני"),
                    QStringLiteral("לכל התקבולים במסמכי חש/קבלות."), QStringLiteral("מומלץ שתבצע קודם גיבוי."),
                    QStringLiteral("האם להמשיך בביצוע השיחזור?")}),
             true, true))
        return;
    // Every receipt part of the kind is written again from its document:
    // the business file is held alone meanwhile, so that no station saves or
    // puts right a document of the kind under it. What there is to tell
    // comes after the file is let go.
    TikMaintenanceLock lock;
    if (!lock.held()) {
        TellTikMaintenanceRefused(lock);
        return;
    }
    std::optional<StoppedRepair> stopped;
    try {
        HourglassScope hourglass;
        RepairRun run(QString::fromLatin1(kReceiptPartsRepairKind), {}, &stopped);
        RebuildReceiptParts();
        run.settle();
    } catch (const FileError& e) {
        lock.release();
        if (RepairLeftFirstTold(e, stopped)) return;
        throw;
    }
    lock.release();
    TellStoppedRepair(stopped);
    Tell(QStringLiteral("בוצע"), true);
}

void miunRV() {
    if (!JournalReadyForMiun()) return;
    if (gFirstDraftRecord == 1) {
        Tell(QStringLiteral("אין צורך במיון. הנתונים ממויינים כבר"), true);
        return;
    }
    ShowShonot(1);
}

void miunLK() {
    if (!JournalReadyForMiun()) return;
    if (gFirstDraftRecord == 1) ClearCustomerChains();
    ShowShonot(2);
}

void RegisterShihzurimRepairs() {
    RegisterRepairKind({QString::fromLatin1(kReceiptPartsRepairKind),
                        QStringLiteral("שיחזור מספר מישני ראשון במסמך חש קבלות"), [](const RunPlan&) {
                            RebuildReceiptParts();
                            return QString();
                        }});
}

void RunMiunLK() {
    OpenFileKlt();
    OpenFileLkh();
    if (gKltCount == 0) return;
    gMiunMode = 2;
    frmShonot::Run();
}

} // namespace kem
