// The document sections of the uniform-structure export (C100, D110, D120),
// its printed reports, and the balances-only run.
#include <cmath>
#include <cstring>
#include <type_traits>

#include <QDate>

#include "exports/UniformExport.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "masterdata/mdlCountries.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "reports/TrialBalance.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/referencetables.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {

struct Kind {
    int position;
    void (*select)();
    int kind;           // the document kind, whose type the file writes
    bool receiptFiles;  // RecKabalaHead / RecKabalaLine
    int layout;         // 1 lines document or voucher, 2 receipt
    int docType() const { return UniformDocTypeCode(kind); }
};

// The issued documents, in the order of the passes; positions 8 to 11 are
// the debit and credit notes, lines documents of their own types.
const Kind kHeaderKinds[] = {
    {1, OpenMismachIska, kMismachIska, false, 1},      {2, OpenMismachHeshKab, kMismachHeshKab, false, 1},
    {3, OpenMismachKbz, kMismachKbz, true, 2},         {4, OpenMismachHesh, kMismachHesh, false, 1},
    {5, OpenMismachKabala, kMismachKabala, true, 2},   {7, OpenMismachHafkada, kMismachHafkada, true, 1},
    {8, OpenMismachThIska, kMismachThIska, false, 1},  {9, OpenMismachTzIska, kMismachTzIska, false, 1},
    {10, OpenMismachThMas, kMismachThMas, false, 1},   {11, OpenMismachTzMas, kMismachTzMas, false, 1},
};

// The position of a document kind in the passes (the index of the run's
// counts and totals), 0 for a kind the file does not hold.
int PositionOf(int kind) {
    for (const Kind& k : kHeaderKinds)
        if (k.kind == kind) return k.position;
    return 0;
}

bool OfTaxYear(const FixedText<8>& date) { return date.str().right(4) == gShnatMas; }

QByteArray Ymd(const FixedText<8>& date) { return UniformDate(date.rawBytes()); }

// The country of a customer: its entry of the list, or Israel.
void Country(UniformRun& run, const RecLkh& c, QString& name, QString& code) {
    const int i = c.country;
    if (i >= 1 && i <= kCountryCount) {
        run.countryName = name = CountryName(i).trimmed();
        run.countryCode = code = CountryCode(i);
    } else {
        name = QStringLiteral("ישראל");
        code = QStringLiteral("IL");
    }
}

