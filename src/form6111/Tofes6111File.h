#pragma once
// The form-6111 file for the tax authority, <tik><yyyy>.6111: one record of
// fixed-width fields in code page 1255 (the header with the identifiers and
// the classification of the business, then three blocks of 150 pairs of a
// code and an amount) followed by CR, LF and the end-of-file character 26;
// copied as DKASPI.DAT for the authority's transmission software.
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

namespace kem {

// What the file is made of.
struct Form6111FileInput {
    int year = 0;                    // the tax year
    QString tikMas;                  // income-tax file number, 9 characters
    QString zehut;                   // identity number
    QString tikMam;                  // VAT file number
    QString tikNikooiim;             // deductions file number
    QString anaf;                    // economic branch code
    QString teurIsuk;                // description of the occupation
    QString soogEsek, shitatDivuha, hanhalatHeshbonot, shootaf;   // as stored
    bool partnership = false;
    int partnerCount = 0;            // the number of partners
    QString partnerShare;            // the chosen partner's share as stored
    const std::vector<std::int32_t>* sums = nullptr;   // [code] whole shekels
    // The number of the software's registration certificate, as the
    // installation names it; empty when it names none (the field is then
    // all zeros).
    QString registrationCertificate;
};

inline constexpr int kForm6111PairsPerBlock = 150;

// The 13-character amount field of a pair: the absolute value in 13 digits,
// or "-" and 12 digits where the code's sign rule asks for a minus.
QByteArray Kod6111AmountField(int code, std::int32_t amount);

// The whole file. Empty, with the message in `error`, when a block would
// hold more than 150 codes with an amount, or when the installation's
// registration number is not a number of up to 8 digits.
QByteArray BuildForm6111File(const Form6111FileInput& in, QString* error);

// The file button's work after the coding window has closed: the form's
// computation and printout, the identifier checks, the file, its two copies
// and the offer to open the authority's upload page.
void WriteForm6111File();

// "<gRoot><tik>\<tik><yyyy>.6111".
QString Form6111FilePath();
// The setting Form6111UploadPage (publisher.ini in the data root): the
// authority's page for sending form 6111 from a file; empty when not set.
QString Form6111UploadPage();

} // namespace kem
