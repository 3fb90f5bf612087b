#pragma once
// Record layouts of the shared data files, byte for byte. Every text field is a
// FixedText in code page 1255; numbers are little-endian.
#include <cstdint>

#include "platform/FixedText.h"

namespace kem {

// Source of a customer movement (RecTna.SourceKind): the kind of document
// that left it.
enum TnaSourceKind : std::int16_t {
    kTnaIska = 1,
    kTnaHeshKab = 2,
    kTnaKabala = 3,
    kTnaHesh = 4,
    kTnaKbz = 5,
    kTnaThIska = 6,
    kTnaTzIska = 7,
    kTnaThMas = 8,
    kTnaTzMas = 9,
    kTnaHeshKabPayment = 10,  // payment of the receipt part of a tax invoice/receipt
    kTnaHafkada = 11,
    kTnaShovar = 12,
    kTnaShovarPayment = 20,   // payment of the payment part of a payment voucher
    kTnaTM = 111,
};

// The means of a payment (PaymentType of a payment line and its movement).
enum PaymentType : std::int16_t {
    kPaymentCash = 1,
    kPaymentCheque = 2,
    kPaymentCreditCard = 3,
    kPaymentBankTransfer = 4,
    kPaymentPurchaseVouchers = 5,
    kPaymentExchangeCoupon = 6,
    kPaymentPromissoryNote = 7,
};

#pragma pack(push, 1)

// One movement of the income and expense journal <tik><yy>.klt; the record
// number is the movement number.
struct RecKlt {
    FixedText<8> date;            // 0   "ddmmyyyy"
    FixedText<1> soogmam;         // 8   "0" VAT from the account's rate, else forced
    FixedText<30> pratim;         // 9   details
    std::int16_t soogmismach;     // 39  TnaSourceKind of the source movement
    FixedText<6> asmachtaOld;     // 41  old six-character reference
    std::int16_t misparlk;        // 47  customer-index account, 0 none
    FixedText<1> dbcr;            // 49  "ח" debit, "ז" credit
    double schoomkollelmam;       // 50  amount including VAT
    double schoommam;             // 58  VAT amount
    std::int16_t chodesh;         // 66  entry month 1..12
    FixedText<1> blank68;         // 68
    std::int16_t misparindex;     // 69  income and expense account
    std::int32_t nextInd;         // 71  next movement of the same account
    std::int32_t zero75;          // 75
    std::int32_t nextLkh;         // 79  next movement of the same customer
    FixedText<6> chequeNumber;    // 83
    std::int16_t chequeBank;      // 89
    std::int16_t chequeBranch;    // 91
    FixedText<10> chequeAccount;  // 93
    FixedText<8> chequeDueDate;   // 103
    FixedText<8> writtenDate;     // 111 "yyyymmdd"
    FixedText<2> blank119;        // 119
    FixedText<1> soogreshooma;    // 121 Pcn874EntryType
    FixedText<11> bruto874;       // 122 gross amount for the detailed VAT file
    FixedText<9> asmachta;        // 133 reference
    FixedText<30> misparHakzaa;   // 142 allocation number, or 30 "0"
    FixedText<84> filler;         // 172