void WriteC100(UniformRun& run, const Kind& k, const FixedText<8>& date, const RecLkh& customer, double total,
               double net, float withheld) {
    ++run.sectionCounter;
    ++run.recordNumber;
    UniformWriter& w = *run.data;
    w.setOwner(u"מסמך %1", run.docNumber);
    BeginUniformRecord(run, "C100", run.recordNumber);
    w.digits(k.docType(), 3);
    w.documentNumber(run.docNumber);
    const QByteArray ymd = Ymd(date);
    w.raw(ymd);
    w.raw("0000");
    w.text(customer.name.trimmedBytes(), 50);
    w.text(customer.street.trimmedBytes(), 50);
    w.text(customer.houseNumber.trimmedBytes(), 10);
    w.text(customer.town.trimmedBytes(), 30);
    w.text(customer.zip.trimmedBytes(), 8);
    QString countryName, countryCode;
    Country(run, customer, countryName, countryCode);
    w.text(countryName, 30);
    w.text(countryCode, 2);
    w.text(customer.phone.trimmedBytes(), 15);
    w.numeric(customer.dealerNumber.rawBytes(), 9);  // 1215: zeros when none is stored
    w.raw(ymd);
    w.raw("+00000000000000");
    w.blanks(3);  // 1218: no amount in foreign currency, no currency
    // The amounts are positive where the document does what its type says
    // (an invoice its income, a credit note its reduction of income, a
    // receipt the money received); a document of the opposite sign has them
    // negative. The tax withheld of a document that receives payments (a
    // receipt, a temporary receipt, a tax invoice/receipt) does not reduce
    // the document: it is positive beside it, and the payment lines (D120)
    // are what was received besides it.
    const int direction = UniformAmountDirection(k.docType());
    const auto signedAmount = [&w](double v, int width = 14) { w.amount(v, v >= 0 ? '+' : '-', width); };
    double including = 0;  // 1223
    if (k.layout == 1) {
        signedAmount(direction * net);
        w.raw("+00000000000000");
        signedAmount(direction * net);
        signedAmount(direction * (total - net));
        // 1223 and 1224 of every document that receives payments read
        // alike: 1223 the money received, which its payment lines (D120) add
        // up to, and 1224 the tax withheld besides it; a tax invoice/receipt
        // settles its invoice (1221 with 1222) by the two together.
        including = direction * (gMismachKind == kMismachHeshKab ? total - withheld : total);
    } else {
        const double a = direction * (total - withheld);
        signedAmount(a);
        w.raw("+00000000000000");
        signedAmount(a);
        w.noAmount();
        including = a;
    }
    signedAmount(including);
    // The printed table of documents totals each type as its records say:
    // the amounts of 1223 as written, to the agora.
    run.posTotals[std::size_t(k.position)] += (including < 0 ? -1 : 1) * UniformAgorot(including) / 100.0;
    if (gMismachKind == kMismachKabala || gMismachKind == kMismachKbz || gMismachKind == kMismachHeshKab)
        signedAmount(withheld, 11);
    else
        w.noAmount(12);
    w.text(customer.code.trimmedBytes(), 15);
    w.fill(10);
    w.fill(1);
    w.raw(ymd);
    w.fill(7);
    w.fill(9);
    w.digits(run.docNumber, 7);
    w.fill(13);
    w.endRecord();
}

} // namespace

int LineVatRateCode(double net, double gross, double rateInForce) {
    const double n = std::fabs(net), vat = std::fabs(gross) - n;
    if (vat < 0.09 || n < 0.005) return 0;
    // The rate the line was charged at: the rate in force on the document's
    // date, when its VAT is that rate's to the agora (a small line's VAT,
    // rounded to agorot, is no exact share of its amount); else the share
    // its amounts hold.
    const double atRate = std::floor(n * rateInForce + 0.5) / 100.0;
    const double rate = std::fabs(vat - atRate) < 0.0101 ? rateInForce : double(float(vat / n * 100.0));
    return int(std::floor(rate * 100.0 + 0.5));
}

namespace {

RecLkh Customer(int number) {
    RecLkh c{};
    gLkhFile.read(number, c);
    return c;
}

// A header of the year and its document number through its first line;
// false when the header is passed over.
template <class Head, class Line>
bool TakeHeader(const Head& h, RecordFile& lines, std::int32_t lineCount, std::int32_t& previous, bool receipt,
                Line& first) {
    if (!OfTaxYear(h.Date)) return false;
    if (h.FirstLine < 1 || h.FirstLine > lineCount) return false;
    lines.read(h.FirstLine, first);
    const std::int32_t number = first.Number;
    // A header that repeats the number before it is the same document.
    if (number == previous || (receipt && number == 0)) return false;
    previous = number;
    return h.Customer >= 1 && h.Customer <= gLkhCount;
}

} // namespace

namespace {

// Every document of the C100 section, in the order of its passes: each
// kind's headers of the year, each with its number and the count of the
// kind's line file, handed to `take(kind, header, number, lineCount)`.
template <class Take> void ForEachUniformDocument(Take&& take) {
    for (const Kind& k : kHeaderKinds) {
        k.select();
        std::int32_t previous = 0;
        if (!k.receiptFiles) {
            const std::int32_t heads = gMismachHeadFile.count(), lines = gMismachLineFile.count();
            RecordScanner scan(gMismachHeadFile, 1, heads);
            while (const RecMismachHead* h = scan.nextAs<RecMismachHead>()) {
                RecMismachLine l{};
                if (TakeHeader(*h, gMismachLineFile, lines, previous, false, l)) take(k, *h, l.Number, lines);
            }
        } else {
            const std::int32_t heads = gKabalaHeadFile.count(), lines = gKabalaLineFile.count();
            RecordScanner scan(gKabalaHeadFile, 1, heads);
            while (const RecKabalaHead* h = scan.nextAs<RecKabalaHead>()) {
                RecKabalaLine l{};
                if (TakeHeader(*h, gKabalaLineFile, lines, previous, true, l)) take(k, *h, l.Number, lines);
            }
        }
    }
}

} // namespace

