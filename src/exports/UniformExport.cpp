/*
 * Writes a business's books as a fixed-width data file, BKMVDATA.TXT, with a zipped copy and a
 * summary file, INI.TXT. LoadExportTotals reads the accounts and movements and sums debit and
 * credit per account; RunFullExport then writes the opening record, journal, accounts, documents,
 * payments and closing record, and commits the files. UniformJournalLines splits a movement into
 * lines for both the totals and the journal records, so the two agree. UniformRun carries the
 * writer, counters, identity and held documents through the steps, so their order matters:
 * documents are noted before the journal, and the summary is built after the last record.
 */
#include "exports/UniformExport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <random>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "issuing/mdlMismachim.h"
#include "masterdata/mdlCountries.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "shared/amounts.h"
#include "shared/custbalance.h"
#include "shared/mdlFunctions.h"
#include "shared/mdlZip.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {

// Decides the side of an account's line: for these types a positive amount is a credit, for the
// others a debit. It also decides whether the movement's VAT is sales VAT or input VAT.
bool IncomeSide(int t) { return t == 1 || t == 4 || t == 5; }

QByteArray Cp(const char16_t* text) { return ToCp1255(QString::fromUtf16(text)); }

} // namespace

// The keys of the trial balance's VAT rows: one form of each key in the
// journal lines, the account records and the balances-only run.
QByteArray SalesVatKey() { return ToCp1255(QStringLiteral("מעמ עס")); }
QByteArray InputVatKey() { return ToCp1255(QStringLiteral("מעמ תש")); }

namespace {

// Packs type and number into one value, the type in the upper 32 bits and the number in the lower
// 32, so number 7 of two different types gives two different keys. The number is cut to 32 bits
// here, so callers must check its range first.
std::uint64_t DocumentKey(int docType, std::int64_t number) {
    return std::uint64_t(std::uint32_t(docType)) << 32 | std::uint32_t(number);
}

} // namespace

// A number outside 0 to UINT32_MAX is ignored, because DocumentKey would cut it: 4294967297 would
// be held as document 1. holdsDocument applies the same range, so such a number is reported as not
// held.
void UniformRun::holdDocument(int type, std::int64_t number) {
    if (number >= 0 && number <= UINT32_MAX) documents.insert(DocumentKey(type, number));
}

bool UniformRun::holdsDocument(int type, std::int64_t number) const {
    return number >= 0 && number <= UINT32_MAX && documents.count(DocumentKey(type, number)) != 0;
}

void BeginUniformRecord(UniformRun& run, const char* code, std::int32_t number) {
    UniformWriter& w = *run.data;
    w.raw(code);
    w.digits(number, 9);
    w.raw(run.vatNumber);
}

namespace {

void Begin(UniformRun& run, const char* code, std::int32_t number) { BeginUniformRecord(run, code, number); }

// The business's company registrar number: a company's number is its VAT
// (dealer) number; other kinds of business have none.
QByteArray RegistrarNumber() {
    const QString kind = gRecHkm.KodSoogEsek.str();
    if (kind == QStringLiteral("0") || kind == QStringLiteral("5")) return gRecHkm.OsekMorshe.rawBytes().toByteArray();
    return QByteArray(9, '0');
}

} // namespace

// Tells whether the index account gets a journal line of its own. The test for a != 0 keeps
// account 0 from matching a system account number that is itself 0.
bool UniformOwnLineAccount(int type, std::int32_t a) {
    // The tax withheld is on the tax-withheld account as the money received
    // is on the cash account, whatever document withheld it.
    return (type >= 1 && type <= 5) || (a != 0 && (a == gSysAccKupa || a == gSysAccKzmanit || a == gSysAccMasMakor));
}

