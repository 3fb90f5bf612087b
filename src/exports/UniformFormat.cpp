/*
 * Formats the fixed-width records of the export and gathers them for writing. Field methods
 * reserve their bytes in one line buffer through take, endRecord closes that line with CR LF and
 * moves it into a block, and flush hands the block to the data file and its zip copy. Text passes
 * through a table that turns code page 1255 into the declared ISO-8859-8 set. A value too wide for
 * its field throws instead of being cut. The rest reads and checks the software's identity
 * settings and builds dates outside a record.
 */
#include "exports/UniformFormat.h"

#include <cstdint>
#include <cmath>
#include <cstring>

#include <QDate>
#include <QStringList>

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/mdlZip.h"
#include "shared/signedfield.h"
#include "shell/PublisherSettings.h"

namespace kem {

namespace {

constexpr int kBlock = 1 << 20;

// Each byte of code page 1255 in ISO-8859-8: the byte itself, another byte,
// or -1 (left out).
struct DeclaredSetMap {
    // Wider than a byte so that -1 (left out) stays distinct from 0xFF.
    std::int16_t to[256];
    DeclaredSetMap() {
        for (int i = 0; i < 256; ++i) to[i] = std::int16_t(i);
        // Undefined in ISO-8859-8 unless set below: 0x80-0x9F, 0xA1, 0xBF,
        // 0xC0-0xDE, 0xFB, 0xFC, 0xFF.
        for (int i = 0x80; i <= 0x9F; ++i) to[i] = '?';
        // The ranges are filled first and single bytes override them, so the order matters. Of
        // this range, 0xD9-0xDE alone keep the question mark in the end.
        for (int i = 0xC0; i <= 0xDE; ++i) to[i] = '?';
        to[0xA1] = '!';   // inverted exclamation mark
        to[0xBF] = '?';   // inverted question mark
        to[0xFB] = to[0xFC] = to[0xFF] = '?';
        to[0x80] = 'E';   // euro sign
        to[0x82] = ',';   // low single quotation mark
        to[0x83] = 'f';
        to[0x84] = '"';   // low double quotation mark
        to[0x85] = '.';   // ellipsis
        to[0x86] = to[0x87] = '+';  // daggers
        to[0x88] = '^';
        to[0x89] = '%';   // per mille
        to[0x8B] = '<';
        to[0x91] = to[0x92] = '\'';  // single quotation marks
        to[0x93] = to[0x94] = '"';    // double quotation marks
        to[0x95] = '*';   // bullet
        to[0x96] = to[0x97] = '-';    // en and em dash
        to[0x98] = '~';
        to[0x99] = -1;    // trade mark sign
        to[0x9B] = '>';
        // Hebrew points and accents (0xC0-0xCD, 0xCF, 0xD1, 0xD2) are left out.
        for (int i = 0xC0; i <= 0xD2; ++i) to[i] = -1;
        to[0xCE] = '-';   // maqaf
        to[0xD0] = '|';   // paseq
        to[0xD3] = ':';   // sof pasuq
        to[0xD4] = to[0xD5] = 0xE5;  // ligatures of vav: vav
        to[0xD6] = 0xE9;  // double yod: yod
        to[0xD7] = '\'';  // geresh
        to[0xD8] = '"';   // gershayim
    }
};

const DeclaredSetMap& DeclaredSet() {
    static const DeclaredSetMap map;
    return map;
}

// Whether the bytes are all in the declared set as they are.
bool InDeclaredSet(QByteArrayView bytes) {
    // A byte marked -1 can't equal an unsigned char, so text holding one that would be left out
    // also counts as outside the set.
    const DeclaredSetMap& map = DeclaredSet();
    for (char c : bytes)
        if (map.to[static_cast<unsigned char>(c)] != static_cast<unsigned char>(c)) return false;
    return true;
}

} // namespace

// The result can be shorter than the input, since Hebrew points and the trade mark sign are
// dropped.
QByteArray UniformDeclaredSet(QByteArrayView cp1255) {
    const DeclaredSetMap& map = DeclaredSet();
    QByteArray out;
    out.reserve(cp1255.size());
    for (char c : cp1255) {
        const int to = map.to[static_cast<unsigned char>(c)];
        if (to >= 0) out.append(char(to));
    }
    return out;
}

UniformWriter::UniformWriter(FileRewrite* out, ZipEntryStream* zip) : out_(out), zip_(zip) {
    // Room for a block just under the flush limit plus one more full line, so appending a record
    // doesn't reallocate.
    block_.reserve(kBlock + int(sizeof line_) + 2);
}

// Does not flush: records still in the block are lost unless flush was called before.
UniformWriter::~UniformWriter() = default;

// Throws in every case. The message names the source of the value: a movement number wins over the
// pattern with its two numbers, which wins over the plain owner text.
void UniformWriter::tooLong(int width, qsizetype size) {
    QString owner = owner_;
    if (pattern_) owner = QString::fromUtf16(pattern_).arg(ownerA_).arg(ownerB_);
    if (movement_ > 0) owner = QStringLiteral("תנועה ") + QString::number(movement_) + QStringLiteral(" בקליטת הכנסות והוצאות");
    // Drops the unfinished record; records already closed stay in the block.
    pos_ = 0;
    throw UniformFieldError(QStringLiteral("ערך של ") + QString::number(size) + QStringLiteral(" תווים אינו נכנס בשדה של ") +
                            QString::number(width) + QStringLiteral(" תווים") +
                            (owner.isEmpty() ? QString() : QStringLiteral(" (") + owner + QStringLiteral(")")));
}

// Reserves the next bytes of the line and returns where they start. The line isn't cleared between
// records, so the caller must fill the whole width or bytes of an earlier record show through.
char* UniformWriter::take(int width) {
    // Room is kept for the line end.
    if (pos_ + width > int(sizeof line_) - 2) tooLong(int(sizeof line_) - 2, pos_ + width);
    char* p = line_ + pos_;
    pos_ += width;
    return p;
}

void UniformWriter::text(QByteArrayView cp1255, int width) {
    // Converted text maps to itself, so the call below recurses once at most. Width is checked
    // after conversion, so dropped points don't count against it.
    if (!InDeclaredSet(cp1255)) {
        const QByteArray declared = UniformDeclaredSet(cp1255);
        text(QByteArrayView(declared), width);
        return;
    }
    if (cp1255.size() > width) tooLong(width, cp1255.size());
    char* p = take(width);
    std::memcpy(p, cp1255.data(), std::size_t(cp1255.size()));
    std::memset(p + cp1255.size(), ' ', std::size_t(width - cp1255.size()));
}

void UniformWriter::text(const QString& value, int width) { text(ToCp1255(value), width); }

void UniformWriter::digits(qint64 value, int width) {
    char buf[24];
    int n = 0;
    const bool negative = value < 0;
    quint64 v = negative ? quint64(-value) : quint64(value);
    // Digits are collected from the last to the first; do-while makes zero yield one digit. 42 in
    // width 5 becomes 00042.
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) buf[n++] = '-';
    if (n > width) tooLong(width, n);
    char* p = take(width);
    std::memset(p, '0', std::size_t(width - n));
    for (int i = 0; i < n; ++i) p[width - 1 - i] = buf[i];
}

