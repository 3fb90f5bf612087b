#include "masterdata/mdlLakoachDelete.h"

#include <cstring>

#include "masterdata/mdlChooseGrids.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

// A record file of the year that names accounts by number: where the
// 16-bit account numbers stand in each record.
struct AccountRefs {
    QString path;
    int recordLength;
    std::int32_t firstRecord;    // withholding files begin with a header record
    std::vector<int> offsets;
};

std::vector<AccountRefs> ReferringFiles() {
    std::vector<AccountRefs> files;
    files.push_back({gIndPath + QStringLiteral("klt"), 256, 1, {47}});          // journal
    files.push_back({gIndPath + QStringLiteral("klk"), 512, 2, {8}});           // withheld by customers
    files.push_back({gIndPath + QStringLiteral("nbs"), 512, 2, {8}});           // withheld from suppliers
    files.push_back({gMismachPath + QStringLiteral("tna"), 512, 1, {10, 119}}); // customer movements
    // Issued documents: header and line files of each kind, the customer at
    // offset 0; the payment lines also name the payment's bank at 95.
    static const char* const lineKinds[] = {"hir", "him", "hhr", "hhm", "mr1", "mm1", "thr", "thm", "tzr",
                                            "tzm", "hsr", "hsm", "zsr", "zsm", "tmr", "tmm", "str", "stm",
                                            "kbr", "kdr", "hfr", "khr", "ktr"};
    static const char* const paymentLines[] = {"kbm", "kdm", "hfm", "khm", "ktm"};
    for (const char* ext : lineKinds) files.push_back({gMismachPath + QString::fromLatin1(ext), 1024, 1, {0}});
    for (const char* ext : paymentLines)
        files.push_back({gMismachPath + QString::fromLatin1(ext), 1024, 1, {0, 95}});
    return files;
}

} // namespace

std::vector<bool> FindReferencedLkhAccounts(std::int32_t count) {
    std::vector<bool> used(std::size_t(count < 0 ? 0 : count) + 1, false);
    for (const AccountRefs& f : ReferringFiles()) {
        if (!FileExists(f.path)) continue;
        RecordFile file;
        if (file.tryOpen(f.path, f.recordLength, RecordFile::Access::ReadOnly) != 0) continue;
        RecordScanner scan(file, f.firstRecord);
        while (const char* rec = scan.next()) {
            for (int off : f.offsets) {
                std::int16_t n;
                std::memcpy(&n, rec + off, sizeof n);
                if (n >= 1 && n <= count) used[std::size_t(n)] = true;
            }
        }
    }
    return used;
}

QString ReferencedLkhMessage(const std::vector<std::int32_t>& accounts) {
    QString text = QStringLiteral("לא בוצעה מחיקת שורות באינדכס");
    text += QStringLiteral("\nקיימות בשנת המס תנועות או מסמכים של:");
    const std::size_t shown = std::min<std::size_t>(accounts.size(), 10);
    RecLkh r;
    for (std::size_t i = 0; i < shown; ++i) {
        gLkhFile.read(accounts[i], r);
        text += QStringLiteral("\n") + r.name.trimmed() + QStringLiteral(" (קוד ") + r.code.trimmed() +
                QStringLiteral(", מס' סדורי ") + QString::number(accounts[i]) + QStringLiteral(")");
    }
    if (accounts.size() > shown)
        text += QStringLiteral("\nועוד ") + QString::number(accounts.size() - shown) + QStringLiteral(" חשבונות");
    text += QStringLiteral("\nנא בטל את הסימון למחיקה של חשבונות אלה");
    return text;
}

QString TmpLkhPath() { return CurrentFolder() + QStringLiteral("tmp.lkh"); }

void DeleteLkhRecords(const std::vector<bool>& marks) {
    OpenFileLkh();
    const QString target = gIndPath + QStringLiteral("lkh");
    const QString temp = TmpLkhPath();
    if (FileExists(temp)) DeleteFile(temp);

    bool markerKept = false;
    {
        FileRewrite out(target, temp);
        RecordScanner scan(gLkhFile, 1, gLkhCount);
        bool first = true;
        while (const char* rec = scan.next()) {
            const std::int32_t n = scan.number();
            if (n == 1) {
                const RecLkh* r1 = reinterpret_cast<const RecLkh*>(rec);
                markerKept = r1->oldZip.str() == QString::fromLatin1(kLkhZipMigratedMark);
            }
            if (std::size_t(n) < marks.size() && marks[std::size_t(n)]) continue;
            if (first && markerKept) {
                RecLkh r;
                std::memcpy(&r, rec, sizeof r);
                r.oldZip.set(QString::fromLatin1(kLkhZipMigratedMark));
                out.write(&r, sizeof r);
            } else {
                out.write(rec, kLkhRecordLength);
            }
            first = false;
        }
        gLkhFile.close();
        try {
            out.commit();
        } catch (...) {
            OpenFileLkh();
            throw;
        }
    }
    OpenFileLkh();
    WriteChooseGrids(kKindWholeIndex);
}

} // namespace kem
