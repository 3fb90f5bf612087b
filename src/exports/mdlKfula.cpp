/*
 * Turns the issued documents of a date range into debit and credit movements, then into the
 * fixed-width text of movein.dat. BuildKfulaMovements opens the shared tables and selects one
 * document kind after another. The builders read whichever head and line files that selection left
 * open in the globals, and append to run.moves through Put. The caller fills the keys, both forms
 * of the date range and the two options of KfulaRun beforehand, because the builders only read
 * them. The finished records then go to WriteMoveinFile, which formats them through MoveinLine, or
 * to WriteKfulaTemp, which stores them as raw bytes.
 */
#include "exports/mdlKfula.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QDate>

#include "exports/HebrewVisual.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/FileRewrite.h"
#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/signedfield.h"

namespace kem {
namespace {


// Fits a text to a column: a long text keeps its first characters and a short one is padded on the
// left. With width 6, "1234567" gives "123456" and "42" gives four blanks and "42".
QString Right(const QString& text, int width) {
    return text.size() >= width ? text.left(width) : PadLeft(text, width);
}

QString NoQuotes(QString text) { return text.replace(u'"', u'\''); }

// ddmmyy of "ddmmyyyy".
QString ShortDate(const QString& d) { return d.mid(0, 2) + d.mid(2, 2) + d.mid(6, 2); }
// ddmmyy of "dd-mm-yyyy".
QString ShortDashDate(const QString& d) { return d.mid(0, 2) + d.mid(3, 2) + d.mid(8, 2); }

// Puts the year first so that plain integer comparison follows calendar order: "05032024" gives
// 20240305. A blank date gives 0, which lies before any range that starts on a real date.
std::int32_t DateNumber(const QString& ddmmyyyy) {
    if (ddmmyyyy.trimmed().isEmpty()) return 0;
    return std::int32_t(Val(ddmmyyyy.mid(4, 4) + ddmmyyyy.mid(2, 2) + ddmmyyyy.mid(0, 2)));
}

bool InRange(const KfulaRun& run, const QString& ddmmyyyy) {
    const std::int32_t d = DateNumber(ddmmyyyy);
    return run.fromDate <= d && d <= run.toDate;
}

// Filling the whole record with spaces also covers the reserved areas, which Put does not set and
// WriteKfulaTemp writes out byte for byte.
RecKfulaTemp Blank() {
    RecKfulaTemp r;
    std::memset(&r, ' ', sizeof r);
    r.CurrencyMark.set(QStringLiteral("  $"));
    return r;
}

// The default group of -1 stands for an account that was not found, and lies outside the 901 to
// 999 test in TnuotKabalot.
struct Account {
    QString key;   // trimmed double-entry key
    QString name;  // trimmed
    int group = -1;
};

// The number comes from a document record, so it is checked against gLkhCount before the read. A
// document with an unknown customer still produces movements, with a blank key and name.
Account ReadAccount(int number) {
    Account a;
    if (number < 1 || number > gLkhCount) return a;  // no such account: blank key and name
    RecLkh r{};
    gLkhFile.read(number, r);
    a.key = r.doubleEntryKey.trimmed();
    a.name = r.name.trimmed();
    a.group = r.group;
    return a;
}

// Takes doubleEntryKey, whereas ReadKfulaKeys takes interfaceAccount from the same table. A code
// beyond the table, or a table that is not open, gives an empty key instead of a read.
QString IncomeKey(int code) {
    if (code < 1 || !gKddFile.isOpen() || code > gKddFile.count()) return {};
    RecKdd k{};
    gKddFile.read(code, k);
    return k.doubleEntryKey.trimmed();
}

// Appends one movement.
void Put(KfulaRun& run, const QString& debit, const QString& credit, const QString& ref1, const QString& moveDate,
         const QString& ref2, const QString& valueDate, const QString& details, double amount) {
    // The caller passes an empty text for the side that is not used. A negative amount stays on
    // the side it was given and is told apart by the sign in AmountText alone.
    RecKfulaTemp r = Blank();
    r.DebitKey.set(debit);
    r.CreditKey.set(credit);
    r.Reference1.set(ref1);
    r.MoveDate.set(moveDate);
    r.Reference2.set(ref2);
    r.ValueDate.set(valueDate);
    r.AmountText.set(FormatKfulaAmount(amount));
    r.Details.set(Right(details, 40));
    run.moves.push_back(r);
}

// Pads to 10, the width of the key fields in RecKfulaTemp, so that the key stands at the right
// edge.
QString Key(const KfulaRun& run, KfulaAccount a) { return Right(run.keys[std::size_t(a)], 10); }

// Cash is recognised by an asterisk at the start of the cheque field. ChequeReference relies on
// this to leave the reference empty, since such a field holds no cheque number.
bool IsCash(const RecKabalaLine& l) { return l.Cheque.str().startsWith(u'*'); }
QString ChequeReference(const RecKabalaLine& l) { return IsCash(l) ? QString() : Right(l.Cheque.trimmed(), 6); }

// The deposit flag matters only for payment types 1 and 2; the other wordings are the same for
// both directions.
QString VoucherWording(int paymentType, bool deposit) {
    switch (paymentType) {
    case 1: return deposit ? QStringLiteral("הפקדת מזומן") : QStringLiteral("הוצאת מזומן מקופה");
    case 2: return deposit ? QStringLiteral("הפקדת שיק") : QStringLiteral("הוצאת שיק מקופה");
    case 3: return QStringLiteral("העברה בנקאית");
    default: return QStringLiteral("הפקדה");
    }
}

} // namespace

// For 1234.5 the format gives "1234.50", the separator is dropped to leave "123450", and padding
// to 11 plus the sign fills the 12 characters of AmountText.
QString FormatKfulaAmount(double amount) {
    QString text = Format(std::fabs(amount), QStringLiteral("##0.#0"));
    // The separator is removed by its position, third from the end, so the format must keep
    // exactly two decimals.
    text = text.left(text.size() - 3) + text.right(2);
    // Zero is tested on the rounded text, not on the amount: -0.004 becomes "000" and so must not
    // carry a minus.
    const bool zero = std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'0'; });
    return QChar(FieldSign(amount > 0 ? '+' : '-', zero ? 0 : 1)) + PadLeft(text, 11);
}

