/*
 * Builds the yearly Form 856 file on payments to suppliers and keeps the monthly Form 102 figures
 * that go into it. PrepareForm856Sums gathers totals per account and per month; BuildForm856File
 * joins them with the Form 102 year into fixed-width lines: a blank opening line, a record 60 per
 * reported supplier, one record 70 and twelve records 80. A value that does not fit its field
 * stops the build with a message in problem and leaves the lines incomplete. WriteForm856File does
 * not look at problem, so the caller must do so first.
 */
#include "withholding/Form856.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/FileRewrite.h"
#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/referencetables.h"
#include "shared/runtime.h"
#include "platform/RecordUpdate.h"
#include "shared/sidemark.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int64_t Whole(double v) { return std::int64_t(RoundHalfEven(v)); }

// Signs, blanks and decimal points fail, and so does an empty string, so callers handle an empty
// field before asking.
bool AllDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A numeric field: the whole number padded with zeros; nothing when it is
// negative or does not fit.
std::optional<QString> Numeric(std::int64_t value, int width) {
    // With width 2, 7 becomes 07 and 100 gives nothing.
    if (value < 0) return std::nullopt;
    const QString s = QString::number(value);
    if (s.size() > width) return std::nullopt;
    return PadZeros(s, width);
}

// Record 60's assessing office: name, two blanks and code.
constexpr int kOfficeWidth = 12;

} // namespace

// The result has to be exactly width characters, since a reader of the line finds each field by
// its position.
QString Form856Text(const QString& text, int width) {
    return text.size() >= width ? text.left(width) : PadRight(text, width);
}

Form856Sums PrepareForm856Sums(bool bimonthly) {
    Form856Sums s;
    // One slot more than there are accounts, so that an account number is its own index; slot 0
    // stays unused.
    const std::size_t n = std::size_t(std::max(gLkhCount, 0)) + 1;
    s.gross.assign(n, 0);
    s.tax.assign(n, 0);
    s.vat.assign(n, 0);
    s.balance.assign(n, 0);
    {
        // The group of each account is read once into memory, so the scan of the entries below
        // needs no account read per entry.
        std::vector<std::int16_t> groups(n, -1);
        RecordScanner lkh(gLkhFile, 1, gLkhCount);
        while (const RecLkh* r = lkh.nextAs<RecLkh>()) groups[std::size_t(lkh.number())] = r->group;
        RecordScanner klt(gKltFile, 1, gKltCount);
        while (const RecKlt* r = klt.nextAs<RecKlt>()) {
            if (r->misparlk < 1 || r->misparlk > gLkhCount) continue;
            const QChar mark = r->dbcr.at(0);
            if (!IsSideMark(mark)) continue;
            if (!IsGroupOfKind(groups[std::size_t(r->misparlk)], kKindSuppliers)) continue;
            // The side mark alone decides the direction; the sign of the stored amount is dropped.
            // A credit of 500 and a debit of 300 leave 200 owed to the supplier.
            const double a = std::abs(r->schoomkollelmam);
            s.balance[std::size_t(r->misparlk)] += IsCreditMark(mark) ? a : -a;
        }
    }
    // Marks the months in which an account was already counted, so several payments in one month
    // count as one supplier.
    std::vector<std::array<bool, 13>> counted(n);
    const auto count = [&](std::size_t a, int m) {
        if (counted[a][std::size_t(m)]) return;
        counted[a][std::size_t(m)] = true;
        ++s.monthSuppliers[std::size_t(m)];
    };
    RecordScanner scan(gMakorFile, 2, gMakorCount);
    while (const RecKlk* k = scan.nextAs<RecKlk>()) {
        const int m = k->month;
        if (m < 1 || m > 12 || k->lakoach < 1 || k->lakoach > gLkhCount) continue;
        const std::size_t a = std::size_t(k->lakoach);
        // Smaller records do not set the flag but still enter the sums.
        if (std::abs(k->gross) > 0.6) s.dataFound = true;
        // Unlike the balances, these sums take accounts of any kind; BuildForm856File later passes
        // over those that are not suppliers.
        s.gross[a] += k->gross;
        s.tax[a] += k->tax;
        s.vat[a] += k->vat;
        // When reporting is every two months an odd month goes to the even one after it: 1 to 2,
        // 11 to 12. The odd months of monthGross then stay 0.
        const int folded = bimonthly && m % 2 != 0 ? m + 1 : m;
        s.monthGross[std::size_t(folded)] += k->gross;
        // A payment in an odd month counts for both months, so the even month holds the distinct
        // suppliers of the pair. One paid in January and in February counts once for February.
        if (bimonthly && m % 2 != 0) {
            count(a, m + 1);
            count(a, m);
        } else {
            count(a, m);
        }
    }
    return s;
}

