#pragma once
// A business file for the form-6111 tests: the VAT fixture's index and
// journal, the shipped code table installed in the data root, and helpers
// that set account codes, write split records and reconciliation lines.
#include <cstring>

#include "form6111/Form6111Load.h"
#include "form6111/Tofes6111Table.h"
#include "form6111/globals.h"
#include "form6111/records.h"
#include "masterdata/indexglobals.h"
#include "shell/globals.h"
#include "support/ScriptedModals.h"
#include "vat/VatFixture.h"
#include "vat/globals.h"

namespace kem::test {

class Form6111Fixture : public VatFixture {
public:
    explicit Form6111Fixture(int year = 2012) : VatFixture(year) {
        gRv6111Mode = false;
        gTofes6111ScrollMode = 0;
        gTofes6111TopRow = 0;
        gChosenKod6111 = 0;
        gChosenPartner = 0;
        gPartnerCount = 0;
        gCodingData = CodingData();
        ReloadKod6111YearRules();
        gTik6111File.close();
        gMtnFile.close();
    }
    ~Form6111Fixture() {
        gTik6111File.close();
        gMtnFile.close();
        gMotamCfgFile.close();
        gAnafFile.close();
    }

    void setCode(int account, int code) {
        RecInd r;
        gIndFile.read(account, r);
        r.code6111 = std::int16_t(code);
        gIndFile.write(account, r);
    }
    int code(int account) {
        RecInd r;
        gIndFile.read(account, r);
        return r.code6111;
    }
    // Appends split records to the year's split file.
    void split(int account, int code, int amount) {
        OpenFilePzl();
        RecPzl r;
        std::memset(&r, 0, sizeof r);
        r.account = std::int16_t(account);
        r.code = std::int16_t(code);
        r.amount = amount;
        r.reserved38.clear();
        gPzlFile.append(r);
    }
    RecPzl pzl(int n) {
        RecPzl r;
        gPzlFile.read(n, r);
        return r;
    }
    // Reconciliation line n of the year's .mtn file.
    void mtn(int n, int code, int amount) {
        RecordFile f;
        f.open(MtnPath(), int(sizeof(RecMtn)));
        RecMtn r;
        f.read(n, r);
        r.Code6111 = std::int16_t(code);
        r.Amount = amount;
        f.write(n, r);
    }
    std::int32_t sum(int code) const { return gKod6111Sum[std::size_t(code)]; }
};

} // namespace kem::test
