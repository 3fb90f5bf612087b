#pragma once
// The general details of form 6111 in the year settings record (offsets 7862
// to 8050 of RecHgdrWin) under their own names, the preparer's details from
// the letterhead record, and the partners of a partnership as the form reads
// them.
#include <cstdint>

#include <QString>

#include "shared/globals.h"
#include "shared/records.h"

namespace kem {

struct GeneralDetails6111 {
    FixedText<20>& Street;             // 7862 street and number of the main address
    FixedText<20>& Town;               // 7882 town and postcode
    FixedText<50>& TeurIsuk;           // 7902 description of the reported occupation
    FixedText<9>& MisparZehoot;        // 7952 identity number
    FixedText<9>& MisparTik;           // 7961 income-tax file number
    FixedText<9>& TikMam;              // 7970 VAT file number
    FixedText<9>& TikNikooiim;         // 7979 deductions file number
    FixedText<2>& SoogEsek;            // 7988 "01".."04", "99" none chosen
    FixedText<1>& Shootaf;             // 7990 "0", "1", "2"
    FixedText<2>& ShitatDivuha;        // 7991 "01" cash, "02" accrual
    FixedText<4>& Anaf;                // 7995 economic branch code
    FixedText<2>& HanhalatHeshbonot;   // 7999 "01" manual, "02" computerised, "03" mixed
    FixedText<50>& KtovetHeshbonot;    // 8001 address where the books are held
};

inline GeneralDetails6111 Details6111(RecHgdrWin& w = gRecHgdrWin) {
    return {w.f6111Text1,  w.f6111Text2,  w.f6111Text3,  w.f6111Num[0],  w.f6111Num[1],
            w.f6111Num[2], w.f6111Num[3], w.f6111Text8,  w.f6111Text9,  w.f6111Text10,
            w.f6111Text12, w.f6111Text13, w.f6111Text14};
}

// The four numbers of the general details, one rule for the details window
// that shows them, the printout and the file that check and write them:
// each stored number trimmed; one that is none (blank, or its value 0, as
// an earlier window saved nine zeros it offered) is the business details'
// number in its place (HkmIdentifiers6111) where those hold one.
struct Identifiers6111 {
    QString zehut;       // identity number
    QString tikMas;      // income-tax file number
    QString tikNikooiim; // deductions file number
    QString tikMam;      // VAT file number
};
Identifiers6111 Identifiers6111Checked();
// The business details' numbers offered for the four: the identity number,
// the income-tax file number (the identity number when the business details
// hold none), the deductions file, the dealer number.
Identifiers6111 HkmIdentifiers6111();

// The details as the details window opens with them: the stored texts, or
// where none was typed the business details' occupation, street, town and
// postcode; the numbers of Identifiers6111Checked; the items of the lists by
// the stored codes.
struct Offered6111 {
    Identifiers6111 ids;
    QString teurIsuk, street, town, ktovetHeshbonot, anaf;
    int shootaf = 0;             // item of the partnership list
    int soogEsek = 0;            // item of the business-type list, 0 none chosen
    int shitatDivuha = 1;        // item: 0 cash, 1 accrual
    int hanhalatHeshbonot = 1;   // item: 0 manual, 1 computerised, 2 mixed
};
Offered6111 OfferedDetails6111();

// The checks the details window closes with, on the values given and in its
// order: the identity number (nine zeros where there is none), the
// income-tax file number, the deductions and VAT file numbers (nine zeros
// where there is none), the occupation, the address of the books and the
// branch. `ownNumbers` false leaves the first two to a partner's form. False
// at the first refusal, after its message; the numbers are trimmed in place.
bool CheckDetails6111(Identifiers6111& ids, const QString& teurIsuk, const QString& ktovetHeshbonot,
                      const QString& anaf, bool ownNumbers = true);

// Losses carried forward from earlier years (RecHgdrWin offset 216).
inline std::int32_t CarriedLosses() { return gRecHgdrWin.motamSettings[4]; }

// The preparer who assists with the report, from the letterhead record: the
// name trimmed (its first 20 characters), the profession as stored when its
// trimmed text has at most 10 characters (else its first 10), the dealer
// number trimmed (its first 9 characters).
QString PreparerName6111();
QString PreparerProfession6111();
QString PreparerDealer6111();

// Partner i (0..9) counts: a name, and a share above 0 and below 100.
bool PartnerCounts6111(int i);
// The number of partners that count (not the slot of the last one).
int PartnersInForm6111();

} // namespace kem
