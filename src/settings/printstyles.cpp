/*
 * Reads and changes the numbered print styles of a RecHgdrWin record and exchanges them with a
 * template file. A style is spread over six parallel arrays, for name, size, colour, bold,
 * underline and italic, and style n lies at index n - 1 in each. GetPrintStyle and PutPrintStyle
 * handle one style, while CopyPrintStyles moves the whole set and also serves
 * WritePrintStylesTemplate.
 */
#include "settings/printstyles.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/RecordFile.h"
#include "platform/RecordUpdate.h"
#include "shared/globals.h"

namespace kem {

// Each row pairs a number with its caption. Rows with 0 are section headings, and 0 is outside the
// style numbers GetPrintStyle accepts. The numbers do not follow the row order (33 and 34 stand
// between 16 and 17), so a row's place must not be used as its style number.
const FontsRow kFontsRows[kFontsRowCount] = {
    {0, u"כותרות כלליות בדוחות השונים"},
    {1, u"שם הפירמה"},
    {2, u"כותרת לדוחות (דוח קליטה, דוח רווח והפסד וכו')"},
    {0, u"כותרות וסכומים במסמכי חש'/קבלות"},
    {3, u"מספר עוסק מורשה ...."},
    {4, u"מ ק ו ר"},
    {5, u"ה ע ת ק"},
    {6, u"סוג המסמך ומספרו (חש'/קבלה מספר ...)"},
    {7, u"לכבוד"},
    {8, u"עבור"},
    {9, u"שם וכתובת הלקוח"},
    {10, u"פרטי עבור"},
    {11, u"הכותרת - פרטים"},
    {12, u"הכותרת - סכום בש\"ח"},
    {13, u"הכותרת - נתקבל בחש'/קבלה"},
    {14, u"כותרות של הקבלות (שיק,בנק,סניף וכו')"},
    {15, u"מספרי הדפים במסמכים"},
    {16, u"שורות פנימיות במסמכי חשבוניות"},
    {33, u"שורות פנימיות במסמכי קבלות (למעט פרטי תקבול)"},
    {34, u"שורות פנימיות של פרטי התקבול במסמכי קבלות"},
    {17, u"כותרת וסכום לפני מע'מ בחשבונית"},
    {23, u"כותרת וסכום מע'מ בחשבונית"},
    {24, u"כותרת וסכום כולל מע'מ בחשבונית"},
    {18, u"כותרות סה'כ בקבלות"},
    {19, u"הערות בתחתית המסמך (קוד 98)"},
    {20, u"הערות קבועות בתחתית המסמך"},
    {21, u"מנהל פעיל"},
    {22, u"העתק נאמן למקור"},
    {0, u"כותרות וסכומים בדוח רווח והפסד"},
    {25, u"כותרות הקבוצות 'הכנסות' הוצאות' ..."},
    {26, u"כותרות וסכומים בשורות דוח רווח והפסד"},
    {27, u"כותרות וסכומים של סיכומי ביניים"},
    {28, u"כותרת וסיכום של סך רווח/הפסד"},
    {29, u"כותרת קבוצת סעיפי אינפורמציה"},
    {30, u"כותרות וסכומים של סעיפי אינפורמציה"},
    {31, u"שורות הערות בתחתית דוח רווח והפסד"},
    {32, u"המינוח 'לא כולל מעמ' בכותרות העליונות"},
    {0, u"  דוח רווח והפסד מותאם לצרכי מס הכנסה"},
    {100, u"כותרת 'רווח/הפסד לפי דוח רווח והפסד'"},
    {129, u"סכום של 'רווח/הפסד לפי דוח רווח והפסד'"},
    {101, u"כותרת 'נוסף'"},
    {102, u"כותרת 'פחות'"},
    {103, u"כותרת 'השפעות חוק התיאומים'"},
    {104, u"כותרות וסכומים בדוח ההתאמה"},
    {105, u"כותרת וסכום בשורת סיכום סופי"},
    {134, u"הכותרת של קבוצת סכומי אינפורמציה שבתחתית דוח מותאם"},
    {130, u"כותרות לסכומי אינפורמציה שנרשמים בתחתית דוח מותאם"},
    {131, u"שם ותואר המנהל בחתימה בתחתית דוח מותאם"},
};

PrintStyle GetPrintStyle(const RecHgdrWin& rec, int n) {
    PrintStyle s;
    // A number out of range, such as the 0 of a heading row, gives a default PrintStyle instead of
    // reading outside the arrays.
    if (n < 1 || n > kPrintStyleCount) return s;
    const std::size_t i = std::size_t(n - 1);
    s.name = rec.fontName[i].trimmed();
    s.size = rec.fontSize[i];
    s.colour = rec.fontColor[i];
    s.bold = rec.fontBold[i] != 0;
    s.underline = rec.fontUnderline[i] != 0;
    s.italic = rec.fontItalic[i] != 0;
    return s;
}

void PutPrintStyle(RecHgdrWin& rec, int n, const PrintStyle& s) {
    // Out of range nothing is written, and the caller is not told.
    if (n < 1 || n > kPrintStyleCount) return;
    const std::size_t i = std::size_t(n - 1);
    rec.fontName[i].set(s.name.left(25));
    rec.fontSize[i] = s.size;
    rec.fontColor[i] = s.colour;
    rec.fontBold[i] = ToRecBool(s.bold);
    rec.fontUnderline[i] = ToRecBool(s.underline);
    rec.fontItalic[i] = ToRecBool(s.italic);
}

// Only the six style arrays are copied and the other fields of the target keep their values.
// WritePrintStylesTemplate relies on this, and a further style array would have to be added here.
void CopyPrintStyles(RecHgdrWin& to, const RecHgdrWin& from) {
    // Byte copies: the packed arrays lie at any address.
    std::memcpy(static_cast<void*>(&to.fontName), &from.fontName, sizeof to.fontName);
    std::memcpy(static_cast<void*>(&to.fontSize), &from.fontSize, sizeof to.fontSize);
    std::memcpy(static_cast<void*>(&to.fontColor), &from.fontColor, sizeof to.fontColor);
    std::memcpy(static_cast<void*>(&to.fontBold), &from.fontBold, sizeof to.fontBold);
    std::memcpy(static_cast<void*>(&to.fontUnderline), &from.fontUnderline, sizeof to.fontUnderline);
    std::memcpy(static_cast<void*>(&to.fontItalic), &from.fontItalic, sizeof to.fontItalic);
}

void SetAllFontNames(RecHgdrWin& rec, const QString& name) {
    // The name is cut to 25 characters, as in PutPrintStyle.
    for (auto& f : rec.fontName) f.set(name.left(25));
}

void SetAllFontSizes(RecHgdrWin& rec, float size) {
    // The record is packed: its array is counted by size, never bound to a
    // reference.
    for (std::size_t i = 0; i < sizeof rec.fontSize / sizeof rec.fontSize[0]; ++i) rec.fontSize[i] = size;
}

// The name is appended directly, so gRoot must end with a path separator.
QString PrintStylesTemplatePath() { return gRoot + QStringLiteral("Kem_Win.cfg"); }

// Replaces the whole record, not just its styles. When the file holds no record it returns false
// and leaves rec as it was.
bool ReadPrintStylesTemplate(RecHgdrWin& rec) {
    RecordFile f;
    f.open(PrintStylesTemplatePath(), int(sizeof(RecHgdrWin)));
    if (f.count() < 1) return false;
    f.read(1, rec);
    return true;
}

bool WritePrintStylesTemplate(const RecHgdrWin& from) {
    RecordFile f;
    f.open(PrintStylesTemplatePath(), int(sizeof(RecHgdrWin)));
    // Only an existing record 1 is updated; an empty file gets no new one.
    if (f.count() < 1) return false;
    // The template's other fields stay as the file holds them at the write.
    RecHgdrWin rec;
    UpdateRecord(f, 1, rec, [&from](RecHgdrWin& r) { CopyPrintStyles(r, from); });
    return true;
}

} // namespace kem
