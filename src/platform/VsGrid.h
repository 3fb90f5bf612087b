#pragma once
// The grid control of the windows (the `vs…` grids): cells with text, a value
// apart from the text and a style of their own; fixed heading rows that stay
// on top; keyed and formatted columns; list, check-box and masked cells;
// sorting, subtotal rows, merging of equal neighbours; the current cell with
// its events; the whole-grid file; printing.
//
// The members carry the names the windows use: TextMatrix(row, col), Rows,
// Cols, FixedRows, ColKey, ColIndex, AddItem, RemoveItem, Row, Col, TopRow,
// Sort, Subtotal, SaveGrid, LoadGrid, PrintGrid ... Rows and columns count
// from 0; widths, heights, margins and mouse coordinates are in twips. The
// grid's objectName is the control's name (the window sets it).
//
// Events are Qt signals, connected directly. Arguments passed by reference
// are the handler's answers: a cancel flag, a key code or character code the
// handler may change (0 drops the key). The events fire for the moves and
// edits the program makes as for the user's. A move made while a
// BeforeRowColChange, LeaveCell, EnterCell or AfterRowColChange handler runs
// (the handler placing the cursor itself) fires no further move events; any
// other move fires them all. Order of a move: BeforeRowColChange (may
// cancel), LeaveCell, EnterCell, AfterRowColChange. A move away from a cell
// being edited first ends the edit: ValidateEdit (may cancel the edit and so
// the move), the text is stored, AfterEdit.
//
// Keys: outside the editor KeyDown (key code, shift) comes first, then for a
// character KeyPress (character code); a character that is left to the grid
// starts editing with it (BeforeEdit may refuse) and then goes through
// KeyPressEdit; the paste key (Ctrl+V, Shift+Insert) is taken as the
// pasted text typed: its first character goes through KeyPress and starts
// editing as a typed one does, then the whole text goes through
// KeyPressEdit, under the cell's limits (a text beyond them is refused whole,
// with the note why). Esc left to the grid outside the editor
// is the window's (a dialog closes on it). Inside the editor: KeyDownEdit,
// KeyPressEdit; Enter (when left to the grid) ends the edit in place, Tab
// ends it and moves on, Esc drops it. F2, a click on the current cell of a
// grid editable with the mouse, and EditCell() open the editor too. A double-click on the current
// cell is a double-click like on any other cell: the editor its first click
// opened closes unchanged and DblClick follows. A list cell of a grid
// editable with the mouse drops its list on a click on the current cell and
// on a double-click on any cell, and the list stays down for the user's
// choice: after DblClick when the double-click did not begin on the current
// cell; the second click of one that did belongs to the list its first click
// dropped. F4 and Alt+Down drop the list of a list cell from the keyboard.
//
// The whole-grid file (SaveGrid / LoadGrid) is our own text format, UTF-8,
// one record a line, fields separated by tabs, lines ending in LF:
//
//   KEMGRID<TAB>1                        magic and format version
//   G<TAB>name=value ...                 the grid: rows, cols, fixedrows,
//                                        fixedcols, merge, colours, font ...
//   C<TAB>col<TAB>name=value ...         a column: key, width, hidden, align,
//                                        fixedalign, format, type, combo, mask,
//                                        merge, sort
//   R<TAB>row<TAB>name=value ...         a row with settings of its own:
//                                        height, hidden, merge, subtotal, data
//   T<TAB>row<TAB>text0<TAB>...<TAB>textN  the texts of a row, one per column
//   S<TAB>row<TAB>col<TAB>name=value ... a cell's own style: font, size, bold,
//                                        italic, underline, fore, back, align,
//                                        check, data
//   END<TAB>n                            the number of records before END
//
// Backslash, tab, line feed and carriage return inside a field are written
// "\\", "\t", "\n", "\r". VsGridFile.cpp lists every name and value. A file
// that is not such a file, is cut short, has a bad record or is of a newer
// version is refused whole: LoadGrid returns false and the grid is unchanged.
#include <algorithm>

