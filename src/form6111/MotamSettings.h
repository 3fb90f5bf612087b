#pragma once
// The reconciliation report's fields of the year settings (RecHgdrWin) that
// its annual settings dialog and entry window edit: spacing, the manager's
// signature and its place, the page breaks and the carried losses.
#include <QString>

#include "shared/records.h"

namespace kem {

// Flags of the second set of option flags (flag n at offset 8132 + n).
inline constexpr int kMotamFlagLinesBefore = 31;   // empty lines before the book profit line (0..2)
inline constexpr int kMotamFlagLinesAfter = 32;    // empty lines after it (0..2)
inline constexpr int kMotamFlagSignature = 34;     // "1": print the manager's signature
inline constexpr int kMotamFlagSpacing = 35;       // extra empty lines between lines (0..3)
inline constexpr int kMotamFlagHeadingLines = 37;  // empty lines after the page header (1..5)
inline constexpr int kMotamFlagSignatureLines = 42; // empty lines before the signature (0..4)
inline constexpr int kMotamFlagBreakInfo = 47;     // "1": new page before the information items
inline constexpr int kMotamFlagBreakNotes = 48;    // "1": new page before the notes
inline constexpr int kMotamVerticalEntries = 551;  // 0.50 .. 6.00 cm
inline constexpr int kMotamHorizontalEntries = 131; // 0.00 .. 13.00 cm

QChar MotamFlag(const RecHgdrWin& w, int flag);
void SetMotamFlag(RecHgdrWin& w, int flag, QChar value);
// The flag's digit; blank or no digit: 0.
int MotamFlagValue(const RecHgdrWin& w, int flag);

// The carried losses of earlier years.
QString MotamCarriedHeading(const RecHgdrWin& w);
std::int32_t MotamCarriedAmount(const RecHgdrWin& w);
void SetMotamCarried(RecHgdrWin& w, const QString& heading, std::int32_t amount);

// What the annual settings dialog shows: list positions counted from 0.
struct MotamSettingsBoxes {
    QString txtMenahel;
    bool chkHatimatMenahel = false;
    int cboRevahim1 = 0;  // flag 37 - 1
    int cboRevahim2 = 0;  // flag 35
    int cboRevahim7 = 0;  // flag 42
    int cboRevahim8 = 0;  // flag 31
    int cboRevahim9 = 0;  // flag 32
    int cboVmenahel = 0;  // (cm - 0.5) / 0.01
    int cboHmenahel = 0;  // cm / 0.1
};
// The boxes from the record. Flags 37, 38, 40 and 41 that read 0 become "1"
// in the record; a vertical position below 0.5 becomes 0.5. Positions that
// fall outside a list are brought to its nearest end.
MotamSettingsBoxes MotamSettingsFromRecord(RecHgdrWin& w);
void MotamSettingsToRecord(const MotamSettingsBoxes& b, RecHgdrWin& w);
// The entries of the two position lists ("0.50" .. "6.00", "0.00" .. "13.00").
QStringList MotamVerticalEntries();
QStringList MotamHorizontalEntries();

} // namespace kem
