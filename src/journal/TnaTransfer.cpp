/*
 * Turns movements of issued documents into journal lines and tells which of those lines the
 * journal already holds. TnaSelected picks the movements, TnaJournalLines builds their lines from
 * a TransferAccounts gathered beforehand, and TransferLineKey reduces a line to the bytes that
 * identify it. TransferredLines counts, for each key, the lines found in the journal against those
 * claimed by movements. Its documents must be taken before the journal is read, because only lines
 * bearing a known reference are counted. The last two functions write a line to a byte string and
 * read it back.
 */
#include "journal/TnaTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/FileSystem.h"
#include "shared/custbalance.h"
#include "shared/globals.h"
#include "shared/optionflags.h"
#include "shared/runtime.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {

// Day, month and year cells from a "ddmmyyyy" date.
void SetDate(JournalLine& l, const QString& ddmmyyyy) {
    l[kJcShana] = ddmmyyyy.mid(4, 4);
    l[kJcHodesh] = ddmmyyyy.mid(2, 2);
    l[kJcYom] = ddmmyyyy.left(2);
}

// The later of two "ddmmyyyy" dates.
QString LaterDate(const QString& a, const QString& b) {
    // Day-first text does not sort by time, so both dates are turned to year, month, day before
    // comparing: 31012024 and 01022024 become 20240131 and 20240201, and the second wins. Equal
    // dates return the first.
    const auto ymd = [](const QString& d) { return d.mid(4, 4) + d.mid(2, 2) + d.left(2); };
    return ymd(b) > ymd(a) ? b : a;
}

QString CardCompany(int code) {
    switch (code) {
    case kCardCal: return QStringLiteral("כאל");
    case kCardDiners: return QStringLiteral("דיינרס");
    case kCardAmex: return QStringLiteral("א. אקספרס");
    case kCardLeumiCard: return QStringLiteral("לאומי כרד");
    // Any code not listed above gets this name, so a new card company needs its own case or its
    // payments will carry the wrong text.
    default: return QStringLiteral("ישראכרט");
    }
}

// The same payment reads differently as a receipt, as a deposit and as a cash-box line;
// PaymentText takes this to choose the wording.
enum class TextKind { Takbul, Hafkada, Kupa };

QString PaymentText(const RecTna& m, TextKind kind) {
    if (TnaIsWithholding(m)) return QStringLiteral("מס במקור שנוכה");
    // Cash is recognised here for the cash-box text only. For the other two kinds OwnRow tests for
    // cash itself before asking for a text, and a cash movement passed in directly would go on to
    // the switch below.
    if (kind == TextKind::Kupa && TnaIsCash(m)) return QStringLiteral("תקבול מזומן");
    const bool deposit = kind == TextKind::Hafkada;
    switch (m.PaymentType) {
    case kPaymentCreditCard:
        return (deposit ? QStringLiteral("הפקדה ל") : QStringLiteral("תקבול ב")) + CardCompany(m.Bank);
    case kPaymentBankTransfer: return deposit ? TransferDepositDetails() : QStringLiteral("תקבול בהעברה בנקאית");
    case kPaymentPurchaseVouchers: return deposit ? QStringLiteral("הפקדת תווי קניה") : QStringLiteral("תקבול בתווי קניה");
    case kPaymentExchangeCoupon: return deposit ? QStringLiteral("הפקדת תלוש החלפה") : QStringLiteral("תקבול בתלוש החלפה");
    case kPaymentPromissoryNote: return deposit ? QStringLiteral("הפקדת שטר") : QStringLiteral("תקבול בשטר");
    default:
        // Every payment type without a case of its own is worded as a cheque and ends with the
        // trimmed cheque number.
        return (deposit ? QStringLiteral("הפקדת שיק ") : QStringLiteral("תקבול בשיק ")) + m.Cheque.trimmed();
    }
}

// A side as the text of a grid cell.
QString MarkText(QChar mark) {
    // A mark that is neither debit nor credit is passed on unchanged as a one-character text.
    return IsDebitMark(mark) ? kMarkDebitText : IsCreditMark(mark) ? kMarkCreditText : QString(mark);
}