// Fills at most three lines (account, VAT, customer) and returns how many, 0 when the movement's
// account is outside the index. For an income account of type 1 with a total of 117 and VAT of 17,
// the account is credited 100 and sales VAT 17; if CustomerSideAmount gives 117, the customer is
// debited 117.
int UniformJournalLines(const ExportTotals& t, const RecKlt& m, UniformJournalLine (&lines)[3]) {
    const int a = m.misparindex;
    if (a < 1 || a >= int(t.indTypes.size())) return 0;
    const int type = t.indTypes[std::size_t(a)];
    const bool income = IncomeSide(type);
    const double amount = m.schoomkollelmam, vat = m.schoommam;
    int n = 0;
    // An income account and the sales VAT are credited by a positive
    // amount, the other accounts debited; a negative amount is a line of
    // the other side.
    const auto line = [&](UniformJournalLine::Account account, std::int32_t number, double v) {
        // An amount under the tolerance gives no line, so the position in the array does not tell
        // which account a line is for; readers must look at its account field.
        if (!AmountReachesTolerance(v)) return;
        // The line holds the absolute amount and the side separately: -50 on an income account
        // becomes a debit of 50, and on an expense account a credit of 50.
        lines[n++] = {account, number, v >= 0 ? income : !income, std::fabs(v)};
    };
    if (UniformOwnLineAccount(type, a)) line(UniformJournalLine::Account::Index, a, amount - vat);
    // The VAT line is tried even when the account has no line of its own. Its number is 0, since
    // the VAT accounts have no place in the index.
    line(income ? UniformJournalLine::Account::SalesVat : UniformJournalLine::Account::InputVat, 0, vat);
    // The customer's line as its ledger card reads it, on every account: the
    // charge of a transaction account too, which a tax invoice/receipt
    // paying it settles.
    const int c = m.misparlk;
    // The size check also covers an empty lkhDebit, as it is when the customer index has no
    // records. A customer number outside the index leaves the movement without a customer line.
    double side = 0;
    if (c >= 1 && c <= gLkhCount && c < int(t.lkhDebit.size()) && CustomerSideAmount(m, side) &&
        AmountReachesTolerance(side))
        lines[n++] = {UniformJournalLine::Account::Customer, c, side < 0, std::fabs(side)};
    return n;
}

// Reads the index accounts first and the movements second, because UniformJournalLines needs the
// type of each account to choose the side. It also sets the globals gIndTypes, gKltFirstMonth and
// gKltLastMonth.
ExportTotals LoadExportTotals() {
    ExportTotals t;
    // Record numbers start at 1, so the arrays have one more element than there are records and
    // are indexed by record number directly.
    const std::size_t ind = std::size_t(std::max(gIndCount, 0)) + 1;
    t.indTypes.assign(ind, 0);
    t.indCodes.assign(ind, QByteArray(8, ' '));
    t.indDebit.assign(ind, 0);
    t.indCredit.assign(ind, 0);
    if (gLkhCount > 0) {
        t.lkhDebit.assign(std::size_t(gLkhCount) + 1, 0);
        t.lkhCredit.assign(std::size_t(gLkhCount) + 1, 0);
    }
    {
        RecordScanner scan(gIndFile, 1, gIndCount);
        while (const RecInd* r = scan.nextAs<RecInd>()) {
            const char c = r->type.bytes[0];
            // A type that is not a digit becomes 0, which is neither an income type nor a type
            // with a line of its own.
            t.indTypes[std::size_t(scan.number())] = (c >= '0' && c <= '9') ? c - '0' : 0;
            t.indCodes[std::size_t(scan.number())] = r->key.rawBytes().toByteArray();
        }
    }
    gIndTypes = t.indTypes;
    RecordScanner scan(gKltFile, 1, gKltCount);
    while (const RecKlt* r = scan.nextAs<RecKlt>()) {
        const std::int32_t n = scan.number();
        if (n == 1)
            gKltFirstMonth = r->chodesh;
        else if (n == gKltCount)
            gKltLastMonth = r->chodesh;
        const int a = r->misparindex;
        // A movement whose account is outside the index adds nothing to the VAT sums or the
        // account totals, just as UniformJournalLines returns no lines for it.
        if (a < 1 || a > gIndCount) continue;
        (IncomeSide(t.indTypes[std::size_t(a)]) ? t.salesVatSum : t.inputVatSum) += r->schoommam;
        UniformJournalLine lines[3];
        const int count = UniformJournalLines(t, *r, lines);
        for (int i = 0; i < count; ++i) {
            const UniformJournalLine& l = lines[i];
            // Index for the per-account arrays, meaningful for the Index and Customer cases; the
            // VAT lines carry 0 and use single totals instead.
            const std::size_t k = std::size_t(l.number);
            // Each line as its record writes it, to the agora.
            const double v = UniformAgorot(l.amount) / 100.0;
            switch (l.account) {
            case UniformJournalLine::Account::Index: (l.credit ? t.indCredit[k] : t.indDebit[k]) += v; break;
            case UniformJournalLine::Account::SalesVat: (l.credit ? t.salesVatCredit : t.salesVatDebit) += v; break;
            case UniformJournalLine::Account::InputVat: (l.credit ? t.inputVatCredit : t.inputVatDebit) += v; break;
            case UniformJournalLine::Account::Customer: (l.credit ? t.lkhCredit[k] : t.lkhDebit[k]) += v; break;
            }
        }
    }
    return t;
}

// The opening record is always number 1. Its primaryId appears again in Z900 and in the summary
// file, which ties the parts of one run together.
void WriteA100(UniformRun& run) {
    Begin(run, "A100", 1);
    UniformWriter& w = *run.data;
    w.digits(run.primaryId, 15);
    w.raw("&OF1.31&");
    w.fill(50);
    w.endRecord();
}

