// The whole-grid file: content and layout of a grid, written by SaveGrid and
// read back by LoadGrid (pick lists, help book, saved copies of a ledger
// card). Our own text format, UTF-8, one record a line, fields separated by
// tabs, lines ending in LF:
//
//   KEMGRID<TAB>1                        magic and format version
//   G<TAB>name=value ...                 the grid: rows, cols, fixedrows,
//                                        fixedcols, then merge, back, fore,
//                                        backfixed, forefixed, backsel, foresel,
//                                        gridcolor, gridcolorfixed, font,
//                                        fontsize, bold, italic, underline,
//                                        extendlast, rowheight, colwidth
//   C<TAB>col<TAB>name=value ...         a column: key, width, hidden, align,
//                                        fixedalign, format, type, combo, mask,
//                                        merge, sort (only those that are set)
//   R<TAB>row<TAB>name=value ...         a row with settings of its own:
//                                        height, hidden, merge, subtotal (the
//                                        group column of a subtotal row), back
//                                        (the row's background), data
//   T<TAB>row<TAB>text0<TAB>...<TAB>textN  the texts of one row, one field per
//                                        column (rows without text left out)
//   S<TAB>row<TAB>col<TAB>name=value ... a cell's own style: font, size, bold,
//                                        italic, underline, fore, back, align,
//                                        check, data
//   END<TAB>n                            n = the number of records between the
//                                        header and END
//
// In every field a backslash is written "\\", a tab "\t", a line feed "\n"
// and a carriage return "\r". Colours are "#rrggbb", switches 0 or 1, sizes
// in twips; alignments, types, merge modes, sort orders and check states by
// the names in the tables below; a value kept apart from the text is "s:"
// text, "i:" whole number, "d:" number or "b:" 0/1. G comes first and once;
// unknown names inside a record are skipped (later additions to version 1);
// an unknown record, a bad number, an index out of range, a missing G or
// END, a wrong count, text that is not UTF-8 or a newer version refuse the
// whole file, and the grid keeps what it had.
#include <QFile>
#include <QStringDecoder>

#include <array>

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/RegularFile.h"
#include "platform/VsGridModel.h"

namespace kem {
namespace {

// Reading accepts versions from 1 up to this number and refuses higher ones. Raise it only when
// older readers must no longer take the file; a new name inside a known record does not need it.
constexpr int kVersion = 1;
// Declared sizes are bounded by what a real grid holds and by the file: rows
// without text are left out of the file, so a grid may declare more cells
// than it has bytes, but only kFreeCells more; a few bytes never make the
// reader build a huge grid.
constexpr qint64 kMaxCells = 20'000'000;
// Bounds the rows apart from the cells, because a grid declared with no columns has a cell product
// of 0 and would pass kMaxCells with any number of rows.
constexpr qint64 kMaxRows = 2'000'000;
// With this allowance a file of 2,000 bytes may declare up to 1,002,000 cells, and the same sum
// bounds its rows.
constexpr qint64 kFreeCells = 1'000'000;
// Fixed rows (the titles over the data) likewise: no more than the file's
// lines and kFreeFixedRows more.
constexpr qint64 kFreeFixedRows = 1'000;
constexpr qint64 kMaxFileBytes = 512LL << 20;

// The position of a name is the enum value it stands for: serialize indexes the table with the
// enum and deserialize casts the index back. The order must follow the enum, since swapping two
// entries would silently change what saved files mean. The same goes for the three tables below.
const std::array<const char*, 10> kAlignNames = {"lefttop",    "leftcenter",   "leftbottom", "centertop",
                                                 "centercenter", "centerbottom", "righttop",  "rightcenter",
                                                 "rightbottom", "general"};
const std::array<const char*, 4> kTypeNames = {"text", "number", "date", "boolean"};
const std::array<const char*, 6> kMergeNames = {"never", "free", "restrictrows", "restrictcolumns", "restrictall",
                                                "fixedonly"};
const std::array<const char*, 11> kSortNames = {"none",          "genericasc",     "genericdesc", "numericasc",
                                                "numericdesc",   "textnocaseasc",  "textnocasedesc", "textasc",
                                                "textdesc",      "dateasc",        "datedesc"};

// Gives the position of v in a table, or -1; the comparison is exact, case included. Callers must
// deal with -1 before they cast the result to an enum.
template <size_t N>
int nameIndex(const std::array<const char*, N>& names, QStringView v) {
    for (size_t i = 0; i < N; ++i)
        if (v == QLatin1String(names[i])) return int(i);
    return -1;
}

// Keeps the separators out of a value, so that the reader can split the file at LF and a line at
// tabs before it unescapes anything. The backslash must be doubled too, or a text holding a
// backslash and a t would come back as a tab. CR is escaped because the reader drops one CR at the
// end of a line.
void escapeTo(QString& out, const QString& s) {
    for (QChar ch : s) {
        switch (ch.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += ch;
        }
    }
}

// Undoes escapeTo: the seven characters a\tb\\c become a, tab, b, backslash, c. A backslash at the
// very end or before a character without a case below gives false; out then holds the part read so
// far and must not be used.
bool unescape(QStringView s, QString& out) {
    out.clear();
    if (!s.contains(QLatin1Char('\\'))) {
        out = s.toString();
        return true;
    }
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch != QLatin1Char('\\')) {
            out += ch;
            continue;
        }
        // Steps onto the character after the backslash, and the loop's own ++i then leaves the
        // pair behind, so the second half of a doubled backslash never starts a new escape.
        if (++i >= s.size()) return false;
        switch (s[i].unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        default: return false;
        }
    }
    return true;
}

