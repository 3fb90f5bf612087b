#pragma once
// The check of the year's record files when the year opens. A file cut
// inside a record, or one whose records contradict the files beside it (a
// header file shorter than its lines and movements show), is named to the
// user, and nothing is written into it (platform/RecordFile.h) until the
// service menu's repair of damaged files has mended it.
#include <functional>
#include <optional>
#include <vector>

#include <QString>

namespace kem {

struct YearFileDamage {
    QString path;                // the program's path of the file
    QString reason;              // what is wrong, in Hebrew
    QString repair;              // what the repair does, in Hebrew
    std::function<void()> fix;   // the repair; throws FileError
};

// A file of the year cut inside a record: its repair fills the last record up
// with zero bytes, so that nothing that was written is lost and the record's
// number is never given again. Nothing when the file is whole or missing.
std::optional<YearFileDamage> CutInsideRecordDamage(const QString& path, int recordLength);

// The files of the folders above this one (the issued documents), checked by
// the source they register; called after the shared files.
void SetYearFileDamageSource(std::function<std::vector<YearFileDamage>()> source);

// Every damaged file of the current business file and year: the shared
// record files (journal, index, customer index, month and VAT control,
// withholding, allocation numbers) and those of the registered source.
std::vector<YearFileDamage> FindYearFileDamage();

// The year opening's step: the marks of the last opening are cleared, every
// damaged file is marked and all of them are named in one message. True when
// every file is whole.
bool CheckYearFiles();

// The message that names damaged files, as the year opening shows it.
QString YearFileDamageMessage(const std::vector<YearFileDamage>& damage);

} // namespace kem
