#include "exports/UniformFormat.h"

#include <cmath>

#include <QDate>
#include <QStringList>

#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shell/PublisherSettings.h"

namespace kem {

UniformWriter::~UniformWriter() = default;

void UniformWriter::tooLong(int width, qsizetype size) {
    if (movement_ > 0) owner_ = QStringLiteral("תנועה ") + QString::number(movement_) + QStringLiteral(" בקליטת הכנסות והוצאות");
    throw UniformFieldError(QStringLiteral("ערך של ") + QString::number(size) + QStringLiteral(" תווים אינו נכנס בשדה של ") +
                            QString::number(width) + QStringLiteral(" תווים") +
                            (owner_.isEmpty() ? QString() : QStringLiteral(" (") + owner_ + QStringLiteral(")")));
}

void UniformWriter::text(QByteArrayView cp1255, int width) {
    if (cp1255.size() > width) tooLong(width, cp1255.size());
    block_.append(cp1255.data(), cp1255.size());
    block_.append(width - cp1255.size(), ' ');
}

void UniformWriter::text(const QString& value, int width) { text(ToCp1255(value), width); }

void UniformWriter::digits(qint64 value, int width) {
    char buf[32];
    int n = 0;
    const bool negative = value < 0;
    quint64 v = negative ? quint64(-value) : quint64(value);
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) buf[n++] = '-';
    if (n > width) tooLong(width, n);
    block_.append(width - n, '0');
    while (n) block_.append(buf[--n]);
}

void UniformWriter::fill(int width) { block_.append(width, '!'); }
void UniformWriter::blanks(int width) { block_.append(width, ' '); }
void UniformWriter::raw(QByteArrayView bytes) { block_.append(bytes.data(), bytes.size()); }

void UniformWriter::amount(double value, char sign) {
    const double cents = std::floor(std::fabs(value) * 100.0 + 0.5 + 1e-7);
    if (cents >= 1e14) tooLong(14, 15);
    block_.append(sign);
    digits(qint64(cents), 14);
}

void UniformWriter::endRecord() {
    block_.append("\r\n", 2);
    if (block_.size() >= (1 << 20)) flush();
}

void UniformWriter::flush() {
    if (out_ && !block_.isEmpty()) {
        out_->write(block_);
        block_.clear();
    }
}

int UniformDocTypeCode(int kind) {
    switch (kind) {
    case 1: return 300;   // transaction account
    case 2: return 320;   // tax invoice/receipt
    case 3: return 400;   // receipt
    case 4: return 305;   // tax invoice
    case 5: return 400;   // temporary receipt
    case 6: return 300;   // transaction debit note
    case 7: return 330;   // transaction credit note
    case 8: return 305;   // tax debit note
    case 9: return 330;   // tax credit note
    case 10: return 420;  // deposit voucher
    default: return 0;
    }
}

UniformIdentity ReadUniformIdentity() {
    UniformIdentity id;
    id.softwareRegistrationNumber = PublisherSetting(QStringLiteral("SoftwareRegistrationNumber"));
    id.manufacturerVatNumber = PublisherSetting(QStringLiteral("ManufacturerVatNumber"));
    id.manufacturerName = PublisherSetting(QStringLiteral("ManufacturerName"));
    id.registrationCertificateNumber = PublisherSetting(QStringLiteral("RegistrationCertificateNumber"));
    return id;
}

namespace {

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

QString UniformIdentityProblem(const UniformIdentity& id) {
    QStringList bad;
    if (!IdentityDigits(id.softwareRegistrationNumber, 8))
        bad << QStringLiteral("SoftwareRegistrationNumber - מספר רישום התוכנה ברשות המסים (עד 8 ספרות)");
    if (!IdentityDigits(id.manufacturerVatNumber, 9))
        bad << QStringLiteral("ManufacturerVatNumber - מספר עוסק מורשה של יצרן התוכנה (עד 9 ספרות)");
    if (id.manufacturerName.isEmpty() || ToCp1255(id.manufacturerName).size() > 20)
        bad << QStringLiteral("ManufacturerName - שם יצרן התוכנה (עד 20 תווים)");
    if (bad.isEmpty()) return {};
    return QStringLiteral("חסרים פרטי הזיהוי של התוכנה שרשות המסים דורשת בקובץ INI.TXT.") + QStringLiteral("\r\n") +
           QStringLiteral("נא רשום בקובץ ") + gRoot + QStringLiteral("publisher.ini") +
           QStringLiteral(" את המפתחות הבאים:") + QStringLiteral("\r\n") + bad.join(QStringLiteral("\r\n"));
}

QByteArray UniformDate(QByteArrayView d) {
    if (d.size() < 8) return QByteArray(8, '0');
    QByteArray out = QByteArray(d.data() + 4, 4) + QByteArray(d.data() + 2, 2) + QByteArray(d.data(), 2);
    if (out.mid(4, 4) == "0229") {
        const int year = out.left(4).toInt();
        if (!QDate::isLeapYear(year)) out[7] = '8';
    }
    return out;
}

QByteArray MonthEnd(int year, int month) {
    const int day = QDate(year, std::clamp(month, 1, 12), 1).daysInMonth();
    return QByteArray::number(100 + std::clamp(month, 1, 12)).right(2) + QByteArray::number(100 + day).right(2);
}

} // namespace kem