void WriteZ900(UniformRun& run) {
    // Counted before it is written, so the total in the closing record includes the closing record
    // itself.
    ++run.recordNumber;
    Begin(run, "Z900", run.recordNumber);
    UniformWriter& w = *run.data;
    w.digits(run.primaryId, 15);
    w.raw("&OF1.31&");
    w.digits(run.recordNumber, 15);
    w.fill(50);
    w.endRecord();
}

namespace {


void PrepareYearDates(UniformRun& run) {
    // The dates are built once per tax year and kept in the run, since WriteB100 calls this for
    // each line it writes.
    if (run.datesYear == gShnatMasNum) return;
    run.datesYear = gShnatMasNum;
    // Forced to exactly four characters, because the copies below take eight bytes from the year
    // joined to the month and day.
    const QByteArray year = gShnatMas.toLatin1().leftJustified(4, '0', true);
    for (int m = 1; m <= 12; ++m) {
        const QByteArray end = year + MonthEnd(gShnatMasNum, m);
        std::memcpy(run.monthEnd[std::size_t(m)].data(), end.constData(), 8);
        // The 10th of the following month: for 2024, month 3 gives 101 + 3 = 104, whose last two
        // digits make 20240410. December moves to the next year, 20250110.
        const QByteArray tenth = m < 12 ? year + QByteArray::number(101 + m).right(2) + "10"
                                        : QByteArray::number(gShnatMasNum + 1).rightJustified(4, '0') + "0110";
        std::memcpy(run.nextTenth[std::size_t(m)].data(), tenth.constData(), 8);
    }
    // An entry month outside 1..12 takes the year's end.
    run.monthEnd[0] = run.monthEnd[12];
    run.nextTenth[0] = run.nextTenth[12];
}

} // namespace

namespace {

// Fields 1357 and 1358: the movement's reference and the type of its
// document (the kind its line carries, a payment or a deposit line as much as
// a document's line). A movement of an issued document that the file holds
// names it as its C100 record does (the document number in 20 digits,
// whatever zeros the reference was typed with) with its type; any other
// reference is written as it stands, of no document type ("000"); a blank
// one has no data.
void WriteReference(UniformWriter& w, const UniformRun& run, const RecKlt& m) {
    // A type code of 0 means the movement's kind has no document type, and the reference is then
    // written as text.
    const int docType = UniformDocTypeCode(MismachKindOfMovement(m.soogmismach));
    const QByteArrayView ref = m.asmachta.trimmedBytes();
    qint64 number = 0;
    // The limit of 18 digits keeps the number built below within a qint64.
    bool digits = docType != 0 && !ref.isEmpty() && ref.size() <= 18;
    for (qsizetype i = 0; digits && i < ref.size(); ++i) {
        const char c = ref[i];
        digits = c >= '0' && c <= '9';
        number = number * 10 + (c - '0');
    }
    // Leading zeros are gone by now, so a reference typed as 0007 matches held document 7. Both
    // the type and the number must match; the same number under another type is written as plain
    // text with type 000.
    if (digits && run.holdsDocument(docType, number)) {
        w.documentNumber(number);
        w.digits(docType, 3);
        return;
    }
    if (ref.isEmpty())
        w.fill(20);
    else
        w.text(ref, 20);
    w.raw("000");
}

} // namespace

// Writes one journal line. The caller passes the amount with its side already settled in credit,
// and must write the lines of one movement one after another so that they are numbered correctly.
void WriteB100(UniformRun& run, const RecKlt& m, std::int32_t movementNumber, QByteArrayView key, bool credit,
               double amount, char sign) {
    PrepareYearDates(run);
    // sectionCounter restarts between sections, while recordNumber runs through the whole file up
    // to the closing record.
    ++run.sectionCounter;
    ++run.recordNumber;
    ++run.countB100;
    // Line numbers restart at 1 with each new movement: a movement with three lines gets 1, 2 and
    // 3, and the next begins at 1 again.
    if (movementNumber != run.lastMovement) {
        run.lastMovement = movementNumber;
        run.movementLine = 0;
    }
    ++run.movementLine;
    UniformWriter& w = *run.data;
    w.setMovement(movementNumber);
    Begin(run, "B100", run.sectionCounter);
    w.digits(movementNumber, 10);
    w.digits(run.movementLine, 5);
    w.raw("00000000");
    w.fill(15);
    WriteReference(w, run, m);
    w.fill(20);
    w.raw("000");
    w.text(m.pratim.trimmedBytes(), 50);
    // Slot 0 of both date tables holds December's dates, so a month such as 0 or 13 still gives a
    // complete date.
    const std::size_t month = m.chodesh >= 1 && m.chodesh <= 12 ? std::size_t(m.chodesh) : 0;
    w.raw(QByteArrayView(run.monthEnd[month].data(), 8));
    w.date(m.date.rawBytes());
    w.text(key, 15);
    w.fill(15);
    w.raw(credit ? '2' : '1');
    // 1367: a currency code goes only with an amount in foreign currency (1369).
    w.blanks(3);
    w.amount(amount, sign);
    w.raw("+00000000000000" "+00000000000");
    w.fill(10 + 10 + 7);
    // Entry date: the movement's date when one was stored, else the 10th of
    // the month after the entry month.
    if (m.writtenDate.trimmedBytes().size() == 8) {
        const char* d = m.date.bytes;
        // Turns day, month, year into year, month, day: 15032024 becomes 20240315.
        const char entry[8] = {d[4], d[5], d[6], d[7], d[2], d[3], d[0], d[1]};
        w.raw(QByteArrayView(entry, 8));
    } else {
        w.raw(QByteArrayView(run.nextTenth[month].data(), 8));
    }
    w.blanks(9);
    w.fill(25);
    w.endRecord();
}

