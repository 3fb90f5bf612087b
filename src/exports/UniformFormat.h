#pragma once
// The tax authority's uniform structure for computerised bookkeeping,
// version 1.31: the writer of its fixed-width records and the values the
// record writers share.
#include <stdexcept>

#include <QByteArray>
#include <QString>

namespace kem {

class FileRewrite;

// A value that does not fit its field: the run stops and nothing is kept.
class UniformFieldError : public std::runtime_error {
public:
    explicit UniformFieldError(const QString& what) : std::runtime_error(what.toStdString()), text(what) {}
    QString text;
};

// Appends the fields of one record after another into a block that goes to
// the file every megabyte. Text is code page 1255; a field never cuts its
// value: a longer one is refused (UniformFieldError naming `owner`).
class UniformWriter {
public:
    explicit UniformWriter(FileRewrite* out = nullptr) : out_(out) {}
    ~UniformWriter();

    // The name of what is written now, for the message of a value too long.
    void setOwner(const QString& owner) {
        owner_ = owner;
        movement_ = 0;
    }
    // The journal movement being written (cheap: the text is made only for a message).
    void setMovement(qint64 number) { movement_ = number; }

    void text(QByteArrayView cp1255, int width);   // blank padded
    void text(const QString& value, int width);
    void text(const QByteArray& cp1255, int width) { text(QByteArrayView(cp1255), width); }
    void digits(qint64 value, int width);          // "0" padded
    void fill(int width);                          // "!" over the width
    void blanks(int width);
    void raw(QByteArrayView bytes);
    // A signed amount of 15: "+" or "-", 12 digits of whole units, 2 of the
    // fraction, halves away from zero.
    void amount(double value, char sign);
    void endRecord();
    void flush();

    // What was written since the last flush (tests without a file).
    const QByteArray& pending() const { return block_; }

private:
    void tooLong(int width, qsizetype size);

    FileRewrite* out_;
    QByteArray block_;
    QString owner_;
    qint64 movement_ = 0;
};

// The uniform-structure code of a document kind (1 transaction account,
// 2 tax invoice/receipt, 3 receipt, 4 tax invoice, 5 temporary receipt,
// 6/7 transaction debit/credit notes, 8/9 tax debit/credit notes, 10
// deposit voucher): the codes the document headers carry, which the journal
// movements of those documents take as their reference document type;
// 0 for a kind without one.
int UniformDocTypeCode(int mismachKind);

// The software's identity with the tax authority: settings of the
// installation, keys of publisher.ini in the data root.
struct UniformIdentity {
    QString softwareRegistrationNumber;     // SoftwareRegistrationNumber
    QString manufacturerVatNumber;          // ManufacturerVatNumber
    QString manufacturerName;               // ManufacturerName
    QString registrationCertificateNumber;  // RegistrationCertificateNumber
};
UniformIdentity ReadUniformIdentity();
// Why the identity cannot go into A000, in Hebrew, naming the settings file
// and the keys that are missing or not valid; empty when it can: the
// registration number of up to 8 digits, the maker's VAT number of up to 9
// digits (neither all zeros) and the maker's name of up to 20 characters.
QString UniformIdentityProblem(const UniformIdentity& id);

// yyyymmdd of a stored "ddmmyyyy"; a 29 February of a year that has none
// becomes the 28th.
QByteArray UniformDate(QByteArrayView ddmmyyyy);
// The last day of an entry month of a tax year as "MMDD".
QByteArray MonthEnd(int year, int month);

} // namespace kem
