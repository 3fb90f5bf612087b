#pragma once
// The profit and loss report's fields of the year settings (RecHgdrWin):
// the presentation settings and remark lines the two settings windows edit,
// the working-paper spacing and the stored net profit. One place reads and
// writes them for the report and for the windows.
#include <cstdint>

#include <QString>

#include "shared/optionflags.h"
#include "shared/records.h"

namespace kem {

// Option flags of the report (shared/optionflags.h): ReportSpacingLine "1"
// an extra line after each top heading line, RvTitleOn "1" the first page
// carries RvTitle, RvLinesToCurrency a digit "0".."4".
// "@*@*" in RvPrintRemarks prints the remark lines.
inline const QString kRvPrintRemarksOn = QStringLiteral("@*@*");
inline constexpr int kRvRemarkLines = 10;
inline constexpr int kRvRemarkLength = 75;
inline constexpr int kRvTitleLength = 50;

// The number of empty lines before the currency line: the stored digit, a
// blank or any non-digit ("-" of a list left without a value) reads as 0.
int RvLinesToCurrency(const RecHgdrWin& w);
// The title of the first page when it is switched on and not blank; empty
// otherwise.
QString RvTitleInUse(const RecHgdrWin& w);
// The spacing choice after each account row (0..7; -1 a list left empty).
std::int16_t RvRowSpacing(const RecHgdrWin& w);
bool RvPrintsRemarks(const RecHgdrWin& w);
QString RvRemark(const RecHgdrWin& w, int line); // line 1..10, as stored
// Spacing rows of the working papers (the 16-bit field at byte 526).
std::int16_t& RvWpSpacingRows(RecHgdrWin& w);

// What the settings window frmHagdarotShnatiRV shows.
struct RvSettingsBoxes {
    bool chkRevahKoteret = false;
    int cboRevahim1 = 0;   // -1: no value
    int cboRevahim2 = 0;   // -1: no value
    bool chkHdpRemark = false;
    QString mskDateSiumRV; // "dd-mm"
    bool chkKoteretRV = false;
    QString txtKoteretRV;
};

// The boxes from the record; a title switch other than "0"/"1" becomes "0"
// in the record. List positions outside the lists (5 and 8 entries) come
// back as -1.
RvSettingsBoxes RvSettingsFromRecord(RecHgdrWin& w);
// The record from the boxes (the year end as its four digits "ddmm"; a list
// without a value stores "-" and -1).
void RvSettingsToRecord(const RvSettingsBoxes& b, RecHgdrWin& w);

// A year end "dd-mm" (or "ddmm") is a real day of a month in the tax year.
bool RvYearEndValid(const QString& ddmm, int taxYear);

} // namespace kem