// "05-03-2024" gives 20240305. A text of that shape that is no calendar date is still read by
// position, so "31-02-2024" gives 20240231, which compares as a bound after every real day of that
// February.
std::int32_t KfulaDateNumber(const QString& d) {
    const QDate date = QDate::fromString(d, QStringLiteral("dd-MM-yyyy"));
    if (!date.isValid()) return std::int32_t(Val(d.mid(6, 4) + d.mid(3, 2) + d.mid(0, 2)));
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// Record i goes to slot i - 1, which is what lets KfulaAccount index the array; the enum order and
// the record order must stay in step. The table is opened only if needed and is left open.
std::array<QString, kKfulaAccounts> ReadKfulaKeys() {
    std::array<QString, kKfulaAccounts> keys;
    if (!gKddFile.isOpen()) gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024, RecordFile::Access::Shared);
    for (int i = 1; i <= kKfulaAccounts; ++i) {
        RecKdd k{};
        gKddFile.read(i, k);
        keys[std::size_t(i - 1)] = k.interfaceAccount.trimmed();
    }
    return keys;
}

// Walks the heads and follows each one in range to its lines. Modes 1 and 2 write a debit and a
// credit for each line. Mode 3 writes a credit for each line, but may gather several lines into
// one debit. run.mode must therefore be set to match the selected kind before the call.
void TnuotKabalot(KfulaRun& run) {
    RecordFile& heads = gKabalaHeadFile;
    RecordFile& lines = gKabalaLineFile;
    // A file that is not open counts as empty, so a kind without files adds no movements.
    const std::int32_t headCount = heads.isOpen() ? heads.count() : 0;
    const std::int32_t lineCount = lines.isOpen() ? lines.count() : 0;
    if (headCount < 1 || lineCount < 1) return;
    for (std::int32_t n = 1; n <= headCount; ++n) {
        RecKabalaHead h{};
        heads.read(n, h);
        if (!InRange(run, h.Date.str())) continue;
        const QString moveDate = ShortDate(h.Date.str());
        const Account acc = ReadAccount(h.Customer);
        if (h.FirstLine < 1 || h.FirstLine > lineCount) continue;
        // Accounts in groups 901 to 999 get the deposit wording in mode 3, others the withdrawal
        // wording. Only the text depends on this; the debit and credit sides stay the same.
        const bool deposit = acc.group >= 901 && acc.group <= 999;
        // Decided once for each voucher, by its first line with an amount, and changed afterwards
        // only by a cash line, which moves it to Separate for good.
        enum class Grouping { Undecided, Summed, Separate } grouping = Grouping::Undecided;
        double total = 0;
        QString lastRef1, lastRef2, lastValue, lastWording;
        // The summed debit carries the references, value date and wording of the last line added.
        // Resetting the total keeps a later call from writing the same lines twice.
        auto flushSum = [&] {
            // A summed voucher gets one debit for the lines added so far.
            if (grouping == Grouping::Summed && AmountReachesTolerance(total))
                Put(run, acc.key, QString(), lastRef1, moveDate, lastRef2, lastValue, lastWording, total);
            total = 0;
        };
        RecKabalaLine l{};
        lines.read(h.FirstLine, l);
        // The document's lines are recognised by the number in its first line, not by the head.
        // They must lie next to each other, as the loop stops at the first different number.
        const std::int32_t number = l.Number;
        for (std::int32_t j = h.FirstLine; j <= lineCount; ++j) {
            lines.read(j, l);
            if (l.Number != number) break;
            // Skipped before the grouping is decided, so a line without an amount cannot settle
            // how the voucher is written.
            if (!AmountReachesTolerance(l.Amount)) continue;
            const QString ref1 = ChequeReference(l);
            const QString ref2 = QString::number(l.Number);
            const QString value = ShortDate(l.DueDate.str());
            const QString details = l.Details.trimmed();
            if (run.mode == 1 || run.mode == 2) {
                // Withholding is tested first because it has its own account in both modes; only
                // the remaining lines are split between KfulaDchuyim and KfulaKupa.
                const QString debit = IsWithholdingLine(l)   ? Key(run, KfulaNikui)
                                      : run.mode == 1     ? Key(run, KfulaDchuyim)
                                                          : Key(run, KfulaKupa);
                const QString debitText =
                    (run.mode == 1 ? QStringLiteral("ק.ז.-") : QStringLiteral("קבלה-")) + acc.name;
                Put(run, debit, QString(), ref1, moveDate, ref2, value, debitText, l.Amount);
                // With income in full detail, a temporary receipt credits the shared KfulaKbz
                // account and names the customer in the text. Otherwise it credits the customer
                // directly. TnuotHeshKab debits the same choice of account when the cheque is used
                // there.
                const bool kbz = run.mode == 1 && run.perutHachnasot;
                Put(run, QString(), kbz ? Key(run, KfulaKbz) : acc.key, ref1, moveDate, ref2, value,
                    NoQuotes(kbz ? acc.name : details), l.Amount);
                continue;
            }
            // Mode 3: deposit and expense vouchers.
            const QString wording = VoucherWording(l.PaymentType, deposit);
            // A cash line gets its own debit, so whatever was summed before it has to be written
            // first to keep the movements in line order.
            if (IsCash(l)) {
                flushSum();
                grouping = Grouping::Separate;
            } else if (grouping == Grouping::Undecided) {
                // A voucher dated on or after the due date of this line is summed: 10/03/2024
                // against 05/03/2024 compares 20240310 >= 20240305. A later due date keeps the
                // lines separate. Following lines take over the decision without comparing their
                // own due dates.
                grouping = DateNumber(h.Date.str()) >= DateNumber(l.DueDate.str()) ? Grouping::Summed : Grouping::Separate;
            }
            if (grouping == Grouping::Summed) {
                total += l.Amount;
                lastRef1 = ref1;
                lastRef2 = ref2;
                lastValue = value;
                lastWording = wording;
            } else {
                Put(run, acc.key, QString(), ref1, moveDate, ref2, value, wording, l.Amount);
            }
            // Written for summed and separate lines alike, so the single debit of a summed voucher
            // stands against several credits and follows them.
            Put(run, QString(), Key(run, KfulaKupa), ref1, moveDate, ref2, value, details, l.Amount);
        }
        // A voucher that is still being summed at its last line has no debit yet. For a separate
        // one the call writes nothing.
        if (run.mode == 3) flushSum();
    }
}