// Writes red, green and blue only; an alpha value is not kept, and parseColor gives back an opaque
// colour.
QString colorText(const QColor& c) { return c.isValid() ? c.name(QColor::HexRgb) : QString(); }

// Takes exactly seven characters: "#ff8000" gives 0xff8000, and the 0xff000000 joined to it makes
// the colour opaque. c is written only for a good value, so a failure leaves the caller's colour
// as it was.
bool parseColor(QStringView v, QColor& c) {
    if (v.size() != 7 || v[0] != QLatin1Char('#')) return false;
    bool ok = false;
    const uint rgb = v.mid(1).toUInt(&ok, 16);
    if (!ok) return false;
    c = QColor::fromRgb(QRgb(0xff000000u | rgb));
    return true;
}

// The letter before the colon keeps the kind of value, not its exact type: an int 5 is written as
// "i:5" and comes back as a 64-bit integer, a float comes back as a double, and a type without a
// case here comes back as its text.
QString variantText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool: return QStringLiteral("b:") + (v.toBool() ? QLatin1Char('1') : QLatin1Char('0'));
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return QStringLiteral("i:") + QString::number(v.toLongLong());
    // Seventeen significant digits bring the same double back; 0.1 is written as
    // 0.10000000000000001.
    case QMetaType::Double: case QMetaType::Float: return QStringLiteral("d:") + QString::number(v.toDouble(), 'g', 17);
    default: return QStringLiteral("s:") + v.toString();
    }
}

// "s:" alone is a valid empty text, while an empty field or another letter is refused. v may
// already be overwritten when the result is false, as with "b:2", so it counts only on true.
bool parseVariant(const QString& t, QVariant& v) {
    if (t.size() < 2 || t[1] != QLatin1Char(':')) return false;
    const QString rest = t.mid(2);
    bool ok = true;
    switch (t[0].unicode()) {
    case 's': v = rest; break;
    case 'i': v = rest.toLongLong(&ok); break;
    case 'd': v = rest.toDouble(&ok); break;
    case 'b': v = rest == QLatin1String("1"); ok = rest == QLatin1String("1") || rest == QLatin1String("0"); break;
    default: return false;
    }
    return ok;
}

// Builds the file's text in s. A record is one begin, then num, field or pair calls, then one end.
// Only begin counts, so the header and the END line, which are appended to s directly, stay out of
// records.
struct Out {
    QString s;
    int records = 0;
    void begin(const char* tag) {
        s += QLatin1String(tag);
        ++records;
    }
    void num(qint64 n) {
        s += QLatin1Char('\t');
        s += QString::number(n);
    }
    void field(const QString& f) {
        s += QLatin1Char('\t');
        escapeTo(s, f);
    }
    void pair(const char* name, const QString& value) {
        s += QLatin1Char('\t');
        s += QLatin1String(name);
        s += QLatin1Char('=');
        escapeTo(s, value);
    }
    // Also takes the bool and int settings, which widen to qint64, so a switch comes out as 0 or
    // 1.
    void pair(const char* name, qint64 n) { pair(name, QString::number(n)); }
    void end() { s += QLatin1Char('\n'); }
};

} // namespace