#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>

class QLabel;

#include "platform/VsGridModel.h"

class QImage;
class QPagedPaintDevice;
class QPainter;

namespace kem {

enum class GridEditable { None, Keyboard, KeyboardMouse };

// Mouse pointers by the numbers the windows use.
enum class GridPointer { Default = 0, Arrow = 1, Cross = 2, IBeam = 3, Hourglass = 11, Hand = 54, Custom = 99 };

enum class GridAutoSize { ColWidth, RowHeight };

// Cell properties for Cell() and setCell(). Values: text as QString, colours
// as QColor, switches as bool, sizes as double, Alignment as int(CellAlign),
// Checked as int(CellCheck), Data any QVariant, Picture a QImage (drawn on
// the cell's leading side, before the text; a null image removes it).
enum class CellProp {
    Text, TextDisplay, Value, Data, Alignment, ForeColor, BackColor,
    FontName, FontSize, FontBold, FontItalic, FontUnderline, Checked, Picture
};

// Orientation argument of the printing members.
inline constexpr int kPrintDefault = 0, kPrintPortrait = 1, kPrintLandscape = 2;

class VsGridDelegate;
class VsGridFixedModel;

class VsGrid : public QTableView {
    Q_OBJECT
public:
    explicit VsGrid(QWidget* parent = nullptr);
    ~VsGrid() override;

    VsGridModel* gridModel() const { return m_; }

    // Structure.
    int Rows() const { return m_->rows(); }
    void setRows(int n);
    int Cols() const { return m_->cols(); }
    void setCols(int n);
    int FixedRows() const { return m_->fixedRows(); }
    void setFixedRows(int n);
    int FixedCols() const { return m_->fixedCols(); }
    void setFixedCols(int n);
    // A row of tab-separated texts (from column 0), at the end or before row.
    void AddItem(const QString& tabbedText, int row = -1);
    void RemoveItem(int row);
    // Removes every hidden data row from `row` on, in one pass; how many.
    int RemoveHiddenRows(int row);

    // Cells.
    QString TextMatrix(int row, int col) const { return m_->textCopy(row, col); }
    // The first row from `fromRow` on whose text in `col` holds `text`
    // (case as typed); -1 when no row does.
    int FindRow(int col, const QString& text, int fromRow) const {
        for (int r = std::max(fromRow, 0); r < Rows(); ++r)
            if (m_->textCopy(r, col).contains(text)) return r;
        return -1;
    }
    void setTextMatrix(int row, int col, const QString& text) { m_->setText(row, col, text); }
    // The text as shown: the item text of a list cell, a number in the
    // column's format.
    QString TextDisplay(int row, int col) const { return m_->displayText(row, col); }
    // The numeric value of a cell; 0 when it holds no number.
    double ValueMatrix(int row, int col) const { return m_->value(row, col); }
    QString Text() const { return m_->textCopy(row_, col_); }
    void setText(const QString& text) { m_->setText(row_, col_, text); }
    QVariant Cell(CellProp prop, int row, int col) const;
    void setCell(CellProp prop, int row1, int col1, int row2, int col2, const QVariant& value);
    void setCell(CellProp prop, int row, int col, const QVariant& value) { setCell(prop, row, col, row, col, value); }
    QVariant RowData(int row) const { return row >= 0 && row < Rows() ? m_->rowData(row) : QVariant(); }
    void setRowData(int row, const QVariant& value) { m_->setRowData(row, value); }