// Debits the customer with the gross of each line. The credits either follow at once, as net and
// VAT, or are gathered by income code and written once for the whole range after the loop.
void TnuotMismachim(KfulaRun& run) {
    run.workAmount = 0;
    RecordFile& heads = gMismachHeadFile;
    RecordFile& lines = gMismachLineFile;
    const std::int32_t headCount = heads.isOpen() ? heads.count() : 0;
    const std::int32_t lineCount = lines.isOpen() ? lines.count() : 0;
    if (headCount < 1 || lineCount < 1) return;
    // Sized 98 so that income codes 1 to 97 index it directly; slot 0 stays unused. The range
    // check on IncomeCode below protects this array.
    double sums[98] = {};
    double rangeTotal = 0;
    std::int32_t first = 0, last = 0;
    bool anyInRange = false;
    for (std::int32_t n = 1; n <= headCount; ++n) {
        RecMismachHead h{};
        heads.read(n, h);
        if (!InRange(run, h.Date.str())) continue;
        // The first and last numbers become the two references of the summary credits. They follow
        // the order of the head file, not a comparison of the numbers.
        if (!anyInRange) first = h.Number;
        anyInRange = true;
        const QString date = ShortDate(h.Date.str());
        const Account acc = ReadAccount(h.Customer);
        const QString customerKey = Right(acc.key, 10);
        if (h.FirstLine < 1 || h.FirstLine > lineCount) continue;
        RecMismachLine l{};
        lines.read(h.FirstLine, l);
        const std::int32_t number = l.Number;
        for (std::int32_t j = h.FirstLine; j <= lineCount; ++j) {
            lines.read(j, l);
            if (l.Number != number) break;
            last = h.Number;
            // A line skipped here reaches neither the debit nor the totals, so both sides leave it
            // out together.
            if (!AmountReachesTolerance(l.SumGross) || l.IncomeCode < 1 || l.IncomeCode > 97) continue;
            sums[l.IncomeCode] += l.SumNet;
            rangeTotal += l.SumGross;
            const QString doc = QString::number(h.Number);
            Put(run, customerKey, QString(), doc, date, QString(), date, NoQuotes(l.Details.trimmed()), l.SumGross);
            if (run.perutHachnasot) {
                Put(run, QString(), Right(IncomeKey(l.IncomeCode), 10), doc, date, QString(), date, acc.name, l.SumNet);
                // The VAT is taken as the difference, so that the two credits add up to the debit:
                // 117.00 gross with 100.00 net leaves 17.00.
                Put(run, QString(), Key(run, KfulaMaam), doc, date, QString(), date, acc.name, l.SumGross - l.SumNet);
            }
        }
    }
    // In full detail the credits are already written line by line; going on would credit the same
    // income a second time.
    if (run.perutHachnasot) return;
    const QString kind = gMismachKind == kMismachThMas   ? QStringLiteral("תע' חיוב ")
                         : gMismachKind == kMismachTzMas ? QStringLiteral("תע' זיכוי ")
                                                          : QStringLiteral("חש' מס ");
    // Day and month of both ends: "01-02-2024" and "29-02-2024" give "01-02-29-02". The summary
    // credits are dated with the last day of the range.
    const QString wording = kind + run.fromText.left(5) + u'-' + run.toText.left(5);
    const QString toDate = ShortDashDate(run.toText);
    double written = 0;
    for (int c = 1; c <= 97; ++c) {
        if (!AmountReachesTolerance(sums[c])) continue;
        written += sums[c];
        Put(run, QString(), Right(IncomeKey(c), 10), Right(QString::number(first), 6), toDate,
            Right(QString::number(last), 6), toDate, wording, sums[c]);
    }
    // The VAT is whatever the written credits leave of the gross: 1170 with income of 600 and 400
    // leaves 170. An income total too small to be written stays in this remainder instead of being
    // lost.
    run.workAmount = rangeTotal - written;
    if (AmountReachesTolerance(run.workAmount))
        Put(run, QString(), Key(run, KfulaMaam), Right(QString::number(first), 6), toDate,
            Right(QString::number(last), 6), toDate, wording, run.workAmount);
}