namespace {

// The description of the trial-balance code of a balance-sheet account of
// the customer index (groups 1001 to 1016).
QString BalanceSectionName(int code) {
    // Position 0 is group 1001, so group 1007 reads position 6. The names must stay in group
    // order, and a new one needs the range check below widened with it.
    static const char16_t* const names[] = {u"המחאות לגביה",       u"מוסדות",          u"המחאות לפרעון",      u"עובדים",
                                            u"בעלי מניות",         u"מס ערך מוסף חו'ז", u"חייבים וזכאים שונים",
                                            u"עתודה לפיצויי פרישה", u"ייעודה לפיצויי פרישה", u"הון מניות",
                                            u"י.פ. רווח והפסד",    u"הוצאות מראש",      u"קופה ובנקים",
                                            u"עלות רכוש קבוע",     u"פחת נצבר ר.ק.",    u"מס הכנסה חברה"};
    return code >= 1001 && code <= 1016 ? QString::fromUtf16(names[code - 1001]) : QString();
}

} // namespace

// The form decides which record is needed: an index account needs ind and a customer-index account
// needs lkh, as both are read without a null check. The VAT forms use neither, and the cash form
// accepts a null ind.
void WriteB110(UniformRun& run, B110AccountForm form, const RecInd* ind, const RecLkh* lkh, std::int32_t number,
               double debitTotal, double creditTotal) {
    ++run.sectionCounter;
    ++run.recordNumber;
    ++run.countB110;
    UniformWriter& w = *run.data;
    // Numbered by recordNumber, the position in the whole file, and not by sectionCounter as the
    // journal lines are.
    Begin(run, "B110", run.recordNumber);
    const int t = form == B110AccountForm::IndexAccountForm && ind ? (ind->type.bytes[0] >= '0' && ind->type.bytes[0] <= '9'
                                                                           ? ind->type.bytes[0] - '0'
                                                                           : 0)
                                                                   : 0;
    const int group = lkh ? lkh->group : 0;
    // Account key and name.
    switch (form) {
    case B110AccountForm::IndexAccountForm: {
        w.setOwner(u"חשבון %1 באינדכס הכנסות והוצאות", number);
        w.text(ind->key.trimmedBytes(), 15);
        const QByteArrayView name = ind->name.trimmedBytes();
        // The test looks at the raw bytes, so a NUL anywhere in the stored name makes the whole
        // field blank.
        if (QByteArrayView(ind->name.rawBytes()).contains('\0'))
            w.blanks(50);
        else
            w.text(name, 50);
        break;
    }
    case B110AccountForm::SalesVatForm:
        w.text(SalesVatKey(), 15);
        w.text(Cp(u"מעמ עסקאות"), 50);
        break;
    case B110AccountForm::InputVatForm:
        w.text(InputVatKey(), 15);
        w.text(Cp(u"מעמ תשומות"), 50);
        break;
    case B110AccountForm::LkhAccountForm:
        w.setOwner(u"חשבון %1 באינדכס לקוחות,ספקים,בנקים", number);
        w.text(lkh->code.trimmedBytes(), 15);
        w.text(lkh->name.trimmedBytes(), 50);
        break;
    case B110AccountForm::CashAccountForm:
        // The key its journal lines carry: the cash account's own.
        if (ind && !ind->key.trimmedBytes().isEmpty())
            w.text(ind->key.trimmedBytes(), 15);
        else
            w.text(Cp(u"קופה"), 15);
        w.text(Cp(u"קופה"), 50);
        break;
    }
    // Trial-balance code and description.
    const char16_t* code = u"";
    // Types without a case below, such as 0, keep both texts empty.
    const char16_t* desc = u"";
    QString balanceCode, balanceDesc;
    switch (form) {
    case B110AccountForm::IndexAccountForm:
        // Tested before the type, so the tax-withheld account gets its own code whatever type it
        // has. The break leaves the outer switch and skips the choice by type.
        if (gSysAccMasMakor != 0 && number == gSysAccMasMakor) {
            code = u"מס במקור", desc = u"מס הכנסה שנוכה במקור";
            break;
        }
        switch (t) {
        case 1:
        case 5: code = u"הכנסות", desc = u"הכנסות רגילות"; break;
        case 2: code = u"הוצאות", desc = u"הוצאות רגילות"; break;
        case 3: code = u"ר.קבוע", desc = u"רכישות רכוש קבוע"; break;
        case 4: code = desc = u"הכנסות שונות"; break;
        case 6: code = desc = u"הכנסות פרטיות"; break;
        case 7: code = desc = u"הוצאות פרטיות"; break;
        default: break;
        }
        break;
    case B110AccountForm::SalesVatForm: code = u"מעמ עסקאות", desc = u"מעמ על עסקאות"; break;
    case B110AccountForm::InputVatForm: code = u"מעמ תשומות", desc = u"מעמ על תשומות"; break;
    case B110AccountForm::LkhAccountForm:
        // The tests run in rising order and each relies on the one before: 501 to 900 are
        // suppliers, 901 to 950 banks, 951 to 999 card companies, and anything above is a
        // balance-sheet account.
        if (group >= 0 && group <= 500) code = desc = u"לקוחות";
        else if (group <= 900) code = u"ספקים וק. משנה", desc = u"ספקים וקבלני משנה";
        else if (group <= 950) code = desc = u"בנקים";
        else if (group <= 999) code = u"חברות כ.א.", desc = u"חברות כרטיסי אשראי";
        else {
            // A balance-sheet account: its group, or sundry debtors and
            // creditors for a group without a name.
            const int section = group >= 1001 && group <= 1016 ? group : 1007;
            balanceCode = QString::number(section);
            balanceDesc = BalanceSectionName(section);
        }
        break;
    case B110AccountForm::CashAccountForm: code = desc = u"קופה"; break;
    }
    // balanceCode is filled only for balance-sheet accounts, so an empty one means the fixed texts
    // apply.
    if (balanceCode.isEmpty()) {
        w.text(Cp(code), 15);
        w.text(Cp(desc), 30);
    } else {
        w.text(balanceCode, 15);
        w.text(balanceDesc, 30);
    }
    if (form == B110AccountForm::LkhAccountForm) {
        w.text(lkh->street.trimmedBytes(), 50);
        w.text(lkh->houseNumber.trimmedBytes(), 10);
        w.text(lkh->town.trimmedBytes(), 30);
        w.text(lkh->zip.trimmedBytes(), 8);
        // A country number outside the table counts as Israel. The result is kept in the run
        // because the classification further down reads countryCode to tell local accounts from
        // foreign ones.
        const int i = lkh->country;
        if (i >= 1 && i <= kCountryCount) {
            run.countryName = CountryName(i).trimmed();
            run.countryCode = CountryCode(i);
        } else {
            run.countryName = QStringLiteral("ישראל");
            run.countryCode = QStringLiteral("IL");
        }
        w.text(run.countryName, 30);
        w.text(run.countryCode, 2);
    } else {
        w.fill(50);
        w.fill(10);
        w.fill(30);
        w.fill(8);
        w.fill(30);
        w.fill(2);
    }
    w.fill(15);
    w.raw("+00000000000000");
    // A total below zero keeps its minus inside the field's sign.
    w.amount(debitTotal, debitTotal < 0 ? '-' : '+');
    w.amount(creditTotal, creditTotal < 0 ? '-' : '+');
    int cls = 0;
    switch (form) {
    case B110AccountForm::IndexAccountForm:
        // Type 3 has a fixed code whatever the account stores. Type 5 uses its fixed code only
        // when none is stored, and the other types take the stored code as it is.
        cls = t == 3 ? 8090 : (t == 5 && ind->code6111 == 0) ? 5290 : ind->code6111;
        break;
    case B110AccountForm::LkhAccountForm: {
        const bool il = run.countryCode == QStringLiteral("IL");
        // The same group ranges as for the trial-balance code, each split by country except the
        // card companies. A balance-sheet account, group 1000 and up, keeps 0.
        if (group >= 0 && group <= 500) cls = il ? 7310 : 7320;
        else if (group <= 900) cls = il ? 9210 : 9220;
        else if (group <= 950) cls = il ? 7110 : 7120;
        else if (group <= 999) cls = 7360;
        break;
    }
    case B110AccountForm::CashAccountForm: cls = 7110; break;
    default: break;
    }
    w.digits(cls, 4);
    if (form == B110AccountForm::LkhAccountForm)
        w.numeric(lkh->dealerNumber.rawBytes(), 9);  // 1419: zeros when none is stored
    else
        w.raw("000000000");
    w.fill(7);
    w.raw("+00000000000000");
    w.blanks(3);  // 1423: no foreign-currency balance, no currency
    w.fill(16);
    w.endRecord();
}

