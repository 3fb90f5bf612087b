#pragma once
// An independent reader of the tax authority's published PCN874 layout, for
// the tests: it knows the positions of the fields and the record letters of
// the instructions (Pcn874Letters) and nothing of the program's writer, and
// checks that a file agrees with itself.
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "vat/Pcn874Letters.h"

namespace kem::test {

struct Pcn874Read {
    QString error;                 // empty when the file is well formed
    QString dealer, period, kind, date;
    std::int64_t taxable = 0, vat = 0, salesCount = 0, exempt = 0, otherInput = 0, fixedInput = 0, inputCount = 0,
                 balance = 0;
    struct Rec {
        QChar type;
        QString counterparty, date, refGroup, reference;
        std::int64_t vat = 0, amount = 0; // signed by the record's sign
        QString allocation;
        QString raw;
    };
    std::vector<Rec> records;
    QString closingDealer;

    // The opening record's counts and sums equal those of the records.
    QString consistency() const {
        std::int64_t sales = 0, inputs = 0, salesVat = 0, salesAmount = 0, inputVat = 0;
        for (const Rec& r : records) {
            if (Pcn874SideOf(r.type) == Pcn874Side::Sale) {
                ++sales;
                salesVat += r.vat;
                salesAmount += r.amount;
            } else {
                ++inputs;
                inputVat += r.vat;
            }
        }
        QStringList bad;
        if (sales != salesCount) bad << QStringLiteral("sales count %1 != %2").arg(salesCount).arg(sales);
        if (inputs != inputCount) bad << QStringLiteral("input count %1 != %2").arg(inputCount).arg(inputs);
        if (salesVat != vat) bad << QStringLiteral("sales VAT %1 != %2").arg(vat).arg(salesVat);
        if (salesAmount != taxable + exempt)
            bad << QStringLiteral("sales %1 != %2").arg(taxable + exempt).arg(salesAmount);
        if (inputVat != otherInput + fixedInput)
            bad << QStringLiteral("input VAT %1 != %2").arg(otherInput + fixedInput).arg(inputVat);
        if (balance != vat - otherInput - fixedInput) bad << QStringLiteral("balance %1").arg(balance);
        return bad.join(QStringLiteral("; "));
    }
};

inline bool AllDigits(const QString& s) {
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return !s.isEmpty();
}

inline Pcn874Read ReadPcn874(const QByteArray& bytes) {
    Pcn874Read f;
    if (!bytes.endsWith("\r\n")) {
        f.error = QStringLiteral("not ended by CR LF");
        return f;
    }
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    for (QByteArray& l : lines) {
        if (!l.endsWith('\r')) {
            f.error = QStringLiteral("a line without CR");
            return f;
        }
        l.chop(1);
    }
    if (lines.size() < 2) {
        f.error = QStringLiteral("too short");
        return f;
    }
    const auto num = [&](const QString& s, int pos, int len) -> std::int64_t {
        const QString d = s.mid(pos - 1, len);
        if (!AllDigits(d)) f.error = QStringLiteral("not digits at %1: '%2'").arg(pos).arg(d);
        return d.toLongLong();
    };
    const auto sgn = [&](const QString& s, int pos, int len) -> std::int64_t {
        const QChar c = s[pos - 1];
        if (c != QChar('+') && c != QChar('-')) f.error = QStringLiteral("no sign at %1").arg(pos);
        const std::int64_t v = num(s, pos + 1, len);
        return c == QChar('-') ? -v : v;
    };
    const QString o = QString::fromLatin1(lines.front());
    if (o.size() != 131 || o[0] != QChar('O')) {
        f.error = QStringLiteral("opening record of %1 characters").arg(o.size());
        return f;
    }
    f.dealer = o.mid(1, 9);
    f.period = o.mid(10, 6);
    f.kind = o.mid(16, 1);
    f.date = o.mid(17, 8);
    f.taxable = sgn(o, 26, 11);
    f.vat = sgn(o, 38, 9);
    sgn(o, 48, 11);
    sgn(o, 60, 9);
    f.salesCount = num(o, 70, 9);
    f.exempt = sgn(o, 79, 11);
    f.otherInput = sgn(o, 91, 9);
    f.fixedInput = sgn(o, 101, 9);
    f.inputCount = num(o, 111, 9);
    f.balance = sgn(o, 120, 11);
    for (int i = 1; i + 1 < lines.size(); ++i) {
        const QString r = QString::fromLatin1(lines[i]);
        if (r.size() != 60) {
            f.error = QStringLiteral("record %1 of %2 characters").arg(i).arg(r.size());
            return f;
        }
        Pcn874Read::Rec rec;
        rec.raw = r;
        rec.type = r[0];
        if (Pcn874SideOf(rec.type) == Pcn874Side::None) {
            f.error = QStringLiteral("record %1 of no entry type: '%2'").arg(i).arg(rec.type);
            return f;
        }
        rec.counterparty = r.mid(1, 9);
        rec.date = r.mid(10, 8);
        rec.refGroup = r.mid(18, 4);
        rec.reference = r.mid(22, 9);
        num(r, 2, 9);
        num(r, 11, 8);
        const std::int64_t v = num(r, 32, 9);
        const std::int64_t a = sgn(r, 41, 10);
        rec.vat = a < 0 || r[40] == QChar('-') ? -v : v;
        rec.amount = a;
        rec.allocation = r.mid(51, 9);
        num(r, 52, 9);
        f.records.push_back(rec);
    }
    const QString x = QString::fromLatin1(lines.back());
    if (x.size() != 10 || x[0] != QChar('X')) {
        f.error = QStringLiteral("closing record '%1'").arg(x);
        return f;
    }
    f.closingDealer = x.mid(1);
    return f;
}

} // namespace kem::test