// Handles documents that are invoice and receipt in one: the invoice lines give the credits and
// the payment lines the debits. Income is credited by line or by code, as in TnuotMismachim, but
// no gross debit to the customer is written for the invoice lines.
void TnuotHeshKab(KfulaRun& run) {
    OpenFileKdm();
    run.workAmount = 0;
    const std::int32_t headCount = gMismachHeadFile.isOpen() ? gMismachHeadFile.count() : 0;
    const std::int32_t lineCount = gMismachLineFile.isOpen() ? gMismachLineFile.count() : 0;
    const std::int32_t partCount = gKabalaHeadFile.isOpen() ? gKabalaHeadFile.count() : 0;
    const std::int32_t payCount = gKabalaLineFile.isOpen() ? gKabalaLineFile.count() : 0;
    const std::int32_t kdmCount = gKdmFile.isOpen() ? gKdmFile.count() : 0;
    if (headCount < 1 || lineCount < 1) return;
    double sums[98] = {};
    double gross = 0;
    std::int32_t first = 0, last = 0;
    bool anyInRange = false;
    for (std::int32_t n = 1; n <= headCount; ++n) {
        RecMismachHead h{};
        gMismachHeadFile.read(n, h);
        if (!InRange(run, h.Date.str())) continue;
        if (!anyInRange) first = h.Number;
        anyInRange = true;
        const QString date = ShortDate(h.Date.str());
        const Account acc = ReadAccount(h.Customer);
        const QString customerText = NoQuotes(acc.name);
        if (h.FirstLine >= 1 && h.FirstLine <= lineCount) {
            RecMismachLine l{};
            gMismachLineFile.read(h.FirstLine, l);
            const std::int32_t number = l.Number;
            for (std::int32_t j = h.FirstLine; j <= lineCount; ++j) {
                gMismachLineFile.read(j, l);
                if (l.Number != number) break;
                last = l.Number;
                if (!AmountReachesTolerance(l.SumGross) || l.IncomeCode < 1 || l.IncomeCode > 97) continue;
                const QString doc = QString::number(l.Number);
                if (run.perutHachnasot) {
                    Put(run, QString(), Right(IncomeKey(l.IncomeCode), 10), doc, date, QString(), date, customerText,
                        l.SumNet);
                    Put(run, QString(), Key(run, KfulaMaam), doc, date, QString(), date, customerText,
                        l.SumGross - l.SumNet);
                } else {
                    sums[l.IncomeCode] += l.SumNet;
                }
                gross += l.SumGross;
            }
        }
        // The payment part is found by position: record n of the receipt heads belongs to record n
        // of the invoice heads. The two files must stay parallel, and an invoice head beyond the
        // shorter receipt file has no payments.
        if (n > partCount) continue;
        RecKabalaHead part{};
        gKabalaHeadFile.read(n, part);
        if (part.FirstLine < 1 || part.FirstLine > payCount) continue;
        RecKabalaLine p{};
        gKabalaLineFile.read(part.FirstLine, p);
        const std::int32_t number = p.Number;
        for (std::int32_t j = part.FirstLine; j <= payCount; ++j) {
            gKabalaLineFile.read(j, p);
            if (p.Number != number) break;
            if (!AmountReachesTolerance(p.Amount)) continue;
            const QString doc = QString::number(p.Number);
            // KbzLine is a record number in gKdmFile. Outside 1 to kdmCount the line is a direct
            // payment, which debits the withholding account or KfulaKupa.
            if (p.KbzLine < 1 || p.KbzLine > kdmCount) {
                const QString debit = IsWithholdingLine(p) ? Key(run, KfulaNikui) : Key(run, KfulaKupa);
                Put(run, debit, QString(), doc, date, ChequeReference(p), ShortDate(p.DueDate.str()),
                    QStringLiteral("חש/קב-") + acc.name, p.Amount);
            } else {
                // The line settles a cheque taken earlier on a temporary receipt. Number, due date
                // and amount come from that cheque's record, not from the payment line.
                RecKabalaLine cheque{};
                gKdmFile.read(p.KbzLine, cheque);
                const QString kbz = QString::number(cheque.Number);
                const QString due = ShortDate(cheque.DueDate.str());
                Put(run, run.perutHachnasot ? Key(run, KfulaKbz) : acc.key, QString(), doc, date, kbz, due,
                    run.perutHachnasot ? acc.name : QStringLiteral("פרעון קב זמנית"), cheque.Amount);
                // The one movement with both sides filled. It takes the cheque out of
                // KfulaDchuyim, which mode 1 of TnuotKabalot debited, and puts it into KfulaKupa.
                Put(run, run.keys[KfulaKupa], run.keys[KfulaDchuyim], doc, date, kbz, due,
                    QStringLiteral("חש/קב-") + acc.name, cheque.Amount);
            }
            // Debits and credits the same customer with the same amount. The balance does not
            // change, but the card shows both the charge and its payment.
            if (run.kartisMale) {
                Put(run, acc.key, QString(), doc, date, QString(), date, NoQuotes(h.ForText1.trimmed()), p.Amount);
                Put(run, QString(), acc.key, doc, date, ChequeReference(p), date, QStringLiteral("תקבול מחש/קבלה"), p.Amount);
            }
        }
    }
    if (run.perutHachnasot) return;
    const QString wording = QStringLiteral("חש/קבלה ") + run.fromText.left(5) + u'-' + run.toText.left(5);
    const QString toDate = ShortDashDate(run.toText);
    double rounded = 0;
    for (int c = 1; c <= 97; ++c) {
        if (!AmountReachesTolerance(sums[c])) continue;
        // Each total is rounded to two decimals before it is subtracted, so the VAT is the
        // remainder of the figures really written. A total of 100.004 counts as 100.00, and with a
        // gross of 117.00 leaves 17.00.
        const double sum = Val(Format(sums[c], QStringLiteral("##0.#0")));
        rounded += sum;
        Put(run, QString(), Right(IncomeKey(c), 10), Right(QString::number(first), 6), toDate,
            Right(QString::number(last), 6), toDate, wording, sum);
    }
    run.workAmount = gross - rounded;
    if (AmountReachesTolerance(run.workAmount))
        Put(run, QString(), Key(run, KfulaMaam), Right(QString::number(first), 6), toDate,
            Right(QString::number(last), 6), toDate, wording, run.workAmount);
}