// Month m is record 12 + m, so the year fills records 13 to 24; entry 0 of the result is unused.
// The shared gRecMam is the buffer and is left holding December.
Form102Year ReadForm102() {
    Form102Year y{};
    for (int m = 1; m <= 12; ++m) {
        gMamFile.read(12 + m, gRecMam);
        // The four positions must stay the same as those StoreForm102 writes.
        y[std::size_t(m)] = {gRecMam.at(20), gRecMam.at(8), gRecMam.at(12), gRecMam.at(16)};
    }
    return y;
}

void StoreForm102(const Form102Year& y) {
    for (int m = 1; m <= 12; ++m) {
        const Form102Month& f = y[std::size_t(m)];
        // The callback sets only the four Form 102 fields and leaves the rest of the month record
        // alone.
        UpdateRecord(gMamFile, 12 + m, gRecMam, [&f](RecMam& r) {
            r.at(20) = f.recipients;
            r.at(8) = f.payments;
            r.at(12) = f.tax;
            r.at(16) = f.vat;
        });
    }
}

// Val stops at a comma, so 1,234 would be read as 1 if the separators stayed in.
std::int32_t Form102Value(const QString& cellText) { return CLngRoundOr0(Val(QString(cellText).remove(QChar(',')))); }

// Lists the months with a rounded gross above 0 and Form 102 payments of exactly 0; amounts that
// merely differ are not listed. With two-month reporting the gross sits in the even month, so the
// payments are looked for there. The text is empty when there is nothing to tell.
QString UnreportedMonthsMessage(const Form856Sums& sums, const Form102Year& year) {
    QString lines;
    for (int m = 1; m <= 12; ++m) {
        const std::int64_t gross = Whole(sums.monthGross[std::size_t(m)]);
        if (gross > 0 && year[std::size_t(m)].payments == 0)
            lines += QStringLiteral("בחודש ") + MonthName(m) + QStringLiteral(" ") + QStringLiteral("קיים סכום ברוטו ") +
                     QString::number(gross) + QStringLiteral(" ") + QStringLiteral("שלא דווח בטופס 102") + kCrLf;
    }
    if (lines.isEmpty()) return {};
    return QStringLiteral("נא שים לב!!") + kCrLf + lines + QStringLiteral("יש צורך לבצע תיקון - לשיקולך");
}

bool SenderDetailsComplete() {
    const RecFirma856& f = gRecFirma856;
    return !f.name.isBlank() && !f.street.isBlank() && !f.house.isBlank() && !f.town.isBlank() && !f.contact.isBlank();
}

QString SupplierIdMessage(std::int32_t account, const QString& form) {
    return QStringLiteral("בתיק ספק מספר ") + QString::number(account) + kCrLf +
           QStringLiteral("לא זוהה מספר תיק מס הכנסה או מספר עוסק מורשה") + kCrLf + QStringLiteral("או שהמספר אינו תקין") +
           kCrLf + QStringLiteral("יש לרשום מספר תיק מס הכנסה במקרה של יחיד או חברה") + kCrLf +
           QStringLiteral("או לרשום מספר עוסק מורשה במקרה של שותפות") + kCrLf +
           QStringLiteral("רצוי לוודא בכל תיקי הספקים/ק. משנה שיופיעו בטופס ") + form + kCrLf +
           QStringLiteral("שמוגדר להם לפחות מספר תיק מס הכנסה או מספר עוסק מורשה");
}

