#pragma once
// The rules by which a movement becomes a line of a customer-index ledger
// card. One set of rules for every card: the card window of one account, the
// printed and the spreadsheet cards of a group, and any report that wants an
// account's balance as its card shows it.
//
// A journal movement (RecKlt) of the account with the side "ח" or "ז" gives
// one line. A movement of an issued document that the journal has not taken
// over yet (RecTna) gives the line the journal will make of it, preceded for a
// tax invoice/receipt line that closes no transaction account by the
// automatic charge line; it gives no line when its value date lies in a later
// year than the year shown (a cheque due next year), for a payment part of a
// payment voucher, for a receipt part of a tax invoice/receipt that redeems no
// temporary receipt, and for a zero amount. On the card of a credit-card
// company every value date is the due date.
#include <array>
#include <cstdint>
#include <vector>

#include <QChar>
#include <QString>

#include "shared/sidemark.h"

namespace kem {

struct RecKlt;
struct RecTna;

// What the rules need of the year a card shows.
struct KartisRules {
    int year = 0;                  // tax year, four digits
    std::int32_t firstDraft = 1;   // journal records from here on are drafts
    bool trust = false;            // trust layout: details of documents as stored
    bool noAutoCharge = false;     // option flag 26 of the year settings is "1"
    std::int32_t iska = 0;         // the built-in accounts of the year's index
    std::int32_t kupa = 0;
    std::int32_t kzmanit = 0;
    std::int32_t masMakor = 0;
    std::int32_t hiuvHk = 0;
    std::int32_t pikadon = 0;
    std::int32_t hotzLakoach = 0;
    std::int32_t ypSchar = 0;      // the further built-in balance accounts of the account cards
    std::int32_t yPtiha = 0;
    std::int32_t shHaavara = 0;
    std::int32_t maavar = 0;
    std::vector<std::int32_t> kodIndex; // income code 1..97 → index account, 0 none
    std::vector<QString> codes;         // index account 1..count → its code, trimmed

    std::int32_t indCount() const { return codes.empty() ? 0 : std::int32_t(codes.size()) - 1; }
    // The index account linked to an income code; 0 outside 1..97.
    std::int32_t KodAccount(int code) const;
    // The trimmed code of an index account; empty outside the index.
    QString Code(std::int32_t account) const;
};

// One line of a card.
struct KartisLine {
    QString mark;              // " " permanent, "ט" draft, "מ" issued document not in the journal
    std::int32_t number = 0;   // journal record, or record of the movements file
    std::int32_t account = 0;  // counter account: record of the income and expense index
    QString accountCode;       // its code as the card shows it
    int entryMonth = 0;        // entry month; for a document the month of its date
    QString date;              // value date "ddmmyyyy" as stored
    QString reference;         // journal: 9 characters as stored; document: its number, trimmed
    QString details;           // journal: 30 characters as stored; document: see KartisLinesOfTna
    int docKind = 0;           // TnaSourceKind the line came from (0: a line made otherwise)
    QChar side;                // "ח" debit, "ז" credit, " " neither (a delivery note)
    double amount = 0;         // absolute amount including VAT; 0 for a delivery note
    bool charge = false;       // the automatic charge line of a tax invoice/receipt line

    bool debit() const { return IsDebitMark(side); }
    bool credit() const { return IsCreditMark(side); }
    bool sided() const { return debit() || credit(); }
    // The value date as "dd/mm/yyyy", "yyyymm" and "yyyymmdd", cut from the
    // stored text (a blank date gives blanks).
    QString ScreenDate() const;
    QString MonthKey() const;
    QString DateKey() const;
};

// A stored "ddmmyyyy" value date as "dd/mm/yyyy".
QString KartisScreenDate(const QString& date);

// The line of a journal movement; false when its side is neither "ח" nor
// "ז". The caller has checked that it is the card's account. The second form
// takes the movement's value date as already read (lines of one date share
// its text).
bool KartisLineOfKlt(const RecKlt& rec, std::int32_t number, const KartisRules& rules, KartisLine& line);
bool KartisLineOfKlt(const RecKlt& rec, std::int32_t number, const KartisRules& rules, const QString& date,
                     KartisLine& line);

// The lines of a movement of an issued document: none, one, or the
// automatic charge line and the movement's own line. The caller has checked
// that it is the card's account and not yet transferred. Details: the
// regular layout trims them (a redeemed temporary receipt reads
// "חש/קב שנפרעה מקב' זמנית"), the trust layout keeps the 40 characters as
// stored. A delivery note takes the side the movement carries, none: it shows
// its amount and leaves the balance as it is.
int KartisLinesOfTna(const RecTna& rec, std::int32_t number, const KartisRules& rules, bool cardCompany,
                     std::array<KartisLine, 2>& lines);

// The line that a bank transfer received, not yet in the journal, gives the
// card of the business's bank it went into (TnaTransferBank): the cash box as
// its counter account, the bank debited with its amount on its due date, as
// the deposit line of the transfer into the journal will post it. False for
// a movement that deposits into no bank, or dated after the card's year.
bool KartisDepositLineOfTna(const RecTna& rec, std::int32_t number, const KartisRules& rules, KartisLine& line);

// Adds the line to the card's running totals (shared/prevyear.h) through
// AddToKartisTotals, or AddToKartisTotalsPikadon in the trust layout.
void AddKartisLineToTotals(const KartisLine& line, const KartisRules& rules);
// The same for a line given by its side, amount and counter account.
void AddKartisLineToTotals(QChar side, double amount, std::int32_t account, const KartisRules& rules);

// The card's balance from the totals: debit less credit (the trust layout's
// three pairs together).
double KartisTotalsBalance(bool trust);

// An amount formatted "##0.#0" and followed by blanks up to 13 characters
// (never cut): how the trust layout writes a credit.
QString KartisPaddedAmount(double amount);

} // namespace kem