    double net() const { return schoomkollelmam - schoommam; }
};
static_assert(sizeof(RecKlt) == 256);

// One account of the income and expense index <tik><yy>.ind; the record number
// is the account number.
struct RecInd {
    FixedText<1> type;            // 0   IndAccountType "1".."7"
    FixedText<8> key;             // 1   account key
    FixedText<30> name;           // 9
    FixedText<5> percent;         // 39
    float vatRate;                // 44  percent, 0 = no VAT
    std::int32_t chainFirst;      // 48
    std::int32_t chainLast;       // 52
    FixedText<1> advancesFlag;    // 56  "1" liable to income-tax advances
    std::int32_t zero57;          // 57
    std::int16_t code6111;        // 61
    double sums63[12];            // 63
    double sums159[12];           // 159
    double sums255[12];           // 255
    std::int32_t counts351[12];   // 351
    std::int32_t counts399[12];   // 399
    double total447;              // 447
    FixedText<1> reportGroup;     // 455 IndReportGroup
    FixedText<568> filler;        // 456
};
static_assert(sizeof(RecInd) == 1024);

// The month and VAT control file <tik><yy>.mam: 32 records. All amounts are
// whole shekels. The meaning of a field depends on the record it lies in.
struct RecMam {
    std::int32_t n[29];           // 0..112: scalar fields, n[k] at offset 4k
    std::int32_t partners[10][10];// 116..515: ten arrays of ten (partners 1..10)
    std::int32_t n516;            // 516 record 1: opening stock
    std::int32_t n520;            // 520 record 1: closing stock
    std::int32_t n524;            // 524 advance differences as reported
    std::int32_t partners528[10]; // 528
    FixedText<456> filler;        // 568

    // The scalar at a byte offset 0..112 or 516..524.
    std::int32_t& at(int offset) {
        if (offset == 516) return n516;
        if (offset == 520) return n520;
        if (offset == 524) return n524;
        return n[offset / 4];
    }
    std::int32_t at(int offset) const { return const_cast<RecMam*>(this)->at(offset); }
    // Records 1..12: first journal record of the month.
    std::int32_t& monthFirstRecord() { return n[0]; }
    // Record 1: first draft record; record 2: last movement linked into the
    // account chains; record 3: the same for the customer chains.
    std::int32_t& special44() { return n[11]; }
};
static_assert(sizeof(RecMam) == 1024);

// One withholding entry of <tik><yy>.klk (withheld by customers) and .nbs
// (withheld from suppliers); record 1 is a header.
struct RecKlk {
    FixedText<8> date;            // 0   date written "ddmmyyyy"
    std::int16_t lakoach;         // 8   customer or supplier
    FixedText<6> chequeNumber;    // 10
    std::int16_t bank;            // 16
    std::int16_t branch;          // 18
    FixedText<10> account;        // 20
    FixedText<8> deductionDate;   // 30
    std::int16_t month;           // 38  entry month
    double gross;                 // 40
    double tax;                   // 48
    double vat;                   // 56
    FixedText<6> docNumber;       // 64
    std::int16_t ownNumber;       // 70  the record's own number
    FixedText<440> filler;        // 72
};
static_assert(sizeof(RecKlk) == 512);

// The workstation's lock file numfl: one record.
struct RecNumfl {
    FixedText<6> stem;            // 0   file number and two-digit tax year
    char rest[122];               // 6   kept as read
};
static_assert(sizeof(RecNumfl) == 128);

// The station record NumflT.
struct RecNumflT {
    FixedText<45> tikName;        // 0
    FixedText<4> tikNumber;       // 45
    FixedText<4> shnatMas;        // 49
    FixedText<4043> filler;       // 53
};
static_assert(sizeof(RecNumflT) == 4096);

// Year settings, record 1 of <tik><yy>m.hgdr_WIN.
struct RecHgdrWin {
    FixedText<99> flags;              // 0    option flags 1..99 (flag n at n-1)
    FixedText<1> vatPeriod;           // 99   "1" two-monthly
    FixedText<1> advancesPeriod;      // 100  "1" two-monthly
    FixedText<5> advanceRate;         // 101
    std::int32_t txtBL;               // 106
    std::int16_t docPrint[45];        // 110
    std::int32_t motamSettings[25];   // 200  element 1 at [0], element 5 at [4]
    double motamAmounts[25];          // 300
    std::int16_t printSettings[25];   // 500
    RecBool unused550[25];            // 550
    FixedText<25> fontName[150];      // 600  fonts table of printed elements
    float fontSize[150];              // 4350
    std::int32_t fontColor[150];      // 4950
    RecBool fontBold[150];            // 5550
    RecBool fontUnderline[150];       // 5850
    RecBool fontItalic[150];          // 6150
    FixedText<50> motamTexts[8];      // 6450
    FixedText<20> docTexts[10];       // 6850
    FixedText<40> osekCaption[5];     // 7050 VAT-dealer caption lines
    FixedText<30> partnerName[10];    // 7250
    FixedText<5> partnerShare[10];    // 7550
    FixedText<9> partnerTikMas[10];   // 7600
    FixedText<5> partnerAdvance[10];  // 7690
    std::int16_t partnerNumber[10];   // 7740
    FixedText<1> partnerPeriod[10];   // 7760
    std::int32_t unused7770[10];      // 7770
    FixedText<50> rvText;             // 7810
    std::int16_t rvListChoice;        // 7860
    FixedText<20> f6111Text1;         // 7862 general details of form 6111
    FixedText<20> f6111Text2;         // 7882
    FixedText<50> f6111Text3;         // 7902
    FixedText<9> f6111Num[4];         // 7952
    FixedText<2> f6111Text8;          // 7988
    FixedText<1> f6111Text9;          // 7990
    FixedText<2> f6111Text10;         // 7991
    FixedText<2> f6111Text11;         // 7993
    FixedText<4> f6111Text12;         // 7995
    FixedText<2> f6111Text13;         // 7999
    FixedText<50> f6111Text14;        // 8001
    FixedText<3> unused8051;          // 8051
    FixedText<45> unused8054;         // 8054
    FixedText<8> unused8099;          // 8099
    FixedText<22> unused8107;         // 8107
    std::int32_t netProfit;           // 8129 stored net profit of the year
    FixedText<99> flags2;             // 8133 second option flags
    FixedText<1> withholding;         // 8232
    FixedText<4> maxForTaktash;       // 8233
    FixedText<24> letterTexts;        // 8237
    FixedText<1> letterFlag[2];       // 8261
    FixedText<1> unused8263[2];       // 8263
    FixedText<4> rvSetting8265;       // 8265 blanked for a new year
    FixedText<75> rvRemarks[10];      // 8269
    FixedText<4> fiscalYearEnd;       // 9019 "ddmm", blank = "3112"
    FixedText<1> noHatach99;          // 9023 chkNoHatach99
    FixedText<7360> filler;           // 9024

