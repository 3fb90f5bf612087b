#pragma once
// One tax year of the open business file as a card reads it. Each year's
// files get handles of their own, opened read only, so that showing another
// year on a card never touches the program's year: its globals, prefixes and
// open files stay as they are, windows that stay open under the card go on
// writing into their own year, and no file is created in either year. A file
// the year does not have reads as empty.
//
// The customer ledger cards and the income and expense account cards of every
// year read through it, and so may any report that opens a card.
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "cards/kartislines.h"
#include "platform/RecordFile.h"

namespace kem {

class KartisYear {
public:
    // The program's own tax year: the files under gIndPath and gMismachPath,
    // with the built-in accounts, income-code links (gSysAcc…, gKddToInd),
    // first draft record (gFirstDraftRecord) and year settings (gRecHgdrWin)
    // as the program holds them.
    static std::unique_ptr<KartisYear> Current(bool trust);
    // Tax year `year` (four digits) of the same business file, everything
    // read from that year's own files.
    static std::unique_ptr<KartisYear> Other(int year, bool trust);

    int year() const { return year_; }
    QString yearText() const { return QString::number(year_); }
    bool isCurrent() const { return current_; }
    const QString& indPath() const { return indPath_; }
    const QString& mismachPath() const { return mismachPath_; }

    const RecordFile& klt() const { return klt_; }
    const RecordFile& ind() const { return ind_; }
    const RecordFile& lkh() const { return lkh_; }
    const RecordFile& tna() const { return tna_; }
    const RecordFile& klk() const { return klk_; }
    const RecordFile& mam() const { return mam_; }

    // Counts taken now from the file lengths (0 for a missing file).
    std::int32_t kltCount() const { return klt_.isOpen() ? klt_.count() : 0; }
    std::int32_t lkhCount() const { return lkh_.isOpen() ? lkh_.count() : 0; }

    const KartisRules& rules() const { return rules_; }
    // The trimmed name of an index account; empty outside the index.
    QString AccountName(std::int32_t account) const;

private:
    KartisYear() = default;
    void openFiles();
    void readIndex();

    int year_ = 0;
    bool current_ = false;
    QString indPath_, mismachPath_;
    RecordFile klt_, ind_, lkh_, tna_, klk_, mam_, kdd_;
    KartisRules rules_;
    std::vector<QString> names_;
};

// The account of the year's customer index with this code (trimmed; the
// first one), by which an account is found again in another year, whose
// index may number its accounts apart. A blank code gives `fallback`, a code
// the year does not have 0.
std::int32_t FindKartisAccount(const KartisYear& year, const QString& code, std::int32_t fallback);

// The tax years of the business file whose journal holds data, newest first,
// as four-digit texts, without `shown`: the journal files
// <gTikFolderNumber>??.klt of the business file's folder; a two-digit year
// becomes four digits by YearFromTwoDigits.
QStringList ListKartisYears(int shown);

} // namespace kem
