#pragma once
// What the tests of the balances window share: the listing's choices reset
// around each test and customer-index accounts with a stored balance.
#include "ReportFixture.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "reports/ItrotBalances.h"

namespace kem::test {

class ItrotFixture : public ReportTest {
protected:
    ItrotFixture() {
        gItrotMode = 2;
        gLakoachKind = 0;
        gItrotSubKind = 0;
        gKddToInd.assign(kIncomeCodeCount + 1, 0);
    }
    ~ItrotFixture() override {
        gItrotMode = 2;
        gItrotSubKind = 0;
        gLakoachKind = 0;
    }
    std::int32_t customer(const QString& code, const QString& name, int group = 0, double stored = 0, int cut = 0) {
        RecLkh r = LkhRecord(code, name, group, cut);
        r.balance = stored;
        return addLkh(r);
    }
};

} // namespace kem::test