// A row of one of the built-in accounts.
JournalLine AccountRow(const TransferAccounts& a, std::int32_t account, const QString& typeText) {
    JournalLine l = BlankJournalLine();
    l[kJcMisparIndex] = QString::number(account);
    l[kJcKod] = a.codeOf(account);
    l[kJcMisparSoogPeula] = typeText;
    return l;
}

// The cash-box line of a payment received, without a customer side.
JournalLine KupaRow(const RecTna& m, const TransferAccounts& a) {
    const bool withholding = TnaIsWithholding(m);
    JournalLine l = BlankJournalLine();
    // Tax withheld never reached the cash box, so the line goes to the withholding account
    // instead, with the matching key below.
    l[kJcMisparIndex] = QString::number(withholding ? a.masMakor : a.kupa);
    l[kJcKod] = withholding ? QStringLiteral("מסמקור") : QStringLiteral("קופה");
    l[kJcSoogmam] = QStringLiteral("0");
    l[kJcPratim] = PratimKupa(m);
    SetDate(l, m.DueDate.str());
    l[kJcAsmachta] = m.DocNumber.trimmed();
    l[kJcMisparlk] = QString::number(m.Customer);
    l[kJcDbcr] = QStringLiteral(" ");
    l[kJcSchoomKollelMam] = CellNumber(m.Amount);
    l[kJcSchoomMam] = QStringLiteral("0");
    l[kJcMisparSoogPeula] = QStringLiteral("6");
    l[kJcSoogMismach] = QString::number(m.SourceKind);
    return l;
}

// A bank transfer received is in the bank the day it is made: the cash-box
// line that takes it in is followed by its deposit into the business's bank
// it went into (TnaTransferBank), as a deposit voucher writes it.
JournalLine TransferDepositRow(const RecTna& m, const TransferAccounts& a, std::int32_t bank) {
    JournalLine l = AccountRow(a, a.kupa, QStringLiteral("6"));
    l[kJcPratim] = PratimHafkada(m);
    SetDate(l, m.DueDate.str());
    l[kJcAsmachta] = m.DocNumber.trimmed();
    l[kJcMisparlk] = QString::number(bank);
    l[kJcDbcr] = TnaJournalMark(kTnaHafkada, m.Amount, bank);
    // The sign is turned so that the deposit empties what the line before it put in: a transfer of
    // 500 gives 500 from KupaRow and minus 500 here, leaving the cash box unchanged.
    l[kJcSchoomKollelMam] = CellNumber(-m.Amount);
    l[kJcSoogMismach] = QString::number(m.SourceKind);
    return l;
}

void AddTransferDeposit(std::vector<JournalLine>& lines, const RecTna& m, const TransferAccounts& a) {
    // A bank number of zero means there is no deposit to write, and the list stays as it was.
    if (const std::int32_t bank = TnaTransferBank(m)) lines.push_back(TransferDepositRow(m, a, bank));
}