// Splits the movements again with the same UniformJournalLines that built the totals, so the
// accounts' debit and credit match the lines written here. The totals must come from
// LoadExportTotals on the same data.
void WriteJournalSection(UniformRun& run, const ExportTotals& totals) {
    // The keys of the customer index, read once.
    std::vector<QByteArray> customerKeys(std::size_t(std::max(gLkhCount, 0)) + 1);
    {
        RecordScanner accounts(gLkhFile, 1, gLkhCount);
        while (const RecLkh* c = accounts.nextAs<RecLkh>())
            customerKeys[std::size_t(accounts.number())] = c->code.trimmedBytes().toByteArray();
    }
    const QByteArray salesVat = SalesVatKey(), inputVat = InputVatKey();
    RecordScanner scan(gKltFile, 1, gKltCount);
    while (const RecKlt* r = scan.nextAs<RecKlt>()) {
        UniformJournalLine lines[3];
        const int n = UniformJournalLines(totals, *r, lines);
        // A movement without lines leaves no record, so movement numbers in the file may have
        // gaps.
        if (n == 0) continue;
        gLoop = scan.number();
        for (int i = 0; i < n; ++i) {
            const UniformJournalLine& l = lines[i];
            // Only a view: it points into totals, customerKeys or the two VAT keys, which outlive
            // the loop.
            QByteArrayView key;
            switch (l.account) {
            case UniformJournalLine::Account::Index:
                key = QByteArrayView(totals.indCodes[std::size_t(l.number)]).trimmed();
                break;
            case UniformJournalLine::Account::SalesVat: key = salesVat; break;
            case UniformJournalLine::Account::InputVat: key = inputVat; break;
            case UniformJournalLine::Account::Customer: key = customerKeys[std::size_t(l.number)]; break;
            }
            // The sign is always plus because the amount is already absolute; a negative movement
            // shows as a line on the opposite side.
            WriteB100(run, *r, scan.number(), key, l.credit, l.amount, '+');
        }
    }
}

