#include "vat/Pcn874.h"

#include <cmath>

#include <QFile>

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/FileRewrite.h"
#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "vat/LkhLookup.h"
#include "vat/VatPeriod.h"

namespace kem {
namespace {

std::int64_t Rounded(double v) { return std::int64_t(RoundHalfEven(v)); }

QString Digits(std::int64_t value, int width) { return PadZeros(qint64(value < 0 ? -value : value), width); }

QString FirstOfMonth(int month) { return gShnatMas + PadZeros(month, 2) + QStringLiteral("01"); }

// The allocation number of the tax authority, asked for invoices from May 2024.
QString AllocationNumber(const RecKlt& rec) {
    const QString date = rec.date.str();
    const int year = int(Val(date.mid(4, 4)));
    const int month = int(Val(date.mid(2, 2)));
    if (!(year > 2024 || (year == 2024 && month >= 5))) return QStringLiteral("000000000");
    const QString n = rec.misparHakzaa.trimmed();
    if (n.isEmpty()) return QStringLiteral("000000000");
    if (n.size() > 9) return n.right(9);
    return PadZeros(n, 9);
}

// Parses a sign followed by digits; nothing when the text is not one.
std::optional<std::int64_t> ParseSigned(const QString& text) {
    if (text.size() < 2 || (text[0] != QChar('+') && text[0] != QChar('-'))) return std::nullopt;
    std::int64_t v = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!text[i].isDigit()) return std::nullopt;
        v = v * 10 + text[i].digitValue();
    }
    return text[0] == QChar('-') ? -v : v;
}

std::optional<std::int64_t> ParseUnsigned(const QString& text) {
    std::int64_t v = 0;
    for (QChar c : text) {
        if (!c.isDigit()) return std::nullopt;
        v = v * 10 + c.digitValue();
    }
    return v;
}


} // namespace

void Pcn874Totals::add(const Pcn874Totals& o) {
    taxableSales += o.taxableSales;
    vatOnSales += o.vatOnSales;
    salesCount += o.salesCount;
    exemptSales += o.exemptSales;
    otherInputVat += o.otherInputVat;
    fixedInputVat += o.fixedInputVat;
    inputCount += o.inputCount;
    balance += o.balance;
}

QString Pcn874Signed(std::int64_t value, int digits) {
    return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + Digits(value, digits);
}

QString Pcn874RecordTail(const RecKlt& rec, const VatLine& line, int periodLastMonth) {
    const QString date = rec.date.str();
    QString tail = date.right(4) == gShnatMas ? date.mid(4, 4) + date.mid(2, 2) + date.left(2)
                                              : FirstOfMonth(periodLastMonth);
    tail += QStringLiteral("0000");
    tail += PadZeros(rec.asmachta.trimmed(), 9);
    tail += Digits(Rounded(rec.schoommam), 9);
    tail += Rounded(line.signAmount) < 0 ? QStringLiteral("-") : QStringLiteral("+");
    tail += Digits(Rounded(line.fileAmount), 10);
    tail += AllocationNumber(rec);
    return tail;
}

Pcn874Body BuildPcn874Body(int firstMonth, int lastMonth, std::int32_t firstRecord, LkhLookup& lkh) {
    Pcn874Body body;
    double pettyFixedVat = 0;
    ScanVatLines(firstMonth, lastMonth, firstRecord, lkh, [&](std::int32_t n, const RecKlt& rec, const VatLine& line) {
        if (line.place == Pcn874Place::None) return true;
        if (line.inputEqualsVat) body.issues.append({Pcn874Issue::Kind::InputEqualsVat, n});
        if (line.saleWithoutDealer) body.issues.append({Pcn874Issue::Kind::SaleWithoutDealer, n});
        if (line.largeUnidentifiedSale) body.issues.append({Pcn874Issue::Kind::LargeUnidentifiedSale, n});
        if (line.place == Pcn874Place::PettyCash) {
            ++body.pettyCount;
            body.pettyVat += rec.schoommam;
            body.pettyAmount += line.fileAmount;
            if (line.role == VatRole::FixedInput) pettyFixedVat += rec.schoommam;
            return true;
        }
        body.records.append(QString(line.letter) + line.counterparty + Pcn874RecordTail(rec, line, lastMonth));
        // The values as the record shows them: the sign applies to both.
        const std::int64_t sign = Rounded(line.signAmount) < 0 ? -1 : 1;
        const std::int64_t vat = sign * std::abs(Rounded(rec.schoommam));
        const std::int64_t amount = sign * std::abs(Rounded(line.fileAmount));
        Pcn874Totals& t = body.totals;
        if (line.isSale()) {
            ++t.salesCount;
            t.vatOnSales += vat;
            (line.role == VatRole::Taxable ? t.taxableSales : t.exemptSales) += amount;
        } else {
            ++t.inputCount;
            (line.role == VatRole::FixedInput ? t.fixedInputVat : t.otherInputVat) += vat;
        }
        return true;
    });
    if (body.pettyCount > 0) {
        const std::int64_t amount = Rounded(body.pettyAmount);
        const std::int64_t sign = amount < 0 ? -1 : 1;
        const std::int64_t vat = std::abs(Rounded(body.pettyVat));
        body.records.append(QStringLiteral("K") + QStringLiteral("000000000") + FirstOfMonth(lastMonth) +
                            QStringLiteral("0000") + PadZeros(qint64(body.pettyCount), 9) + Digits(vat, 9) +
                            (sign < 0 ? QStringLiteral("-") : QStringLiteral("+")) + Digits(amount, 10) +
                            QStringLiteral("000000000"));
        const std::int64_t fixedPart = Rounded(pettyFixedVat);
        ++body.totals.inputCount;
        body.totals.fixedInputVat += fixedPart;
        body.totals.otherInputVat += sign * vat - fixedPart;
    }
    Pcn874Totals& t = body.totals;
    t.balance = t.vatOnSales - t.fixedInputVat - t.otherInputVat;
    return body;
}