// The line of a movement of any kind handed to the general rule.
JournalLine OwnRow(const RecTna& m, const TransferAccounts& a) {
    const int k = m.SourceKind;
    const bool withholding = TnaIsWithholding(m);
    JournalLine l = BlankJournalLine();
    // The account is chosen by TnaOwnLineAccount, so that a reader asking for the counter account
    // of a movement gets the same answer as the line written here.
    switch (TnaOwnLineAccount(m)) {
    case TnaLineAccount::Iska:
        l[kJcMisparIndex] = QString::number(a.iska);
        l[kJcKod] = QStringLiteral("עסקה");
        l[kJcPratim] = m.PratimTitle.str();
        l[kJcMisparSoogPeula] = QStringLiteral("6");
        break;
    case TnaLineAccount::MasMakor:
        l[kJcMisparIndex] = QString::number(a.masMakor);
        l[kJcKod] = QStringLiteral("מסמקור");
        l[kJcPratim] = PratimTakbul(m);
        l[kJcMisparSoogPeula] = QStringLiteral("6");
        break;
    case TnaLineAccount::Kupa:
        l[kJcMisparIndex] = QString::number(a.kupa);
        l[kJcKod] = QStringLiteral("קופה");
        // The cash box serves both directions, and only the wording differs: a deposit takes money
        // out and a receipt brings it in. The sign is set further down with the amount.
        if (k == kTnaHafkada)
            l[kJcPratim] = !withholding && TnaIsCash(m) ? QStringLiteral("הפקדת מזומן") : PratimHafkada(m);
        else
            l[kJcPratim] = TnaIsCash(m) ? QStringLiteral("תקבול במזומן") : PratimTakbul(m);
        l[kJcMisparSoogPeula] = QStringLiteral("6");
        break;
    case TnaLineAccount::Kzmanit:
        // Saved to the temporary-receipts account, whatever the key shown.
        l[kJcMisparIndex] = QString::number(a.kzmanit);
        l[kJcKod] = withholding ? QStringLiteral("מסמקור") : QStringLiteral("קזמנית");
        l[kJcPratim] = PratimTakbul(m);
        l[kJcMisparSoogPeula] = QStringLiteral("6");
        break;
    case TnaLineAccount::IncomeCode: {
        const int code = m.IncomeCode;
        // A code of zero or less leaves the account and type of the blank row, both 0, and only
        // the details are filled.
        if (code > 0) {
            const std::int32_t account =
                code < std::int32_t(a.kodToIndex.size()) ? a.kodToIndex[std::size_t(code)] : 0;
            l[kJcMisparIndex] = QString::number(account);
            // The account number is written even when the code has no qualifying key, but the key
            // and type cells then keep their blank-row values.
            if (code < std::int32_t(a.kodHasKey.size()) && a.kodHasKey[std::size_t(code)]) {
                l[kJcKod] = a.codeOf(account);
                l[kJcMisparSoogPeula] = a.typeOf(account);
            }
        }
        l[kJcPratim] = m.PratimTitle.str();
        break;
    }
    }
    l[kJcDbcr] = TnaJournalMark(k, m.Amount, m.Customer);
    // These kinds carry no VAT in the journal. For the others VAT is the gross less the net, so
    // 117 with a net of 100 gives 17.
    const bool noVat = TnaMovesTransactionAccount(k) || k == kTnaKabala || k == kTnaKbz || k == kTnaHafkada ||
                       k == kTnaShovar;
    l[kJcSchoomMam] = noVat ? QStringLiteral("0") : CellNumber(m.Amount - m.AmountNet);
    // A payment received is dated by its due date; a deposit reaches the
    // bank on the day of its voucher, and a post-dated cheque deposited
    // before it is due on its due date.
    if (k == kTnaHafkada)
        SetDate(l, LaterDate(m.Date.str(), m.DueDate.str()));
    else
        SetDate(l, k == kTnaKabala || k == kTnaKbz ? m.DueDate.str() : m.Date.str());
    l[kJcSoogmam] = QStringLiteral("0");
    l[kJcAsmachta] = m.DocNumber.trimmed();
    l[kJcMisparlk] = QString::number(m.Customer);
    // Deposits and vouchers are outgoing, so their amount is written with the sign turned; the key
    // in TransferLineKey holds this signed amount.
    l[kJcSchoomKollelMam] = CellNumber(k == kTnaHafkada || k == kTnaShovar ? -m.Amount : m.Amount);
    l[kJcSoogMismach] = QString::number(k);
    return l;
}

} // namespace

// ---- Accounts --------------------------------------------------------------------

TnaLineAccount TnaOwnLineAccount(const RecTna& m) {
    const int k = m.SourceKind;
    // This test comes before the switch, so a kind that moves the transaction account is settled
    // here whatever its payment type.
    if (TnaMovesTransactionAccount(k)) return TnaLineAccount::Iska;
    switch (k) {
    case kTnaKabala: return TnaIsWithholding(m) ? TnaLineAccount::MasMakor : TnaLineAccount::Kupa;
    case kTnaKbz: return TnaLineAccount::Kzmanit;
    case kTnaHafkada: return TnaLineAccount::Kupa;
    default: return TnaLineAccount::IncomeCode;
    }
}