// Goes through the index accounts, then the two VAT accounts, then the customer index. Accounts
// that lines can name are written with the totals those lines add up to.
void WriteAccountSection(UniformRun& run, const ExportTotals& totals) {
    RecordScanner scan(gIndFile, 1, gIndCount);
    while (const RecInd* r = scan.nextAs<RecInd>()) {
        const std::int32_t n = scan.number();
        const std::size_t k = std::size_t(n);
        gLoop = n;
        // The cash account is written even with no movements, unlike the other index accounts,
        // which need a total other than zero.
        if (n == gSysAccKupa) {
            WriteB110(run, B110AccountForm::CashAccountForm, r, nullptr, n, totals.indDebit[k], totals.indCredit[k]);
            continue;
        }
        if (UniformOwnLineAccount(totals.indTypes[k], n) && (totals.indDebit[k] != 0 || totals.indCredit[k] != 0))
            WriteB110(run, B110AccountForm::IndexAccountForm, r, nullptr, n, totals.indDebit[k], totals.indCredit[k]);
    }
    // Both VAT accounts are written even when their totals are zero.
    WriteB110(run, B110AccountForm::SalesVatForm, nullptr, nullptr, 0, totals.salesVatDebit, totals.salesVatCredit);
    WriteB110(run, B110AccountForm::InputVatForm, nullptr, nullptr, 0, totals.inputVatDebit, totals.inputVatCredit);
    // The customers, suppliers, banks and card companies; a balance-sheet
    // account of the customer index when journal lines name it.
    RecordScanner accounts(gLkhFile, 1, gLkhCount);
    while (const RecLkh* r = accounts.nextAs<RecLkh>()) {
        const std::int32_t n = accounts.number();
        gLoop = n;
        // The arrays are empty when the customer index had no records as the totals were loaded,
        // so the index is checked before each read.
        const double debit = n < int(totals.lkhDebit.size()) ? totals.lkhDebit[std::size_t(n)] : 0;
        const double credit = n < int(totals.lkhCredit.size()) ? totals.lkhCredit[std::size_t(n)] : 0;
        // Groups up to 999 are listed even without movements; group 1003 with no debit and no
        // credit is left out.
        if (r->group <= 999 || debit != 0 || credit != 0)
            WriteB110(run, B110AccountForm::LkhAccountForm, nullptr, r, n, debit, credit);
    }
}

