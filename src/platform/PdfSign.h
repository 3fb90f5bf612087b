#pragma once
// Digital signing of a PDF file with a PKCS#12 certificate, in place of the
// signing component: the signed copy is the original followed by an
// incremental update that adds a visible signature field on the first page
// (a box with the stamp picture) and a CMS detached signature (CAdES, with
// the signing certificate attribute) over the whole file but the signature
// itself. Cross-reference tables are read as the program's PDF output
// writes them (classic tables, no object streams).
#include <QString>

#include "platform/WrittenFile.h"

namespace kem {

struct PdfSignRequest {
    // The document as this station wrote it: what is signed is its bytes,
    // read back as written (WrittenFile.h), never what its name holds now.
    WrittenFile input;
    QString output;                    // a program path (drive letter) or host path
    QString certificateFile;           // the .p12 file
    QString password;
    QString stampPicture;              // shown in the box; empty: the box's frame only
    // The box, in centimetres from the top left corner of the page.
    double leftCm = 0, topCm = 0, widthCm = 4.3, heightCm = 2;
    QString reason;                    // optional /Reason of the signature
};

// Result codes of SignPdf; 0 is success.
enum PdfSignError : int {
    kPdfSignOk = 0,
    kPdfSignBadInput = 1,        // input missing or not a PDF that can be updated
    kPdfSignNoCertificate = 2,   // certificate file missing or unreadable
    kPdfSignBadCertificate = 3,  // wrong password, or no key and certificate in the file
    kPdfSignFailed = 4,          // the signature could not be made or does not fit
    kPdfSignWriteFailed = 5,     // the output could not be written
    kPdfSignBadStamp = 6,        // the stamp picture is there but was not read (a link, a read that failed)
    kPdfSignNotAsWritten = 7,    // the input's name no longer holds the document written (NotAsWrittenText)
};

// The signed copy put in place is given in `signedCopy` when asked.
int SignPdf(const PdfSignRequest& request, WrittenFile* signedCopy = nullptr);

// Whether a PKCS#12 file opens with the password and holds a key with its
// certificate: kPdfSignOk, kPdfSignNoCertificate (missing or unreadable) or
// kPdfSignBadCertificate (a wrong password, or not such a file).
int CheckSigningCertificate(const QString& certificateFile, const QString& password);

} // namespace kem
