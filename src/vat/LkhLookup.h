#pragma once
// The few fields of customer-index accounts that the tax reports read, taken
// from the open customer index (gLkhFile, gLkhCount) once per account and
// kept for the run, so that a pass over a large journal reads each account
// once.
#include <cstdint>
#include <vector>

#include <QString>

namespace kem {

struct LkhFacts {
    bool exists = false;         // 1..gLkhCount at the time of the lookup
    std::int16_t group = 0;      // AccountClass
    QString name;                // trimmed
    QString dealerNumber;        // as stored, 9 characters
    QChar residentStatus = QChar(' ');
    QChar taxStatus = QChar(' ');

    QString dealerTrimmed() const { return dealerNumber.trimmed(); }
    // A dealer number that identifies the account: not empty, not
    // "999999999" and not "000000000".
    bool hasRealDealerNumber() const;
};

class LkhLookup {
public:
    // The account's facts; an account outside 1..gLkhCount gives facts with
    // exists false.
    const LkhFacts& get(std::int32_t account);

private:
    std::vector<LkhFacts> cache_;
    std::vector<bool> loaded_;
    LkhFacts none_;
};

} // namespace kem
