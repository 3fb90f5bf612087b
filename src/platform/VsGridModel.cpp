/*
 * Holds the texts, styles and settings of a grid behind Qt's table model, and sorts, subtotals,
 * merges and formats them. rowInfo_ and texts_ run in parallel, one entry a row; a row without an
 * array of its own may take its texts from source_ until something needs to store them. Styles and
 * row data are filed under a row's id, so they follow it when it moves. Changed cells gather in
 * one dirty rectangle that goes out as a single dataChanged, and changes of structure flush it
 * first. Merges are computed when asked for and dropped by invalidateMerges().
 */
#include "platform/VsGridModel.h"

#include <QBrush>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <unordered_map>

#include "platform/FontMap.h"
#include "platform/TextAlign.h"

namespace kem {
namespace {

// text() and peek() return references, so an empty answer needs an object that outlives the call.
const QString kEmpty;

Qt::Alignment vertical(CellAlign a) {
    switch (a) {
    case CellAlign::LeftTop: case CellAlign::CenterTop: case CellAlign::RightTop: return Qt::AlignTop;
    case CellAlign::LeftBottom: case CellAlign::CenterBottom: case CellAlign::RightBottom: return Qt::AlignBottom;
    default: return Qt::AlignVCenter;
    }
}

} // namespace

VsGridModel::VsGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// ---------------------------------------------------------------- structure

GridRowInfo VsGridModel::newRow() {
    GridRowInfo ri;
    // The id is the key for styles and row data. Taking a fresh number for a new row keeps it from
    // inheriting entries, and a row that changes its place keeps its id, so nothing has to be
    // filed again.
    ri.id = nextId_++;
    return ri;
}

// Counts from scratch after changes that replace or drop many rows at once; setRows, removeRow,
// setRowHidden and setRowHeight adjust the two counts step by step instead. sortRows relies on
// them to tell whether the layout moved.
void VsGridModel::recount() {
    hiddenRows_ = 0;
    sizedRows_ = 0;
    for (const GridRowInfo& ri : rowInfo_) {
        hiddenRows_ += ri.hidden;
        sizedRows_ += ri.height >= 0;
    }
}

// Must run while the row is still in rowInfo_, since the keys are made from its id. Row data is
// removed regardless of hasStyles, which speaks for cell styles only.
void VsGridModel::dropRowStyles(int r) {
    GridRowInfo& ri = rowInfo_[r];
    if (ri.hasStyles) {
        for (int c = 0; c < cols_; ++c) styles_.remove(cellKey(r, c));
        ri.hasStyles = false;
    }
    rowData_.remove(ri.id);
}

void VsGridModel::setRows(int n) {
    n = std::max(n, 0);
    const int old = rows();
    if (n == old) return;
    flushChanges();
    if (n > old) {
        beginInsertRows({}, old, n - 1);
        // A plain reserve(n) could allocate anew for each row when rows are added one at a time.
        // Going to at least twice the old capacity keeps such growth cheap: from a capacity of
        // 100, asking for 101 rows reserves 200.
        if (size_t(n) > rowInfo_.capacity()) {
            rowInfo_.reserve(std::max(size_t(n), rowInfo_.capacity() * 2));
            texts_.reserve(rowInfo_.capacity());
        }
        for (int r = old; r < n; ++r) rowInfo_.push_back(newRow());
        texts_.resize(size_t(n));
        endInsertRows();
    } else {
        beginRemoveRows({}, n, old - 1);
        // Styles, row data and the two counts are settled before the resize, while the rows can
        // still be read.
        for (int r = n; r < old; ++r) {
            dropRowStyles(r);
            hiddenRows_ -= rowInfo_[r].hidden;
            sizedRows_ -= rowInfo_[r].height >= 0;
        }
        rowInfo_.resize(n);
        texts_.resize(size_t(n));
        endRemoveRows();
    }
    if (fixedRows_ > n) fixedRows_ = n;
    invalidateMerges();
}

// Row arrays have a fixed length of cols_, so each existing one is replaced by an array of the new
// length and its kept texts are moved over. Rows without an array need nothing.
void VsGridModel::setCols(int n) {
    n = std::max(n, 0);
    const int old = cols_;
    if (n == old) return;
    flushChanges();
    if (n > old)
        beginInsertColumns({}, old, n - 1);
    else
        beginRemoveColumns({}, n, old - 1);
    const int keep = std::min(n, old);
    for (RowTexts& row : texts_) {
        if (!row) continue;
        RowTexts t(new QString[size_t(n)]);
        for (int c = 0; c < keep; ++c) t[size_t(c)] = std::move(row[size_t(c)]);
        row = std::move(t);
    }
    // Styles of dropped columns have to go, or they would show up again on new columns that later
    // take the same numbers.
    if (n < old && !styles_.isEmpty()) {
        for (auto it = styles_.begin(); it != styles_.end();) {
            // The lower half of a key is the column: with n = 4, an entry of column 4 is erased
            // and one of column 3 stays.
            if (int(it.key() & 0xffffffffu) >= n)
                it = styles_.erase(it);
            else
                ++it;
        }
    }
    colInfo_.resize(n);
    cols_ = n;
    if (fixedCols_ > n) fixedCols_ = n;
    if (n > old)
        endInsertColumns();
    else
        endRemoveColumns();
    invalidateMerges();
}

// Asking for more fixed rows than the grid has adds the missing rows, unlike setFixedCols, which
// cuts the number down to the columns there are.
void VsGridModel::setFixedRows(int n) {
    n = std::max(n, 0);
    if (n > rows()) setRows(n);
    if (n == fixedRows_) return;
    flushChanges();
    fixedRows_ = n;
    invalidateMerges();
    emit layoutSettingsChanged();
    if (rows() && cols_) emit dataChanged(index(0, 0), index(rows() - 1, cols_ - 1));
}

void VsGridModel::setFixedCols(int n) {
    n = std::clamp(n, 0, cols_);
    if (n == fixedCols_) return;
    flushChanges();
    fixedCols_ = n;
    emit layoutSettingsChanged();
    if (rows() && cols_) emit dataChanged(index(0, 0), index(rows() - 1, cols_ - 1));
}

void VsGridModel::setRowBackColor(int r, const QColor& c) {
    if (r < 0 || r >= rows()) return;
    GridRowInfo& ri = rowInfo_[r];
    const bool has = c.isValid();
    // A row without a colour always stores 0, so that the comparison below sees two such states as
    // equal and sends no change.
    const QRgb v = has ? c.rgb() : 0;
    if (ri.hasBack == has && ri.back == v) return;
    ri.hasBack = has;
    ri.back = v;
    noteChanged(r, 0, r, cols_ - 1);
}

QColor VsGridModel::rowBackColor(int r) const {
    if (r < 0 || r >= rows() || !rowInfo_[r].hasBack) return QColor();
    return QColor::fromRgb(rowInfo_[r].back);
}

// Only makes room ahead of many additions; the number of rows stays the same and no signal is
// sent.
void VsGridModel::reserveRows(int n) {
    if (n <= rows()) return;
    rowInfo_.reserve(size_t(n));
    texts_.reserve(size_t(n));
}

void VsGridModel::insertRow(int at) {
    at = std::clamp(at, 0, rows());
    flushChanges();
    beginInsertRows({}, at, at);
    rowInfo_.insert(rowInfo_.begin() + at, newRow());
    // Null means a row without texts; its array is made at the first write.
    texts_.insert(texts_.begin() + at, nullptr);
    endInsertRows();
    invalidateMerges();
}

void VsGridModel::removeRow(int r) {
    if (r < 0 || r >= rows()) return;
    flushChanges();
    beginRemoveRows({}, r, r);
    dropRowStyles(r);
    hiddenRows_ -= rowInfo_[r].hidden;
    sizedRows_ -= rowInfo_[r].height >= 0;
    rowInfo_.erase(rowInfo_.begin() + r);
    texts_.erase(texts_.begin() + r);
    if (fixedRows_ > rows()) fixedRows_ = rows();
    endRemoveRows();
    invalidateMerges();
}

// Removes the hidden rows from the given row down and returns how many went; fixed rows are spared
// even when from lies among them. The views get one reset instead of a signal for each row.
int VsGridModel::removeHiddenRows(int from) {
    from = std::max(from, fixedRows_);
    int removed = 0;
    // Counted beforehand, so that a grid with nothing to remove goes through no reset.
    for (int r = from; r < rows(); ++r) removed += rowInfo_[r].hidden;
    if (removed == 0) return 0;
    flushChanges();
    beginResetModel();
    int to = from;
    for (int r = from; r < rows(); ++r) {
        if (rowInfo_[r].hidden) {
            dropRowStyles(r);
            continue;
        }
        // Closes the gaps in place: to is where the next kept row goes. The two vectors must move
        // in step, or rows would end up with the texts of others.
        if (to != r) {
            rowInfo_[size_t(to)] = rowInfo_[size_t(r)];
            texts_[size_t(to)] = std::move(texts_[size_t(r)]);
        }
        ++to;
    }
    rowInfo_.resize(size_t(to));
    texts_.resize(size_t(to));
    recount();
    invalidateMerges();
    endResetModel();
    emit layoutSettingsChanged();
    return removed;
}

// Adds a row at the given place, or at the end when at is out of range, and spreads the text over
// the columns at its tabs. With 3 columns, "A", tab, tab, "C" fills columns 0 and 2. Fields beyond
// the last column are dropped, and an empty field is not written.
void VsGridModel::addItem(const QString& tabbedText, int at) {
    const int r = at < 0 || at > rows() ? rows() : at;
    insertRow(r);
    int c = 0;
    qsizetype start = 0;
    while (c < cols_) {
        const qsizetype tab = tabbedText.indexOf(QLatin1Char('\t'), start);
        const qsizetype end = tab < 0 ? tabbedText.size() : tab;
        if (end > start) ownTexts(r)[c] = tabbedText.mid(start, end - start);
        ++c;
        if (tab < 0) break;
        start = tab + 1;
    }
    noteChanged(r, 0, r, cols_ - 1);
}

// ---------------------------------------------------------------- text

QString* VsGridModel::ownTexts(int r) const {
    RowTexts& row = texts_[size_t(r)];
    if (row) return row.get();
    row = newTexts();
    const GridRowInfo& ri = rowInfo_[size_t(r)];
    // Takes over the whole row, not just the cell asked for: once the array exists, text() and
    // peek() read from it and no longer ask the source.
    if (ri.item >= 0 && source_)
        for (int c = 0; c < cols_; ++c) row[size_t(c)] = source_->text(ri.item, c);
    return row.get();
}

// Reads a cell without storing anything in the model. The result may refer to held, so held must
// live as long as the result is used and must not be passed to another peek meanwhile.
const QString& VsGridModel::peek(int r, int c, QString& held) const {
    if (const QString* row = texts_[size_t(r)].get()) return row[c];
    if (sourced(r)) return held = source_->text(rowInfo_[size_t(r)].item, c);
    return kEmpty;
}

// Because it returns a reference, reading a row of the source here gives that row an array of its
// own for good. textCopy() and peek() avoid this and suit passes over many rows.
const QString& VsGridModel::text(int r, int c) const {
    if (!validCell(r, c)) return kEmpty;
    if (const QString* row = texts_[size_t(r)].get()) return row[c];
    if (!sourced(r)) return kEmpty;
    return ownTexts(r)[c];
}

QString VsGridModel::textCopy(int r, int c) const {
    if (!validCell(r, c)) return QString();
    QString held;
    return peek(r, c, held);
}

// The source's own number is taken first, which spares making and parsing a text; where the source
// has none to give, the text is parsed.
bool VsGridModel::number(int r, int c, double& value) const {
    if (!validCell(r, c)) return false;
    if (sourced(r) && source_->number(rowInfo_[size_t(r)].item, c, value)) return true;
    QString held;
    return parseNumber(peek(r, c, held), &value);
}

void VsGridModel::setText(int r, int c, const QString& t) {
    if (!validCell(r, c)) return;
    // An empty row stays without texts while nothing is written into it.
    if (!texts_[size_t(r)] && !sourced(r) && t.isEmpty()) return;
    // Writing to one cell of a source row first copies the row's other texts, so they are not lost
    // when the array takes over.
    QString& cell = ownTexts(r)[c];
    if (cell == t) return;
    cell = t;
    noteChanged(r, c, r, c);
    // The text can alter the merges only where its row or its column merges.
    if (props_.merge != MergeMode::Never && (rowInfo_[r].merge || colInfo_[c].merge)) invalidateMerges();
}

QString VsGridModel::displayText(int r, int c) const {
    if (!validCell(r, c)) return QString();
    const GridColInfo& ci = colInfo_[c];
    double v;
    // For source rows under a number mask the value goes straight to formatNumber and no text is
    // made. Fixed rows are left out here and below, so titles appear as they are stored.
    if (ci.numberMask && r >= fixedRows_ && sourced(r) && source_->number(rowInfo_[size_t(r)].item, c, v))
        return formatNumber(v, ci.format);
    QString held;
    const QString& t = peek(r, c, held);
    if (r < fixedRows_) return t;
    return shownText(c, t);
}

// Turns a stored text into the one shown. The combo list comes before the number mask: with
// "#1;Yes|#2;No" a stored "1" shows as "Yes". Otherwise "1234.5" under "#,##0.00" shows as
// "1,234.50", and a text that is not a number is shown unchanged.
QString VsGridModel::shownText(int c, const QString& t) const {
    if (c < 0 || c >= cols_ || t.isEmpty()) return t;
    const GridColInfo& ci = colInfo_[c];
    if (ci.comboTranslated) {
        const qsizetype i = ci.comboData.indexOf(t.trimmed());
        if (i >= 0) return ci.comboText[i];
    }
    double v;
    if (ci.numberMask && parseNumber(t, &v)) return formatNumber(v, ci.format);
    return t;
}

double VsGridModel::value(int r, int c) const {
    double v = 0;
    return number(r, c, v) ? v : 0.0;
}

void VsGridModel::setRowSource(std::unique_ptr<GridRowSource> source) {
    // The outgoing source must still answer here, so its rows get arrays of their own before it is
    // replaced. Afterwards no row refers to an item; rows of the new source come in through
    // appendSourceRows.
    for (int r = 0; r < rows(); ++r)
        if (sourced(r)) ownTexts(r);
    for (GridRowInfo& ri : rowInfo_) ri.item = -1;
    source_ = std::move(source);
}

// Ties count new rows at the end to consecutive items: with 3 rows in the grid, appending 2 from
// item 10 makes row 3 show item 10 and row 4 item 11.
void VsGridModel::appendSourceRows(int firstItem, int count) {
    if (count <= 0) return;
    const int old = rows();
    setRows(old + count);
    for (int i = 0; i < count; ++i) rowInfo_[size_t(old + i)].item = firstItem + i;
}

// ---------------------------------------------------------------- styles

const CellStyle* VsGridModel::style(int r, int c) const {
    // The row's flag spares the hash lookup for rows without styles. Null means that the grid's
    // defaults apply.
    if (!validCell(r, c) || !rowInfo_[r].hasStyles) return nullptr;
    const auto it = styles_.constFind(cellKey(r, c));
    return it == styles_.constEnd() ? nullptr : &*it;
}

// Creates the entry if there is none and checks no bounds, so the cell must exist. It sends no
// signal; styleChanged() does that once the style is filled in. The reference holds only until
// another entry is added to the hash.
CellStyle& VsGridModel::styleForWrite(int r, int c) {
    rowInfo_[r].hasStyles = true;
    return styles_[cellKey(r, c)];
}

void VsGridModel::styleChanged(int r1, int c1, int r2, int c2) { noteChanged(r1, c1, r2, c2); }

// An invalid value removes the entry, so that serialize(), which looks only at whether there is
// one, writes nothing for the row.
void VsGridModel::setRowData(int r, const QVariant& v) {
    if (r < 0 || r >= rows()) return;
    if (v.isValid())
        rowData_.insert(rowInfo_[r].id, v);
    else
        rowData_.remove(rowInfo_[r].id);
}

// Each property is decided by itself: a cell that sets only bold keeps the grid's font name, size,
// italic and underline. A bold of 0 overrides a bold grid; a negative value does not.
QFont VsGridModel::cellFont(int r, int c) const {
    const CellStyle* s = style(r, c);
    const QString name = s && !s->fontName.isEmpty() ? s->fontName : props_.fontName;
    QString family = MapFontName(name);
    if (family.isEmpty()) family = FallbackFontFamily();
    QFont f(family);
    f.setPointSizeF(s && s->fontSize > 0 ? s->fontSize : props_.fontSize);
    f.setBold(s && s->bold >= 0 ? s->bold : props_.bold);
    f.setItalic(s && s->italic >= 0 ? s->italic : props_.italic);
    f.setUnderline(s && s->underline >= 0 ? s->underline : props_.underline);
    return f;
}

QColor VsGridModel::cellFore(int r, int c) const {
    const CellStyle* s = style(r, c);
    if (s && s->fore.isValid()) return s->fore;
    return isFixed(r, c) ? props_.foreFixed : props_.fore;
}

// The order of precedence is the cell's own colour, the fixed area, the row's colour, the grid's.
// A row colour therefore does not reach into the fixed cells.
QColor VsGridModel::cellBack(int r, int c) const {
    const CellStyle* s = style(r, c);
    if (s && s->back.isValid()) return s->back;
    if (isFixed(r, c)) return props_.backFixed;
    if (validCell(r, c) && rowInfo_[r].hasBack) return QColor::fromRgb(rowInfo_[r].back);
    return props_.back;
}

CellAlign VsGridModel::cellAlign(int r, int c) const {
    const CellStyle* s = style(r, c);
    if (s && s->align >= 0) return CellAlign(s->align);
    if (!validCell(r, c)) return CellAlign::General;
    const GridColInfo& ci = colInfo_[c];
    // In the fixed rows the column's fixedAlign goes first, but when it is General the column's
    // normal alignment applies there too.
    if (r < fixedRows_ && ci.fixedAlign != CellAlign::General) return ci.fixedAlign;
    return ci.align;
}

Qt::Alignment VsGridModel::drawAlignment(int r, int c, bool rightToLeft) const {
    const CellAlign a = cellAlign(r, c);
    switch (a) {
    case CellAlign::LeftTop: case CellAlign::LeftCenter: case CellAlign::LeftBottom:
        return AlignFlags(TextAlign::Left, vertical(a));
    case CellAlign::CenterTop: case CellAlign::CenterCenter: case CellAlign::CenterBottom:
        return AlignFlags(TextAlign::Centre, vertical(a));
    case CellAlign::RightTop: case CellAlign::RightCenter: case CellAlign::RightBottom:
        return AlignFlags(TextAlign::Right, vertical(a));
    case CellAlign::General: break;
    }
    double v;
    // General alignment depends on the content, and only below the fixed rows: a title such as
    // "2024" is not treated as a number.
    const bool isNumber = r >= fixedRows_ && number(r, c, v);
    return AlignFlags(TextAlign::General, Qt::AlignVCenter, rightToLeft, isNumber);
}

// ---------------------------------------------------------------- columns and rows

void VsGridModel::setColKey(int c, const QString& key) {
    if (c >= 0 && c < cols_) colInfo_[c].key = key;
}

// The first column with the key wins, upper and lower case being equal. Columns without a key are
// skipped, so an empty key gives -1 instead of the first unnamed column.
int VsGridModel::colIndex(const QString& key) const {
    for (int c = 0; c < cols_; ++c)
        if (!colInfo_[c].key.isEmpty() && colInfo_[c].key.compare(key, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void VsGridModel::setColWidth(int c, int twips) {
    if (c < 0 || c >= cols_) return;
    colInfo_[c].width = twips < 0 ? -1 : twips;
    emit colSettingsChanged(c);
}

void VsGridModel::setColHidden(int c, bool hidden) {
    if (c < 0 || c >= cols_ || colInfo_[c].hidden == hidden) return;
    colInfo_[c].hidden = hidden;
    invalidateMerges();
    emit colSettingsChanged(c);
}

void VsGridModel::setColAlign(int c, CellAlign a) {
    if (c < 0 || c >= cols_) return;
    colInfo_[c].align = a;
    if (rows()) noteChanged(0, c, rows() - 1, c);
}

void VsGridModel::setColFixedAlign(int c, CellAlign a) {
    if (c < 0 || c >= cols_) return;
    colInfo_[c].fixedAlign = a;
    if (fixedRows_) noteChanged(0, c, fixedRows_ - 1, c);
}

void VsGridModel::setColFormat(int c, const QString& format) {
    if (c < 0 || c >= cols_) return;
    colInfo_[c].format = format;
    // numberMask is kept beside the format so that drawing a cell need not examine the mask each
    // time; whatever writes format has to renew it.
    colInfo_[c].numberMask = isNumberMask(format);
    if (rows()) noteChanged(0, c, rows() - 1, c);
}

void VsGridModel::setColType(int c, CellType t) {
    if (c >= 0 && c < cols_) colInfo_[c].type = t;
}

// Splits the list into matching vectors of stored values and shown texts. For "#1;Yes", the
// semicolon is at index 2, so the value is mid(1, 1) = "1" and the text "Yes". An item without '#'
// stands for itself in both, and a single '#' item is enough to switch the translation on for the
// column.
void VsGridModel::parseCombo(GridColInfo& ci) {
    ci.comboData.clear();
    ci.comboText.clear();
    ci.comboTranslated = false;
    if (ci.comboList.isEmpty()) return;
    QString list = ci.comboList;
    if (list.startsWith(QLatin1Char('|'))) list.remove(0, 1); // an editable list
    const QStringList items = list.split(QLatin1Char('|'));
    for (const QString& item : items) {
        if (item.startsWith(QLatin1Char('#'))) {
            const qsizetype semi = item.indexOf(QLatin1Char(';'));
            ci.comboData.append(semi < 0 ? item.mid(1) : item.mid(1, semi - 1));
            ci.comboText.append(semi < 0 ? QString() : item.mid(semi + 1));
            ci.comboTranslated = true;
        } else {
            ci.comboData.append(item);
            ci.comboText.append(item);
        }
    }
}

void VsGridModel::setColComboList(int c, const QString& list) {
    if (c < 0 || c >= cols_) return;
    colInfo_[c].comboList = list;
    parseCombo(colInfo_[c]);
    if (rows()) noteChanged(0, c, rows() - 1, c);
}

void VsGridModel::setColEditMask(int c, const QString& mask) {
    if (c >= 0 && c < cols_) colInfo_[c].editMask = mask;
}

void VsGridModel::setColMerge(int c, bool on) {
    if (c < 0 || c >= cols_ || colInfo_[c].merge == on) return;
    colInfo_[c].merge = on;
    invalidateMerges();
}

void VsGridModel::setColSort(int c, GridSort s) {
    if (c >= 0 && c < cols_) colInfo_[c].sort = s;
}

void VsGridModel::setRowHeight(int r, int twips) {
    if (r < 0 || r >= rows()) return;
    GridRowInfo& ri = rowInfo_[r];
    const int h = twips < 0 ? -1 : twips;
    if (ri.height == h) return;
    // Each comparison counts as 0 or 1: going from no height to 300 adds one, from 300 to none
    // takes one off, and from 300 to 400 changes nothing.
    sizedRows_ += (h >= 0) - (ri.height >= 0);
    ri.height = h;
    emit rowSettingsChanged(r);
}

void VsGridModel::setRowHidden(int r, bool hidden) {
    if (r < 0 || r >= rows() || rowInfo_[r].hidden == hidden) return;
    rowInfo_[r].hidden = hidden;
    hiddenRows_ += hidden ? 1 : -1;
    invalidateMerges();
    emit rowSettingsChanged(r);
}

void VsGridModel::setRowMerge(int r, bool on) {
    if (r < 0 || r >= rows() || rowInfo_[r].merge == on) return;
    rowInfo_[r].merge = on;
    invalidateMerges();
}

// To be called after the grid-wide settings were altered from outside; the merges depend on them
// as well as the look of the cells.
void VsGridModel::propsChanged() {
    invalidateMerges();
    emit layoutSettingsChanged();
    if (rows() && cols_) noteChanged(0, 0, rows() - 1, cols_ - 1);
}

// ---------------------------------------------------------------- signals

void VsGridModel::noteChanged(int r1, int c1, int r2, int c2) {
    // With notification off the change is not recorded; setNotify(true) makes up for it with a
    // signal for the whole grid.
    if (!notify_ || r2 < r1 || c2 < c1) return;
    if (dirtyR1_ < 0) {
        dirtyR1_ = r1, dirtyC1_ = c1, dirtyR2_ = r2, dirtyC2_ = c2;
    } else {
        // The rectangle grows to cover old and new: changes at (0, 0) and (100, 5) are reported as
        // rows 0 to 100 and columns 0 to 5, including cells between them that did not change.
        dirtyR1_ = std::min(dirtyR1_, r1), dirtyC1_ = std::min(dirtyC1_, c1);
        dirtyR2_ = std::max(dirtyR2_, r2), dirtyC2_ = std::max(dirtyC2_, c2);
    }
    // Many changes in one go become one signal, sent when the event loop runs.
    if (!flushPosted_) {
        flushPosted_ = true;
        // With the model as context object, the call is dropped if the model is destroyed first.
        QTimer::singleShot(0, this, [this] { flushChanges(); });
    }
}

void VsGridModel::flushChanges() {
    flushPosted_ = false;
    if (dirtyR1_ < 0) return;
    // The grid may have shrunk since the change was noted, so the corners are pulled back inside
    // it; for an empty grid they become -1 and nothing is sent.
    const int r1 = std::min(dirtyR1_, rows() - 1), r2 = std::min(dirtyR2_, rows() - 1);
    const int c1 = std::min(dirtyC1_, cols_ - 1), c2 = std::min(dirtyC2_, cols_ - 1);
    // Cleared before the signal, so that a slot that writes to the grid begins a new rectangle
    // instead of having its change wiped.
    dirtyR1_ = dirtyR2_ = -1;
    if (r1 >= 0 && c1 >= 0 && r1 <= r2 && c1 <= c2) emit dataChanged(index(r1, c1), index(r2, c2));
}

void VsGridModel::setNotify(bool on) {
    if (on == notify_) return;
    notify_ = on;
    if (on) {
        dirtyR1_ = dirtyR2_ = -1;
        if (rows() && cols_) emit dataChanged(index(0, 0), index(rows() - 1, cols_ - 1));
    }
}

void VsGridModel::invalidateMerges() {
    // The signal goes out once for each computed set: until merges() is called again, further
    // changes are silent.
    if (!mergesValid_) return;
    mergesValid_ = false;
    merges_.clear();
    emit mergesInvalidated();
}

// ---------------------------------------------------------------- Qt model

QVariant VsGridModel::data(const QModelIndex& index, int role) const {
    const int r = index.row(), c = index.column();
    if (!validCell(r, c)) return {};
    switch (role) {
    case Qt::DisplayRole: return displayText(r, c);
    // Editing gets the stored text, without mask or combo translation, so that an unchanged edit
    // writes back what was there.
    case Qt::EditRole: return textCopy(r, c);
    case Qt::FontRole: return cellFont(r, c);
    case Qt::ForegroundRole: return QBrush(cellFore(r, c));
    case Qt::BackgroundRole: return QBrush(cellBack(r, c));
    case Qt::CheckStateRole: {
        const CellStyle* s = style(r, c);
        if (!s || s->check == CellCheck::None) return {};
        return s->check == CellCheck::Checked ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::DecorationRole: {
        const CellStyle* s = style(r, c);
        if (!s || s->picture.isNull()) return {};
        return s->picture;
    }
    default: return {};
    }
}

Qt::ItemFlags VsGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (isFixed(index.row(), index.column())) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// ---------------------------------------------------------------- sorting

namespace {

enum class KeyMode { Numeric, Text, TextNoCase, Date, Generic };

// One sort key with its cells read in advance, indexed by the row's place in the sorted stretch,
// so that comparisons parse nothing.
struct KeyColumn {
    int col = 0;
    KeyMode mode = KeyMode::Generic;
    bool descending = false;
    bool dateCol = false;
    std::vector<double> num;     // Numeric, Date, Generic
    std::vector<quint8> kind;    // Generic and Date: 0 empty, 1 number or date, 2 other text
    std::vector<const QString*> str;
    // str may point into this vector, so it gets its full length before the first text is read and
    // must not grow afterwards.
    std::vector<QString> held; // texts made for the sort (of a row source)
};

int cmp3(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The columns of `keys` that sort (a key of order None takes its column's),
// for n rows, their cells not read yet.
std::vector<KeyColumn> KeyColumnsOf(const QList<SortKey>& keys, int n, int cols, const std::vector<GridColInfo>& colInfo,
                                    bool holdTexts) {
    std::vector<KeyColumn> kc;
    for (const SortKey& k : keys) {
        if (k.col < 0 || k.col >= cols) continue;
        // A key or column whose order comes out as None is skipped, so the result can have fewer
        // entries than keys, or none at all.
        const GridSort order = k.order == GridSort::None ? colInfo[size_t(k.col)].sort : k.order;
        if (order == GridSort::None) continue;
        KeyColumn key;
        key.col = k.col;
        switch (order) {
        case GridSort::NumericAscending: case GridSort::NumericDescending: key.mode = KeyMode::Numeric; break;
        case GridSort::TextAscending: case GridSort::TextDescending: key.mode = KeyMode::Text; break;
        case GridSort::TextNoCaseAscending: case GridSort::TextNoCaseDescending: key.mode = KeyMode::TextNoCase; break;
        case GridSort::DateAscending: case GridSort::DateDescending: key.mode = KeyMode::Date; break;
        default: key.mode = KeyMode::Generic; break;
        }
        key.descending = order == GridSort::GenericDescending || order == GridSort::NumericDescending ||
                         order == GridSort::TextNoCaseDescending || order == GridSort::TextDescending ||
                         order == GridSort::DateDescending;
        key.dateCol = colInfo[size_t(k.col)].type == CellType::Date;
        key.num.resize(size_t(n));
        key.str.resize(size_t(n));
        key.kind.resize(size_t(n));
        if (holdTexts) key.held.resize(size_t(n));
        kc.push_back(std::move(key));
    }
    return kc;
}

const QString kNoText;

// Row i's cell of a key column holds a number the row keeps as one.
void SetKeyNumber(KeyColumn& key, int i, double v) {
    // A valid pointer, though a Numeric comparison does not look at it.
    key.str[size_t(i)] = &kNoText;
    key.num[size_t(i)] = v;
}

// Row i's cell of a key column, read from its text as the sort reads it (the
// text stays where it is for the sort).
void SetKeyText(KeyColumn& key, int i, const QString& t) {
    double v = 0;
    qint64 d = 0;
    key.str[size_t(i)] = &t;
    switch (key.mode) {
    case KeyMode::Numeric:
        // What is not a number sorts as 0, among the real zeros, in Numeric order.
        key.num[size_t(i)] = VsGridModel::parseNumber(t, &v) ? v : 0.0;
        break;
    case KeyMode::Date:
        // An empty text is no date either and gets 2, so this mode uses only the kinds 1 and 2.
        key.kind[size_t(i)] = VsGridModel::parseDate(t, &d) ? 1 : 2;
        key.num[size_t(i)] = double(d);
        break;
    case KeyMode::Generic:
        // The kinds rank before the values: ascending, blank cells come first, then numbers or
        // dates, then other texts. In a date column "12" is not a date and counts as text.
        if (t.trimmed().isEmpty()) {
            key.kind[size_t(i)] = 0;
        } else if (key.dateCol && VsGridModel::parseDate(t, &d)) {
            key.kind[size_t(i)] = 1, key.num[size_t(i)] = double(d);
        } else if (!key.dateCol && VsGridModel::parseNumber(t, &v)) {
            key.kind[size_t(i)] = 1, key.num[size_t(i)] = v;
        } else {
            key.kind[size_t(i)] = 2;
        }
        break;
    default: break;
    }
}

// The order of the rows 0..n-1 that the key columns give, rows of equal keys
// in the order they stand.
std::vector<int> StableKeyOrder(const std::vector<KeyColumn>& kc, int n) {
    std::vector<int> idx(size_t(std::max(n, 0)));
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&kc](int a, int b) {
        for (const KeyColumn& k : kc) {
            int c = 0;
            switch (k.mode) {
            case KeyMode::Numeric: c = cmp3(k.num[a], k.num[b]); break;
            case KeyMode::Text: c = k.str[a]->compare(*k.str[b], Qt::CaseSensitive); break;
            case KeyMode::TextNoCase: c = k.str[a]->compare(*k.str[b], Qt::CaseInsensitive); break;
            case KeyMode::Date:
                // Texts that are no dates stand before the dates in ascending order and are equal
                // among themselves, so they keep their order.
                c = k.kind[a] != k.kind[b] ? (k.kind[a] == 2 ? -1 : 1) : cmp3(k.num[a], k.num[b]);
                break;
            case KeyMode::Generic:
                if (k.kind[a] != k.kind[b])
                    c = k.kind[a] < k.kind[b] ? -1 : 1;
                else if (k.kind[a] == 1)
                    c = cmp3(k.num[a], k.num[b]);
                else if (k.kind[a] == 2)
                    c = k.str[a]->compare(*k.str[b], Qt::CaseInsensitive);
                break;
            }
            // The first key that differs decides. Descending reverses the whole result, kinds
            // included, so blanks go last in a descending Generic sort; equal rows are not
            // reversed.
            if (c) return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    return idx;
}

} // namespace

// Gives the order of a source's items 0 to n-1 before they are rows of the grid: position i of the
// result holds the item that belongs there. The model supplies only the column settings and is not
// changed.
std::vector<int> VsGridModel::sourceSortOrder(const GridRowSource& source, int n, const QList<SortKey>& keys) const {
    std::vector<KeyColumn> kc = KeyColumnsOf(keys, n, cols_, colInfo_, true);
    for (KeyColumn& key : kc) {
        // A text items share is read once, by the first item that has it;
        // the others take what it read.
        std::unordered_map<int, int> firstReader;
        for (int i = 0; i < n; ++i) {
            double v = 0;
            if (key.mode == KeyMode::Numeric && source.number(i, key.col, v)) {
                SetKeyNumber(key, i, v);
                continue;
            }
            const int index = source.sharedIndex(i, key.col);
            if (index >= 0) {
                // If items 0 and 3 share index 5, item 0 reads and parses the text, and item 3
                // copies its pointer, number and kind. The map belongs to one key column, because
                // an index is looked up together with its column.
                const auto [it, first] = firstReader.emplace(index, i);
                if (!first) {
                    const size_t from = size_t(it->second);
                    key.str[size_t(i)] = key.str[from];
                    key.num[size_t(i)] = key.num[from];
                    key.kind[size_t(i)] = key.kind[from];
                    continue;
                }
                key.held[size_t(i)] = source.shared(key.col, index);
            } else {
                source.textInto(i, key.col, key.held[size_t(i)]);
            }
            SetKeyText(key, i, key.held[size_t(i)]);
        }
    }
    return StableKeyOrder(kc, n);
}

// Sorts the rows r1 to r2, both included. The keys are read first, then the order is worked out,
// and only then do rows move, since the keys point into the rows' texts.
void VsGridModel::sortRows(int r1, int r2, const QList<SortKey>& keys) {
    r1 = std::max(r1, 0);
    r2 = std::min(r2, rows() - 1);
    if (r2 <= r1 || keys.isEmpty()) return;
    flushChanges();
    const int n = r2 - r1 + 1;
    bool anySourced = false;
    // A single source row is enough to need held texts; without one, the keys point straight at
    // the arrays in texts_ and no text is copied.
    for (int r = r1; r <= r2 && !anySourced; ++r) anySourced = sourced(r);
    QString unused; // peek writes only the texts of rows of the source

    std::vector<KeyColumn> kc = KeyColumnsOf(keys, n, cols_, colInfo_, anySourced);
    for (KeyColumn& key : kc) {
        for (int i = 0; i < n; ++i) {
            const int r = r1 + i;
            double v = 0;
            if (key.mode == KeyMode::Numeric && sourced(r) && source_->number(rowInfo_[size_t(r)].item, key.col, v)) {
                SetKeyNumber(key, i, v);
                continue;
            }
            SetKeyText(key, i, peek(r, key.col, anySourced ? key.held[size_t(i)] : unused));
        }
    }
    if (kc.empty()) return;
    const std::vector<int> idx = StableKeyOrder(kc, n);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<RowTexts> block(static_cast<size_t>(n));
    std::vector<GridRowInfo> info(n);
    for (int i = 0; i < n; ++i) {
        // idx names for each new place the old one: with r1 = 1 and idx {2, 0, 1}, rows 3, 1 and 2
        // become rows 1, 2 and 3. The moves go through a block, because writing in place would
        // overwrite rows still needed.
        block[size_t(i)] = std::move(texts_[size_t(r1 + idx[i])]);
        // The row's settings travel with its texts, and its id with them, so styles, row data and
        // the source item stay with the right row.
        info[i] = rowInfo_[r1 + idx[i]];
    }
    std::move(block.begin(), block.end(), texts_.begin() + r1);
    std::copy(info.begin(), info.end(), rowInfo_.begin() + r1);
    invalidateMerges();
    // Persistent indexes (the current cell) keep their row numbers.
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Hidden rows and row heights have moved with their rows, so a view must read them again;
    // without either the layout is the same.
    if (hiddenRows_ || sizedRows_) emit layoutSettingsChanged();
}

// ---------------------------------------------------------------- subtotals

void VsGridModel::subtotal(SubtotalFunc func, int groupOn, int totalOn, const QString& format, const QColor& back,
                           const QColor& fore, bool bold, const QString& caption) {
    if (func == SubtotalFunc::Clear) {
        clearSubtotals();
        return;
    }
    if (groupOn < 0 || groupOn >= cols_ || totalOn < 0 || totalOn >= cols_) return;
    flushChanges();

    // The rows are rebuilt into new vectors with the subtotal rows among them, in one pass,
    // instead of being inserted one by one.
    std::vector<RowTexts> texts;
    std::vector<GridRowInfo> info;
    texts.reserve(texts_.size() + 64);
    info.reserve(rowInfo_.size() + 64);
    auto copyRow = [&](int r) {
        texts.push_back(std::move(texts_[size_t(r)]));
        info.push_back(rowInfo_[r]);
    };
    for (int r = 0; r < fixedRows_; ++r) copyRow(r);

    // True while data rows have been read whose total is not yet written; key is the group text of
    // these rows.
    bool open = false;
    QString key;
    double sum = 0, mx = 0, mn = 0;
    int count = 0, rowsInGroup = 0;
    auto totalText = [&]() {
        double v = 0;
        switch (func) {
        case SubtotalFunc::Sum: v = sum; break;
        case SubtotalFunc::Count: v = count; break;
        case SubtotalFunc::Average: v = rowsInGroup ? sum / rowsInGroup : 0; break;
        case SubtotalFunc::Max: v = mx; break;
        case SubtotalFunc::Min: v = mn; break;
        case SubtotalFunc::Clear: break;
        }
        // Without a usable number mask the total is written with up to 15 significant digits,
        // which hides the binary rounding of sums such as 0.1 + 0.2.
        return isNumberMask(format) ? formatNumber(v, format) : QString::number(v, 'g', 15);
    };
    auto styleRow = [&](const GridRowInfo& ri) {
        for (int c = 0; c < cols_; ++c) {
            CellStyle& s = styles_[(quint64(ri.id) << 32) | quint32(c)];
            s.back = back;
            s.fore = fore;
            s.bold = bold;
        }
    };
    // Writes the total into the last row copied (an existing subtotal row).
    auto fillLast = [&]() {
        // Reuses the row's array if it has one, so totals already standing in other columns are
        // kept and a further call can add a total for another column.
        if (!texts.back()) texts.back() = newTexts();
        texts.back()[size_t(totalOn)] = totalText();
        info.back().hasStyles = true;
        styleRow(info.back());
    };
    auto appendNew = [&]() {
        GridRowInfo ri = newRow();
        ri.subtotal = true;
        ri.subtotalGroup = qint16(groupOn);
        ri.hasStyles = true;
        RowTexts t = newTexts();
        // The caption is written before the total, so when both go into the same column the total
        // remains.
        t[size_t(groupOn)] = caption;
        t[size_t(totalOn)] = totalText();
        texts.push_back(std::move(t));
        info.push_back(ri);
        styleRow(ri);
    };

    for (int r = fixedRows_; r < rows(); ++r) {
        const GridRowInfo& ri = rowInfo_[r];
        if (ri.subtotal) {
            copyRow(r);
            // A subtotal row for the same column closes the open group and gets the total. One for
            // another column is only copied and neither closes the group nor counts in it.
            if (ri.subtotalGroup == groupOn && open) {
                fillLast();
                open = false;
            }
            continue;
        }
        QString heldKey, heldTotal;
        const QString& k = peek(r, groupOn, heldKey);
        // Only neighbouring rows form a group, so the rows should be sorted by this column first:
        // the keys A, A, B with 10, 20, 5 give totals 30 and 5, but A, B, A gives three.
        if (open && k != key) {
            appendNew();
            open = false;
        }
        if (!open) {
            open = true;
            key = k;
            sum = 0, count = 0, rowsInGroup = 0;
            // Starting from the infinities lets the first value replace both, also when it is
            // negative.
            mx = -HUGE_VAL, mn = HUGE_VAL;
        }
        const QString& t = peek(r, totalOn, heldTotal);
        double v = 0;
        // v stays 0 for a text that is not a number, and that 0 takes part in sum, maximum and
        // minimum. For 10, blank, 20 the sum is 30, the count 2, the average 30 / 3 = 10 and the
        // minimum 0.
        parseNumber(t, &v);
        sum += v;
        mx = std::max(mx, v);
        mn = std::min(mn, v);
        count += !t.trimmed().isEmpty();
        ++rowsInGroup;
        // Must come after both texts are read, because it moves the row's array out of texts_.
        copyRow(r);
    }
    // The last group has no change of key after it to close it.
    if (open) appendNew();

    beginResetModel();
    texts_.swap(texts);
    rowInfo_.swap(info);
    recount();
    invalidateMerges();
    endResetModel();
    emit layoutSettingsChanged();
}

void VsGridModel::clearSubtotals() {
    bool any = false;
    for (const GridRowInfo& ri : rowInfo_) any = any || ri.subtotal;
    if (!any) return;
    flushChanges();
    std::vector<RowTexts> texts;
    std::vector<GridRowInfo> info;
    texts.reserve(texts_.size());
    info.reserve(rowInfo_.size());
    for (int r = 0; r < rows(); ++r) {
        if (rowInfo_[r].subtotal) {
            // Clears the row's entries from the hash before the row is left behind; nothing could
            // find them by row afterwards.
            dropRowStyles(r);
            continue;
        }
        texts.push_back(std::move(texts_[size_t(r)]));
        info.push_back(rowInfo_[r]);
    }
    beginResetModel();
    texts_.swap(texts);
    rowInfo_.swap(info);
    if (fixedRows_ > rows()) fixedRows_ = rows();
    recount();
    invalidateMerges();
    endResetModel();
    emit layoutSettingsChanged();
}

// ---------------------------------------------------------------- merging

bool VsGridModel::rowMergeable(int r) const {
    return props_.merge != MergeMode::Never && (props_.merge != MergeMode::FixedOnly || r < fixedRows_);
}

// Finds the merges among the rows r1 to r2 and adds them to out, first across columns, then down.
// A cell taken by the first pass is left out of the second, so no two ranges overlap.
void VsGridModel::mergeBand(int r1, int r2, std::vector<CellRange>& out) const {
    if (r2 < r1) return;
    const bool restrictRows = props_.merge == MergeMode::RestrictRows || props_.merge == MergeMode::RestrictAll;
    const bool restrictCols = props_.merge == MergeMode::RestrictColumns || props_.merge == MergeMode::RestrictAll;
    std::vector<int> vc;
    // Hidden columns and rows are left out of the lists, so cells on both sides of one count as
    // neighbours and the merged range spans it.
    for (int c = 0; c < cols_; ++c)
        if (!colInfo_[c].hidden) vc.push_back(c);
    std::vector<int> vr;
    for (int r = r1; r <= r2; ++r)
        if (!rowInfo_[r].hidden) vr.push_back(r);
    const int band = r2 - r1 + 1;
    std::vector<char> inRow(size_t(band) * cols_, 0); // cell is part of a merge across columns
    QString held, next; // texts of rows of the row source

    // Across columns.
    std::vector<int> prevRun(cols_, -1), curRun(cols_, -1);
    int runId = 0;
    bool first = true;
    for (int r : vr) {
        std::fill(curRun.begin(), curRun.end(), -1);
        if (rowInfo_[r].merge && rowMergeable(r)) {
            size_t i = 0;
            while (i < vc.size()) {
                size_t j = i;
                const QString& t = peek(r, vc[i], held);
                if (!t.isEmpty()) {
                    // Under restriction, a row X X X X below A A B B becomes two merges, since
                    // columns 1 and 2 lie in different runs above. Below a row without merges
                    // nothing merges. The first visible row of the band is free.
                    while (j + 1 < vc.size() && peek(r, vc[j + 1], next) == t &&
                           (!restrictRows || first || (prevRun[vc[j]] >= 0 && prevRun[vc[j]] == prevRun[vc[j + 1]])))
                        ++j;
                }
                if (j > i) {
                    out.push_back({r, vc[i], r, vc[j]});
                    // Marks the hidden columns inside the run too, as they lie within the range
                    // just added.
                    for (int c = vc[i]; c <= vc[j]; ++c) {
                        curRun[c] = runId;
                        inRow[size_t(r - r1) * cols_ + c] = 1;
                    }
                    ++runId;
                }
                i = j + 1;
            }
        }
        // The swap also happens for rows that do not merge; their -1 entries then forbid
        // restricted merges in the next row.
        prevRun.swap(curRun);
        first = false;
    }

    // Down columns.
    std::vector<int> prevV(band, -1), curV(band, -1);
    first = true;
    for (int c : vc) {
        std::fill(curV.begin(), curV.end(), -1);
        if (colInfo_[c].merge) {
            size_t i = 0;
            while (i < vr.size()) {
                const int r = vr[i];
                const QString& t = peek(r, c, held);
                // An empty text starts no merge, so blank cells stay separate.
                if (inRow[size_t(r - r1) * cols_ + c] || !rowMergeable(r) || t.isEmpty()) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j + 1 < vr.size()) {
                    const int rn = vr[j + 1];
                    if (inRow[size_t(rn - r1) * cols_ + c] || !rowMergeable(rn) || peek(rn, c, next) != t) break;
                    // A merge may go on to the next row only where the column to the left merges
                    // these two rows as well.
                    if (restrictCols && !first &&
                        !(prevV[vr[j] - r1] >= 0 && prevV[vr[j] - r1] == prevV[rn - r1]))
                        break;
                    ++j;
                }
                if (j > i) {
                    out.push_back({r, c, vr[j], c});
                    for (size_t k = i; k <= j; ++k) curV[vr[k] - r1] = runId;
                    ++runId;
                }
                i = j + 1;
            }
        }
        prevV.swap(curV);
        first = false;
    }
}

void VsGridModel::computeMerges() const {
    // Set before the early returns, so that a result without merges is remembered too and not
    // worked out at each call.
    mergesValid_ = true;
    merges_.clear();
    if (props_.merge == MergeMode::Never || cols_ == 0) return;
    bool any = std::any_of(colInfo_.begin(), colInfo_.end(), [](const GridColInfo& c) { return c.merge; }) ||
               std::any_of(rowInfo_.begin(), rowInfo_.end(), [](const GridRowInfo& r) { return r.merge; });
    if (!any) return;
    // The fixed rows and the data are handled apart, so a title never merges with an equal text
    // below it. Without fixed rows the first range is 0 to -1 and is skipped.
    mergeBand(0, fixedRows_ - 1, merges_);
    if (props_.merge != MergeMode::FixedOnly) mergeBand(fixedRows_, rows() - 1, merges_);
}

// The reference is to the stored list, which is emptied at the next invalidation; do not keep it
// across changes to the grid.
const std::vector<CellRange>& VsGridModel::merges() const {
    if (!mergesValid_) computeMerges();
    return merges_;
}

// A cell outside the merges gives a range of just itself, so callers need no special case.
CellRange VsGridModel::mergedRange(int r, int c) const {
    for (const CellRange& m : merges())
        if (m.contains(r, c)) return m;
    return {r, c, r, c};
}

// ---------------------------------------------------------------- clip

QString VsGridModel::clip(int r1, int c1, int r2, int c2) const {
    // Gives the shown texts of a range, tabs between cells and LF between rows, with none at the
    // end. The corners may come in any order and lie outside the grid; hidden rows and columns are
    // left out.
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    r1 = std::max(r1, 0), c1 = std::max(c1, 0);
    r2 = std::min(r2, rows() - 1), c2 = std::min(c2, cols_ - 1);
    QString out;
    bool firstLine = true;
    for (int r = r1; r <= r2; ++r) {
        if (rowInfo_[r].hidden) continue;
        if (!firstLine) out += QLatin1Char('\n');
        firstLine = false;
        bool firstCell = true;
        for (int c = c1; c <= c2; ++c) {
            if (colInfo_[c].hidden) continue;
            if (!firstCell) out += QLatin1Char('\t');
            firstCell = false;
            QString t = displayText(r, c);
            // A tab or line break inside a cell becomes a blank, or the receiver would see extra
            // columns or rows.
            t.replace(QLatin1Char('\t'), QLatin1Char(' '));
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            t.replace(QLatin1Char('\r'), QLatin1Char(' '));
            out += t;
        }
    }
    return out;
}

// ---------------------------------------------------------------- numbers and dates

bool VsGridModel::parseNumber(const QString& text, double* value) {
    // Commas are dropped wherever they stand, so "1,234.5" gives 1234.5 and "1,2" gives 12. The
    // decimal sign is the point, whatever the system's locale. *value is written only on success;
    // callers such as the subtotal loop count on that.
    QStringView s = QStringView(text).trimmed();
    if (s.isEmpty()) return false;
    bool ok = false;
    double v;
    if (s.contains(QLatin1Char(','))) {
        QString t = s.toString();
        t.remove(QLatin1Char(','));
        v = t.toDouble(&ok);
    } else {
        v = s.toDouble(&ok);
    }
    if (!ok || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Reads day, month and year in this order, with any characters but digits between them: "5/3/24"
// gives 5, 3 and 24, and so 20240305. The result compares like the date itself, which is what the
// sort uses.
bool VsGridModel::parseDate(const QString& text, qint64* yyyymmdd) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int n = 0;
    bool inNumber = false;
    for (QChar ch : text) {
        if (ch.isDigit() && ch.unicode() < 128) {
            if (!inNumber) {
                // A fourth number refuses the text, so a date followed by a time is not a date
                // here.
                if (n == 3) return false;
                inNumber = true;
                ++n;
            }
            parts[n - 1] = parts[n - 1] * 10 + (ch.unicode() - '0');
            // At most four digits are taken for a part, which also keeps the int from overflowing.
            if (++digits[n - 1] > 4) return false;
        } else if (ch != QLatin1Char(' ') || inNumber) {
            inNumber = false;
        }
    }
    if (n != 3 || digits[0] > 2 || digits[1] > 2 || (digits[2] != 2 && digits[2] != 4)) return false;
    int y = parts[2];
    // Two-digit years from 00 to 69 mean 2000 to 2069, those from 70 to 99 mean 1970 to 1999.
    if (digits[2] == 2) y += y < 70 ? 2000 : 1900;
    const int m = parts[1], d = parts[0];
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    *yyyymmdd = qint64(y) * 10000 + m * 100 + d;
    return true;
}

// A mask needs a '#' or '0' and none of the date and time letters below, in either case. The
// letters count in literal text too, so "0 days" is not a number mask.
bool VsGridModel::isNumberMask(const QString& mask) {
    if (!mask.contains(QLatin1Char('#')) && !mask.contains(QLatin1Char('0'))) return false;
    for (QChar ch : mask) {
        const char16_t u = ch.toLower().unicode();
        if (u == 'd' || u == 'm' || u == 'y' || u == 'h' || u == 'n' || u == 's') return false;
    }
    return true;
}

namespace {

// Rounds |v| to the given decimals, halves away from zero, working on the
// value's 15 significant decimal digits; gives the integer and fraction digits.
void decimalRound(double v, int decimals, QString& intDigits, QString& fracDigits) {
    char buf[64];
    // Fourteen decimals in this form give 15 significant digits. The double for 1.005 lies
    // slightly below it but prints as 1.00500000000000, so two decimals give 1.01.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    QByteArray digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.append(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    int point = exponent + 1; // digits before the decimal point
    const int keep = point + decimals;
    // The first digit lies more than one place behind the last decimal wanted: 0.0004 with 2
    // decimals has point -3 and keep -1, and the result is zero.
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        // The carry runs left through the nines; when it passes the first digit, a 1 goes in front
        // and the point moves: 999.5 without decimals becomes 1000. With 0.006 and 2 decimals keep
        // is 0, no digit is left, and the new 1 with point -1 lands on the second decimal, giving
        // 0.01.
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0)
                digits[i] = char(digits[i] + 1);
            else {
                digits.prepend('1');
                ++point;
            }
        }
    }
    // Lay the digits out around the point.
    intDigits.clear();
    fracDigits.clear();
    // Places beyond the 15 digits are filled with zeros, as for 1e20, whose point is at 21.
    for (int i = 0; i < point; ++i) intDigits += QLatin1Char(i < digits.size() ? digits[i] : '0');
    for (int i = 0; i < decimals; ++i) {
        const int at = point + i;
        fracDigits += QLatin1Char(at >= 0 && at < digits.size() ? digits[at] : '0');
    }
    while (intDigits.size() > 1 && intDigits[0] == QLatin1Char('0')) intDigits.remove(0, 1);
    if (intDigits.isEmpty()) intDigits = QStringLiteral("0");
}

bool isPlaceholder(QChar ch) {
    return ch == QLatin1Char('#') || ch == QLatin1Char('0') || ch == QLatin1Char(',') || ch == QLatin1Char('.');
}

} // namespace

QString VsGridModel::formatNumber(double value, const QString& maskIn) {
    // Sections: positive;negative;zero.
    const QStringList sections = maskIn.split(QLatin1Char(';'));
    QString mask = sections[0];
    bool signInMask = false;
    // A negative section has to show the sign in its own way: -5 under "0.00;(0.00)" gives
    // "(5.00)" without a minus. An empty or absent section falls back to the first.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        mask = sections[1];
        signInMask = true;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        mask = sections[2];
    }
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < mask.size(); ++i)
        if (isPlaceholder(mask[i])) {
            if (first < 0) first = i;
            last = i;
        }
    // A section without placeholders is plain text, so "0;-0;none" shows a zero as "none".
    if (first < 0) return mask;
    const QString prefix = mask.left(first), suffix = mask.mid(last + 1);
    const QString core = mask.mid(first, last - first + 1);
    double v = value;
    // A percent sign stands for hundredths: 0.25 under "0%" gives "25%".
    if (prefix.contains(QLatin1Char('%')) || suffix.contains(QLatin1Char('%'))) v *= 100;

    const qsizetype dot = core.indexOf(QLatin1Char('.'));
    QString intMask = dot < 0 ? core : core.left(dot);
    QString decMask = dot < 0 ? QString() : core.mid(dot + 1);
    const bool grouping = intMask.contains(QLatin1Char(','));
    intMask.remove(QLatin1Char(','));
    decMask.remove(QLatin1Char(','));
    decMask.remove(QLatin1Char('.'));
    const qsizetype zero = intMask.indexOf(QLatin1Char('0'));
    // Counts the places from the first '0' to the point: "#,##0" asks for at least one digit,
    // "000" for three.
    const int minInt = zero < 0 ? 0 : int(intMask.size() - zero);
    const int decimals = int(decMask.size());
    // Decimals up to the last '0' are always shown, later ones only if needed: with "0.0#", 2
    // gives "2.0" and 2.25 gives "2.25".
    const int forced = int(decMask.lastIndexOf(QLatin1Char('0')) + 1);

    QString intDigits, fracDigits;
    decimalRound(v, decimals, intDigits, fracDigits);
    // Tested after rounding, so that -0.004 under "0.00" comes out as "0.00" and not with a minus.
    const bool isZero = intDigits == QLatin1String("0") &&
                        std::all_of(fracDigits.begin(), fracDigits.end(), [](QChar d) { return d == QLatin1Char('0'); });
    // A lone zero is dropped and put back only if the mask asks for it: 0.5 is ".5" under "#.##"
    // and "0.50" under "0.00".
    if (intDigits == QLatin1String("0")) intDigits.clear();
    while (intDigits.size() < minInt) intDigits.prepend(QLatin1Char('0'));
    if (grouping && intDigits.size() > 3) {
        // Works from the right so that the places still to come do not shift: 1234567 becomes
        // 1234,567 and then 1,234,567.
        for (qsizetype i = intDigits.size() - 3; i > 0; i -= 3) intDigits.insert(i, QLatin1Char(','));
    }
    while (fracDigits.size() > forced && fracDigits.endsWith(QLatin1Char('0'))) fracDigits.chop(1);

    QString out;
    if (v < 0 && !isZero && !signInMask) out += QLatin1Char('-');
    out += prefix;
    out += intDigits;
    // A point with no decimals after it ("33." of "#.##") is left out: on a
    // right-to-left screen it would stand before the number (".33").
    if (dot >= 0 && !fracDigits.isEmpty()) {
        out += QLatin1Char('.');
        out += fracDigits;
    }
    out += suffix;
    return out;
}

// For drawing only, since it adds invisible characters around texts such as ".5". A text with
// anything but digits, points and commas, or one that does not begin with a point, comes back
// unchanged.
QString DrawnCellText(const QString& display) {
    if (display.size() < 2 || display.front() != QLatin1Char('.')) return display;
    for (QChar c : display)
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(',')) return display;
    // Left-to-right embedding around it: the point keeps its place before the digits.
    return QChar(0x202A) + display + QChar(0x202C);
}

} // namespace kem