// Keeps just the digits, right-aligned over zeros: "12-345" in width 8 gives 00012345. Leading
// zeros in the text count as digits and can overflow the field.
void UniformWriter::numeric(QByteArrayView text, int width) {
    char* p = take(width);
    std::memset(p, '0', std::size_t(width));
    int at = width;
    for (qsizetype i = text.size(); i-- > 0;) {
        const char c = text[i];
        if (c < '0' || c > '9') continue;
        if (at == 0) {
            pos_ -= width;
            tooLong(width, width + 1);
        }
        p[--at] = c;
    }
}

void UniformWriter::fill(int width) { std::memset(take(width), '!', std::size_t(width)); }
void UniformWriter::blanks(int width) { std::memset(take(width), ' ', std::size_t(width)); }

// Copies the bytes as they are, without conversion or padding, so the caller answers for their set
// and length.
void UniformWriter::raw(QByteArrayView bytes) {
    std::memcpy(take(int(bytes.size())), bytes.data(), std::size_t(bytes.size()));
}

void UniformWriter::raw(char c) { *take(1) = c; }

double UniformAgorot(double value) { return std::floor(std::fabs(value) * 100.0 + 0.5 + 1e-7); }

// Here width counts the digits alone, with the sign placed before them; in noAmount the width
// includes the sign.
void UniformWriter::amount(double value, char sign, int width) {
    const double cents = UniformAgorot(value);
    // Checked before the sign is written and before the conversion to an integer.
    if (cents >= std::pow(10.0, width)) tooLong(width, width + 1);
    raw(FieldSign(sign, std::uint64_t(cents)));
    digits(qint64(cents), width);
}