// Writes G, then the columns, then for each row its R, T and S records. G has to lead because the
// reader sizes its vectors from it. The model is only read: saving does not fill texts_ for rows
// that still take their texts from the row source.
QByteArray VsGridModel::serialize() const {
    Out o;
    o.s.reserve(qsizetype(texts_.size()) * qsizetype(cols_) * 8 + 4096);
    std::vector<QString> held(static_cast<std::size_t>(cols_)); // the texts of a row of the row source
    o.s += QStringLiteral("KEMGRID\t%1\n").arg(kVersion);

    const GridProps& p = props_;
    o.begin("G");
    o.pair("rows", rows());
    o.pair("cols", cols_);
    o.pair("fixedrows", fixedRows_);
    o.pair("fixedcols", fixedCols_);
    o.pair("merge", QLatin1String(kMergeNames[size_t(p.merge)]));
    o.pair("back", colorText(p.back));
    o.pair("fore", colorText(p.fore));
    o.pair("backfixed", colorText(p.backFixed));
    o.pair("forefixed", colorText(p.foreFixed));
    o.pair("backsel", colorText(p.backSel));
    o.pair("foresel", colorText(p.foreSel));
    o.pair("gridcolor", colorText(p.gridColor));
    o.pair("gridcolorfixed", colorText(p.gridColorFixed));
    o.pair("font", p.fontName);
    o.pair("fontsize", QString::number(p.fontSize, 'g', 10));
    o.pair("bold", p.bold);
    o.pair("italic", p.italic);
    o.pair("underline", p.underline);
    o.pair("extendlast", p.extendLastCol);
    o.pair("rowheight", p.rowHeight);
    o.pair("colwidth", p.colWidth);
    o.end();

    const GridColInfo dc;
    // A column gets a record even when nothing in it is set. Settings still at their default are
    // left out, and the reader begins with a fresh GridColInfo, so they come back as that default.
    for (int c = 0; c < cols_; ++c) {
        const GridColInfo& ci = colInfo_[c];
        o.begin("C");
        o.num(c);
        if (!ci.key.isEmpty()) o.pair("key", ci.key);
        if (ci.width >= 0) o.pair("width", ci.width);
        if (ci.hidden) o.pair("hidden", 1);
        if (ci.align != dc.align) o.pair("align", QLatin1String(kAlignNames[size_t(ci.align)]));
        if (ci.fixedAlign != dc.fixedAlign) o.pair("fixedalign", QLatin1String(kAlignNames[size_t(ci.fixedAlign)]));
        if (!ci.format.isEmpty()) o.pair("format", ci.format);
        if (ci.type != dc.type) o.pair("type", QLatin1String(kTypeNames[size_t(ci.type)]));
        if (!ci.comboList.isEmpty()) o.pair("combo", ci.comboList);
        if (!ci.editMask.isEmpty()) o.pair("mask", ci.editMask);
        if (ci.merge) o.pair("merge", 1);
        if (ci.sort != dc.sort) o.pair("sort", QLatin1String(kSortNames[size_t(ci.sort)]));
        o.end();
    }

    for (int r = 0; r < rows(); ++r) {
        const GridRowInfo& ri = rowInfo_[r];
        const auto data = rowData_.constFind(ri.id);
        // A row with nothing of its own gets no R record. A height of 0 is a real setting and is
        // written; a negative one means that none is set.
        if (ri.height >= 0 || ri.hidden || ri.merge || ri.subtotal || ri.hasBack || data != rowData_.constEnd()) {
            o.begin("R");
            o.num(r);
            if (ri.height >= 0) o.pair("height", ri.height);
            if (ri.hidden) o.pair("hidden", 1);
            if (ri.merge) o.pair("merge", 1);
            if (ri.subtotal) o.pair("subtotal", ri.subtotalGroup);
            if (ri.hasBack) o.pair("back", colorText(QColor::fromRgb(ri.back)));
            if (data != rowData_.constEnd()) o.pair("data", variantText(*data));
            o.end();
        }
        const QString* cells = texts_[size_t(r)].get();
        // Reads the row into held instead of calling ownTexts, which would store a copy of each
        // such row in texts_. The buffer is filled anew for the next row of the source.
        if (!cells && sourced(r)) {
            for (int c = 0; c < cols_; ++c) held[size_t(c)] = source_->text(ri.item, c);
            cells = held.data();
        }
        bool anyText = false;
        // Stops at the first text found. For a row with neither texts nor source, cells is still
        // null, and the test in the loop condition keeps it from being read.
        for (int c = 0; c < cols_ && cells && !anyText; ++c) anyText = !cells[c].isEmpty();
        if (anyText) {
            o.begin("T");
            o.num(r);
            // Empty texts are written too, because the reader demands one field for each column:
            // with 3 columns a T record has 5 fields, tag and row number included.
            for (int c = 0; c < cols_; ++c) o.field(cells[c]);
            o.end();
        }
        if (!ri.hasStyles) continue;
        for (int c = 0; c < cols_; ++c) {
            const CellStyle* s = style(r, c);
            // hasStyles speaks for the whole row, so a single cell can still have no style or an
            // empty one.
            if (!s || s->isEmpty()) continue;
            o.begin("S");
            o.num(r);
            o.num(c);
            if (!s->fontName.isEmpty()) o.pair("font", s->fontName);
            if (s->fontSize > 0) o.pair("size", QString::number(s->fontSize, 'g', 10));
            // Bold, italic and underline have three states: a negative value takes the grid's
            // setting and is left out, while 0 is written because it switches the setting off for
            // this cell.
            if (s->bold >= 0) o.pair("bold", s->bold);
            if (s->italic >= 0) o.pair("italic", s->italic);
            if (s->underline >= 0) o.pair("underline", s->underline);
            if (s->fore.isValid()) o.pair("fore", colorText(s->fore));
            if (s->back.isValid()) o.pair("back", colorText(s->back));
            if (s->align >= 0) o.pair("align", QLatin1String(kAlignNames[size_t(s->align)]));
            if (s->check != CellCheck::None)
                o.pair("check", s->check == CellCheck::Checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
            if (s->data.isValid()) o.pair("data", variantText(s->data));
            o.end();
        }
    }
    // A grid of 2 columns with one row of text and no row settings or styles has one G, two C and
    // one T record: END carries 4 and the file has 6 lines.
    o.s += QStringLiteral("END\t%1\n").arg(o.records);
    return o.s.toUtf8();
}

namespace {

// n is written even when the result is false, so look at the result first. An upper bound below
// the lower one refuses every number: in a grid without columns hi is -1, and no C record can
// pass.
bool toInt(QStringView v, qint64 lo, qint64 hi, qint64& n) {
    bool ok = false;
    n = v.toLongLong(&ok);
    return ok && n >= lo && n <= hi;
}

bool toBool(QStringView v, bool& b) {
    if (v == QLatin1String("1")) b = true;
    else if (v == QLatin1String("0")) b = false;
    else return false;
    return true;
}

// Both ends are excluded. A NaN fails the comparisons and an infinity fails one of the bounds, so
// neither becomes a font size.
bool toSize(QStringView v, double& d) {
    bool ok = false;
    d = v.toDouble(&ok);
    return ok && d > 0 && d < 1000;
}

} // namespace

// Parses into local containers and returns at the first thing it cannot accept, before a member is
// touched. Only after the last record are the containers swapped in, under one model reset.
bool VsGridModel::deserialize(const QByteArray& bytes) {
    if (bytes.size() > kMaxFileBytes) return false;
    // Stateless makes a character cut off at the end of the bytes an error, instead of something a
    // later call could complete.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString all = decoder.decode(bytes);
    if (decoder.hasError()) return false;

    // Split into lines; the last line must end with LF.
    if (!all.endsWith(QLatin1Char('\n'))) return false;
    // The lines, and the fields split from them, are views into all, which must stay unchanged
    // until the parsing is over.
    QList<QStringView> lines = QStringView(all).split(QLatin1Char('\n'));
    lines.removeLast();
    if (lines.size() < 3) return false;
    // Lets files with CRLF line ends through. No text loses a character by it, since a CR inside a
    // value was written as an escape.
    for (QStringView& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);

    {
        const QList<QStringView> head = lines[0].split(QLatin1Char('\t'));
        qint64 version = 0;
        if (head.size() != 2 || head[0] != QLatin1String("KEMGRID") || !toInt(head[1], 1, 1 << 30, version) ||
            version > kVersion)
            return false;
    }
    const QList<QStringView> endLine = lines.last().split(QLatin1Char('\t'));
    qint64 count = 0;
    if (endLine.size() != 2 || endLine[0] != QLatin1String("END") || !toInt(endLine[1], 0, 1LL << 40, count) ||
        count != lines.size() - 2)
        return false;

    // The new content, built apart and swapped in at the end.
    GridProps props;
    // nRows at -1 means that no G record has been read yet; the loop uses it both to demand G
    // first and to refuse a second one.
    qint64 nRows = -1, nCols = -1, nFixedRows = 0, nFixedCols = 0;
    std::vector<RowTexts> texts;
    std::vector<GridRowInfo> info;
    std::vector<GridColInfo> colInfo;
    QHash<quint64, CellStyle> styles;
    QHash<quint32, QVariant> rowData;
    quint32 nextId = 1;
    // Scratch for the unescaped value of the current pair. apply gets a view into it that the next
    // pair overwrites, so a text that is to be kept must be copied with toString().
    QString value;

    // Runs apply on the name=value fields of f, beginning at index from, and stops at the first
    // failure. The first '=' divides: "format=a=b" gives the name format and the value a=b. A
    // field without '=' or with nothing before it is refused.
    auto pairs = [&](const QList<QStringView>& f, qsizetype from, auto&& apply) -> bool {
        for (qsizetype i = from; i < f.size(); ++i) {
            const qsizetype eq = f[i].indexOf(QLatin1Char('='));
            if (eq <= 0) return false;
            if (!unescape(f[i].mid(eq + 1), value)) return false;
            if (!apply(f[i].left(eq), QStringView(value))) return false;
        }
        return true;
    };

    for (qsizetype li = 1; li + 1 < lines.size(); ++li) {
        const QList<QStringView> f = lines[li].split(QLatin1Char('\t'));
        const QStringView tag = f[0];
        if (tag == QLatin1String("G")) {
            if (nRows >= 0) return false;
            const bool ok = pairs(f, 1, [&](QStringView k, QStringView v) {
                qint64 n;
                bool b;
                if (k == QLatin1String("rows")) return toInt(v, 0, kMaxRows, nRows);
                if (k == QLatin1String("cols")) return toInt(v, 0, 10'000, nCols);
                if (k == QLatin1String("fixedrows")) return toInt(v, 0, kMaxRows, nFixedRows);
                if (k == QLatin1String("fixedcols")) return toInt(v, 0, 10'000, nFixedCols);
                if (k == QLatin1String("merge")) {
                    const int m = nameIndex(kMergeNames, v);
                    // The max keeps -1 out of the cast; the next line then refuses the record for
                    // an unknown name.
                    props.merge = MergeMode(std::max(m, 0));
                    return m >= 0;
                }
                if (k == QLatin1String("back")) return parseColor(v, props.back);
                if (k == QLatin1String("fore")) return parseColor(v, props.fore);
                if (k == QLatin1String("backfixed")) return parseColor(v, props.backFixed);
                if (k == QLatin1String("forefixed")) return parseColor(v, props.foreFixed);
                if (k == QLatin1String("backsel")) return parseColor(v, props.backSel);
                if (k == QLatin1String("foresel")) return parseColor(v, props.foreSel);
                if (k == QLatin1String("gridcolor")) return parseColor(v, props.gridColor);
                if (k == QLatin1String("gridcolorfixed")) return parseColor(v, props.gridColorFixed);
                if (k == QLatin1String("font")) return props.fontName = v.toString(), true;
                if (k == QLatin1String("fontsize")) return toSize(v, props.fontSize);
                // Here and in the similar lines below, the comma makes the result true after the
                // assignment; otherwise a switch set to 0 would look like a failed parse.
                if (k == QLatin1String("bold")) return toBool(v, b) && (props.bold = b, true);
                if (k == QLatin1String("italic")) return toBool(v, b) && (props.italic = b, true);
                if (k == QLatin1String("underline")) return toBool(v, b) && (props.underline = b, true);
                if (k == QLatin1String("extendlast")) return toBool(v, b) && (props.extendLastCol = b, true);
                if (k == QLatin1String("rowheight")) return toInt(v, 0, 1'000'000, n) && (props.rowHeight = int(n), true);
                if (k == QLatin1String("colwidth")) return toInt(v, 0, 1'000'000, n) && (props.colWidth = int(n), true);
                return true;
            });
            const qint64 cells = nRows * nCols;
            // These tests must stay before the resizes, which take the sizes as they are. Rows are
            // tested apart from cells because cells is 0 without columns: a 2,000-byte file with
            // cols=0 and rows=1,500,000 is stopped by the limit of 1,002,000 rows.
            if (!ok || nRows < 0 || nCols < 0 || cells > kMaxCells || cells > kFreeCells + bytes.size() ||
                nRows > kFreeCells + bytes.size() || nFixedRows > nRows || nFixedCols > nCols ||
                nFixedRows > kFreeFixedRows + lines.size())
                return false;
            // These are only null row pointers; a row's array is allocated when its T record
            // comes.
            texts.resize(size_t(nRows));
            info.resize(size_t(nRows));
            // The ids must stand before R and S records are read, which file row data and styles
            // under them.
            for (GridRowInfo& ri : info) ri.id = nextId++;
            colInfo.resize(size_t(nCols));
            continue;
        }
        if (nRows < 0) return false; // G must come first
        qint64 r = 0, c = 0;
        if (tag == QLatin1String("C")) {
            if (f.size() < 2 || !toInt(f[1], 0, nCols - 1, c)) return false;
            GridColInfo& ci = colInfo[size_t(c)];
            const bool ok = pairs(f, 2, [&](QStringView k, QStringView v) {
                qint64 n;
                bool b;
                int i;
                if (k == QLatin1String("key")) return ci.key = v.toString(), true;
                if (k == QLatin1String("width")) return toInt(v, 0, 1'000'000, n) && (ci.width = int(n), true);
                if (k == QLatin1String("hidden")) return toBool(v, b) && (ci.hidden = b, true);
                if (k == QLatin1String("align"))
                    return (i = nameIndex(kAlignNames, v)) >= 0 && (ci.align = CellAlign(i), true);
                if (k == QLatin1String("fixedalign"))
                    return (i = nameIndex(kAlignNames, v)) >= 0 && (ci.fixedAlign = CellAlign(i), true);
                if (k == QLatin1String("format")) return ci.format = v.toString(), true;
                if (k == QLatin1String("type"))
                    return (i = nameIndex(kTypeNames, v)) >= 0 && (ci.type = CellType(i), true);
                if (k == QLatin1String("combo")) return ci.comboList = v.toString(), true;
                if (k == QLatin1String("mask")) return ci.editMask = v.toString(), true;
                if (k == QLatin1String("merge")) return toBool(v, b) && (ci.merge = b, true);
                if (k == QLatin1String("sort"))
                    return (i = nameIndex(kSortNames, v)) >= 0 && (ci.sort = GridSort(i), true);
                return true;
            });
            if (!ok) return false;
        } else if (tag == QLatin1String("R")) {
            if (f.size() < 2 || !toInt(f[1], 0, nRows - 1, r)) return false;
            GridRowInfo& ri = info[size_t(r)];
            const bool ok = pairs(f, 2, [&](QStringView k, QStringView v) {
                qint64 n;
                bool b;
                if (k == QLatin1String("height")) return toInt(v, 0, 1'000'000, n) && (ri.height = qint32(n), true);
                if (k == QLatin1String("hidden")) return toBool(v, b) && (ri.hidden = b, true);
                if (k == QLatin1String("merge")) return toBool(v, b) && (ri.merge = b, true);
                // -1 is accepted as a group column. The upper bound is 9,999 at most, so the cast
                // to qint16 loses nothing.
                if (k == QLatin1String("subtotal"))
                    return toInt(v, -1, nCols - 1, n) && (ri.subtotal = true, ri.subtotalGroup = qint16(n), true);
                if (k == QLatin1String("back")) {
                    QColor c;
                    if (!parseColor(v, c)) return false;
                    ri.hasBack = true;
                    ri.back = c.rgb();
                    return true;
                }
                if (k == QLatin1String("data")) {
                    QVariant d;
                    if (!parseVariant(v.toString(), d)) return false;
                    rowData.insert(ri.id, d);
                }
                return true;
            });
            if (!ok) return false;
        } else if (tag == QLatin1String("T")) {
            if (f.size() != nCols + 2 || !toInt(f[1], 0, nRows - 1, r)) return false;
            RowTexts& row = texts[size_t(r)];
            // A second T record for the same row writes over the array that is already there.
            if (!row) row = RowTexts(new QString[size_t(nCols)]);
            for (qint64 k = 0; k < nCols; ++k)
                if (!unescape(f[k + 2], row[size_t(k)])) return false;
        } else if (tag == QLatin1String("S")) {
            if (f.size() < 3 || !toInt(f[1], 0, nRows - 1, r) || !toInt(f[2], 0, nCols - 1, c)) return false;
            GridRowInfo& ri = info[size_t(r)];
            CellStyle s;
            const bool ok = pairs(f, 3, [&](QStringView k, QStringView v) {
                bool b;
                int i;
                if (k == QLatin1String("font")) return s.fontName = v.toString(), true;
                if (k == QLatin1String("size")) return toSize(v, s.fontSize);
                if (k == QLatin1String("bold")) return toBool(v, b) && (s.bold = b, true);
                if (k == QLatin1String("italic")) return toBool(v, b) && (s.italic = b, true);
                if (k == QLatin1String("underline")) return toBool(v, b) && (s.underline = b, true);
                if (k == QLatin1String("fore")) return parseColor(v, s.fore);
                if (k == QLatin1String("back")) return parseColor(v, s.back);
                if (k == QLatin1String("align"))
                    return (i = nameIndex(kAlignNames, v)) >= 0 && (s.align = qint8(i), true);
                if (k == QLatin1String("check")) {
                    if (v == QLatin1String("checked")) s.check = CellCheck::Checked;
                    else if (v == QLatin1String("unchecked")) s.check = CellCheck::Unchecked;
                    else return false;
                    return true;
                }
                if (k == QLatin1String("data")) return parseVariant(v.toString(), s.data);
                return true;
            });
            if (!ok) return false;
            // A record that sets nothing leaves no entry. hasStyles has to go with the insert,
            // because style() answers null for a row without it and does not look into the hash.
            if (!s.isEmpty()) {
                ri.hasStyles = true;
                // The row id sits in the upper 32 bits and the column in the lower: id 3 and
                // column 2 give 0x300000002. style() must find the entry under the same key.
                styles.insert((quint64(ri.id) << 32) | quint32(c), s);
            }
        } else {
            return false;
        }
    }
    if (nRows < 0) return false;

    // Everything read: it replaces the grid.
    flushChanges();
    // Changes still waiting were sent just before, while the old rows were in place. From here
    // until endResetModel the members do not yet fit together.
    beginResetModel();
    texts_.swap(texts);
    rowInfo_.swap(info);
    source_.reset();
    colInfo_.swap(colInfo);
    // The split combo list and numberMask are derived from comboList and format and are not in the
    // file, so they are worked out again here.
    for (GridColInfo& ci : colInfo_) {
        parseCombo(ci);
        ci.numberMask = isNumberMask(ci.format);
    }
    styles_.swap(styles);
    rowData_.swap(rowData);
    props_ = props;
    cols_ = int(nCols);
    fixedRows_ = int(nFixedRows);
    fixedCols_ = int(nFixedCols);
    // Goes on after the ids just handed out, so that a row added later does not share the styles
    // of a row read here.
    nextId_ = nextId;
    dirtyR1_ = dirtyR2_ = -1;
    recount();
    // Done by hand, because invalidateMerges() stays silent when no merges had been computed. Here
    // the signal goes out in any case, and only after the reset has ended.
    mergesValid_ = false;
    merges_.clear();
    endResetModel();
    emit mergesInvalidated();
    emit layoutSettingsChanged();
    return true;
}

// serialize() finishes before the write begins. Only a FileError turns into false; another
// exception passes on to the caller.
bool VsGridModel::saveFile(const QString& path) const {
    try {
        WriteFileAtomically(path, serialize());
        return true;
    } catch (const FileError&) {
        return false;
    }
}

// False stands for an empty host path, a read that failed and content that deserialize refused
// alike; in each case the grid is unchanged.
bool VsGridModel::loadFile(const QString& path) {
    const QString host = HostPath(path);
    if (host.isEmpty()) return false;
    QByteArray bytes;
    if (!ReadRegularFile(host, kMaxFileBytes, bytes)) return false;
    return deserialize(bytes);
}

} // namespace kem
