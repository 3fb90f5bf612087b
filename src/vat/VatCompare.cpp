#include "vat/VatCompare.h"

#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "platform/RecordUpdate.h"

namespace kem {

VatColumns ReadReportedVat(int month) {
    gMamFile.read(month, gRecMam);
    VatColumns c{};
    for (int k = 1; k <= 6; ++k) c[std::size_t(k)] = gRecMam.at(44 + 4 * k);
    return c;
}

void StoreReportedVat(int month, const VatColumns& columns) {
    UpdateRecord(gMamFile, month, gRecMam, [&columns](RecMam& r) {
        for (int k = 1; k <= 6; ++k) r.at(44 + 4 * k) = columns[std::size_t(k)];
    });
}

bool IsReportedVatMonth(int month, bool bimonthly) { return month >= 1 && month <= 12 && (!bimonthly || month % 2 == 0); }

int FirstWrongVatBalance(const std::array<VatColumnSums, 13>& months) {
    for (int m = 1; m <= 12; ++m) {
        const VatColumnSums& c = months[std::size_t(m)];
        if (AmountExceedsTolerance(c[3] - c[4] - c[5] - c[6])) return m;
    }
    return 0;
}

QString WrongVatBalanceMessage(int month) {
    const QString crlf = QStringLiteral("\r\n");
    return QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("נא שים לב") + crlf + QStringLiteral("בשורה של חודש ") +
           MonthName(month) + QStringLiteral(" ") + QStringLiteral("יתרת תשלום/החזר אינה נכונה") + crlf +
           QStringLiteral("נא וודא גם בשאר השורות שהיתרה נכונה");
}

VatBooks ComputeBooksVat() {
    VatBooks b;
    double sales = 0;
    RecordScanner scan(gKltFile, 1, gKltCount);
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        const int account = rec->misparindex;
        const int m = rec->chodesh;
        if (account < 1 || account > gIndCount || m < 1 || m > 12) continue;
        const int t = gIndTypes[std::size_t(account)];
        const double a = rec->schoomkollelmam, v = rec->schoommam;
        VatColumnSums& c = b.byMonth[std::size_t(m)];
        if (t == 1 || t == 4) {
            if (AmountReachesTolerance(v)) {
                c[2] += a - v;
                c[3] += v;
            } else {
                c[1] += a;
            }
            sales += a - v;
            if (v != 0 && t == 4) b.salesIncludeSundryVat = true;
        } else if (t == 3) {
            c[4] += v;
        } else if (t == 2) {
            c[5] += v;
        }
    }
    b.salesTotal = CLngRoundOr0(sales);
    return b;
}

VatColumns BooksVatOfMonth(const VatBooks& books, int month, bool bimonthly) {
    VatColumns r{};
    if (!IsReportedVatMonth(month, bimonthly)) return r;
    for (int k = 1; k <= 5; ++k) {
        double s = books.byMonth[std::size_t(month)][std::size_t(k)];
        if (bimonthly) s += books.byMonth[std::size_t(month - 1)][std::size_t(k)];
        r[std::size_t(k)] = CLngRoundOr0(s);
    }
    r[6] = r[3] - r[4] - r[5];
    return r;
}

} // namespace kem
