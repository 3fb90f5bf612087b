/*
 * Turns print item records and print definition records into readable text, one line per record.
 * The file functions open a record file for reading only, walk through it and pass each record to
 * DumpItem or DumpDefs, which join name=value parts with blanks. Most fields are left out when
 * zero or blank, so a name missing from a line means an empty value. A file error becomes a line
 * of the result instead of reaching the caller.
 */
#include "printengine/SpoolDump.h"

#include <cmath>

#include "platform/FileError.h"
#include "platform/RecordFile.h"
#include "printengine/PrintText.h"

namespace kem {
namespace {

QString Quoted(const QString& s) {
    QString q = s;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
    // added for the quotes would be doubled too. The text a"b\c becomes "a\"b\\c".
    q.replace(QChar('\\'), QStringLiteral("\\\\")).replace(QChar('"'), QStringLiteral("\\\""));
    // Zero characters are written as a visible \0, so padding inside a field shows up in the dump.
    q.replace(QChar(0), QStringLiteral("\\0"));
    return QChar('"') + q + QChar('"');
}

// The value is narrowed to float before it is written, so a double field shows single precision
// only. Zero, including negative zero, writes nothing.
void Num(QStringList& out, const char* name, double v) {
    if (v != 0.0) out << QString::fromLatin1(name) + QChar('=') + SingleText(float(v));
}

void Int(QStringList& out, const char* name, std::int64_t v) {
    if (v != 0) out << QString::fromLatin1(name) + QChar('=') + QString::number(v);
}

// Only trailing blanks are cut, so leading blanks of a field remain visible inside the quotes. A
// field of blanks alone writes nothing.
template <std::size_t N>
void Txt(QStringList& out, const char* name, const FixedText<N>& t) {
    const QString s = RTrimBlanks(t.str());
    if (!s.isEmpty()) out << QString::fromLatin1(name) + QChar('=') + Quoted(s);
}

} // namespace

QString ItemKindName(std::int16_t kind) {
    switch (kind) {
    case KindNone: return QStringLiteral("KindNone");
    case KindText: return QStringLiteral("KindText");
    case KindTextNewLine: return QStringLiteral("KindTextNewLine");
    case KindTextBetween: return QStringLiteral("KindTextBetween");
    case KindTextBetweenNewLine: return QStringLiteral("KindTextBetweenNewLine");
    case KindPicture: return QStringLiteral("KindPicture");
    case KindCharRule: return QStringLiteral("KindCharRule");
    case KindCharRuleNewLine: return QStringLiteral("KindCharRuleNewLine");
    case KindBox: return QStringLiteral("KindBox");
    case KindLine: return QStringLiteral("KindLine");
    case KindCircle: return QStringLiteral("KindCircle");
    case KindLinkedFileName: return QStringLiteral("KindLinkedFileName");
    case KindPictureFile: return QStringLiteral("KindPictureFile");
    case KindSheetSkip: return QStringLiteral("KindSheetSkip");
    case KindSheetRowForce: return QStringLiteral("KindSheetRowForce");
    case KindSheetStart: return QStringLiteral("KindSheetStart");
    case KindSheetRow: return QStringLiteral("KindSheetRow");
    case KindOrientation: return QStringLiteral("KindOrientation");
    // A kind without a name is given as its number, so DumpItem shows such a kind n as kind=n(n)
    // and the record is still listed.
    default: return QString::number(kind);
    }
}

QString DumpItem(std::int32_t number, const RecPrintItem& r) {
    QStringList f;
    // Record number, page and kind are written for every item, even when they are 0; the fields
    // after them appear only when set.
    f << QStringLiteral("#") + QString::number(number);
    f << QStringLiteral("page=") + QString::number(r.Page);
    f << QStringLiteral("kind=") + QString::number(r.Kind) + QChar('(') + ItemKindName(r.Kind) + QChar(')');
    Int(f, "special", r.Special);
    Int(f, "align", r.Align);
    Num(f, "x", r.X);
    Num(f, "y", r.Y);
    Int(f, "yFromPageNumberLine", r.YFromPageNumberLine);
    Txt(f, "font", r.FontName);
    Num(f, "size", r.FontSize);
    // The font switches appear as bare words without a value; a missing word means the switch is
    // off.
    if (r.FontBold) f << QStringLiteral("bold");
    if (r.FontItalic) f << QStringLiteral("italic");
    if (r.FontUnderline) f << QStringLiteral("underline");
    if (r.FontStrikethru) f << QStringLiteral("strikethru");
    if (r.FontTransparent) f << QStringLiteral("transparent");
    Int(f, "color", r.ForeColor);
    Int(f, "charset", r.Charset);
    Txt(f, "text", r.Text);
    Int(f, "noCenter", r.NoCenter);
    Int(f, "footerMark", r.FooterMark);
    Int(f, "picVAlign", r.PicVAlign);
    Int(f, "notInSavedFile", r.NotInSavedFile);
    Num(f, "shiftPreview", r.CenterShiftPreview);
    Num(f, "shiftPrinter", r.CenterShiftPrinter);
    Num(f, "shiftZoomed", r.CenterShiftZoomed);
    Int(f, "centered", r.Centered);
    Num(f, "spreadWidth", r.SpreadWidth);
    Num(f, "spreadFactor", r.SpreadFactor);
    Num(f, "cmFromLeftMargin", r.CmFromLeftMargin);
    Int(f, "endpointOfLeftspread", r.EndpointOfLeftspread);
    Txt(f, "mvZero", r.MvZero);
    Txt(f, "orientation", r.Orientation);
    Int(f, "turExcel", r.TurExcel);
    Int(f, "maxTurExcel", r.MaxTurExcel);
    Txt(f, "rowMark", r.RowMark);
    Txt(f, "mergeMark", r.MergeMark);
    Int(f, "mergeFirstCol", r.MergeFirstCol);
    Int(f, "mergeLastCol", r.MergeLastCol);
    Int(f, "sheetNo", r.SheetNo);
    Txt(f, "noSheetMark", r.NoSheetMark);
    Int(f, "alignExcel", r.AlignExcel);
    Txt(f, "onlySheetMark", r.OnlySheetMark);
    Txt(f, "savePageMark", r.SavePageMark);
    Txt(f, "reserved", r.Reserved);
    // Parts are separated by one blank, but quoted texts may hold blanks too, so splitting a line
    // at blanks alone does not give back the fields.
    return f.join(QChar(' '));
}

QString DumpDefs(const RecPrintDefs& d) {
    QStringList f;
    for (int i = 0; i < 50; ++i) {
        // Array positions are shown counting from 1: DefsInt1[0] appears as DefsInt1[1], and the
        // last of the 50 as [50].
        if (d.DefsInt1[i]) f << QStringLiteral("DefsInt1[%1]=%2").arg(i + 1).arg(d.DefsInt1[i]);
        if (d.DefsInt2[i]) f << QStringLiteral("DefsInt2[%1]=%2").arg(i + 1).arg(d.DefsInt2[i]);
        if (d.DefsLong[i]) f << QStringLiteral("DefsLong[%1]=%2").arg(i + 1).arg(d.DefsLong[i]);
        if (d.DefsMargin[i] != 0.0) f << QStringLiteral("DefsMargin[%1]=%2").arg(i + 1).arg(d.DefsMargin[i]);
    }
    // The number is filled in before the name, so a percent marker inside the name is not taken
    // for a placeholder.
    for (int i = 0; i < 7; ++i)
        if (!d.DefsName[i].isBlank()) f << QStringLiteral("DefsName[%1]=%2").arg(i + 1).arg(Quoted(d.DefsName[i].trimmed()));
    // Written in every dump and without trimming, so a blank or empty value of this field can be
    // seen as such, unlike the fields around it.
    f << QStringLiteral("BlackWhiteOnly=") + Quoted(d.BlackWhiteOnly.str());
    Txt(f, "DefsStr13", d.DefsStr13);
    for (int i = 0; i < 5; ++i)
        if (!d.DefsLongName[i].isBlank())
            f << QStringLiteral("DefsLongName[%1]=%2").arg(i + 1).arg(Quoted(d.DefsLongName[i].trimmed()));
    Txt(f, "DefsReserved", d.DefsReserved);
    return f.join(QChar(' '));
}

QStringList DumpItemFile(const QString& path) {
    QStringList lines;
    // Lines gathered before a failure are kept, and the error line follows them. When the file
    // cannot be opened, the error line is the only one.
    try {
        RecordFile file;
        // The record length is the size of the struct, so the layout of RecPrintItem has to match
        // the file byte for byte; a changed field would shift everything read after it.
        file.open(path, int(sizeof(RecPrintItem)), RecordFile::Access::ReadOnly);
        RecordScanner scan(file);
        while (const RecPrintItem* r = scan.nextAs<RecPrintItem>()) lines << DumpItem(scan.number(), *r);
    } catch (const FileError& e) {
        lines << QStringLiteral("error %1: %2").arg(e.number()).arg(e.path());
    }
    return lines;
}

QStringList DumpDefsFile(const QString& path) {
    QStringList lines;
    try {
        RecordFile file;
        file.open(path, int(sizeof(RecPrintDefs)), RecordFile::Access::ReadOnly);
        RecPrintDefs d;
        // Records are numbered from 1, and the loop ends at the first number for which read
        // returns false. The same d is filled again for each record, so its text has to be made
        // before the next read.
        for (std::int32_t n = 1; file.read(n, d); ++n) lines << QStringLiteral("#%1 ").arg(n) + DumpDefs(d);
    } catch (const FileError& e) {
        lines << QStringLiteral("error %1: %2").arg(e.number()).arg(e.path());
    }
    return lines;
}

} // namespace kem