void NoteUniformDocuments(UniformRun& run) {
    OpenFileLkh();
    run.documents.clear();
    ForEachUniformDocument([&run](const Kind& k, const auto&, std::int32_t number, std::int32_t) {
        run.holdDocument(k.docType(), number);
    });
}

void ExportDocumentHeaders(UniformRun& run) {
    OpenFileLkh();
    ForEachUniformDocument([&run](const Kind& k, const auto& h, std::int32_t number, std::int32_t lines) {
        run.docNumber = number;
        ++run.posCounts[std::size_t(k.position)];
        if constexpr (std::is_same_v<std::decay_t<decltype(h)>, RecMismachHead>) {
            double total = 0, net = 0;
            RecMismachLine l{};
            for (std::int32_t j = h.FirstLine; j <= lines; ++j) {
                gMismachLineFile.read(j, l);
                if (l.Number != number) break;
                total += l.SumGross;
                net += l.SumNet;
            }
            // A tax invoice/receipt keeps its tax withheld in its header, as
            // a receipt does.
            WriteC100(run, k, h.Date, Customer(h.Customer), total, net, h.TaxWithheld);
        } else {
            // Every payment line counts, a cash line as any other: the
            // header's total is the sum of its payment lines.
            double total = 0;
            RecKabalaLine l{};
            for (std::int32_t j = h.FirstLine; j <= lines; ++j) {
                gKabalaLineFile.read(j, l);
                if (l.Number != number) break;
                if (AmountReachesTolerance(l.Amount)) total += l.Amount;
            }
            WriteC100(run, k, h.Date, Customer(h.Customer), total, total, h.TaxWithheld);
        }
    });
}

void ExportDocumentLines(UniformRun& run) {
    OpenFileLkh();
    // The lines documents: transaction accounts, tax invoice/receipts, tax
    // invoices and the debit and credit notes.
    std::vector<const Kind*> kinds;
    for (const Kind& k : kHeaderKinds)
        if (!k.receiptFiles && k.layout == 1) kinds.push_back(&k);
    const QByteArray unit = ToCp1255(QStringLiteral("יחידה"));
    const QByteArray base = ToCp1255(QStringLiteral("חשבונית עסקה"));
    for (const Kind* k : kinds) {
        k->select();
        const std::int32_t heads = gMismachHeadFile.count(), lines = gMismachLineFile.count();
        std::int32_t previous = 0;
        RecordScanner scan(gMismachHeadFile, 1, heads);
        while (const RecMismachHead* h = scan.nextAs<RecMismachHead>()) {
            RecMismachLine l{};
            if (!TakeHeader(*h, gMismachLineFile, lines, previous, false, l)) continue;
            run.docNumber = l.Number;
            run.lineNo = 0;
            // 1258 is one digit: a header without one is a service ("1").
            const char stored = h->TransactionType.bytes[0];
            const char type = stored >= '0' && stored <= '9' ? stored : '1';
            const QByteArray ymd = Ymd(h->Date);
            const double docRate = VatRateForMonth(int(Val(h->Date.str().right(4))), int(Val(h->Date.str().mid(2, 2))));
            for (std::int32_t j = h->FirstLine; j <= lines; ++j) {
                gMismachLineFile.read(j, l);
                if (l.Number != run.docNumber) break;
                ++run.lineNo;
                ++run.sectionCounter;
                ++run.recordNumber;
                UniformWriter& w = *run.data;
                w.setOwner(u"שורה %2 של מסמך %1", run.docNumber, run.lineNo);
                BeginUniformRecord(run, "D110", run.recordNumber);
                w.digits(k->docType(), 3);
                w.documentNumber(run.docNumber);
                w.digits(run.lineNo, 4);
                const bool linked = gMismachKind == kMismachIska && l.PaidIskaLine > 0;
                if (linked) {
                    w.digits(UniformDocTypeCode(kMismachIska), 3);
                    w.text(base, 20);
                } else {
                    w.raw("000");
                    w.fill(20);
                }
                w.raw(type);
                w.fill(20);
                const QByteArrayView details = l.Details.trimmedBytes();
                w.text(details.first(std::min<qsizetype>(details.size(), 30)), 30);
                w.fill(50);
                w.fill(30);
                w.text(unit, 20);
                w.raw("+0000000000010000");
                // Signed as the document's header: a credit note's line that
                // reduced income is positive.
                const double n = UniformAmountDirection(k->docType()) * l.SumNet;
                w.amount(n, n >= 0 ? '+' : '-');
                w.noAmount();  // no line discount
                w.amount(n, n >= 0 ? '+' : '-');
                w.digits(LineVatRateCode(l.SumNet, l.SumGross, docRate), 4);
                w.fill(7);
                w.raw(ymd);
                w.digits(run.docNumber, 7);
                w.fill(7);
                w.fill(21);
                w.endRecord();
            }
        }
    }
}

