/*
 * Prepares customer data for use in other programs: a formatted workbook made from the text of the
 * balances sheet, and a list of contacts as comma-separated lines. The workbook takes finished
 * text and adds only layout, title and headings. The contact export reads the account records
 * itself: ContactCsvBytes selects accounts, ContactLine builds each line with ContactPhone and
 * CsvField, and the result is encoded in code page 1255.
 */
#include "reports/ItrotExports.h"

#include <QColor>
#include <QStringList>

#include "platform/cp1255.h"
#include "reports/ItrotBalances.h"
#include "shared/globals.h"
#include "shared/reclkh.h"

namespace kem {

SpreadsheetBook ItrotWorkbook(const QString& sheetText, int gridColumns, bool split) {
    SpreadsheetBook book;
    book.setRightToLeft(true);
    book.PasteText(sheetText);
    const int n = book.rowCount();
    if (n > 0) book.setAlignRight(1, 1, n, gridColumns - 1);
    book.setColumnFormat(8, 15, QStringLiteral("#,##0.00"));   // H:O
    // Must follow the line above, whose range includes column 10. In the plain layout that column
    // belongs to the double-entry key, which should not appear with decimals.
    if (!split) book.setColumnFormat(10, 10, QStringLiteral("0")); // J
    // Columns are fitted while the book holds only data, so the long title cannot widen the first
    // one. The rows for title and headings are inserted afterwards, which moves the data down to
    // row 5 or row 3.
    book.AutoFitColumns();
    book.setColumnWidth(1, 4);
    book.insertRows(1, split ? 4 : 2);
    book.setFont(1, 1, true, true, QColor(255, 0, 0));
    book.setValue(1, 1, ItrotSheetTitle());
    const QColor blue(0, 0, 255);
    if (split) {
        const QString fee = QStringLiteral("שכ\"ט");
        const QString row2[11] = {QStringLiteral("עוסק"), QString(), QString(), QStringLiteral("ה.לקוח"),
                                  QStringLiteral("ה.לקוח"), QStringLiteral("פקדונות"), QStringLiteral("פקדונות"), fee,
                                  fee, QStringLiteral("יתרה"), QStringLiteral("יתרה")};
        for (int c = 0; c < 11; ++c)
            if (!row2[c].isEmpty()) book.setValue(2, 5 + c, row2[c]);
        const char* const row3[15] = {"מספר", "קוד לקוח", "שם הלקוח", "כתובת", "מורשה", "טלפון", "דאר אלק'", "חובה",
                                      "זכות", "חובה", "זכות", "חובה", "זכות", "חובה", "זכות"};
        for (int c = 0; c < 15; ++c) book.setValue(3, 1 + c, QString::fromUtf8(row3[c]));
        for (int r = 2; r <= 4; ++r)
            for (int c = 1; c <= 15; ++c) book.setFont(r, c, true, false, blue);
    } else {
        const char* const row2[10] = {"מספר", "קוד לקוח", "שם הלקוח", "כתובת", "ע.מורשה",
                                      "טלפון", "דואר אלק'", "חובה", "זכות", "חשבון כפולה"};
        for (int c = 0; c < 10; ++c) book.setValue(2, 1 + c, QString::fromUtf8(row2[c]));
        for (int c = 1; c <= 11; ++c) book.setFont(2, c, true, false, blue);
    }
    return book;
}

QString ContactPhone(const QString& phone) {
    // A number typed with its dash keeps it where it was typed.
    if (phone.isEmpty() || phone.size() <= 8 || phone.contains(QChar('-'))) return phone;
    // The digits after the area code are kept together: 021234567 becomes 02-1234567, and
    // 0501234567 becomes 050-1234567.
    static const QStringList kTwoDigitAreas = {QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                                               QStringLiteral("08"), QStringLiteral("09")};
    const int prefix = kTwoDigitAreas.contains(phone.left(2)) ? 2 : 3;
    return phone.left(prefix) + QStringLiteral("-") + phone.mid(prefix);
}

// A field holding a comma or a quote is wrapped in quotes with its inner quotes doubled, so a"b
// becomes "a""b".
QString CsvField(const QString& field) {
    if (!field.contains(QChar(',')) && !field.contains(QChar('"'))) return field;
    QString f = field;
    f.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + f + QStringLiteral("\"");
}

// Does not check the account number itself; ContactCsvBytes does so before calling.
QString ContactLine(std::int32_t account) {
    RecLkh r{};
    gLkhFile.read(account, r);
    QString name = r.name.trimmed();
    name.replace(QChar(','), QChar(' '));
    return QStringList{CsvField(name), CsvField(ContactPhone(r.phone.trimmed())),
                       CsvField(ContactPhone(r.phone2.trimmed())), CsvField(r.fax.str()), QString::number(account)}
        .join(QChar(','));
}

QByteArray ContactCsvBytes(const std::vector<std::int32_t>& accounts) {
    QByteArray out;
    for (std::int32_t a : accounts) {
        if (a < 1 || a > gLkhCount) continue;
        RecLkh r{};
        gLkhFile.read(a, r);
        // Accounts in cross-section 99 are left out even when the caller lists them.
        if (r.cut == 99) continue;
        out += ToCp1255(ContactLine(a)) + QByteArrayLiteral("\r\n");
    }
    return out;
}

} // namespace kem