TransferAccounts TransferAccounts::FromOpenFiles() {
    TransferAccounts a;
    // One slot more than the number of accounts lets a record number serve directly as the
    // position; slot 0 stays empty. A negative count is treated as zero.
    const std::size_t n = std::size_t(std::max(gIndCount, 0)) + 1;
    a.codes.assign(n, QString());
    a.types.assign(n, QString());
    if (gIndFile.isOpen()) {
        RecordScanner scan(gIndFile, 1, gIndCount);
        while (const RecInd* rec = scan.nextAs<RecInd>()) {
            a.codes[std::size_t(scan.number())] = rec->key.trimmed();
            a.types[std::size_t(scan.number())] = rec->type.str().left(1);
        }
    }
    a.kodToIndex = gKddToInd;
    // Brings the table to one slot for each code plus the unused slot 0. TnaJournalLines relies on
    // this size when it reads the table after checking only the code's range; added slots hold 0,
    // meaning no account.
    a.kodToIndex.resize(kIncomeCodeCount + 1, 0);
    a.kodHasKey.assign(kIncomeCodeCount + 1, false);
    if (gKddFile.isOpen()) {
        RecordScanner scan(gKddFile, 1, kIncomeCodeCount);
        // With the income codes file closed this loop does not run and every flag stays false, so
        // lines of income codes show neither key nor type.
        while (const RecKdd* rec = scan.nextAs<RecKdd>())
            a.kodHasKey[std::size_t(scan.number())] = IncomeKeyQualifies(rec->indKey.str());
    }
    a.iska = gSysAccIska;
    a.kzmanit = gSysAccKzmanit;
    a.hiuvHk = gSysAccHiuvHk;
    a.masMakor = gSysAccMasMakor;
    a.kupa = gSysAccKupa;
    a.tashlumShek = gSysAccTashlumShek;
    a.pikadon = gSysAccPikadon;
    a.hotzLakoach = gSysAccHotzLakoach;
    a.lkhCount = gLkhCount;
    a.noChargeRow = OptionOn(gRecHgdrWin, HgdrFlag::chkBitulHiuvHK);
    return a;
}

QString TransferAccounts::codeOf(std::int32_t account) const {
    // An account outside the table, including 0 for a code linked to none, gives an empty key, so
    // callers need no check of their own.
    return account >= 1 && account < std::int32_t(codes.size()) ? codes[std::size_t(account)] : QString();
}

QString TransferAccounts::typeOf(std::int32_t account) const {
    return account >= 1 && account < std::int32_t(types.size()) ? types[std::size_t(account)] : QStringLiteral("0");
}

// ---- Payments --------------------------------------------------------------------

QString PratimTakbul(const RecTna& m) { return PaymentText(m, TextKind::Takbul); }
QString PratimHafkada(const RecTna& m) { return PaymentText(m, TextKind::Hafkada); }
QString PratimKupa(const RecTna& m) { return PaymentText(m, TextKind::Kupa); }

QString TnaJournalMark(int sourceKind, double amount, int customer) {
    // Without a customer there is no side to take, whatever the sign of the amount. The single
    // space matches the empty side that KupaRow writes.
    if (sourceKind == kTnaHafkada && customer == 0) return QStringLiteral(" ");
    return MarkText(TnaCustomerMark(sourceKind, amount));
}

// ---- Selection ---------------------------------------------------------------------

bool TnaIsZero(const RecTna& m) { return m.Amount > -0.0009 && m.Amount < 0.0009; }

// Callers ask this before TnaSelected, which does not look at the amount or at this kind.
bool TnaOnlyMarked(const RecTna& m) { return TnaIsZero(m) || m.SourceKind == kTnaTM; }