Form856File BuildForm856File(const Form856Sums& sums, const Form102Year& year, bool bimonthly) {
    Form856File f;
    const RecHkm& h = gRecHkm;
    const QString deductions = h.TikNikoiim.str();
    // The name is the last eight characters of the deductions file number, and the extension the
    // last three of the tax year: 2023 gives 023.
    f.fileName = deductions.right(8) + QStringLiteral(".") + gShnatMas.right(3);
    f.path = TikFolder() + f.fileName;
    // Starts each record 60, 70 and 80. The file number goes in as stored, neither padded nor cut,
    // so its length shifts all the fields behind it.
    const QString head = deductions + QStringLiteral("96") + gShnatMas;
    f.lines << QString(216, QChar(' '));
    OpenFilePshooma();

    for (std::int32_t s = 1; s <= gLkhCount; ++s) {
        const std::size_t i = std::size_t(s);
        const std::int64_t payments = Whole(sums.gross[i]);
        // Passes over accounts with next to no payments before reading their record. The next test
        // also drops negative sums, so the smallest amount reported is 2.
        if (payments >= -1 && payments <= 1) continue;
        RecLkh a;
        gLkhFile.read(s, a);
        if (!IsGroupOfKind(a.group, kKindSuppliers) || payments <= 1) continue;
        const std::int64_t tax = Whole(sums.tax[i]), vat = Whole(sums.vat[i]), balance = Whole(sums.balance[i]);
        const QString who = QStringLiteral("בספק/ק.משנה מספר ") + QString::number(s) + QStringLiteral(" ");

        const QChar resident = a.residentStatus.at(0);
        const QChar status = a.taxStatus.at(0);
        // Any other status, a blank included, is reported as 1.
        const QChar idKind = status == QChar('2') || status == QChar('3') || status == QChar('5') ? status : QChar('1');
        // Status 3 is identified by its dealer number, all others by the identity number.
        QString idNumber = idKind == QChar('3') ? a.dealerNumber.str() : a.idNumber.str();
        if (resident != QChar('4') && idKind != QChar('5')) {
            // The check gets a copy, so the line carries the number as stored.
            QString checked = idNumber;
            const QString field = idKind == QChar('3') ? QStringLiteral("מספר עוסק מורשה") : QStringLiteral("מספר תעודת זהות");
            if (CheckIdNumber(checked, field, 0) != 0) {
                f.problem = SupplierIdMessage(s);
                return f;
            }
        }
        if (!(Val(a.pshooma.str()) > 0)) {
            f.problem = QStringLiteral("לספק/ק.משנה מספר ") + QString::number(s) + QStringLiteral(" ") +
                        QStringLiteral("לא מוגדר קוד פקיד שומה") + kCrLf + QStringLiteral("נא להגדיר קוד פקיד שומה לספק הנ'ל") +
                        kCrLf + QStringLiteral("ולוודא שמוגדר קוד פקיד שומה לכל הספקים שמדווחים בטופס 856");
            return f;
        }
        QString office;
        const std::int32_t officeNo = std::int32_t(Val(a.pshooma.str()));
        // A number beyond the table leaves the office text empty, and the field is filled by
        // padding alone.
        if (officeNo >= 1 && officeNo <= gPshoomaCount) {
            gPshoomaFile.read(officeNo, gRecPshooma);
            // The code stays whole: a name too long for the field is cut.
            const QString code = gRecPshooma.code();
            // Of the 12 characters two are blanks, so a code of two characters leaves 8 for the
            // name. A code longer than 10 leaves none, hence the floor of 0.
            const int room = std::max<int>(0, kOfficeWidth - 2 - int(code.size()));
            office = gRecPshooma.name().trimmed().left(room).trimmed() + QStringLiteral("  ") + code;
        }
        const QString percent = a.approvedWithholding.trimmed(), type = a.withholdingType.trimmed();
        // A debit balance is reported as 0. The account number is not tested below, because it is
        // positive and has at most ten digits, which fit in 14.
        const auto pay = Numeric(payments, 11), taxField = Numeric(tax, 9), vatField = Numeric(vat, 8),
                   credit = Numeric(balance > 0 ? balance : 0, 8), number = Numeric(s, 14);
        // An empty percentage counts as 00. Only whole numbers up to 99 pass: 100 does not fit and
        // 12.5 is not all digits, and both end in the message below.
        const auto pct = percent.isEmpty() ? std::optional<QString>(QStringLiteral("00"))
                         : AllDigits(percent) ? Numeric(percent.toLongLong(), 2) : std::nullopt;
        const auto typeField = type.isEmpty() ? std::optional<QString>(QStringLiteral("00"))
                               : AllDigits(type) ? Numeric(type.toLongLong(), 2) : std::nullopt;
        QString bad;
        if (!pay) bad = QStringLiteral("סכום התשלומים ") + QString::number(payments);
        else if (!taxField) bad = QStringLiteral("סכום המס שנוכה ") + QString::number(tax);
        else if (!vatField) bad = QStringLiteral("סכום המע\"מ ") + QString::number(vat);
        else if (!credit) bad = QStringLiteral("היתרה לזכות ") + QString::number(balance);
        else if (!pct) bad = QStringLiteral("אחוז הניכוי המאושר ") + percent;
        else if (!typeField) bad = QStringLiteral("סוג הניכוי ") + type;
        // Must come before the line is put together, which dereferences the optional fields
        // without testing them.
        if (!bad.isEmpty()) {
            f.problem = who + bad + QStringLiteral(" אינו מתאים לשדה שלו בטופס 856") + kCrLf +
                        QStringLiteral("נא בדוק ותקן את הנתונים");
            return f;
        }
        // The name goes out with its characters in reverse order. Trimming first keeps blanks at
        // its end from leading the field.
        QString name = a.name.trimmed();
        std::reverse(name.begin(), name.end());
        QString line = head;
        line += resident == QChar('2') || resident == QChar('4') ? QString(resident) : QStringLiteral("0");
        line += QString(idKind) + Form856Text(idNumber, 9) + *number;
        line += Form856Text(name, 22);
        line += Form856Text(a.street.trimmed() + QStringLiteral(" ") + a.houseNumber.trimmed(), 21);
        line += Form856Text(a.town.trimmed(), 13);
        line += *pay + *taxField + *vatField + *credit + *pct;
        line += Form856Text(office, kOfficeWidth);
        line += Form856Text(a.occupation.trimmed(), 14);
        // The fields after the head add up to 201 characters, so a head of 15 gives the 216 of the
        // opening line.
        line += QString(52, QChar(' ')) + *typeField + QStringLiteral("60");
        f.lines << line;
        ++f.rec60Count;
        // Only what is reported counts in the total of the credit balances.
        if (balance > 0) f.creditBalanceTotal += balance;
    }

    // Record 70.
    for (int m = 1; m <= 12; ++m) {
        // These totals come from the Form 102 figures and not from the records 60, whose own sums
        // may differ; only the credit total and the record count come from the loop above.
        f.paymentsTotal += year[std::size_t(m)].payments;
        f.taxTotal += year[std::size_t(m)].tax;
        f.vatTotal += year[std::size_t(m)].vat;
    }
    const QChar kind = h.KodSoogEsek.at(0);
    f.payerKind = kind == QChar('0') || kind == QChar('5')   ? QChar('1')
                  : kind == QChar('3')                        ? QChar('3')
                  : kind == QChar('1') || kind == QChar('4') ? QChar('4')
                                                              : QChar('2');
    // Only the digits are kept and then padded: 12-345 becomes 0000012345.
    QString phone;
    for (QChar c : h.Tel1.trimmed())
        if (c >= u'0' && c <= u'9') phone += c;
    const auto credit = Numeric(f.creditBalanceTotal, 11), phoneField = Numeric(phone.isEmpty() ? 0 : phone.toLongLong(), 10),
               payments = Numeric(f.paymentsTotal, 12), tax = Numeric(f.taxTotal, 10), vat = Numeric(f.vatTotal, 9),
               count = Numeric(f.rec60Count, 6);
    // The length of the phone is tested apart because the conversion hides it: eleven digits that
    // start with 0 would fit into ten as a number, and a number too long to convert becomes 0.
    if (!credit || !phoneField || phone.size() > 10 || !payments || !tax || !vat || !count) {
        f.problem = QStringLiteral("סכומי טופס 102 או מספר הטלפון של העסק אינם מתאימים לשדות רשומה 70 בטופס 856") + kCrLf +
                    QStringLiteral("נא בדוק ותקן את הנתונים");
        return f;
    }
    // With an income-tax file number of nine characters, which is written as stored, the part
    // after the head has 201 characters here too.
    QString r70 = head + QStringLiteral("   ") + QStringLiteral("00") + QString(f.payerKind) + h.TikMasHachnasa.str();
    r70 += QString(12, QChar('0')) + QString(10, QChar('0')) + *credit + *phoneField + QString(28, QChar(' '));
    r70 += *payments + *tax + *vat + QStringLiteral("000000000") + *count + *count;
    r70 += Form856Text(h.Email.str(), 40) + QString(10, QChar(' ')) + QStringLiteral("הקידב") + QString(6, QChar(' ')) +
           QStringLiteral("70");
    f.lines << r70;

    // Records 80.
    for (int m = 1; m <= 12; ++m) {
        const Form102Month& g = year[std::size_t(m)];
        const auto recipients = Numeric(g.recipients, 6), pay = Numeric(g.payments, 12), t = Numeric(g.tax, 12),
                   v = Numeric(g.vat, 12);
        // Form 102 values are typed by the user and may be negative, so each month is tested
        // before its fields are dereferenced.
        if (!recipients || !pay || !t || !v) {
            f.problem = QStringLiteral("נתוני טופס 102 לחודש ") + MonthName(m) +
                        QStringLiteral(" אינם מתאימים לשדות רשומה 80 בטופס 856 (מספרים שליליים או גדולים מדי)") + kCrLf +
                        QStringLiteral("נא בדוק ותקן את הנתונים");
            return f;
        }
        QString r80 = head + PadZeros(qint64(m), 2);
        // With two-month reporting an odd month sends no recipients, but its amounts go out as
        // they stand in the year.
        r80 += bimonthly && m % 2 != 0 ? QStringLiteral("000000") : *recipients;
        r80 += *pay + *t + *v + QString(155, QChar('0')) + QStringLiteral("80");
        f.lines << r80;
    }
    return f;
}

// The last line ends in CR LF as well. The Windows-1255 code page has one byte per character, so
// field widths counted in characters hold in the file.
WrittenFile WriteForm856File(const Form856File& file) {
    QString text;
    for (const QString& l : file.lines) text += l + kCrLf;
    return WriteFileAtomically(file.path, ToCp1255(text));
}

} // namespace kem