    // Option flag n (1..99) is on.
    bool flag(int n) const { return flags.at(std::size_t(n - 1)) == QChar('1'); }
};
static_assert(sizeof(RecHgdrWin) == 16384);

// Multi-year settings of a business file, record 1 of <tik>.kll.
struct RecKll {
    std::int16_t labelsPerPage;       // 0   txtMisparMadbekotPerPage
    std::int16_t labelsPerRow;        // 2   txtMisparMadbekotPerShoora
    std::int16_t zero4[8];            // 4
    float cmFromStartPage;            // 20
    float rightMargin;                // 24
    float labelWidth;                 // 28
    float labelHeight;                // 32
    float gapWidth;                   // 36
    float gapHeight;                  // 40
    float zero44[14];                 // 44
    FixedText<40> avurTexts[99];      // 100 fixed "עבור" texts
    FixedText<12324> filler;          // 4060
};
static_assert(sizeof(RecKll) == 16384);

// General settings of a workstation, hagdarot.kll: 32 records, record 1 used.
struct RecHagdarotKll {
    FixedText<200> flags;             // 0
    std::int16_t numbers[200];        // 200
    double logoPlacement[20];         // 600
    FixedText<30> blank760;           // 760
    FixedText<30> blank790;           // 790
    std::int32_t backColor;           // 820 background of the main window (RGB)
    FixedText<1> blank824;            // 824
    FixedText<1> letterhead825;       // 825
    FixedText<4> letterhead826;       // 826
    FixedText<30> blank830;           // 830
    FixedText<20> blank860;           // 860
    FixedText<20> unused880;          // 880 not written at creation
    FixedText<9> blank900;            // 900
    FixedText<30> blank909;           // 909
    FixedText<3> blank939;            // 939
    FixedText<7> blank942;            // 942
    FixedText<1100> blank949;         // 949
};
static_assert(sizeof(RecHagdarotKll) == 2049);

// Capital-gain and stock amounts, record 1 of <tik><yyyy>.rhn.
struct RecRhn {
    std::int16_t code[20];            // 0   form-6111 code of each slot
    std::int32_t amount[20];          // 40  whole shekels
    FixedText<40> text[20];           // 120
    FixedText<1128> filler;           // 920
};
static_assert(sizeof(RecRhn) == 2048);

// Sender details of the covering letter of form 856, record 1 of firma856.856.
struct RecFirma856 {
    FixedText<30> name;               // 0
    FixedText<20> street;             // 30
    FixedText<10> house;              // 50
    FixedText<20> town;               // 60
    FixedText<5> zip;                 // 80
    FixedText<11> phone;              // 85
    FixedText<11> mobile;             // 96
    FixedText<11> fax;                // 107
    FixedText<50> email;              // 118
    FixedText<50> contact;            // 168
    FixedText<7> text218;             // 218
    FixedText<799> filler;            // 225
};
static_assert(sizeof(RecFirma856) == 1024);

// One income code of document lines (record n = code n) and short-details text.
struct RecKdd {
    FixedText<30> name;               // 0
    FixedText<2> reserved30;          // 30
    FixedText<8> indKey;              // 32 key of the income account in the index
    FixedText<10> doubleEntryKey;     // 40
    FixedText<10> interfaceAccount;   // 50 records 1..5 only
    FixedText<15> shortDetails;       // 60
    FixedText<2> reserved75;          // 75
    FixedText<1> vatFlag;             // 77 "1" liable to VAT
    FixedText<19> reserved78;         // 78
    FixedText<927> filler;            // 97
};
static_assert(sizeof(RecKdd) == 1024);

// One assessing office of the table pshooma; record number = office number.
struct RecPshooma {
    FixedText<90> text;