void ExportPaymentLines(UniformRun& run) {
    OpenFileLkh();
    const Kind paymentKinds[] = {{2, OpenMismachHeshKab, kMismachHeshKab, true, 2},
                                 {3, OpenMismachKbz, kMismachKbz, true, 2},
                                 {5, OpenMismachKabala, kMismachKabala, true, 2},
                                 {7, OpenMismachHafkada, kMismachHafkada, true, 1}};
    const char16_t* const cards[] = {u"", u"ישראכרט", u"כאל", u"דיינרס", u"אמריקן אקספרס", u"", u"לאומי כרד"};
    for (const Kind& k : paymentKinds) {
        k.select();
        const std::int32_t heads = gKabalaHeadFile.count(), lines = gKabalaLineFile.count();
        std::int32_t previous = 0;
        RecordScanner scan(gKabalaHeadFile, 1, heads);
        while (const RecKabalaHead* h = scan.nextAs<RecKabalaHead>()) {
            RecKabalaLine l{};
            if (!TakeHeader(*h, gKabalaLineFile, lines, previous, false, l)) continue;
            run.docNumber = l.Number;
            run.lineNo = 0;
            const QByteArray ymd = Ymd(h->Date);
            for (std::int32_t j = h->FirstLine; j <= lines; ++j) {
                gKabalaLineFile.read(j, l);
                if (l.Number != run.docNumber) break;
                // The tax withheld is no means of payment: the header's
                // amounts leave it out, so do its payment lines.
                if (!AmountReachesTolerance(l.Amount) || IsWithholdingLine(l)) continue;
                ++run.lineNo;
                ++run.sectionCounter;
                ++run.recordNumber;
                UniformWriter& w = *run.data;
                w.setOwner(u"תקבול %2 של מסמך %1", run.docNumber, run.lineNo);
                w.raw("D120");
                w.digits(run.recordNumber, 9);
                w.numeric(run.vatNumber, 9);
                w.digits(k.docType(), 3);
                w.documentNumber(run.docNumber);
                w.digits(run.lineNo, 4);
                int p = l.PaymentType;
                if (p == 1 || l.Cheque.str().startsWith(u'*'))
                    p = 1;
                else if (p < 1 || p > 7)
                    p = 2;
                w.digits(p, 1);
                if (p == 2) {
                    w.digits(l.Bank == 0 ? 99 : l.Bank, 10);
                    w.digits(l.Branch, 10);
                    w.digits(qint64(std::max(0.0, Val(l.Account.str()))), 15);
                    w.numeric(l.Cheque.trimmedBytes(), 10);  // 1310, numeric
                } else {
                    w.raw("0000000000" "0000000000" "000000000000000" "0000000000");
                }
                // 1311: the due date of a cheque or a card payment (the
                // document's date when the line has none); zeros for the
                // other means of payment.
                if (p == 2 || p == 3)
                    w.date(l.DueDate.rawBytes(), h->Date.rawBytes());
                else
                    w.raw("00000000");
                // The money received (or deposited) is positive, as the
                // document's header has it.
                w.amount(l.Amount, l.Amount >= 0 ? '+' : '-');
                if (p == 3) {
                    const int c = (l.Bank >= 1 && l.Bank <= 4) || l.Bank == 6 ? l.Bank : 1;
                    w.digits(c, 1);
                    w.text(QString::fromUtf16(cards[c]), 20);
                    w.digits(l.Branch >= 1 && l.Branch <= 3 ? l.Branch : 1, 1);
                } else {
                    w.raw("0");
                    w.fill(20);
                    w.raw("0");
                }
                w.fill(7);
                w.raw(ymd);
                w.digits(run.docNumber, 7);
                w.fill(60);
                w.endRecord();
            }
        }
    }
}