bool TnaSelected(const RecTna& m, const QString& taxYear, int entryMonth, bool again) {
    if (m.Transferred.at(0) == QLatin1Char('1') && !again) return false;
    const QString date = m.Date.str();
    if (date.right(4) != taxYear) return false;
    const int month = int(Val(date.mid(2, 2)));
    // With entry month 3, an ordinary run also picks up movements left over from January and
    // February, while a repeated run takes March alone.
    if (again ? month != entryMonth : month > entryMonth) return false;
    // This limit is wider than the range of income codes, so a movement may be taken and still
    // give no line, as the range check in TnaJournalLines shows.
    return m.IncomeCode < 100;
}

// ---- Lines -------------------------------------------------------------------------

JournalLine BlankJournalLine() {
    JournalLine l;
    l[kJcSoogmam] = QStringLiteral("0");
    l[kJcSchoomKollelMam] = QStringLiteral(" ");
    l[kJcSchoomMam] = QStringLiteral("0");
    l[kJcMisparIndex] = QStringLiteral("0");
    l[kJcMisparSoogPeula] = QStringLiteral("0");
    return l;
}

// Every line carries the kind (kJcSoogMismach) and the number (kJcAsmachta)
// of the document it comes from: the charge and the payments of a tax
// invoice/receipt, the cash-box line of a temporary receipt and the deposit
// of a transfer received as much as the document's own line.
std::vector<JournalLine> TnaJournalLines(const RecTna& m, const TransferAccounts& a) {
    const int k = m.SourceKind;
    const bool closesIska = m.PaysIska.at(0) == QLatin1Char('1');
    std::vector<JournalLine> lines;
    // An invoice/receipt that closes a transaction account skips this block and falls to the
    // general rule at the end, so it gets no charge line.
    if (k == kTnaHeshKab && !closesIska) {
        const int code = m.IncomeCode;
        // An empty list is a valid answer for the caller. The check also keeps the table access
        // below inside its bounds.
        if (code < 1 || code > kIncomeCodeCount) return lines;
        const std::int32_t account = a.kodToIndex[std::size_t(code)];
        // The customer is not charged when the income goes to one of the two deposit accounts, or
        // when the year's option turns charge lines off. The document's own line is written in
        // either case.
        if (account != a.pikadon && account != a.hotzLakoach && !a.noChargeRow) {
            // The charge of the customer for the invoice part.
            JournalLine l = AccountRow(a, a.hiuvHk, QStringLiteral("6"));
            SetDate(l, m.Date.str());
            l[kJcPratim] = QStringLiteral("חיוב מחש'/קבלה");
            l[kJcAsmachta] = m.DocNumber.trimmed();
            l[kJcMisparlk] = QString::number(m.Customer);
            // The side is that of a plain invoice, not of the combined document, because this line
            // stands for the invoice part alone.
            l[kJcDbcr] = MarkText(TnaCustomerMark(kTnaHesh, m.Amount));
            l[kJcSchoomKollelMam] = CellNumber(m.Amount);
            l[kJcSoogMismach] = QString::number(k);
            lines.push_back(l);
        }
        lines.push_back(OwnRow(m, a));
        return lines;
    }
    if (k == kTnaHeshKabPayment) {
        // The money entered the cash box when the temporary receipt was transferred, so no second
        // cash line is written. If that receipt put 300 on the temporary-receipts account, minus
        // 300 here clears it.
        if (m.RedeemsKbz.at(0) == QLatin1Char('1')) {
            JournalLine l = AccountRow(a, a.kzmanit, QStringLiteral("6"));
            SetDate(l, m.DueDate.str());
            l[kJcPratim] = QStringLiteral("חש/קב שנפרעה מקב' זמנית ") + m.RefNumber.trimmed();
            l[kJcAsmachta] = m.DocNumber.trimmed();
            l[kJcMisparlk] = QString::number(m.Customer);
            l[kJcDbcr] = MarkText(TnaCustomerMark(k, m.Amount));
            l[kJcSchoomKollelMam] = CellNumber(-m.Amount);
            l[kJcSoogMismach] = QString::number(k);
            lines.push_back(l);
        } else {
            lines.push_back(KupaRow(m, a));
            AddTransferDeposit(lines, m, a);
        }
        return lines;
    }
    if (k == kTnaShovarPayment) {
        // A bank account number within the customer index means payment by cheque. Zero or a
        // number past the index is paid from the cash box, with a blank side and a negative
        // amount.
        const bool cheque = m.BankAccount >= 1 && m.BankAccount <= a.lkhCount;
        JournalLine l = AccountRow(a, cheque ? a.tashlumShek : a.kupa, cheque ? QStringLiteral("7") : QStringLiteral("6"));
        SetDate(l, m.DueDate.str());
        const QString prefix = m.ShovarKind.at(0) == QLatin1Char('1') ? QStringLiteral("ש.ת.פ.-") : QStringLiteral("ש.ת.ה.-");
        // The cut to 30 characters comes before the trimming, so the kept text can be shorter than
        // 30.
        l[kJcPratim] = prefix + m.Details.str().left(30).trimmed();
        l[kJcAsmachta] = m.DocNumber.trimmed();
        if (cheque) {
            l[kJcMisparlk] = QString::number(m.BankAccount);
            l[kJcDbcr] = MarkText(TnaCustomerMark(k, m.Amount));
            l[kJcSchoomKollelMam] = CellNumber(m.Amount);
        } else {
            l[kJcDbcr] = QStringLiteral(" ");
            l[kJcSchoomKollelMam] = CellNumber(-m.Amount);
        }
        l[kJcSoogMismach] = QString::number(k);
        lines.push_back(l);
        return lines;
    }
    lines.push_back(OwnRow(m, a));
    // A temporary receipt gives its own line first, then the cash-box line, then a deposit if a
    // bank took the transfer. TransferLineItem records a line by its index in this list, so the
    // order matters.
    if (k == kTnaKbz) lines.push_back(KupaRow(m, a));
    AddTransferDeposit(lines, m, a);
    return lines;
}