    // Columns.
    QString ColKey(int col) const { return validCol(col) ? m_->col(col).key : QString(); }
    void setColKey(int col, const QString& key) { m_->setColKey(col, key); }
    // The column of a key, whatever its letter case; -1 when none.
    int ColIndex(const QString& key) const { return m_->colIndex(key); }
    int ColWidth(int col) const { return validCol(col) ? m_->colWidth(col) : 0; }
    void setColWidth(int col, int twips) { m_->setColWidth(col, twips); }
    bool ColHidden(int col) const { return validCol(col) && m_->col(col).hidden; }
    void setColHidden(int col, bool hidden) { m_->setColHidden(col, hidden); }
    CellAlign ColAlignment(int col) const { return validCol(col) ? m_->col(col).align : CellAlign::General; }
    void setColAlignment(int col, CellAlign a) { m_->setColAlign(col, a); }
    CellAlign FixedAlignment(int col) const { return validCol(col) ? m_->col(col).fixedAlign : CellAlign::General; }
    void setFixedAlignment(int col, CellAlign a) { m_->setColFixedAlign(col, a); }
    QString ColFormat(int col) const { return validCol(col) ? m_->col(col).format : QString(); }
    void setColFormat(int col, const QString& format) { m_->setColFormat(col, format); }
    CellType ColDataType(int col) const { return validCol(col) ? m_->col(col).type : CellType::Text; }
    void setColDataType(int col, CellType t) { m_->setColType(col, t); }
    // "a|b|c": the cell takes the chosen text; "#1;text|#2;text": the cell
    // holds the item's number and shows its text.
    QString ColComboList(int col) const { return validCol(col) ? m_->col(col).comboList : QString(); }
    void setColComboList(int col, const QString& list) { m_->setColComboList(col, list); }
    // "##/##/####": digits at "#", other characters as they stand; a
    // position left empty is stored as a blank.
    QString ColEditMask(int col) const { return validCol(col) ? m_->col(col).editMask : QString(); }
    void setColEditMask(int col, const QString& mask) { m_->setColEditMask(col, mask); }
    bool MergeCol(int col) const { return validCol(col) && m_->col(col).merge; }
    void setMergeCol(int col, bool on) { m_->setColMerge(col, on); }
    GridSort ColSort(int col) const { return validCol(col) ? m_->col(col).sort : GridSort::None; }
    void setColSort(int col, GridSort s) { m_->setColSort(col, s); }

    // Rows.
    int RowHeight(int row) const { return validRow(row) ? m_->rowHeight(row) : 0; }
    void setRowHeight(int row, int twips) { m_->setRowHeight(row, twips); }
    bool RowHidden(int row) const { return validRow(row) && m_->row(row).hidden; }
    void setRowHidden(int row, bool hidden) { m_->setRowHidden(row, hidden); }
    bool MergeRow(int row) const { return validRow(row) && m_->row(row).merge; }
    void setMergeRow(int row, bool on) { m_->setRowMerge(row, on); }
    bool IsSubtotal(int row) const { return validRow(row) && m_->row(row).subtotal; }
    // The background of a whole row (under the cells' own); invalid removes it.
    QColor RowBackColor(int row) const { return m_->rowBackColor(row); }
    void setRowBackColor(int row, const QColor& c) { m_->setRowBackColor(row, c); }

    // The whole grid.
    MergeMode MergeCells() const { return m_->props().merge; }
    void setMergeCells(MergeMode mode);
    CellRange MergedRange(int row, int col) const { return m_->mergedRange(row, col); }
    QColor BackColor() const { return m_->props().back; }
    void setBackColor(const QColor& c);
    QColor ForeColor() const { return m_->props().fore; }
    void setForeColor(const QColor& c);
    QColor BackColorFixed() const { return m_->props().backFixed; }
    void setBackColorFixed(const QColor& c);
    QColor ForeColorFixed() const { return m_->props().foreFixed; }
    void setForeColorFixed(const QColor& c);
    QColor BackColorSel() const { return m_->props().backSel; }
    void setBackColorSel(const QColor& c);
    QColor ForeColorSel() const { return m_->props().foreSel; }
    void setForeColorSel(const QColor& c);
    QString FontName() const { return m_->props().fontName; }
    void setFontName(const QString& name);
    double FontSize() const { return m_->props().fontSize; }
    void setFontSize(double points);
    bool FontBold() const { return m_->props().bold; }
    void setFontBold(bool on);
    bool ExtendLastCol() const { return m_->props().extendLastCol; }
    void setExtendLastCol(bool on);
    GridEditable Editable() const { return editable_; }
    void setEditable(GridEditable e) { editable_ = e; }
    // Whether the selected cells are drawn highlighted.
    bool HighLight() const { return highlight_; }
    void setHighLight(bool on);
    // While off the grid is not drawn and cell changes cost no screen work.
    bool Redraw() const { return redraw_; }
    void setRedraw(bool on);
    // A click on a fixed cell sorts the data rows by its column
    // (BeforeSort, AfterSort), alternately ascending and descending.
    bool SortOnHeaderClick() const { return headerSort_; }
    void setSortOnHeaderClick(bool on) { headerSort_ = on; }

