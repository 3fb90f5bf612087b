#pragma once
// Record layouts of the issued documents and of the customer movements they
// leave, and of the document settings of each kind. Texts are code page 1255,
// blank padded; numbers little-endian. A new record starts as zero bytes.
#include <cstdint>

#include "platform/FixedText.h"
#include "shared/records.h"
#include "shared/sidemark.h"

namespace kem {

// The document kinds; record n of hms holds the settings of kind n.
enum MismachKind : int {
    kMismachIska = 1,       // transaction account
    kMismachHeshKab = 2,    // tax invoice/receipt
    kMismachKabala = 3,     // receipt
    kMismachHesh = 4,       // tax invoice
    kMismachKbz = 5,        // temporary receipt
    kMismachThIska = 6,     // transaction debit note
    kMismachTzIska = 7,     // transaction credit note
    kMismachThMas = 8,      // tax debit note
    kMismachTzMas = 9,      // tax credit note
    kMismachHafkada = 10,   // deposit or expense voucher
    kMismachTM = 11,        // delivery note
    kMismachShovar = 12,    // payment voucher
    kMismachHaavara = 13,   // transfer voucher: settings only, no files
};
inline constexpr int kMismachKindCount = 13;

// TnaSourceKind, the source of a customer movement: shared/records.h.

// PaymentType, the means of a payment: shared/records.h.

// Card company of a credit-card payment, kept in the bank field.
enum CardCompanyCode : std::int16_t {
    kCardIsracard = 1,
    kCardCal = 2,
    kCardDiners = 3,
    kCardAmex = 4,
    kCardLeumiCard = 6,
};

// Kind of a credit-card deal, kept in the branch field.
enum CreditDealType : std::int16_t {
    kCreditRegular = 1,
    kCreditInstalments = 2,
    kCreditCredit = 3,
};

// MismachStructure: one character of the header.
inline constexpr char16_t kStructureRegular = u'0';
inline constexpr char16_t kStructureVarious = u'#';   // one-time customer typed on the document
inline constexpr char16_t kStructureExecution = u'@'; // execution-office debtor

// DebitCreditMark: kMarkDebit, kMarkCredit, kMarkNone (shared/sidemark.h).

#pragma pack(push, 1)

// Header of a document with lines (hir, hhr, mr1, thr, tzr, hsr, zsr, tmr, str).
struct RecMismachHead {
    std::int16_t Customer;            // 0   customer-index account
    std::int32_t Number;              // 2   document number
    FixedText<8> Date;                // 6   "ddmmyyyy"
    std::int32_t FirstLine;           // 14  first line record in the line file
    FixedText<40> ForText1;           // 18  the "עבור" line
    FixedText<40> ForText2;           // 58
    FixedText<5> blank98;             // 98
    FixedText<1> blank103;            // 103
    FixedText<1> blank104;            // 104 "0" from the automatic runs
    FixedText<1> Structure;           // 105 MismachStructure
    FixedText<1> PrintedOriginal;     // 106 "1" once the original was printed
    FixedText<1> Closed;              // 107 "1" a transaction account paid in full
    FixedText<1> zero108;             // 108 "0"
    FixedText<17> ExecCaseNo;         // 109
    FixedText<2> ExecOffice;          // 126 position in the office list, "0".."25"
    float TaxWithheld;                // 128
    double Total;                     // 132 written as 0
    FixedText<1> zero140;             // 140 "0"
    FixedText<1> TransactionType;     // 141 "1" service, "2" sale, "3" both
    FixedText<882> blank142;          // 142
};
static_assert(sizeof(RecMismachHead) == 1024);

// Header of a receipt-type document (kbr, kdr, hfr) or of the receipt or
// payment part of kinds 2 and 12 (khr, ktr). Bytes 0..127 as RecMismachHead.
struct RecKabalaHead {
    std::int16_t Customer;            // 0
    std::int32_t Number;              // 2   0: take the number of the first payment line
    FixedText<8> Date;                // 6
    std::int32_t FirstLine;           // 14  first payment line
    FixedText<40> ForText1;           // 18
    FixedText<40> ForText2;           // 58
    FixedText<5> blank98;             // 98
    FixedText<1> blank103;            // 103
    FixedText<1> blank104;            // 104
    FixedText<1> Structure;           // 105
    FixedText<1> PrintedOriginal;     // 106
    FixedText<1> Closed;              // 107 kind 5: "1" once redeemed in full
    FixedText<1> zero108;             // 108
    FixedText<17> ExecCaseNo;         // 109
    FixedText<2> ExecOffice;          // 126
    float TaxWithheld;                // 128
    char zero132[10];                 // 132 zero bytes
    FixedText<1> CashDeposit;         // 142 "1" deposit voucher of cash to the bank
    FixedText<881> blank143;          // 143
};
static_assert(sizeof(RecKabalaHead) == 1024);

// One line of a document with lines (him, hhm, mm1, thm, tzm, hsm, zsm, tmm, stm).
struct RecMismachLine {
    std::int16_t Customer;            // 0
    std::int32_t Number;              // 2   document number
    std::int16_t IncomeCode;          // 6   1..97; 98, 99, 888 remark lines
    std::int16_t PratimCode;          // 8   short-details code
    FixedText<15> PratimTitle;        // 10
    double SumNet;                    // 25  without VAT
    double SumGross;                  // 33  including VAT
    FixedText<40> Details;            // 41
    double PaidSoFar;                 // 81  transaction account: part already paid
    std::int32_t PaidIskaLine;        // 89  kind 2: the him line this line pays
    std::int32_t zero93;              // 93
    double zero97[3];                 // 97
    FixedText<1> Paid;                // 121 transaction account: "1" paid in full
    FixedText<902> blank122;          // 122
};
static_assert(sizeof(RecMismachLine) == 1024);

// One payment line of a receipt-type document or part (kbm, kdm, hfm, khm,
// ktm); the withholding line comes first.
struct RecKabalaLine {
    std::int16_t Customer;            // 0
    std::int32_t Number;              // 2
    std::int16_t LineKind;            // 6   0 payment, 98 text line
    double Amount;                    // 8   withholding line: the tax withheld
    FixedText<40> Details;            // 16  "מס במקור" on the withholding line
    std::int16_t PaymentType;         // 56  0 on the withholding line
    FixedText<6> Cheque;              // 58  "@     " marks the withholding line
    std::int16_t Bank;                // 64  card payment: CardCompanyCode
    std::int16_t Branch;              // 66  card payment: CreditDealType
    FixedText<10> Account;            // 68  "מזומנים" for cash
    FixedText<8> DueDate;             // 78
    FixedText<1> Redeemed;            // 86  kdm: "1" once redeemed
    std::int32_t KbzNumber;           // 87  temporary receipt redeemed / redeeming document
    std::int32_t KbzLine;             // 91  kdm record of the redeemed line
    std::int16_t BankAccount;         // 95  customer-index account of the bank or card company
    FixedText<927> blank97;           // 97
};
static_assert(sizeof(RecKabalaLine) == 1024);
// The line of the tax the customer withheld, no payment of a means.
inline bool IsWithholdingLine(const RecKabalaLine& l) { return l.Cheque.str().startsWith(u'@'); }

// RecTna, the customer movement of <gMismachPath>tna: shared/records.h.

// Settings of one document kind, record n of <gMismachPath>hms = kind n.
struct RecHms {
    std::int32_t firstNumber;         // 0   number of the kind's first document, 0 = not set
    FixedText<1> copies;              // 4   digit: copies printed
    FixedText<60> remarks[8];         // 5   remark lines printed on every document
    FixedText<539> blank485;          // 485
};
static_assert(sizeof(RecHms) == 1024);

// One allocation number of the tax authority, record n of <gIndPath>hkz.
struct RecHkz {
    FixedText<6> invoiceNumber;       // 0   as typed, trimmed
    FixedText<12> totalText;          // 6   amount including VAT, as typed
    FixedText<10> vatText;            // 18  VAT, as typed
    FixedText<30> allocation;         // 28  blank: none
    FixedText<1> kind;                // 58  document kind "2" or "4"; blank: an
                                      //     earlier version's entry, of either kind
    FixedText<325> blank59;           // 59
};
static_assert(sizeof(RecHkz) == 384);

// One catalogue item, record n of <gIndPath>ktl = catalogue number n (1..999).
struct RecKtl {
    std::int16_t incomeCode;          // 0   RecKdd record, 1..97
    std::int16_t pratimCode;          // 2   short-details code, 1..99
    FixedText<40> details;            // 4   printed on the document line
    double amount;                    // 44  including VAT
    FixedText<1> unused52;            // 52
    FixedText<1> unused53;            // 53
    FixedText<202> unused54;          // 54
};
static_assert(sizeof(RecKtl) == 256);

#pragma pack(pop)

} // namespace kem