// ---- The balances-only export ------------------------------------------------

namespace {

// The B100 lines of a movement in the balances-only run: its amount without
// VAT, then its VAT. An account of type 1, 2 or 5 keeps its own key and
// side, its amounts signed; a movement of any other account is its
// customer's line, debit or credit by its mark.
void WriteBalancesOnlyLines(UniformRun& run, const ExportTotals& totals, const RecKlt& m, std::int32_t number) {
    const int a = m.misparindex;
    const int t = totals.indTypes[std::size_t(a)];
    const bool regular = t == 1 || t == 2 || t == 5;
    const bool credit = t == 1 || t == 5 || ((t == 6 || t == 7) && IsCreditMark(m.dbcr));
    const double amount = m.schoomkollelmam, vat = m.schoommam;
    if (AmountReachesTolerance(amount - vat)) {
        char sign;
        if (std::fabs(amount) - std::fabs(vat) >= 0)
            sign = regular ? (amount > 0 ? '+' : '-') : '+';
        else
            sign = regular ? (t == 2 ? '-' : '+') : '-';
        QByteArray key;
        if (regular) {
            key = QByteArrayView(totals.indCodes[std::size_t(a)]).trimmed().toByteArray();
        } else {
            RecLkh c{};
            gLkhFile.read(m.misparlk, c);
            key = c.code.trimmedBytes().toByteArray();
        }
        WriteB100(run, m, number, key, credit, std::fabs(amount - vat), sign);
    }
    if (AmountReachesTolerance(vat))
        WriteB100(run, m, number, t == 1 || t == 5 ? SalesVatKey() : InputVatKey(), credit, std::fabs(vat),
                  vat >= 0 ? '+' : '-');
}

// The account record of a row of the trial balance, by the same writer as
// the full run's, with the row's balance as its total.
void WriteBalanceRow(UniformRun& run, const TbRow& row, double debit, double credit) {
    UniformWriter& w = *run.data;
    w.setOwner(QStringLiteral("חשבון ") + row.code.trimmed() + QStringLiteral(" במאזן הבוחן"));
    if (row.indAccount >= 1 && row.indAccount <= gIndCount) {
        RecInd ind{};
        gIndFile.read(row.indAccount, ind);
        WriteB110(run, B110AccountForm::IndexAccountForm, &ind, nullptr, row.indAccount, debit, credit);
    } else if (row.lkhAccount >= 1 && row.lkhAccount <= gLkhCount) {
        RecLkh c{};
        gLkhFile.read(row.lkhAccount, c);
        WriteB110(run, B110AccountForm::LkhAccountForm, nullptr, &c, row.lkhAccount, debit, credit);
    } else {
        const bool sales = ToCp1255(row.code.trimmed()) == SalesVatKey();
        WriteB110(run, sales ? B110AccountForm::SalesVatForm : B110AccountForm::InputVatForm, nullptr, nullptr, 0,
                  debit, credit);
    }
}

} // namespace