    // Sorting and subtotals.
    // All data rows by one column.
    void Sort(GridSort order, int col);
    // Rows row1..row2 by the keys in order; stable (equal rows keep their
    // order). A key of order None sorts by its column's ColSort.
    void Sort(int row1, int row2, const QList<SortKey>& keys);
    // Below each run of data rows with the same text in groupOn, a subtotal
    // row with func of totalOn (in format), the caption in groupOn and the
    // row drawn in the colours and weight given. A second call with the same
    // groupOn fills the rows already there. SubtotalFunc::Clear removes every
    // subtotal row.
    void Subtotal(SubtotalFunc func, int groupOn = -1, int totalOn = -1, const QString& format = QString(),
                  const QColor& backColor = QColor(), const QColor& foreColor = QColor(), bool fontBold = false,
                  const QString& caption = QString());
    // Fits the widths of columns col1..col2 (or the heights of rows
    // row1..row2, all rows by default, from the texts of those columns) to
    // the texts.
    void AutoSize(int col1, int col2, GridAutoSize mode = GridAutoSize::ColWidth, int row1 = 0, int row2 = -1);

    // The current cell and the selection (Row, Col to RowSel, ColSel).
    int Row() const { return row_; }
    void setRow(int row) { moveTo(row, col_); }
    int Col() const { return col_; }
    void setCol(int col) { moveTo(row_, col); }
    int RowSel() const { return rowSel_; }
    int ColSel() const { return colSel_; }
    // Moves the current cell to (row, col) and selects to (rowSel, colSel).
    void Select(int row, int col, int rowSel = -1, int colSel = -1);
    // The first data row shown below the fixed rows.
    int TopRow() const;
    void setTopRow(int row);
    void ShowCell(int row, int col);
    // The selection's shown texts as tab-separated lines.
    QString Clip() const;
    // Puts Clip() on the clipboard.
    void CopySelection() const;

    // Editing.
    void EditCell();
    bool IsEditing() const { return editing_; }
    // The open editor (a line edit or a list), nullptr when none.
    QWidget* EditWindow() const { return editing_ ? editor_.data() : nullptr; }
    // Ends the edit: stores it (after ValidateEdit) or drops it. False when
    // ValidateEdit refused it.
    bool FinishEditing(bool cancel = false);
    QString EditText() const;
    void setEditText(const QString& text);
    // Most characters the editor takes (0 no limit); kept until changed.
    int EditMaxLength() const { return editMaxLength_; }
    void setEditMaxLength(int n);
    int EditSelStart() const;
    void setEditSelStart(int pos);
    int EditSelLength() const;
    void setEditSelLength(int n);
    QString EditSelText() const;
    void setEditSelText(const QString& text);
    // The text the editor would hold with ch typed at its caret (over its
    // selection); empty when no text box is open.
    QString EditTextWith(QChar ch) const;
    // A short note under the cell being edited, or under the current cell,
    // shown for a few seconds: why a key did not reach the cell. A character
    // that a KeyPressEdit handler drops gets a note of its own unless the
    // handler gave one.
    void ShowEditHint(const QString& text);
    // The note shown now, empty when none.
    QString EditHint() const;
    // A digit that would give the editor's number more than `places` digits
    // after the point is dropped (keyAscii := 0) with a note saying so; true
    // when it was.
    bool LimitEditDecimals(int& keyAscii, int places);