// Clearing first makes a repeated run start afresh. The account and income tables are opened
// before the builders because ReadAccount and IncomeKey do not open them.
void BuildKfulaMovements(KfulaRun& run) {
    run.moves.clear();
    OpenFileLkh();
    if (!gKddFile.isOpen()) gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024, RecordFile::Access::Shared);
    OpenFileHms();
    // The opener and the first number belong to the same kind and have to change together. Kinds
    // count from 1, hence the index kind - 1.
    auto select = [](void (*opener)(), int kind) {
        opener();
        gFirstMismachNumber = gFirstNumbers[std::size_t(kind - 1)];
    };
    // Ties each receipt kind to its mode, since TnuotKabalot picks accounts and wording by
    // run.mode and does not look at the kind.
    const struct {
        void (*opener)();
        int kind;
        int mode;
    } receipts[] = {{OpenMismachKbz, kMismachKbz, 1}, {OpenMismachKabala, kMismachKabala, 2},
                    {OpenMismachHafkada, kMismachHafkada, 3}};
    for (const auto& r : receipts) {
        select(r.opener, r.kind);
        run.mode = r.mode;
        TnuotKabalot(run);
    }
    const struct {
        void (*opener)();
        int kind;
    } invoices[] = {{OpenMismachHesh, kMismachHesh}, {OpenMismachThMas, kMismachThMas}, {OpenMismachTzMas, kMismachTzMas}};
    for (const auto& i : invoices) {
        select(i.opener, i.kind);
        // Each call resets run.workAmount, as TnuotHeshKab does below, so after the whole run it
        // holds the figure of that last builder only.
        TnuotMismachim(run);
    }
    select(OpenMismachHeshKab, kMismachHeshKab);
    TnuotHeshKab(run);
}

