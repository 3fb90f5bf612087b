#pragma once
// Documents issued into the business file of a JournalFixture, for the tests
// that follow them from the issue into the journal and the reports: income
// code 5, liable to VAT, posts to its income account "100" (account 1), and
// a document of one line of that code is saved by the lines-document saver.
#include <cstring>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlShmor.h"
#include "journal/JournalFixture.h"
#include "shared/globals.h"
#include "shared/sysaccounts.h"

namespace kem::test {

// The year's income codes: code 5 on the income account "100", the others
// without a name or an account.
inline void WriteIncomeCodes() {
    gKddFile.open(gMismachPath + "kdd", 1024);
    for (int c = 1; c <= kIncomeCodeCount; ++c) {
        RecKdd r;
        std::memset(static_cast<void*>(&r), ' ', sizeof r);
        r.vatFlag.set(QStringLiteral("0"));
        if (c == 5) {
            r.name.set(QStringLiteral("הכנסות"));
            r.indKey.set(QStringLiteral("100"));
            r.vatFlag.set(QStringLiteral("1"));
            r.shortDetails.set(QStringLiteral("סחורה"));
        }
        gKddFile.write(c, r);
    }
}

// One line of income code 5 for `customer`, saved as a document of `kind`
// (with its receipt or payment part, when given); its number.
inline std::int32_t IssueDocument(int kind, std::int32_t customer, double net, double gross,
                                  const PartSaver& part = {}) {
    OpenMismachKind(kind);
    DocumentHead head;
    head.customer = customer;
    head.forText1 = QStringLiteral("סחורה");
    DocumentLine line;
    line.incomeCode = 5;
    line.pratimCode = 1;
    line.pratimTitle = QStringLiteral("סחורה");
    line.details = QStringLiteral("סחורה");
    line.sumNet = net;
    line.sumGross = gross;
    return SaveLinesDocument(head, {line}, part);
}

// The journal fixture's business file with five customers, those income
// codes, today the 15th of April 2024 and the movements file open; the first
// number of every kind is 0 until firstNumber sets it.
struct IssuingFixture : JournalFixture {
    IssuingFixture() {
        addCustomers(5);
        WriteIncomeCodes();
        gToday = QStringLiteral("15042024");
        gFirstNumbers.fill(0);
        OpenFileTna();
    }
    void firstNumber(int kind, std::int32_t n) { gFirstNumbers[std::size_t(kind - 1)] = n; }
};

} // namespace kem::test