    // Mouse.
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }
    GridPointer MousePointer() const { return pointer_; }
    void setMousePointer(GridPointer p);
    void setMouseIcon(const QCursor& c);
    QString ToolTipText() const { return toolTip_; }
    void setToolTipText(const QString& text);

    // The whole-grid file (format above). Windows-style paths, relative ones
    // in the current folder.
    bool SaveGrid(const QString& path) const { return m_->saveFile(path); }
    bool LoadGrid(const QString& path);

    // Printing. The grid prints as shown: visible rows and columns, merged
    // cells, colours and fonts, scaled down to the page width when wider;
    // the fixed rows head every page. StartPage comes before each page is
    // drawn (its handler may set cells, such as the page number),
    // BeforePageBreak for the row a page would end before, GetHeaderRow for
    // an extra heading row (-1 none). Margins in twips.
    // Through the printer dialog (Dialogs.h) when showDialog; false when it
    // was cancelled or nothing printed. A print that writes nothing tells
    // the user why; one written to a PDF file shows the file.
    // The printer dialog's PDF printer writes the file the program proposes
    // for the report (SetGridPrintFileProposal), named by docName, or, when
    // docName is empty, by the title of the nearest window holding the grid
    // (a child window's own, not the main window's around it), a printing
    // window's leading "הדפסת" left out. The program writes the PDF file
    // itself through the data folder's checks (RewriteDevice), never the
    // printer by the name: a link at the name or on its way is refused and
    // told, and nothing is written.
    bool PrintGrid(const QString& docName, bool showDialog, int orientation, int marginLR, int marginTB);
    // Onto a paged device (printer or PDF writer already set up); the pages
    // printed, -1 when the device refused them (a file that cannot be
    // written, a printer that fails).
    int PrintTo(QPagedPaintDevice* device, int marginLR, int marginTB);
    // A4 pages into a PDF file, written as PrintGrid writes its PDF.
    bool PrintToPdf(const QString& path, int orientation, int marginLR, int marginTB);
    // A4 pages as pictures.
    QList<QImage> PrintToImages(int orientation, int marginLR, int marginTB, int dpi = 96);

