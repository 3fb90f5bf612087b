#pragma once
// The data of a grid (VsGrid): the cell texts of each row in a block of its
// own (none for a row with no text, nor for a row whose texts a row source
// makes), the few cells with a style of their own in a sparse table, and the
// row, column and grid settings. It is the Qt model of the grid's view, and the
// printing and the save file read it directly.
//
// Rows and columns are numbered from 0; the first FixedRows rows and
// FixedCols columns are the fixed (heading) cells. Widths and heights are in
// twips. Alignment names "right", "left" are physical, whatever the layout
// direction; "general" puts text at the start of the reading direction and
// numbers at its end.
#include <QAbstractTableModel>
#include <QColor>
#include <QImage>
#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace kem {

enum class CellAlign : quint8 {
    LeftTop, LeftCenter, LeftBottom,
    CenterTop, CenterCenter, CenterBottom,
    RightTop, RightCenter, RightBottom,
    General
};

// The kind of data a column holds; it decides how a generic sort compares.
enum class CellType : quint8 { Text, Number, Date, Boolean };

enum class GridSort : quint8 {
    None,
    GenericAscending, GenericDescending, // numbers as numbers, dates of date columns as dates, other text as text
    NumericAscending, NumericDescending, // numeric values (text without a number reads 0)
    TextNoCaseAscending, TextNoCaseDescending,
    TextAscending, TextDescending,       // letter case counts
    DateAscending, DateDescending        // "dd/mm/yyyy" (any separator); text that is no date first
};

// Which equal neighbouring cells are drawn as one. Only rows with MergeRow
// merge across columns and only columns with MergeCol merge down.
enum class MergeMode : quint8 {
    Never,
    Free,            // wherever texts are equal
    RestrictRows,    // across columns only where the row above merges the same columns
    RestrictColumns, // down a column only where the column before merges the same rows
    RestrictAll,     // both restrictions
    FixedOnly        // fixed rows only, freely
};

enum class CellCheck : quint8 { None, Checked, Unchecked };

enum class SubtotalFunc : quint8 { Clear, Sum, Count, Average, Max, Min };

struct SortKey {
    int col = 0;
    GridSort order = GridSort::GenericAscending;
};

// A cell's own style; unset members take the grid's.
struct CellStyle {
    QString fontName;
    double fontSize = 0; // 0: the grid's
    qint8 bold = -1, italic = -1, underline = -1;
    QColor fore, back; // invalid: the grid's
    qint8 align = -1;  // CellAlign, -1: the column's
    CellCheck check = CellCheck::None;
    QVariant data; // a value kept apart from the text
    QImage picture; // drawn on the cell's leading side; not kept in the grid file

    bool isEmpty() const {
        return fontName.isEmpty() && fontSize == 0 && bold < 0 && italic < 0 && underline < 0 && !fore.isValid() &&
               !back.isValid() && align < 0 && check == CellCheck::None && !data.isValid() && picture.isNull();
    }
};

struct GridColInfo {
    QString key;
    int width = -1; // twips; -1 the grid's default
    bool hidden = false;
    CellAlign align = CellAlign::General;
    CellAlign fixedAlign = CellAlign::General;
    QString format;   // number mask for showing numeric cells ("#,##0.00")
    CellType type = CellType::Text;
    QString comboList; // "a|b|c" or "#1;text|#2;text"
    QString editMask;  // "##/##/####"
    bool merge = false;
    GridSort sort = GridSort::None;
    // Derived: the combo list split up, whether the format is a number mask.
    QStringList comboData, comboText;
    bool comboTranslated = false;
    bool numberMask = false;
};

struct GridRowInfo {
    quint32 id = 0;
    qint32 item = -1;   // the item of the row source the row shows; -1 none
    qint32 height = -1; // twips; -1 the grid's default
    bool hidden = false;
    bool merge = false;
    bool hasStyles = false;
    bool subtotal = false;
    bool hasBack = false;      // the row has a background of its own
    qint16 subtotalGroup = -1; // group column of a subtotal row
    QRgb back = 0;
};

struct GridProps {
    QColor back = QColor(255, 255, 255);
    QColor fore = QColor(0, 0, 0);
    QColor backFixed = QColor(212, 208, 200);
    QColor foreFixed = QColor(0, 0, 0);
    QColor backSel = QColor(10, 36, 106);
    QColor foreSel = QColor(255, 255, 255);
    QColor gridColor = QColor(192, 192, 192);
    QColor gridColorFixed = QColor(128, 128, 128);
    QString fontName = QStringLiteral("MS Sans Serif");
    double fontSize = 8.25;
    bool bold = false, italic = false, underline = false;
    MergeMode merge = MergeMode::Never;
    bool extendLastCol = false;
    int rowHeight = 285;  // twips, rows without a height of their own
    int colWidth = 960;   // twips, columns without a width of their own
};

// A merged block of cells (inclusive bounds).
struct CellRange {
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
    bool isSingle() const { return row1 == row2 && col1 == col2; }
    bool operator==(const CellRange&) const = default;
};