UniformResult RunBalancesOnlyExport(const ExportTotals& totals, UniformRun& run, const QDateTime& now) {
    UniformResult result;
    if (!StartUniformRun(run, now, result)) return result;
    TrialBalanceOptions options;
    options.fromMonth = gFromMonth;
    options.toMonth = gToMonth;
    options.exportFormat = true;
    LoadIndexTypes();
    FindSystemIndexAccounts();
    const TrialBalance tb = ComputeTrialBalance(options);
    try {
        UniformDataFiles files(result.folder);
        UniformWriter& w = files.writer;
        run.data = &w;
        run.sectionCounter = run.recordNumber = 1;
        WriteA100(run);
        run.lastMovement = 0;
        RecordScanner scan(gKltFile, 1, gKltCount);
        while (const RecKlt* r = scan.nextAs<RecKlt>()) {
            const int a = r->misparindex;
            if (a < 1 || a >= int(totals.indTypes.size())) continue;
            const int t = totals.indTypes[std::size_t(a)];
            const bool taken = t == 1 || t == 2 || t == 5 ||
                               (a != gSysAccIska && IsSideMark(r->dbcr) &&
                                r->misparlk >= 1 && r->misparlk <= gLkhCount);
            if (!taken) continue;
            gLoop = scan.number();
            WriteBalancesOnlyLines(run, totals, *r, scan.number());
        }
        // The B110 records count on from the journal lines.
        for (const TbRow* row : tb.accountRows()) {
            if (row->serial <= 0 || row->code.trimmed().isEmpty()) continue;
            const double d = Val(row->debitText(true)), c = Val(row->creditText(true));
            if (d == 0 && c == 0) continue;
            if (d > 0)
                WriteBalanceRow(run, *row, d, 0);
            else
                WriteBalanceRow(run, *row, 0, c);
        }
        WriteZ900(run);
        run.data = nullptr;
        CommitUniformFiles(files, QStringLiteral("INI.TXT"), UniformIniFile(run, result.folder));
    } catch (const UniformFieldError& e) {
        run.data = nullptr;
        result.error = e.text;
        return result;
    } catch (const FileError&) {
        run.data = nullptr;
        RemoveUniformFiles(result.folder);
        result.error = QStringLiteral("ארעה שגיאה בכתיבת הקבצים בספריה ") + result.folder;
        return result;
    }
    result.ok = true;
    return result;
}

// ---- The reports --------------------------------------------------------------

namespace {

void PrintUniformPageHeader(int mode) {
    TiloPrintEngine& e = ReportEngine();
    SetPrintStyle(1);
    e.centerIT(gTikName, 2);
    QString title;
    if (mode == 1) {
        e.centerIT(QStringLiteral("פרטים לפי סעיף 6.2 א' להוראות להפקת קבצים במבנה אחיד"), 2);
        title = QStringLiteral("פרוט יתרות תוצאתיות בתוכנת תבלית חד צדדית");
    } else if (mode == 2) {
        e.centerIT(QStringLiteral("פרטים לפי סעיף 6.2 ב' להוראות להפקת קבצים במבנה אחיד"), 2);
        title = QStringLiteral("כמות המסמכים והסך הכספי שלהם");
    } else {
        title = QStringLiteral("נספח 4 לפי סעיף 5.4 להוראות להפקת קבצים במבנה אחיד");
    }
    e.centerIT(title, 2);
    e.centerIT(QStringLiteral("לשנת המס ") + gShnatMas, 2);
    if (mode == 1) {
        SetPrintStyle(32);
        e.centerIT(QStringLiteral("(לא כולל מע\"מ)"), 2);
        SetPrintStyle(2);
        e.sCurrentX(7098);
        e.printText(gShekelSign, 1);
        e.sFontbold(false);
        e.sFontunderline(false);
        e.sForeColor(0);
        e.JumpToNextLine();
    } else if (mode == 2) {
        e.JumpToNextLine();
        e.sFontunderline(true);
        e.sFontSize(12);
        const struct {
            float x;
            const char16_t* text;
        } heads[] = {{2000, u"מספר המסמך"}, {3700, u"סוג המסמך"}, {6500, u"סה'כ כמותי"}, {7700, u"סה'כ כספי (בש'ח)"}};
        for (const auto& h : heads) {
            e.sCurrentX(h.x);
            e.printText(QString::fromUtf16(h.text), 1);
        }
        e.JumpToNextLine();
        e.JumpToNextLine();
    }
}

void At(float x, const QString& text) {
    TiloPrintEngine& e = ReportEngine();
    e.sCurrentX(x);
    e.printText(text, 1);
}

} // namespace