namespace {

// Trimmed before the reordering so that padding does not count towards the length. MoveinLine and
// MoveinFieldsShortened both measure through these helpers and so agree on what is too long.
QString VisualKey(const FixedText<10>& f) { return HebrewToVisual(f.trimmed()); }
QString VisualReference(const FixedText<6>& f) { return HebrewToVisual(f.trimmed()); }

} // namespace

// The widths are 8 + 8 + 5 + 6 + 5 + 6 + 12 + 3 + 22 + 12 + 1 = 88. The columns have no
// separators, so a change to one width moves everything after it.
QString MoveinLine(const RecKfulaTemp& r) {
    auto key = [](const FixedText<10>& f) {
        const QString v = VisualKey(f);
        if (v.isEmpty()) return QString(8, u' ');
        // A long key keeps its end: "1234567890" is written as "34567890".
        return v.size() < 8 ? PadLeft(v, 8) : v.right(8);
    };
    auto ref = [](const FixedText<6>& f) {
        const QString v = VisualReference(f);
        if (v.isEmpty()) return QString(5, u' ');
        return v.size() >= 6 ? v.right(5) : PadLeft(v, 5);
    };
    // Trimming removes the left padding that Put added, which would otherwise use up the 22
    // characters. The cut comes before the reordering, so the beginning of the text in reading
    // order is what remains.
    const QString details = PadLeft(HebrewToVisual(r.Details.trimmed().left(22)), 22);
    return key(r.DebitKey) + key(r.CreditKey) + ref(r.Reference1) + r.MoveDate.str() + ref(r.Reference2) +
           r.ValueDate.str() + r.AmountText.str() + QStringLiteral("  $") + details + QString(12, u' ') +
           QStringLiteral("*");
}