QString Pcn874OpeningRecord(const QString& dealerNumber, const QString& period, const QString& writtenDate,
                            const Pcn874Totals& t) {
    QString r = QStringLiteral("O") + PadZeros(dealerNumber.trimmed(), 9) + period + QStringLiteral("1") + writtenDate;
    r += Pcn874Signed(t.taxableSales, 11);
    r += Pcn874Signed(t.vatOnSales, 9);
    r += QStringLiteral("+") + QString(11, QChar('0'));
    r += QStringLiteral("+") + QString(9, QChar('0'));
    r += Digits(t.salesCount, 9);
    r += Pcn874Signed(t.exemptSales, 11);
    r += Pcn874Signed(t.otherInputVat, 9);
    r += Pcn874Signed(t.fixedInputVat, 9);
    r += Digits(t.inputCount, 9);
    r += Pcn874Signed(t.balance, 11);
    return r;
}

QString Pcn874ClosingRecord(const QString& dealerNumber) {
    return QStringLiteral("X") + PadZeros(dealerNumber.trimmed(), 9);
}

QString Pcn874Path(const QString& tik) {
    return gRoot + QStringLiteral("PCN874\\") + tik + QStringLiteral("\\pcn874.txt");
}

std::optional<Pcn874Totals> ReadPcn874OpeningTotals(const QString& path) {
    const QStringList lines = ReadCp1255Lines(path);
    if (lines.isEmpty()) return std::nullopt;
    const QString& o = lines.front();
    if (o.size() < 131 || o[0] != QChar('O')) return std::nullopt;
    Pcn874Totals t;
    t.period = o.mid(10, 6);
    const auto taxable = ParseSigned(o.mid(25, 12));
    const auto vat = ParseSigned(o.mid(37, 10));
    const auto sales = ParseUnsigned(o.mid(69, 9));
    const auto exempt = ParseSigned(o.mid(78, 12));
    const auto other = ParseSigned(o.mid(90, 10));
    const auto fixed = ParseSigned(o.mid(100, 10));
    const auto inputs = ParseUnsigned(o.mid(110, 9));
    const auto balance = ParseSigned(o.mid(119, 12));
    if (!taxable || !vat || !sales || !exempt || !other || !fixed || !inputs || !balance) return std::nullopt;
    t.taxableSales = *taxable;
    t.vatOnSales = *vat;
    t.salesCount = *sales;
    t.exemptSales = *exempt;
    t.otherInputVat = *other;
    t.fixedInputVat = *fixed;
    t.inputCount = *inputs;
    t.balance = *balance;
    return t;
}

QStringList ReadPcn874Records(const QString& path) {
    QStringList lines = ReadCp1255Lines(path);
    if (!lines.isEmpty()) lines.removeFirst();
    QStringList records;
    for (const QString& l : lines)
        if (!l.startsWith(QChar('X'))) records.append(l);
    return records;
}

void WritePcn874Lines(const QString& path, const QStringList& lines) {
    QString text;
    for (const QString& l : lines) text += l + QStringLiteral("\r\n");
    WriteFileAtomically(path, ToCp1255(text));
}

} // namespace kem