void PrintUniformReports(const UniformRun& run, const UniformResult& result) {
    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.sDontPrintNumberPage(true);

    // Page 1: the income and expense balances.
    std::vector<double> balance(std::size_t(std::max(gIndCount, 0)) + 1, 0.0);
    {
        RecordScanner scan(gKltFile, 1, gKltCount);
        while (const RecKlt* r = scan.nextAs<RecKlt>())
            if (r->misparindex >= 1 && r->misparindex <= gIndCount)
                balance[std::size_t(r->misparindex)] += r->schoomkollelmam - r->schoommam;
    }
    PrintUniformPageHeader(1);
    e.sFontSize(12);
    e.sFontbold(false);
    e.sForeColor(0);
    for (std::int32_t a = 1; a <= gIndCount; ++a) {
        const double b = balance[std::size_t(a)];
        const int t = a < int(gIndTypes.size()) ? gIndTypes[std::size_t(a)] : 0;
        if (std::fabs(b) < 0.09 || !(t == 1 || t == 2 || t == 4 || t == 5)) continue;
        NewPageIfNeeded(0.0f);
        RecInd ind{};
        gIndFile.read(a, ind);
        At(1484, ind.name.trimmed());
        e.sCurrentX(7098);
        if (t == 2) {
            BackByParen();
            e.printText(Format(b, QStringLiteral("(#,##0.#0)")), 1);
        } else {
            e.printText(AmountText(b), 1);
        }
        e.JumpToNextLine();
    }
    e.printPage();

    // Page 2: the documents of each type.
    PrintUniformPageHeader(2);
    e.sFontSize(11);
    e.sFontbold(false);
    e.sFontunderline(false);
    e.sForeColor(0);
    // Each document kind of the file under the type its records carry.
    for (const UniformDocumentKind& d : kUniformDocumentKinds) {
        const std::size_t position = std::size_t(PositionOf(d.mismachKind));
        const int count = run.posCounts[position];
        At(2000, QString::number(d.docType));
        At(3700, QString::fromUtf16(d.name));
        At(6500, QString::number(count));
        At(7700, count == 0 ? QStringLiteral("0") : Format(RoundHalfEven(run.posTotals[position]), QStringLiteral("#,##0")));
        e.JumpToNextLine();
        e.JumpToNextLine();
    }
    e.JumpToNextLine();
    e.JumpToNextLine();
    e.sFontbold(true);
    At(2000, QStringLiteral("הערות:"));
    e.JumpToNextLine();
    e.sFontbold(false);
    e.JumpToNextLine();
    At(2000, QStringLiteral("1. "));
    At(2200, QStringLiteral("במסמכים שבהם כמות 0 התוכנה אומנם מאפשרת הפקת מסמכים כאלו אך לא הופקו בפועל."));
    e.JumpToNextLine();
    e.JumpToNextLine();
    At(2000, QStringLiteral("2. "));
    At(2200, QStringLiteral("כל סוגי המסמכים לפי נספח 1 שאינם מופיעים לעיל אינם מנוהלים על ידי התוכנה."));
    e.JumpToNextLine();
    e.printPage();

    // Page 3: the summary of the run.
    PrintUniformPageHeader(3);
    e.sForeColor(0);
    e.sFontSize(11);
    e.JumpToNextLine();
    e.JumpToNextLine();
    e.sFontunderline(true);
    At(850, QStringLiteral("הפקת קבצים במבנה אחיד עבור"));
    e.sFontunderline(false);
    e.sFontbold(false);
    e.JumpToNextLine();
    e.JumpToNextLine();
    const auto pair = [&](const QString& label, const QString& value) {
        At(1000, label);
        if (!value.isNull()) At(4000, value);
        e.JumpToNextLine();
        e.JumpToNextLine();
    };
    pair(QStringLiteral("מספר עוסק מורשה:"), QString::fromLatin1(run.vatNumber));
    pair(QStringLiteral("שם בית העסק:"), gRecHkm.ShamHevra.trimmed());
    pair(QStringLiteral("ביצוע מימשק פתוח הסתיים בהצלחה."), QString());
    pair(QStringLiteral("הנתונים נשמרו בנתיב הבא:"), result.folder);
    pair(QStringLiteral("שנת המס בגינה הופקו הנתונים:"), gShnatMas);
    e.JumpToNextLine();
    e.sFontunderline(true);
    e.sFontbold(true);
    At(850, QStringLiteral("פירוט סך סוגי הרשומות שנוצרו בקובץ ") + QStringLiteral("BKMVDATA.TXT"));
    e.sFontunderline(false);
    e.sFontbold(false);
    e.JumpToNextLine();
    e.JumpToNextLine();
    e.sFontSize(12);
    e.sFontunderline(true);
    At(2268, QStringLiteral("קוד רשומה"));
    At(3685, QStringLiteral("תיאור רשומה"));
    At(6800, QStringLiteral("סך רשומות"));
    e.sFontunderline(false);
    e.JumpToNextLine();
    e.JumpToNextLine();
    e.sFontSize(11);
    const auto typeRow = [&](const char* code, const char16_t* text, const QString& count) {
        At(2268, QString::fromLatin1(code));
        At(3685, QString::fromUtf16(text));
        At(6800, count);
        e.JumpToNextLine();
        e.JumpToNextLine();
    };
    typeRow("A100", u"רשומת פתיחה", QStringLiteral("1"));
    const struct {
        const char* code;
        const char16_t* text;
        std::int32_t count;
    } types[] = {{"B100", u"תנועות בהנהלת חשבונות", run.countB100}, {"B110", u"חשבון בהנהלת חשבונות", run.countB110},
                 {"C100", u"כותרת מסמך", run.countC100},              {"D110", u"פרטי מסמך", run.countD110},
                 {"D120", u"פרטי קבלות", run.countD120}};
    for (const auto& t : types)
        if (t.count > 0) typeRow(t.code, t.text, Format(t.count, QStringLiteral("#,###")));
    typeRow("Z900", u"רשומת סיום", QStringLiteral("1"));
    e.JumpToNextLine();
    e.sFontunderline(true);
    e.sFontbold(true);
    At(850, QStringLiteral("פירוט תוכנה ותאריך הפקה:"));
    e.sFontunderline(false);
    e.sFontbold(false);
    e.JumpToNextLine();
    e.JumpToNextLine();
    At(850, QStringLiteral("הנתונים הופקו באמצעות תוכנת: תבלית להנה'ח חד צדדית והפקת חש/קבלות"));
    e.JumpToNextLine();
    At(850, QStringLiteral("מספר תעודת הרישום: ") + ReadUniformIdentity().registrationCertificateNumber);
    e.JumpToNextLine();
    At(850, QStringLiteral("הופק בתאריך: ") + run.started.date().toString(QStringLiteral("dd/MM/yyyy")) +
                QStringLiteral("    ") + QStringLiteral("בשעה: ") + run.started.time().toString(QStringLiteral("hh:mm")));
    e.JumpToNextLine();
    e.printLastPage();
}

} // namespace kem