// ---- Lines already in the journal ------------------------------------------------

namespace {

// The fields of a packed record are named by address, never bound to a
// reference.
#define AddBytes(key, field) (key).append(reinterpret_cast<const char*>(&(field)), sizeof(field))

// Copies the bytes, since the view would not outlive the record it points into. Using trimmed
// bytes on both sides lets a movement's number match the journal's reference despite padding.
std::string Reference(QByteArrayView trimmed) { return std::string(trimmed.data(), std::size_t(trimmed.size())); }

} // namespace

// Each field is added at its full fixed width, so two different records cannot run together into
// the same key. Changing a field or its order changes the key for both overloads alike.
std::string TransferLineKey(const RecKlt& r) {
    std::string key;
    key.reserve(72);
    AddBytes(key, r.date);
    AddBytes(key, r.pratim);
    AddBytes(key, r.misparlk);
    AddBytes(key, r.schoomkollelmam);
    AddBytes(key, r.schoommam);
    AddBytes(key, r.asmachta);
    return key;
}
#undef AddBytes

// The line is first put into a zeroed record by the same routine that fills journal records, so
// its key can be compared byte for byte with one taken from the file.
std::string TransferLineKey(const JournalLine& line) {
    RecKlt rec{};
    PutLineIntoRecord(line, false, 0, rec);
    return TransferLineKey(rec);
}

void TransferredLines::take(const RecTna& m) { documents_.insert(Reference(m.DocNumber.trimmedBytes())); }

void TransferredLines::noteMarked(std::int32_t record, const RecTna& m) {
    // Only the record number and reference are kept here, because the documents taken are not all
    // known until the pass over the movements ends. claimNoted reads the full movement later, and
    // only if it is needed.
    marked_.emplace_back(record, Reference(m.DocNumber.trimmedBytes()));
}

