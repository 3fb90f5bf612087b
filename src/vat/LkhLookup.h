#pragma once
// The few fields of customer-index accounts that the tax reports read. The
// whole open customer index (gLkhFile, gLkhCount) is read once, in one
// sequential pass, the first time an account is asked for, and kept for the
// run: a pass over a large journal reads each account once and decodes
// nothing per line.
#include <array>
#include <cstdint>
#include <vector>

#include <QString>

namespace kem {

struct LkhFacts {
    bool exists = false;         // 1..gLkhCount when the index was read
    std::int16_t group = 0;      // AccountClass
    std::array<char, 9> dealer{};    // the dealer number as stored (code page 1255)
    std::array<char, 9> dealerPadded{};  // trimmed and padded with "0" on the left
    bool dealerEmpty = true;     // blank after trimming
    bool realDealer = false;     // not empty, not "999999999" and not "000000000"
    char residentStatus = ' ';   // "0" Israeli, "2" Palestinian Authority, "4" foreign
    char taxStatus = ' ';        // "4" private

    // The dealer number trimmed.
    QString dealerTrimmed() const;
    // A dealer number that identifies the account.
    bool hasRealDealerNumber() const { return realDealer; }
};

class LkhLookup {
public:
    // The account's facts; an account outside 1..gLkhCount gives facts with
    // exists false.
    const LkhFacts& get(std::int32_t account) {
        if (!loaded_) load();
        return account >= 1 && std::size_t(account) < facts_.size() ? facts_[std::size_t(account)] : none_;
    }

private:
    void load();

    std::vector<LkhFacts> facts_;
    bool loaded_ = false;
    LkhFacts none_;
};

} // namespace kem
