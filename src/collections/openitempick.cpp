/*
 * Turns the customer's open accounts and temporary receipts into flat lists of display rows. Both
 * readers work the same way: they scan the head file, push a header row for each matching head,
 * then walk the line file from the head's first line until the document number changes, adding the
 * header's totals as they go. The lookups of names and codes go through the shared record buffers
 * gRecLkh and gRecKdd, so each call replaces what an earlier one left there. The remaining
 * functions are small computations on values passed in.
 */
#include "collections/openitempick.h"

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "masterdata/globals.h"
#include "platform/RecordFile.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/runtime.h"

namespace kem {
namespace {

// A document's lines are few: read them in small blocks.
constexpr std::size_t kLineBlockBytes = 16 * 1024;

} // namespace

// "05032024" becomes "05/03/2024". A text shorter than eight characters is no error: the missing
// parts come out short or empty and the slashes stay.
QString SlashedDate(const QString& ddmmyyyy) {
    return ddmmyyyy.mid(0, 2) + QLatin1Char('/') + ddmmyyyy.mid(2, 2) + QLatin1Char('/') + ddmmyyyy.mid(4, 4);
}

QString CustomerNameOf(std::int32_t n) {
    // The index is not opened here. While it is closed, or when n lies outside it, nothing is read
    // and gRecLkh keeps its earlier content.
    if (n < 1 || n > gLkhCount || !gLkhFile.isOpen()) return {};
    gLkhFile.read(n, gRecLkh);
    return gRecLkh.name.trimmed();
}

// ---- Open transaction accounts -------------------------------------------------------

std::vector<IskaPickRow> ReadOpenIskaRows(std::int32_t customer, std::int32_t first) {
    std::vector<IskaPickRow> rows;
    OpenFileHir();
    OpenFileHim();
    // A start below 1 means the whole file. The opens above must come first, because the counts
    // are used from here on.
    if (first < 1) first = 1;
    if (first > gHirCount) return rows;
    RecordScanner heads(gHirFile, first, gHirCount);
    while (const auto* h = heads.nextAs<RecMismachHead>()) {
        if (h->Customer != customer || h->Closed.str() == QLatin1String("1")) continue;
        IskaPickRow head;
        head.header = true;
        head.date = SlashedDate(h->Date.str());
        head.pratim = h->ForText1.trimmed();
        head.avurNosaf = h->ForText2.trimmed();
        head.headRecord = heads.number();
        head.lineRecord = h->FirstLine;
        // The header is kept by index, not by reference: each push_back of a line row may move the
        // vector's storage.
        const std::size_t headAt = rows.size();
        rows.push_back(head);
        const std::int32_t f = h->FirstLine;
        if (f < 1 || f > gHimCount) continue;
        double sum = 0, open = 0;
        std::int32_t number = 0;
        RecordScanner lines(gHimFile, f, gHimCount, kLineBlockBytes);
        while (const auto* l = lines.nextAs<RecMismachLine>()) {
            // The document number comes from the first line record, not from the head. The
            // following records belong to the account as long as they carry the same number, so
            // its lines must lie next to each other.
            if (lines.number() == f) {
                number = l->Number;
                rows[headAt].number = QString::number(number);
            } else if (l->Number != number) {
                break;
            }
            IskaPickRow line;
            line.date = rows[headAt].date;
            line.number = QString::number(number);
            line.pratim = l->Details.str();
            line.schoom = NumberText(l->SumGross);
            line.schoomLeperaon = NumberText(l->SumGross - l->PaidSoFar);
            line.headRecord = heads.number();
            line.lineRecord = lines.number();
            line.incomeCode = QString::number(l->IncomeCode);
            line.pratimCode = QString::number(l->PratimCode);
            const QString title = l->PratimTitle.trimmed();
            // A title stored on the line wins; the code table is read only when that title is
            // blank.
            line.pratimTitle = title.isEmpty() ? ShortDetailsText(l->PratimCode) : title;
            line.lelo = NumberText(l->SumNet);
            sum += l->SumGross;
            open += l->SumGross - l->PaidSoFar;
            // The header's texts are rewritten after each line, so they hold the full sums
            // whenever the walk ends. Lines of 100 with 30 paid and 50 with 50 paid give 150 and
            // 70 still open.
            rows[headAt].schoom = NumberText(sum);
            rows[headAt].schoomLeperaon = NumberText(open);
            rows.push_back(line);
        }
    }
    return rows;
}

IncomeCodeInfo ReadIncomeCode(int code) {
    IncomeCodeInfo info;
    if (code < 1 || !gKddFile.isOpen()) return info;
    gKddFile.read(code, gRecKdd);
    info.name = gRecKdd.name.trimmed();
    info.vatFree = gRecKdd.vatFlag.str() == QLatin1String("0");
    return info;
}

QString ShortDetailsText(int code) {
    if (code < 1 || code > 99 || !gKddFile.isOpen()) return {};
    gKddFile.read(code, gRecKdd);
    return gRecKdd.shortDetails.trimmed();
}

RepaymentSplit SplitRepayment(double amount, bool vatFree, double lineNet, double lineGross, double rate) {
    if (vatFree || !AmountReachesTolerance(lineNet - lineGross)) return {amount, 0};
    // The amount includes VAT, so the VAT is taken out of it: 118 at 18 percent gives 118 * 18 /
    // 118 = 18 and a net of 100. Taking the net by subtraction keeps the two parts adding up to
    // the amount.
    const double vat = amount * rate / (rate + 100);
    return {amount - vat, vat};
}

bool MatchesAnyTerm(const QString& text, const QStringList& terms) {
    // Empty terms are passed over because an empty string is found in every text and would match
    // all rows. An empty list matches nothing.
    for (const QString& t : terms)
        if (!t.isEmpty() && text.contains(t, Qt::CaseSensitive)) return true;
    return false;
}

// ---- Open payment lines of temporary receipts --------------------------------------

std::vector<KbzPickRow> ReadOpenKbzRows(std::int32_t customer) {
    std::vector<KbzPickRow> rows;
    OpenFileKdr();
    OpenFileKdm();
    if (gKdrCount < 1) return rows;
    RecordScanner heads(gKdrFile, 1, gKdrCount);
    while (const auto* h = heads.nextAs<RecKabalaHead>()) {
        // The mark must be exactly "0" here, so a blank one excludes the receipt, whereas
        // ReadOpenIskaRows excludes only "1".
        if (h->Customer != customer || h->Closed.str() != QLatin1String("0")) continue;
        KbzPickRow head;
        head.header = true;
        head.date = SlashedDate(h->Date.str());
        head.pratim = h->ForText2.trimmed();
        head.headRecord = heads.number();
        head.lineRecord = h->FirstLine;
        const std::size_t headAt = rows.size();
        rows.push_back(head);
        const std::int32_t f = h->FirstLine;
        if (f < 1 || f > gKdmCount) continue;
        double sum = 0;
        std::int32_t number = 0;
        RecordScanner lines(gKdmFile, f, gKdmCount, kLineBlockBytes);
        while (const auto* l = lines.nextAs<RecKabalaLine>()) {
            if (lines.number() == f) {
                number = l->Number;
                rows[headAt].number = QString::number(number);
            } else if (l->Number != number) {
                break;
            }
            // Skipping comes after the number check, so a skipped line does not end the walk. A
            // receipt whose lines are all skipped keeps its header, with a number but an empty
            // amount.
            if (l->Amount == 0 || l->Redeemed.str() == QLatin1String("1")) continue;
            KbzPickRow line;
            line.date = rows[headAt].date;
            line.number = QString::number(l->Number);
            line.paymentType = QString::number(l->PaymentType);
            line.bank = QString::number(l->Bank);
            line.branch = QString::number(l->Branch);
            line.account = l->Account.trimmed();
            line.cheque = l->Cheque.trimmed();
            line.due = SlashedDate(l->DueDate.str());
            line.customerName = CustomerNameOf(l->Customer);
            line.amount = NumberText(l->Amount);
            line.pratim = l->Details.str();
            line.headRecord = heads.number();
            line.lineRecord = lines.number();
            sum += l->Amount;
            rows[headAt].amount = NumberText(sum);
            rows.push_back(line);
        }
    }
    return rows;
}

// ---- Banks ----------------------------------------------------------------------------

const std::vector<BankRow>& BankList() {
    // Built once, on the first call, so the returned reference stays valid. The order is that of
    // the grid: row r is element r - 1, which puts the caption of row 16 at index 15. Code 0
    // occurs three times, so a row can't be identified by its code alone.
    static const std::vector<BankRow> banks = {
        {13, u"בנק איגוד"},
        {14, u"בנק אוצר החיל"},
        {11, u"בנק דיסקונט"},
        {12, u"בנק הפועלים"},
        {4, u"בנק יהב"},
        {54, u"בנק ירושלים"},
        {10, u"בנק לאומי"},
        {7, u"בנק לפתוח התעשיה"},
        {20, u"בנק מזרחי"},
        {46, u"בנק מסד"},
        {17, u"בנק מרכנתיל"},
        {34, u"בנק ערבי ישראלי"},
        {52, u"בנק פועלי אגודת ישראל"},
        {31, u"הבנק הבילאומי"},
        {26, u"בנק יובנק"},
        {0, u"בנקי חוץ"},
        {25, u"BNP Paribas Israel"},
        {22, u"Citibank N.A"},
        {23, u"HSBC Bank plc"},
        {39, u"SBI State Bank of India"},
        {9, u"בנק הדואר"},
        {0, u""},
        {0, u""},
    };
    return banks;
}

} // namespace kem