bool MonthAgainLinesInJournal(const TransferMarkLine& line, const RecordFile& tna, const RecordFile& klt) {
    if (!gIndFile.isOpen()) return false;
    // The income codes as the transfer reads them: the year's open file, or
    // one opened for the look (none there: every code links to no account,
    // as the transfer then takes them).
    RecordFile ownKdd;
    const RecordFile* kdd = &gKddFile;
    if (!gKddFile.isOpen()) {
        const QString path = gMismachPath + QStringLiteral("kdd");
        kdd = nullptr;
        if (FileIsThere(path)) {
            ownKdd.open(path, int(sizeof(RecKdd)), RecordFile::Access::Shared);
            kdd = &ownKdd;
        }
    }
    // Supplies the keys, types, customer count and option; the account links taken from globals
    // are then replaced by those read from the files.
    TransferAccounts a = TransferAccounts::FromOpenFiles();
    const IndexAccountLinks links = ReadIndexAccountLinks(gIndFile, kdd);
    a.kodToIndex = links.kddToInd;
    a.kodToIndex.resize(kIncomeCodeCount + 1, 0);
    a.kodHasKey.assign(kIncomeCodeCount + 1, false);
    if (kdd) {
        RecordScanner scan(*kdd, 1, kIncomeCodeCount);
        while (const RecKdd* rec = scan.nextAs<RecKdd>())
            a.kodHasKey[std::size_t(scan.number())] = IncomeKeyQualifies(rec->indKey.str());
    }
    a.iska = links.iska;
    a.kzmanit = links.kzmanit;
    a.hiuvHk = links.hiuvHk;
    a.masMakor = links.masMakor;
    a.kupa = links.kupa;
    a.tashlumShek = links.tashlumShek;
    // The transfer makes the deposit accounts where the index lacks them: a
    // code without an account is never one of them.
    a.pikadon = links.pikadon != 0 ? links.pikadon : -1;
    // With 0 in place of minus 1, a code linked to no account would equal the missing deposit
    // account, and its charge line would be left out of the comparison.
    a.hotzLakoach = links.hotzLakoach != 0 ? links.hotzLakoach : -1;
    // The movements as the month again takes them, and the lines of the
    // others of their documents, as its first pass finds them.
    const std::int32_t n = line.movements > 0 ? std::min(line.movements, tna.count()) : tna.count();
    TransferredLines journal;
    std::vector<std::int32_t> taken;
    {
        RecordScanner scan(tna, 1, n);
        while (const RecTna* m = scan.nextAs<RecTna>()) {
            if (TnaOnlyMarked(*m)) continue;
            if (TnaSelected(*m, gShnatMas, line.run.month, true)) {
                taken.push_back(scan.number());
                journal.take(*m);
            } else if (m->Transferred.at(0) == QLatin1Char('1')) {
                journal.noteMarked(scan.number(), *m);
            }
        }
    }
    // With no movement to take, a repeat would write nothing, which counts as done.
    if (taken.empty()) return true;
    journal.claimNoted(tna, a);
    journal.readJournal(klt);
    // In the order the month again takes them: those it finished claim
    // their lines first, each of the others has every line there.
    for (const std::int32_t r : taken) {
        RecTna m;
        tna.read(r, m);
        // The claim is made before the record number is looked at, so finished movements use up
        // their lines too. If a finished and an unfinished movement share an equal line and the
        // journal holds just one, the second claim fails and the answer is false.
        for (const JournalLine& l : TnaJournalLines(m, a))
            if (!journal.claimLine(m, l) && r > line.done) return false;
    }
    return true;
}

void TransferredLines::claimNoted(const RecordFile& tna, const TransferAccounts& accounts) {
    for (const auto& [record, reference] : marked_) {
        if (!documents_.count(reference)) continue;
        RecTna m;
        tna.read(record, m);
        // The movement is read afresh, and claims lines only if it still bears the transferred
        // mark and is of a kind that gives lines.
        if (m.Transferred.at(0) == QLatin1Char('1') && !TnaOnlyMarked(m)) claimAll(m, accounts);
    }
    // Emptying the list keeps a second call from claiming the same lines twice.
    marked_.clear();
    marked_.shrink_to_fit();
}

void TransferredLines::claimAll(const RecTna& m, const TransferAccounts& accounts) {
    // The result is not needed: a transferred movement owns its lines whether or not they are
    // found.
    for (const JournalLine& line : TnaJournalLines(m, accounts)) claimLine(m, line);
}