// The texts of rows that show data a window keeps elsewhere (the lines of a
// ledger card). Such a row holds no text of its own: the grid asks the source
// for a cell's text as it shows, copies, prints, saves, sorts or measures it.
// A row takes its source's texts as its own when one of its cells is written
// or read through VsGridModel::text (which hands out a reference), and is a
// row like any other from then on.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    // The text of column `col` of item `item`.
    virtual QString text(int item, int col) const = 0;
    // The number column `col` of the item shows as its text, when the source
    // holds it as a number: what reading the text as a number gives, without
    // making the text. False otherwise (the text is read then).
    virtual bool number(int /*item*/, int /*col*/, double& /*value*/) const { return false; }
    // A column whose items share a few texts (a month, a date): the item's
    // text as its place among them, which shared() gives back; -1 when the
    // item's text is its own. Column widths measure a shared text once.
    virtual int sharedIndex(int /*item*/, int /*col*/) const { return -1; }
    virtual QString shared(int /*col*/, int /*index*/) const { return QString(); }
    // The text into a buffer the caller keeps from one call to the next, so
    // that reading many texts one after another makes none of them anew.
    virtual void textInto(int item, int col, QString& buffer) const { buffer = text(item, col); }
};

class VsGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit VsGridModel(QObject* parent = nullptr);

    // Structure.
    int rows() const { return int(rowInfo_.size()); }
    int cols() const { return cols_; }
    void setRows(int n);
    // Room for n rows without moving the cells when rows are added.
    void reserveRows(int n);
    void setCols(int n);
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    void setFixedRows(int n);
    void setFixedCols(int n);
    bool isFixed(int r, int c) const { return r < fixedRows_ || c < fixedCols_; }
    bool validCell(int r, int c) const { return r >= 0 && c >= 0 && r < rows() && c < cols_; }
    // Inserts an empty row before row at (at == rows() appends).
    void insertRow(int at);
    void removeRow(int r);
    // Removes every hidden row from `from` on in one pass; how many.
    int removeHiddenRows(int from);
    // Fields separated by tabs, from column 0; at -1 appends.
    void addItem(const QString& tabbedText, int at = -1);

    // Text. A row of the row source takes its texts as its own when text()
    // hands out a reference into it; textCopy() and number() do not.
    const QString& text(int r, int c) const;
    QString textCopy(int r, int c) const;
    // The cell's text read as a number (parseNumber); false when it is none.
    bool number(int r, int c, double& value) const;
    void setText(int r, int c, const QString& text);
    // The text as the grid shows it: list item text, number mask.
    QString displayText(int r, int c) const;
    // A text of a row below the fixed rows as column c shows it.
    QString shownText(int c, const QString& text) const;
    // The numeric value of the text; 0 when it holds no number.
    double value(int r, int c) const;

    // The row source: setting another gives the rows that showed the old one
    // its texts as their own. Rows of the source are appended showing its
    // items first..first + count - 1.
    void setRowSource(std::unique_ptr<GridRowSource> source);
    GridRowSource* rowSource() const { return source_.get(); }
    void appendSourceRows(int firstItem, int count);
    // The item a row shows while its texts are its source's; -1 otherwise.
    int sourceItem(int r) const { return r >= 0 && r < rows() && sourced(r) ? rowInfo_[size_t(r)].item : -1; }
    // The source's texts of a block of cells changed: the view reads them again.
    void sourceChanged(int r1, int c1, int r2, int c2) { noteChanged(r1, c1, r2, c2); }

    // Styles (sparse).
    const CellStyle* style(int r, int c) const;
    CellStyle& styleForWrite(int r, int c); // creates it; call styleChanged after
    void styleChanged(int r1, int c1, int r2, int c2);
    QFont cellFont(int r, int c) const;
    QColor cellFore(int r, int c) const;
    QColor cellBack(int r, int c) const; // the colour drawn (fixed colour for fixed cells)
    CellAlign cellAlign(int r, int c) const;
    // The alignment to draw with, for the grid's layout direction.
    Qt::Alignment drawAlignment(int r, int c, bool rightToLeft) const;
    QVariant rowData(int r) const { return rowData_.value(rowInfo_[r].id); }
    void setRowData(int r, const QVariant& v);

    // Rows and columns.
    const GridRowInfo& row(int r) const { return rowInfo_[r]; }
    const GridColInfo& col(int c) const { return colInfo_[c]; }
    int colWidth(int c) const { return colInfo_[c].width >= 0 ? colInfo_[c].width : props_.colWidth; }
    int rowHeight(int r) const { return rowInfo_[r].height >= 0 ? rowInfo_[r].height : props_.rowHeight; }
    void setColKey(int c, const QString& key);
    int colIndex(const QString& key) const; // case-insensitive; -1 when none
    void setColWidth(int c, int twips);
    void setColHidden(int c, bool hidden);
    void setColAlign(int c, CellAlign a);
    void setColFixedAlign(int c, CellAlign a);
    void setColFormat(int c, const QString& format);
    void setColType(int c, CellType t);
    void setColComboList(int c, const QString& list);
    void setColEditMask(int c, const QString& mask);
    void setColMerge(int c, bool on);
    void setColSort(int c, GridSort s);
    void setRowHeight(int r, int twips);
    // A background for the whole row, under the cells' own backgrounds; an
    // invalid colour takes it away. One value per row, however many columns.
    void setRowBackColor(int r, const QColor& c);
    QColor rowBackColor(int r) const;
    void setRowHidden(int r, bool hidden);
    void setRowMerge(int r, bool on);
    bool anyRowHidden() const { return hiddenRows_ > 0; }
    bool anyRowHeight() const { return sizedRows_ > 0; }

    const GridProps& props() const { return props_; }
    GridProps& propsForWrite() { return props_; }
    void propsChanged(); // after writing props

    // Operations.
    // Stable sort of rows r1..r2 by the keys in order.
    void sortRows(int r1, int r2, const QList<SortKey>& keys);
    // The order in which sortRows would leave n rows holding the items
    // 0..n-1 of a row source (in that order) in this grid's columns: the
    // items as they are to be put in, so that rows built in order need no
    // sort. A text items share is read once.
    std::vector<int> sourceSortOrder(const GridRowSource& source, int n, const QList<SortKey>& keys) const;
    // Inserts (or, for a group column that has subtotal rows already, fills)
    // a subtotal row below each run of rows with the same text in groupOn.
    void subtotal(SubtotalFunc func, int groupOn, int totalOn, const QString& format, const QColor& back,
                  const QColor& fore, bool bold, const QString& caption);
    void clearSubtotals();
    // The merged block that holds the cell (the cell alone when none).
    CellRange mergedRange(int r, int c) const;
    // Every merged block of more than one cell.
    const std::vector<CellRange>& merges() const;
    // The shown texts of a block as tab-separated lines (hidden rows and
    // columns left out).
    QString clip(int r1, int c1, int r2, int c2) const;

    // Whole-grid file (see VsGrid.h for the format). False and nothing
    // changed when the file cannot be read or is not a grid file.
    bool saveFile(const QString& path) const;
    bool loadFile(const QString& path);
    QByteArray serialize() const;
    bool deserialize(const QByteArray& bytes);

    // While off, cell changes send no signals; turning it on refreshes all.
    void setNotify(bool on);

    // Qt model.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Helpers shared with the grid.
    static bool parseNumber(const QString& text, double* value);
    static bool parseDate(const QString& text, qint64* yyyymmdd);
    static QString formatNumber(double value, const QString& mask);
    static bool isNumberMask(const QString& mask);