// Builds the summary in memory and returns its bytes. Call it after the closing record is written,
// since it takes the final record total and the count of each record type from the run.
QByteArray UniformIniFile(const UniformRun& run, const QString& folderShown) {
    UniformWriter w;
    const UniformIdentity id = ReadUniformIdentity();
    w.raw("A000");
    w.fill(5);
    w.digits(run.recordNumber, 15);
    w.raw(run.vatNumber);
    w.digits(run.primaryId, 15);
    w.raw("&OF1.31&");
    // Padded on the left with zeros to the full width, so 123 becomes 00000123.
    w.text(id.softwareRegistrationNumber.rightJustified(8, u'0'), 8);
    w.text(QStringLiteral("תבלית"), 20);
    w.text(QStringLiteral("2.00"), 20);
    w.text(id.manufacturerVatNumber.rightJustified(9, u'0'), 9);
    w.text(id.manufacturerName, 20);
    w.raw("1");
    w.text(folderShown, 50);
    w.raw("1");
    w.raw("0");
    w.raw(RegistrarNumber());
    // A file number that is blank or not numeric converts to 0.
    w.digits(qint64(gRecHkm.TikNikoiim.trimmed().toLongLong()), 9);
    w.fill(10);
    w.text(gRecHkm.ShamHevra.trimmedBytes().first(std::min<qsizetype>(50, gRecHkm.ShamHevra.trimmedBytes().size())), 50);
    w.text(gRecHkm.Street.trimmedBytes(), 50);
    w.text(gRecHkm.MisparBait.trimmedBytes(), 10);
    w.text(gRecHkm.Town.trimmedBytes(), 30);
    w.text(gRecHkm.Mikood.trimmedBytes(), 8);
    w.raw(gShnatMas.toLatin1());
    w.raw("00000000");
    w.raw("00000000");
    w.raw(run.started.date().toString(QStringLiteral("yyyyMMdd")).toLatin1());
    w.raw(run.startTime.toLatin1());
    w.raw("0");
    w.raw("1");
    w.text(QByteArrayView("ZIP"), 20);
    w.raw("ILS");
    w.raw("0");
    // Field 1035, reserved: the record is 466 characters in both runs.
    w.blanks(46);
    w.endRecord();
    const struct {
        const char* code;
        std::int32_t count;
    } counts[] = {{"B100", run.countB100}, {"B110", run.countB110}, {"C100", run.countC100},
                  {"D110", run.countD110}, {"D120", run.countD120}, {"M100", 0}};
    // One short record per record type follows the main one, also for types with a count of 0.
    for (const auto& c : counts) {
        w.raw(c.code);
        w.digits(c.count, 15);
        w.endRecord();
    }
    return w.pending();
}

// Takes the dealer number, or the identity number when the first is blank, stands for no number,
// or converts to 0, as text with letters does. 12345678 is returned as 012345678; an empty result
// makes StartUniformRun refuse the run.
QByteArray UniformBusinessNumber() {
    for (const QString& n : {gRecHkm.OsekMorshe.trimmed(), gRecHkm.TeudatZehoot.trimmed()}) {
        if (n.isEmpty() || StandsForNoNumber(n) || n.toLongLong() == 0) continue;
        return n.rightJustified(9, u'0').toLatin1();
    }
    return {};
}

// For number 012345678 on 5 March 2024 at 14:07, with drive C, this gives
// C:\OPENFRMT\01234567.24\03051407. The year is that of the run, not the tax year, and runs within
// one minute share a folder.
QString UniformFolder(const QByteArray& businessNumber, const QDateTime& now) {
    return QString(gDrive.left(1)) + QStringLiteral(":\\OPENFRMT\\") + QString::fromLatin1(businessNumber.left(8)) +
           u'.' + now.date().toString(QStringLiteral("yy")) + u'\\' + now.toString(QStringLiteral("MMddhhmm"));
}

// Checks the identity and the business number before it changes the run or creates a folder. On
// false, result.error holds the message for the user; on true, the counters are zero and
// result.folder exists.
bool StartUniformRun(UniformRun& run, const QDateTime& now, UniformResult& result) {
    // No zeros stand for the software's identity: without it nothing starts.
    result.error = UniformIdentityProblem(ReadUniformIdentity());
    if (!result.error.isEmpty()) return false;
    const QByteArray business = UniformBusinessNumber();
    if (business.isEmpty()) {
        result.error = QStringLiteral("בפרטי התיק אין מספר עוסק מורשה ואין מספר תעודת זהות.") + QStringLiteral("\r\n") +
                       QStringLiteral("נא רשום בהגדרות › הגדרות רב שנתיות › עדכון פרטי התיק שבמערכת") + QStringLiteral("\r\n") +
                       QStringLiteral("את \"מס' עוסק מורשה\" של בית העסק, ולעוסק פטור את \"מס' ת. זהות\".");
        return false;
    }
    run.posTotals.fill(0);
    run.posCounts.fill(0);
    run.started = now;
    run.startTime = now.toString(QStringLiteral("hhmm"));
    std::mt19937 random(std::random_device{}() ^ std::uint32_t(now.toMSecsSinceEpoch()));
    // Drawn once per run, because the opening record, the closing record and the summary must all
    // carry the same value.
    run.primaryId = qint64(std::uniform_int_distribution<std::int64_t>(1, 2100000000)(random));
    run.vatNumber = business;
    run.sectionCounter = run.recordNumber = 0;
    run.countB100 = run.countB110 = run.countC100 = run.countD110 = run.countD120 = run.countM100 = 0;
    result.folder = UniformFolder(business, now);
    if (CreateFolder(result.folder)) return true;
    result.error = QStringLiteral("לא ניתן ליצור את הספריה ") + result.folder;
    return false;
}

