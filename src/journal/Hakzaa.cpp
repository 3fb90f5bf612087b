#include "journal/Hakzaa.h"

#include <cmath>

#include "issuing/records.h"
#include "journal/JournalMessages.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

struct Step {
    int year, month, day;
    double threshold;
};

// Latest first.
const Step kSteps[] = {
    {2026, 6, 1, 5000},
    {2026, 1, 1, 10000},
    {2025, 1, 1, 20000},
    {2024, 5, 5, 25000},
};

} // namespace

std::optional<double> HakzaaThreshold(const QDate& date) {
    if (!date.isValid()) return std::nullopt;
    for (const Step& s : kSteps)
        if (date >= QDate(s.year, s.month, s.day)) return s.threshold;
    return std::nullopt;
}

bool HakzaaNeeded(const QDate& date, double amountBeforeVat) {
    const std::optional<double> t = HakzaaThreshold(date);
    return t && std::fabs(amountBeforeVat) > *t;
}

bool HakzaaNeeded(const QDate& date, double amountBeforeVat, double vat) {
    return std::fabs(vat) > 0.009 && HakzaaNeeded(date, amountBeforeVat);
}

QString HakzaaMissingQuestion(std::int32_t invoice, const QDate& date, double amountBeforeVat) {
    const QString q(QChar(u'"'));
    const QString shekels = QStringLiteral(" ש") + q + QStringLiteral("ח");
    const QString beforeVat = QStringLiteral(" לפני מע") + q + QStringLiteral("מ");
    return QStringLiteral("לחשבונית מספר ") + QString::number(invoice) + QStringLiteral(" בסכום של ") +
           Format(amountBeforeVat, QStringLiteral("#,##0.00")) + shekels + beforeVat +
           QStringLiteral(" לא נרשם מספר הקצאה") + kCrLf + QStringLiteral("בחשבונית מתאריך ") +
           date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" שסכומה מעל ") +
           Format(HakzaaThreshold(date).value_or(0), QStringLiteral("#,##0")) + shekels + beforeVat +
           QStringLiteral(" נדרש מספר הקצאה מרשות המיסים,") + kCrLf +
           QStringLiteral("ובלעדיו הלקוח לא יוכל לקזז את המע") + q + QStringLiteral("מ שבחשבונית") + kCrLf + kCrLf +
           QStringLiteral("האם לפתוח את ") + q + QStringLiteral("רישום מספר הקצאה לחשבונית מס") + q +
           QStringLiteral(" לפני הדפסת המקור?");
}

bool AskToRegisterHakzaa(std::int32_t invoice, const QDate& date, double amountBeforeVat) {
    return JournalAsk(HakzaaMissingQuestion(invoice, date, amountBeforeVat));
}

bool HakzaaInvoiceKind(int documentKind) { return documentKind == 2 || documentKind == 4; }

bool HakzaaNumberOk(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return true;
    if (t.size() != 9) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString HakzaaNumberRefusal() {
    return QStringLiteral("מספר ההקצאה שרשמת אינו חוקי") + kCrLf + QStringLiteral("מספר הקצאה הוא בן 9 ספרות");
}

std::int32_t FindHkzRecord(const QString& invoiceNumber) {
    OpenFileHkz();
    const QString wanted = invoiceNumber.trimmed();
    RecordScanner scan(gHkzFile, 1, gHkzCount);
    while (const RecHkz* r = scan.nextAs<RecHkz>())
        if (r->invoiceNumber.trimmed() == wanted) return scan.number();
    return 0;
}

std::int32_t SaveHkzEntry(const QString& invoiceNumber, const QString& totalText, const QString& vatText,
                          const QString& allocation) {
    std::int32_t n = FindHkzRecord(invoiceNumber);
    if (n == 0) n = gHkzCount + 1;
    RecHkz r{};
    r.invoiceNumber.set(invoiceNumber.trimmed());
    r.totalText.set(totalText);
    r.vatText.set(vatText);
    r.allocation.set(allocation.trimmed());
    r.blank58.clear();
    gHkzFile.write(n, r);
    gHkzCount = gHkzFile.count();
    return n;
}

void HakzaaRegister::load() {
    byNumber_.clear();
    loaded_ = true;
    OpenFileHkz();
    if (gHkzCount <= 0) return;
    RecordScanner scan(gHkzFile, 1, gHkzCount);
    while (const RecHkz* r = scan.nextAs<RecHkz>()) {
        const QString typed = r->invoiceNumber.trimmed();
        if (typed.isEmpty() || !typed.front().isDigit()) continue;
        QString& allocation = byNumber_[CLngRoundOr0(Val(typed))];
        if (allocation.isEmpty()) allocation = r->allocation.trimmed();
    }
}

QString HakzaaRegister::numberOfReference(QByteArrayView reference) const {
    const QByteArrayView t = reference.trimmed();
    if (t.isEmpty() || t.size() > 9) return {};
    std::int32_t n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return {};
        n = n * 10 + (c - '0');
    }
    return numberOf(n);
}

QString HakzaaOfLine(QByteArrayView own, int documentKind, QByteArrayView reference, const HakzaaRegister& reg) {
    const QByteArrayView t = own.trimmed();
    for (char c : t)
        if (c != '0') return QString::fromLatin1(t.data(), t.size());
    return HakzaaInvoiceKind(documentKind) ? reg.numberOfReference(reference) : QString();
}

} // namespace kem
