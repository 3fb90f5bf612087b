#pragma once
// The two exports of the balances window: the listing as a spreadsheet
// workbook (right to left, title and headings above the pasted sheet) and
// the contact file contact.csv of the listed accounts.
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/Spreadsheet.h"

namespace kem {

// The workbook of the sheet: the sheet's text (tab-separated cells, one line
// per row) pasted from A1, aligned right, columns H to O as "#,##0.00" (J as
// "0" outside the split layout), widths fitted and A narrowed to 4, then the
// title row and the heading rows (two rows above the sheet, four in the
// split layout) with their colours.
SpreadsheetBook ItrotWorkbook(const QString& sheetText, int gridColumns, bool splitLayout);

// ---- contact.csv ----------------------------------------------------------------
inline const QString kContactCsvName = QStringLiteral("contact.csv");

// A phone of more than 8 characters gets a "-" after its area prefix: two
// characters for "02", "03", "04", "08" and "09", three otherwise; one that
// already holds a "-" is written as it is.
QString ContactPhone(const QString& phone);
// A field as the file holds it: quoted, with its quotes doubled, when it
// holds a comma or a quote; as it is otherwise.
QString CsvField(const QString& field);
// One line (without its line end) of a customer-index account: name (commas
// made blanks), phone, second phone, fax as stored (13 characters), the
// account number.
QString ContactLine(std::int32_t account);
// The file for the accounts in their order: code page 1255, every line ended
// by CR LF; accounts outside the index and of cross-section 99 are skipped.
QByteArray ContactCsvBytes(const std::vector<std::int32_t>& accounts);

} // namespace kem
