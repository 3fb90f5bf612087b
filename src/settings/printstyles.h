#pragma once
// The 150 print styles of the year settings (hgdr_WIN, bytes 600 to 6449):
// font name, size, colour, bold, underline and italic of every printed
// element, and the default table in the same place of the template
// Kem_Win.cfg in the data root.
#include <cstdint>

#include <QString>

#include "shared/records.h"

namespace kem {

inline constexpr int kPrintStyleCount = 150;

struct PrintStyle {
    QString name;          // as the user chose it, at most 25 characters stored
    float size = 0;        // points
    std::int32_t colour = 0; // RGB with red in the lowest byte
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool operator==(const PrintStyle&) const = default;
};

// Style n (1..150) of a record; the name trimmed of blanks.
PrintStyle GetPrintStyle(const RecHgdrWin& rec, int n);
// Writes style n; the name is cut to 25 characters.
void PutPrintStyle(RecHgdrWin& rec, int n, const PrintStyle& style);
// All six fields of all 150 styles from `from`; nothing else.
void CopyPrintStyles(RecHgdrWin& to, const RecHgdrWin& from);
void SetAllFontNames(RecHgdrWin& rec, const QString& name);
void SetAllFontSizes(RecHgdrWin& rec, float size);

// The rows of the fonts window, in grid order from row 2: a group title
// (style 0) or a style with its label.
struct FontsRow {
    int style;
    const char16_t* label;
};
inline constexpr int kFontsRowCount = 48;
extern const FontsRow kFontsRows[kFontsRowCount];

// gRoot + "Kem_Win.cfg".
QString PrintStylesTemplatePath();
// Record 1 of the template; false (rec untouched) when it has none.
bool ReadPrintStylesTemplate(RecHgdrWin& rec);
// Makes the styles of `from` the default: record 1 of the template is read,
// its styles area replaced and written back; every other byte stays. False
// when the template has no record 1.
bool WritePrintStylesTemplate(const RecHgdrWin& from);

} // namespace kem