void UniformWriter::noAmount(int width) {
    char* p = take(width);
    p[0] = '+';
    std::memset(p + 1, '0', std::size_t(width - 1));
}

// A stored date is DDMMYYYY. Day and month are checked separately, so 31 April or 29 February of a
// common year passes.
bool IsStoredDate(QByteArrayView d) {
    if (d.size() != 8) return false;
    for (char c : d)
        if (c < '0' || c > '9') return false;
    const int day = (d[0] - '0') * 10 + (d[1] - '0'), month = (d[2] - '0') * 10 + (d[3] - '0');
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

void UniformWriter::date(QByteArrayView d, QByteArrayView otherwise) {
    // The substitute is used only when it is valid itself; otherwise the first date stays, and is
    // reordered as it stands if it has 8 bytes.
    if (!IsStoredDate(d) && IsStoredDate(otherwise)) d = otherwise;
    char* p = take(8);
    if (d.size() < 8) {
        std::memset(p, '0', 8);
        return;
    }
    // DDMMYYYY becomes YYYYMMDD: 05032024 gives 20240305.
    std::memcpy(p, d.data() + 4, 4);
    std::memcpy(p + 4, d.data() + 2, 2);
    std::memcpy(p + 6, d.data(), 2);
    if (std::memcmp(p + 4, "0229", 4) == 0) {
        const int year = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
        // 29 February of a common year becomes the 28th: 29022023 gives 20230228.
        if (!QDate::isLeapYear(year)) p[7] = '8';
    }
}

void UniformWriter::endRecord() {
    // These two bytes fit without a check because take holds them back.
    line_[pos_++] = '\r';
    line_[pos_++] = '\n';
    block_.append(line_, pos_);
    pos_ = 0;
    if (block_.size() >= kBlock) flush();
}

void UniformWriter::flush() {
    // With neither output set, the block keeps growing and can be read through pending.
    if (block_.isEmpty() || (!out_ && !zip_)) return;
    if (out_) out_->write(block_);
    if (zip_ && !zip_->write(block_.constData(), block_.size())) throw FileError(kErrDeviceIo, QStringLiteral("BKMVDATA.zip"));
    // Reached only after both writes succeed.
    block_.resize(0);
}

// Closed records not yet flushed, followed by the record in progress.
QByteArray UniformWriter::pending() const { return block_ + QByteArray(line_, pos_); }

int UniformAmountDirection(int docType) { return docType == 330 ? -1 : 1; }

// Nothing is checked here; UniformIdentityProblem does that, for all but the certificate number.
UniformIdentity ReadUniformIdentity() {
    UniformIdentity id;
    id.softwareRegistrationNumber = PublisherSetting(QStringLiteral("SoftwareRegistrationNumber"));
    id.manufacturerVatNumber = PublisherSetting(QStringLiteral("ManufacturerVatNumber"));
    id.manufacturerName = PublisherSetting(QStringLiteral("ManufacturerName"));
    id.registrationCertificateNumber = SoftwareRegistrationCertificate();
    return id;
}

namespace {

// One to width digits, at least one of them not zero, so a number of zeros counts as missing.
bool IdentityDigits(const QString& value, int width) {
    if (value.isEmpty() || value.size() > width) return false;
    bool nonZero = false;
    for (QChar c : value) {
        if (c < u'0' || c > u'9') return false;
        nonZero = nonZero || c != u'0';
    }
    return nonZero;
}

} // namespace

// Gathers all the problems into one message; an empty result means the identity can be used. The
// check digit is tested only on a number that passed the digit test, padded to nine: 1234567 is
// tested as 001234567.
QString UniformIdentityProblem(const UniformIdentity& id) {
    QStringList bad;
    if (!IdentityDigits(id.softwareRegistrationNumber, 8))
        bad << QStringLiteral("SoftwareRegistrationNumber - מספר רישום התוכנה ברשות המסים (עד 8 ספרות)");
    if (!IdentityDigits(id.manufacturerVatNumber, 9))
        bad << QStringLiteral("ManufacturerVatNumber - מספר עוסק מורשה של יצרן התוכנה (עד 9 ספרות)");
    else if (!IdCheckDigitValid(id.manufacturerVatNumber.rightJustified(9, u'0')))
        bad << QStringLiteral("ManufacturerVatNumber - ספרת הביקורת של מספר עוסק מורשה של יצרן התוכנה אינה נכונה");
    if (id.manufacturerName.isEmpty() || ToCp1255(id.manufacturerName).size() > 20)
        bad << QStringLiteral("ManufacturerName - שם יצרן התוכנה (עד 20 תווים)");
    if (bad.isEmpty()) return {};
    const QString file = gRoot + QStringLiteral("publisher.ini");
    const QString host = HostPath(file);
    return QStringLiteral("חסרים פרטי הזיהוי של התוכנה שרשות המסים דורשת בקובץ INI.TXT.") + QStringLiteral("\r\n") +
           QStringLiteral("נא רשום בקובץ ") + file + (host.isEmpty() ? QString() : QStringLiteral(" (") + host + u')') +
           QStringLiteral(" את המפתחות הבאים:") + QStringLiteral("\r\n") + bad.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\n") +
           QStringLiteral("את הקובץ ממלא מי שמתקין את התוכנה לעסק, מפרטי רישום התוכנה ברשות המסים, שורה לכל מפתח: "
                          "SoftwareRegistrationNumber=12345678 (ראה README, התקנה לעסק)");
}

// The same reordering and 29 February rule as the writer's date, without a substitute; fewer than
// 8 bytes give eight zeros.
QByteArray UniformDate(QByteArrayView d) {
    if (d.size() < 8) return QByteArray(8, '0');
    QByteArray out = QByteArray(d.data() + 4, 4) + QByteArray(d.data() + 2, 2) + QByteArray(d.data(), 2);
    if (out.mid(4, 4) == "0229") {
        const int year = out.left(4).toInt();
        if (!QDate::isLeapYear(year)) out[7] = '8';
    }
    return out;
}

// Returns MMDD without the year, which only decides February: 2024 and 2 give 0229. A month
// outside 1 to 12 is taken as the nearest of them.
QByteArray MonthEnd(int year, int month) {
    const int day = QDate(year, std::clamp(month, 1, 12), 1).daysInMonth();
    // Adding 100 and keeping two characters pads with a zero: 102 gives 02.
    return QByteArray::number(100 + std::clamp(month, 1, 12)).right(2) + QByteArray::number(100 + day).right(2);
}

} // namespace kem
