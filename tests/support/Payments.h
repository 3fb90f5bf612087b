#pragma once
// A row of the payments grid as the tests save it: of the type shown
// ("2-המחאה") and the amount given, cheque 100200 of bank 12, branch 600,
// account 555, due on `due` ("dd/mm/yyyy").
#include <QString>

#include "issuing/mdlShmor.h"

namespace kem::test {

inline PaymentRow Payment(const char* type, double amount, const QString& due) {
    PaymentRow p;
    p.typeText = QString::fromUtf8(type);
    p.cheque = QStringLiteral("100200");
    p.bank = 12;
    p.branch = 600;
    p.account = QStringLiteral("555");
    p.due = due;
    p.details = QStringLiteral("תשלום");
    p.amount = amount;
    return p;
}

} // namespace kem::test