    using QTableView::edit;

signals:
    void BeforeEdit(int row, int col, bool& cancel);
    void ValidateEdit(int row, int col, bool& cancel);
    void AfterEdit(int row, int col);
    // The editor's text changed (typing, a list item chosen).
    void ChangeEdit();
    void BeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void LeaveCell();
    void EnterCell();
    void AfterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);
    void KeyUp(int& keyCode, int shift);
    void KeyDownEdit(int row, int col, int& keyCode, int shift);
    void KeyPressEdit(int row, int col, int& keyAscii);
    void KeyUpEdit(int row, int col, int& keyCode, int shift);
    void Click();
    void DblClick();
    void MouseDown(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    // A header click is about to sort by col; order None cancels.
    void BeforeSort(int col, GridSort& order);
    void AfterSort(int col, GridSort order);
    // The focus left the grid and its editor.
    void LostFocus();
    // Printing.
    void StartPage(int page, bool& cancel);
    void BeforePageBreak(int row, bool& breakOk);
    void GetHeaderRow(int row, int& headerRow);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void updateGeometries() override;
    void changeEvent(QEvent* e) override;

private:
    friend class VsGridDelegate;
    bool validRow(int r) const { return r >= 0 && r < Rows(); }
    bool validCol(int c) const { return c >= 0 && c < Cols(); }

    // Moves and edits.
    bool moveTo(int row, int col);
    // Tab and Shift+Tab: the next (previous) visible cell outside the fixed
    // rows and columns, on to the next (previous) row at the row's end; the
    // current cell at the grid's end.
    void tabToCell(bool forward);
    void setCurrentRaw(int row, int col);
    void fixCurrent();
    void extendSelection(int row, int col);
    void applySelection();
    bool beginEdit(int cause, QChar firstChar = QChar());
    bool commitEdit();
    void cancelEdit();
    bool toggleCheck(int row, int col);
    QString editorValue() const;
    bool editorKey(QKeyEvent* e);   // a key in the editor; true when consumed
    void editorKeyUp(QKeyEvent* e);
    void stepList(int qtKey);       // Up, Down, Home, End in an open list
    void refusedChar(QChar ch);     // a note for a character a handler dropped
    void editorChanged();
    void deliverChar(QChar ch);     // a character into the editor, through KeyPressEdit
    void pasteIntoCell();           // the paste key outside the editor
    void cutIntoClipboard();        // the cut key outside the editor, its copy made
    // A press or double-click in the editor; true when it was the second
    // click of a double-click whose first click opened the editor.
    bool editorMouse(QEvent* e);
    // The cell edits through its list (and is no check box).
    bool isListCell(int row, int col) const;
    // Drops the open list editor's list down, its mouse watched.
    void showListPopup();
    // A click in the dropped list of the editor; true when it is the rest of
    // the double-click that dropped it (or whose first click did), which the
    // list does not take.
    bool listPopupMouse(QObject* watched, QEvent* e);
    void headerClick(int col);

    // Mouse helpers.
    void trackMouse(const QPoint& viewportPos, QWidget* viewport);
    QPointF twipsOf(const QPoint& viewportPos, QWidget* viewport) const;
    bool fixedViewEvent(QEvent* e);

    // View synchronisation with the model.
    void syncAll();
    void syncColumn(int c);
    void syncRow(int r);
    void syncFixedRows();
    void syncHiddenRows();
    void scheduleSpans();
    void syncSpans();
    void applyPalette();

    // Printing.
    struct PageTarget;
    int renderPages(PageTarget& target, int marginLR, int marginTB);

    VsGridModel* m_;
    VsGridFixedModel* fixedModel_;
    QTableView* fixed_;
    VsGridDelegate* delegate_;

    int row_ = -1, col_ = 0, rowSel_ = -1, colSel_ = 0;
    int moveDepth_ = 0;
    bool committing_ = false;
    bool internalCurrent_ = false;

    GridEditable editable_ = GridEditable::None;
    bool editing_ = false;
    QPersistentModelIndex editIndex_;
    QPointer<QWidget> editor_;
    bool allowQtEdit_ = false;
    bool initEditor_ = false;
    QString initText_;
    int editMaxLength_ = 0;
    int editDepth_ = 0;
    QLabel* editHint_ = nullptr;
    int hintRow_ = -1, hintCol_ = -1; // the cell the shown note is of
    bool hintGiven_ = false; // ShowEditHint ran while a key was handled

    bool highlight_ = true;
    bool redraw_ = true;
    bool headerSort_ = false;
    int headerSortCol_ = -1;
    bool headerSortDescending_ = false;

    int mouseRow_ = -1, mouseCol_ = -1;
    int pressRow_ = -1, pressCol_ = -1;
    bool pressWasCurrent_ = false, dragSelecting_ = false, afterDoubleClick_ = false;
    // Since the click that opened the editor, while a second click would
    // still make a double-click of it; where that click was (global).
    QElapsedTimer clickEditTimer_;
    QPoint clickEditPos_;
    // The dropped list has taken a press (or the double-click) of a
    // double-click: the release that ends it is the list's to drop.
    bool listClickPending_ = false;
    GridPointer pointer_ = GridPointer::Default;
    QCursor mouseIcon_;
    QString toolTip_;

    bool spansPending_ = false;
    bool headerFrozen_ = false, headerUpdates_ = true;
    bool viewHidden_ = false, viewSized_ = false;
    int fixedHeight_ = 0;
    int viewFixed_ = 0; // rows the main view hides as fixed
    int keyDepth_ = 0;
    QMetaObject::Connection focusConnection_;
};

// Where the printer dialog's PDF printer writes a grid's print: a program
// path (C:\...) for the report's name, or empty for the dialog's own choice.
using GridPrintFileProposal = QString (*)(const QString& reportName);
void SetGridPrintFileProposal(GridPrintFileProposal proposal);

} // namespace kem