// The limits 8 and 5 repeat the column widths of MoveinLine and must change with them. A key that
// recurs in many movements is reported once.
QStringList MoveinFieldsShortened(const std::vector<RecKfulaTemp>& moves) {
    QStringList out;
    auto add = [&](const QString& text) {
        if (!out.contains(text)) out << text;
    };
    for (const RecKfulaTemp& r : moves) {
        for (const FixedText<10>* k : {&r.DebitKey, &r.CreditKey})
            if (const QString v = VisualKey(*k); v.size() > 8)
                add(QStringLiteral("מפתח החשבון ") + k->trimmed() + QStringLiteral(" נרשם בקובץ כ-") + v.right(8));
        for (const FixedText<6>* f : {&r.Reference1, &r.Reference2})
            if (const QString v = VisualReference(*f); v.size() > 5)
                add(QStringLiteral("האסמכתא ") + f->trimmed() + QStringLiteral(" נרשמה בקובץ כ-") + v.right(5));
    }
    return out;
}

void WriteMoveinFile(const QString& path, const std::vector<RecKfulaTemp>& moves) {
    QByteArray data;
    // 88 characters and CR LF make 90 bytes a line; the 2 extra lines are the header and the
    // trailer.
    data.reserve(qsizetype((moves.size() + 2) * 90));
    const QByteArray crlf("\r\n");
    // 3 + 84 + 1 characters, the same 88 as a movement line. Header and trailer are written even
    // when there are no movements.
    data += ToCp1255(QStringLiteral("  0") + QString(84, u' ') + QStringLiteral("*")) + crlf;
    for (const RecKfulaTemp& r : moves) data += ToCp1255(MoveinLine(r)) + crlf;
    data += QByteArray(88, '9') + crlf;
    WriteFileAtomically(path, data);
}

// Copies the records as they lie in memory, so the file layout is the packed 256-byte layout of
// RecKfulaTemp, and a change to that struct changes the file.
void WriteKfulaTemp(const QString& path, const std::vector<RecKfulaTemp>& moves) {
    WriteFileAtomically(path, QByteArray(reinterpret_cast<const char*>(moves.data()),
                                         qsizetype(moves.size() * sizeof(RecKfulaTemp))));
}

} // namespace kem