UniformDataFiles::UniformDataFiles(const QString& folder_)
    : folder(folder_),
      text(std::make_unique<FileRewrite>(folder_ + QStringLiteral("\\BKMVDATA.TXT"), QString())),
      zip(std::make_unique<ZipEntryStream>(HostPath(folder_) + QStringLiteral("/BKMVDATA.zip"),
                                           QStringLiteral("BKMVDATA.TXT"))),
      writer(text.get(), zip.get()) {}

UniformDataFiles::~UniformDataFiles() = default;

// Finishes the files in a fixed order, with the summary last, so it is written only once the text
// file and the zip are complete. A failure on the way is thrown to the caller.
void CommitUniformFiles(UniformDataFiles& files, const QString& iniName, const QByteArray& ini) {
    // What the writer still holds must reach both the text file and the zip before either is
    // closed.
    files.writer.flush();
    // The authority takes the data file compressed: BKMVDATA.zip, its one
    // entry BKMVDATA.TXT, beside the text file. The text file goes to disk
    // while the last blocks of the copy are deflated.
    std::future<void> text = std::async(std::launch::async, [&files] { files.text->commit(); });
    QString error;
    const bool zipped = files.zip->close(&error);
    // Waits for the text file and rethrows an error from its commit. This comes before the zip
    // result is checked, so the task is finished before any throw below.
    text.get();
    if (!zipped) throw FileError(kErrDeviceIo, files.folder + QStringLiteral("\\BKMVDATA.zip"));
    WriteFileAtomically(files.folder + u'\\' + iniName, ini);
}

// Covers only the two data files; CommitUniformFiles writes the summary after them.
void RemoveUniformFiles(const QString& folder) {
    DeleteFile(folder + QStringLiteral("\\BKMVDATA.TXT"));
    DeleteFile(folder + QStringLiteral("\\BKMVDATA.zip"));
}

UniformResult RunFullExport(const ExportTotals& totals, UniformRun& run, const QDateTime& now) {
    UniformResult result;
    if (!StartUniformRun(run, now, result)) return result;
    try {
        UniformDataFiles files(result.folder);
        // The writer lives inside files, a local of this block, so run.data is cleared on each way
        // out; otherwise the run would keep a pointer to a destroyed object.
        run.data = &files.writer;
        // The opening record counts as record 1 in both counters, so the first journal line is
        // number 2.
        run.recordNumber = run.sectionCounter = 1;
        WriteA100(run);
        // Must come before the journal: WriteReference asks the run which documents it holds, and
        // one noted later would be written with type 000.
        NoteUniformDocuments(run);
        WriteJournalSection(run, totals);
        run.sectionCounter = 0;
        WriteAccountSection(run, totals);
        // sectionCounter was zeroed just before the accounts, so it now equals their number. The
        // journal is counted in WriteB100 instead, as its sectionCounter started at 1 for the
        // opening record.
        run.countB110 = run.sectionCounter;
        run.sectionCounter = 0;
        ExportDocumentHeaders(run);
        run.countC100 = run.sectionCounter;
        run.sectionCounter = 0;
        ExportDocumentLines(run);
        run.countD110 = run.sectionCounter;
        run.sectionCounter = 0;
        ExportPaymentLines(run);
        run.countD120 = run.sectionCounter;
        run.sectionCounter = 0;
        WriteZ900(run);
        run.data = nullptr;
        // The summary is built as an argument, before the commit begins but after Z900, so its
        // record total includes the closing record.
        CommitUniformFiles(files, QStringLiteral("INI.TXT"), UniformIniFile(run, result.folder));
    } catch (const UniformFieldError& e) {
        run.data = nullptr;
        result.error = e.text;
        return result;
    } catch (const FileError&) {
        run.data = nullptr;
        // The failure may come when one of the files is already on disk, so both are removed and
        // no half-finished pair stays in the folder.
        RemoveUniformFiles(result.folder);
        result.error = QStringLiteral("ארעה שגיאה בכתיבת הקבצים בספריה ") + result.folder;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace kem