    QString name() const { return text.str().mid(4, 16); }   // characters 5..20
    QString code() const { return text.str().mid(60, 2); }   // characters 61..62
};
static_assert(sizeof(RecPshooma) == 90);

// Business details, record 1 of <tik>.hkm in the business file's folder.
struct RecHkm {
    FixedText<70> ShamHevra;          // 0   business name
    FixedText<30> Reserved70;         // 70
    FixedText<50> TeurIsuk;           // 100 occupation
    FixedText<1> KodSoogEsek;         // 150 BusinessKind, "3" partnership
    FixedText<2> SoogEsek6111;        // 151
    FixedText<9> TeudatZehoot;        // 153
    FixedText<9> TikMasHachnasa;      // 162 income-tax file number
    FixedText<9> OsekMorshe;          // 171 VAT dealer number
    FixedText<20> MisradMam;          // 180
    FixedText<5> Reserved200;         // 200
    FixedText<9> TikNikoiim;          // 205 deductions file number
    std::int16_t Pshooma;             // 214 assessing office, 0 none
    FixedText<1> ShitatRishoom;       // 216 "0" income and expenses, "1" receipts and payments
    FixedText<3> Hoolia;              // 217
    FixedText<14> Street;             // 220
    FixedText<5> MisparBait;          // 234
    FixedText<14> Town;               // 239
    FixedText<5> Mikood5;             // 253 former five-digit postcode
    FixedText<5> Reserved258;         // 258
    FixedText<5> Mikood5B;            // 263
    FixedText<13> Tel1;               // 268
    FixedText<13> Tel2;               // 281
    FixedText<13> Fax;                // 294
    FixedText<40> Email;              // 307
    FixedText<12> Reserved347;        // 347
    FixedText<10> Reserved359;        // 359
    FixedText<512> Reserved369;       // 369
    char Reserved881[40];             // 881 numeric block, copied as it is
    FixedText<1> Snifim;              // 921 "1" the business has branches
    FixedText<7> Reserved922;         // 922
    FixedText<7> Mikood;              // 929 seven-digit postcode
    FixedText<7> MikoodB;             // 936
    FixedText<4> TikMishni;           // 943 secondary file joined for VAT, "0000" none
    FixedText<4> TikRashi;            // 947 main file, "0000" none
    FixedText<7241> Filler;           // 951
};
static_assert(sizeof(RecHkm) == 8192);

// The letterhead, record 1 of lgokem.lgo (and of a business file's copy
// lgokem_<tik>.lgo). Read only; the fields of the letterhead printing are
// carried as stored.
struct RecLgo {
    FixedText<1> text0;               // 0
    std::int16_t number1;             // 1   read by the offsetting letter
    FixedText<70> officeName;         // 3   source of gPreparedBy
    FixedText<24> mesayeaName;        // 73  preparer who assists with form 6111
    FixedText<10> mesayeaOsekNo;      // 97  that preparer's dealer number
    FixedText<2> text107;             // 107
    std::int16_t stationCount;        // 109 further workstations, 0..50
    std::int16_t number111[2];        // 111
    FixedText<20> text115;            // 115
    FixedText<88> headerLine[41];     // 135 printed header lines 0..40
    float headerSize[41];             // 3743
    FixedText<25> headerFont[41];     // 3907
    RecBool headerItalic[41];         // 4932
    RecBool headerBold[41];           // 5014
    RecBool headerUnderline[41];      // 5096
    std::int32_t headerColor[41];     // 5178
    FixedText<41> headerFlag;         // 5342 one character per header line
    std::int16_t headerNumber[41];    // 5383
    std::int16_t printNumber;         // 5465
    FixedText<30> text5467;           // 5467
    FixedText<30> mesayeaMikzoa;      // 5497 that preparer's profession
    FixedText<100> printFlags;        // 5527
    FixedText<41> headerFlag2;        // 5627 one character per header line
    FixedText<3> printCodes[7];       // 5668
    FixedText<1> printFlag5689;       // 5689
    FixedText<45> printTexts[9];      // 5690
    FixedText<4> printCodes4[3];      // 6095
    FixedText<122> text6107;          // 6107
    FixedText<1963> filler;           // 6229
};
static_assert(sizeof(RecLgo) == 8192);

// One customer movement of <gMismachPath>tna, appended by document issuing for
// every line, payment and withholding of a saved document.
struct RecTna {
    std::int16_t SourceKind;          // 0   TnaSourceKind
    FixedText<8> Date;                // 2   day of saving
    std::int16_t Customer;            // 10
    std::int16_t PratimCode;          // 12
    std::int16_t IncomeCode;          // 14
    FixedText<6> Cheque;              // 16
    std::int16_t Bank;                // 22
    std::int16_t Branch;              // 24
    FixedText<10> Account;            // 26
    FixedText<8> DueDate;             // 36
    FixedText<40> Details;            // 44
    std::int16_t PaymentType;         // 84
    FixedText<1> Transferred;         // 86  "1" once taken into the journal
    FixedText<1> zero87;              // 87  "0"
    double AmountNet;                 // 88
    double Amount;                    // 96
    FixedText<1> DebitCredit;         // 104 DebitCreditMark
    std::int32_t zero105;             // 105
    std::int32_t zero109;             // 109
    FixedText<1> KupaClosed;          // 113 "0" open in the cash box, "1" not
    std::int32_t zero114;             // 114
    FixedText<1> ShovarKind;          // 118 source 20: "1" trust deposit, "2" client expenses
    std::int16_t BankAccount;         // 119
    FixedText<6> DocNumber;           // 121 left-aligned
    FixedText<15> PratimTitle;        // 127
    FixedText<1> PaysIska;            // 142
    FixedText<1> RedeemsKbz;          // 143
    FixedText<6> RefNumber;           // 144
    FixedText<362> blank150;          // 150
};
static_assert(sizeof(RecTna) == 512);

#pragma pack(pop)

} // namespace kem