signals:
    // Structure or layout changed in a way the view must re-read whole.
    void layoutSettingsChanged();
    // The height or hidden state of one row, the width or hidden state of one column.
    void rowSettingsChanged(int row);
    void colSettingsChanged(int col);
    void mergesInvalidated();

private:
    using RowTexts = std::unique_ptr<QString[]>;
    quint64 cellKey(int r, int c) const { return (quint64(rowInfo_[r].id) << 32) | quint32(c); }
    bool sourced(int r) const { return !texts_[size_t(r)] && rowInfo_[size_t(r)].item >= 0 && source_; }
    // The row's own texts, made (from its source's when it has one) if it
    // had none.
    QString* ownTexts(int r) const;
    // A cell's text for a moment: the row's own, or its source's held in
    // `held`.
    const QString& peek(int r, int c, QString& held) const;
    RowTexts newTexts() const { return RowTexts(new QString[size_t(cols_)]); }
    GridRowInfo newRow();
    void dropRowStyles(int r);
    void noteChanged(int r1, int c1, int r2, int c2);
    void flushChanges();
    void invalidateMerges();
    void computeMerges() const;
    void mergeBand(int r1, int r2, std::vector<CellRange>& out) const;
    bool rowMergeable(int r) const;
    void parseCombo(GridColInfo& ci);
    void recount();

    int cols_ = 0;
    int fixedRows_ = 0, fixedCols_ = 0;
    quint32 nextId_ = 1;
    // Row by row; a row without texts of its own holds none (mutable: text()
    // of a row of the source makes them).
    mutable std::vector<RowTexts> texts_;
    std::vector<GridRowInfo> rowInfo_;
    std::unique_ptr<GridRowSource> source_;
    std::vector<GridColInfo> colInfo_;
    QHash<quint64, CellStyle> styles_;
    QHash<quint32, QVariant> rowData_;
    GridProps props_;
    int hiddenRows_ = 0, sizedRows_ = 0;

    bool notify_ = true;
    bool flushPosted_ = false;
    int dirtyR1_ = -1, dirtyC1_ = 0, dirtyR2_ = -1, dirtyC2_ = 0;

    mutable bool mergesValid_ = false;
    mutable std::vector<CellRange> merges_;
};

// A cell's text as it is drawn: a number that begins with its decimal point
// (".00", as the formats with "#" before the point show 0) is drawn left to
// right as written, not with its point carried to its right end by a
// right-to-left cell.
QString DrawnCellText(const QString& display);

} // namespace kem