bool TransferredLines::claimLine(const RecTna& m, const JournalLine& line) {
    const std::string key = TransferLineKey(line);
    if (claim(key)) return true;
    // Earlier versions dated a deposit's line by the item's due date, before
    // the voucher's day too: such a line in the journal is the line's.
    if (m.SourceKind != kTnaHafkada) return false;
    JournalLine earlier = line;
    SetDate(earlier, m.DueDate.str());
    const std::string old = TransferLineKey(earlier);
    // When the due date equals the date already tried, the older form is the same line and there
    // is nothing more to look for.
    if (old == key) return false;
    Count& c = lines_[old];
    if (c.inJournal <= c.claimed) return false;
    ++c.claimed;
    // The failed claim above already counted against the new key. That count is taken back and
    // moved to the older key, so the movement claims one line and not two.
    --lines_[key].claimed;
    return true;
}

void TransferredLines::readJournal(const RecordFile& klt) {
    const std::int32_t count = klt.count();
    if (count < journalRead_) {
        // The journal was replaced (a restore): counted again from its start.
        for (auto& [key, c] : lines_) c.inJournal = 0;
        journalRead_ = 0;
    }
    // Nothing was added since the last call, and the scan below would have an empty range.
    if (count == journalRead_) return;
    // The buffer is one mebibyte at most, and no larger than the unread records need, so picking
    // up a few new lines stays cheap.
    const std::size_t block = std::min<std::size_t>(1 << 20, std::size_t(count - journalRead_) * sizeof(RecKlt));
    RecordScanner scan(klt, journalRead_ + 1, count, block);
    // Lines of other documents are skipped to keep the table small. A document taken after this
    // point would miss its lines among the records already read.
    while (const RecKlt* r = scan.nextAs<RecKlt>())
        if (documents_.count(Reference(r->asmachta.trimmedBytes()))) ++lines_[TransferLineKey(*r)].inJournal;
    journalRead_ = count;
}

bool TransferredLines::claim(const std::string& key) {
    Count& c = lines_[key];
    const bool there = c.inJournal > c.claimed;
    // Counted even when nothing was found. With one such line in the journal, the first claim
    // answers true and the second false, leaving two claimed; once the caller writes the missing
    // line and reports it, the counts agree again.
    ++c.claimed;
    return there;
}

void TransferredLines::written(const std::string& key, std::int32_t record) {
    // After 120 records read, a line written as record 121 is counted at once. Record 123 is
    // passed over, because readJournal will still reach it and would count it a second time.
    if (record != journalRead_ + 1) return;
    ++lines_[key].inJournal;
    journalRead_ = record;
}

// A line of a movement as the mark of transfer lines records it: the
// movement, the line's index and its cells, whole.
namespace {
// Separates the head and the cells. A cell containing this character would split into extra
// pieces, and the item would be refused on reading.
constexpr char kCellSeparator = '\x1f';

} // namespace

QByteArray TransferLineItem(std::int32_t movement, int index, const JournalLine& line) {
    // The head for the first line of movement 15 is tna 15 0; each cell follows after a separator,
    // empty ones included, so positions are kept.
    QByteArray item = "tna " + QByteArray::number(movement) + ' ' + QByteArray::number(index);
    for (const QString& cell : line.cell) {
        item += kCellSeparator;
        item += cell.toUtf8();
    }
    return item;
}

bool ReadTransferLineItem(const QByteArray& item, std::int32_t& movement, JournalLine& line) {
    const QList<QByteArray> f = item.split(kCellSeparator);
    // One head and exactly one piece for each column are required, so a cut-off item is refused
    // before the line is touched.
    if (f.size() != kJournalCols + 1) return false;
    const QList<QByteArray> head = f[0].split(' ');
    if (head.size() != 3 || head[0] != "tna") return false;
    bool ok = false;
    movement = head[1].toInt(&ok);
    // Record numbers start at 1. On a refusal here the movement argument may already have changed,
    // so it is meaningful only when the answer is true.
    if (!ok || movement < 1) return false;
    for (int c = 0; c < kJournalCols; ++c) line[c] = QString::fromUtf8(f[c + 1]);
    return true;
}

} // namespace kem
