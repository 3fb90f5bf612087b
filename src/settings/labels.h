#pragma once
// Address labels: the sheet geometry of the business file (the first 100
// bytes of <tik>.kll), the customers a label is printed for, and the place of
// each label on its sheet.
#include <cstdint>
#include <vector>

#include <QString>

#include "shared/records.h"

namespace kem {

// ---- Geometry ----------------------------------------------------------------
// The boxes of the geometry window as texts.
struct LabelGeometryBoxes {
    QString perPage, perRow;                 // labels per sheet, per row
    QString fromTop, rightMargin;            // centimetres
    QString width, height, gapRow, gapColumn;
};
LabelGeometryBoxes ReadLabelGeometry(const RecKll& rec);
// Labels per sheet and per row must be whole numbers from 1 to 32767.
bool LabelCountsValid(const LabelGeometryBoxes& boxes);
QString LabelCountsRefusal();
// Writes the boxes into the record (counts to the nearest whole number,
// lengths by their numeric value, 0 when no number).
void StoreLabelGeometry(RecKll& rec, const LabelGeometryBoxes& boxes);

// ---- Customers ------------------------------------------------------------------
struct LabelCustomer {
    QString name, code;
    std::int32_t number = 0;  // record of lkh
    QString street, town;     // "street house", "town postcode"
    int cut = 0;
};
// The customers (group 0 to 500) of the year's customer index in record
// order; one pass over the file.
std::vector<LabelCustomer> ReadLabelCustomers();

// The ranges of the printing window as typed.
struct LabelRanges {
    QString fromNumber, toNumber, fromName, toName, fromCode, toCode, fromCut, toCut;
};
// Whether a customer gets a label: its customer number, name, code and cut
// number lie in the ranges (names and codes compared over the length of the
// range's text).
bool LabelSelected(const LabelCustomer& c, const LabelRanges& r);

// ---- Placement --------------------------------------------------------------------
struct LabelPlace {
    int page = 1;     // 1..
    int position = 1; // 1.. in its row, from the right
    int row = 1;      // 1.. on its sheet
    float x = 0, y = 0; // twips: from the right edge of the page, from its top
};
// Where label i (0..) goes: rows of perRow labels, sheets of perPage labels;
// a new sheet starts at its first row and position; the rows step by the
// label's height and the gap between rows. Counts must be 1 or more.
LabelPlace PlaceLabel(int index, const RecKll& geometry);

// Prints a label for every customer of `list` (in its order) that the ranges
// select, into a new print job left in the preview. False, with a message
// and no job, when the sheet's counts are not set.
bool PrintLabels(const std::vector<LabelCustomer>& list, const LabelRanges& ranges);

} // namespace kem
