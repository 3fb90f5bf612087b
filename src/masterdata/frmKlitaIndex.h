#pragma once
// The income and expense index editor frmKlitaIndex: one grid row per
// account of <gIndPath>ind, written to its record when the user leaves the
// row; with gIndPrintMode it is the display-and-print view of the index.
//
// The rules of the editor are plain functions below, so that they can be
// used and tested apart from the window; the grid and the controls around
// it are shared with the index viewer frmTezoogatIndex (IndexGrid.h).
#include <cstdint>

#include <QSet>
#include <QString>
#include <QWidget>

#include "masterdata/IndexGrid.h"
#include "shared/records.h"

namespace kem {

// ---- Rules of the editor -------------------------------------------------
// The report group an account of this type gets; empty for a type that
// gives none (then the group is left as it is).
QString ReportGroupOfType(const QString& type);
// Repairs a report group outside 1..5 and 9 from the type; true when the
// record changed.
bool RepairReportGroup(RecInd& rec);
// The report group of a row whose type changed from oldType to newType: the
// group of the new type while the row holds the group of its old type (as a
// new row does) or no group of the list; a group the user chose stays.
QString ReportGroupAfterTypeChange(const QString& oldType, const QString& newType, const QString& group);

// The VAT rule of a typed rate: 17 in 2012 becomes 16, in 2015 18.
struct VatRateCorrection {
    bool corrected = false;
    QString text;    // the cell's new text
    QString message; // what the user is told
};
VatRateCorrection CheckTypedVatRate(int taxYear, double rate);

// Whether a form-6111 code suits an account of this type, and the message
// for one that does not.
bool Kod6111FitsType(int type, int code);
QString Kod6111MismatchMessage(int type);

QString DuplicateCodeMessage(const QString& rowNumber, const QString& otherNumber);
// The question at the close of a window whose row holds what was typed
// without its code (such a row is never written).
QString RowWithoutCodeQuestion(const QString& rowNumber);
QString AdvancesOnlyMessage();

// The cells of one grid row.
struct IndexRow {
    std::int32_t record = 0;
    QString type, code, name, vat, coefficient;
    bool advances = false;
    QString kod6111, group;
    // A new account not written yet: it takes the next record number of the
    // index when it is written (other stations add accounts too).
    bool added = false;
};

// Writes the row into record n = row.record: the fields the row holds over
// what the record held, the defaults of a new account when n is above the
// load count; a type other than 1 and 5 loses the advances mark. An added
// row is appended under the index's lock and row.record becomes the number
// it got (added is then cleared). gIndCount is recounted. Returns the
// advances mark written.
bool SaveIndexRow(IndexRow& row, std::int32_t loadCount);
// Writes a picked form-6111 code into record n at once.
void SaveKod6111(std::int32_t n, std::int16_t code, std::int32_t loadCount);

// ---- The window ------------------------------------------------------------
class frmKlitaIndex : public QWidget, private IndexWindowControls {
    Q_OBJECT
public:
    explicit frmKlitaIndex(QWidget* parent = nullptr);
    ~frmKlitaIndex() override;

    // Opens the editor as a child window of the main window, without
    // waiting. The caller has opened the index (OpenFileInd) and set
    // gIndPrintMode for the display-and-print view.
    static frmKlitaIndex* Open();

    VsGrid* grid() const { return VsI; }
    std::int32_t loadCount() const { return loadCount_; }
    bool rowCheckFailed() const { return rowCheck_; }

    // Handlers, public for callers that act as the user would.
    void EnterStep();
    void PickKod6111();
    void Print();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void load();
    int dataRows() const;
    IndexRow rowAt(int row) const;
    bool duplicateCheck(int row);
    void saveRow(int row);
    // The row's save, a file error told in the window's words (the row
    // stays as typed, to be written when left or at the close); with
    // `closing`, asks whether to keep the window open for it. False when
    // it was not saved.
    bool saveRowOrTell(int row, bool closing = false);
    void onBeforeEdit(int row, int col, bool& cancel);
    void onAfterEdit(int row, int col);
    // A typed form-6111 code that does not serve the tax year is refused:
    // the cell gets back what it held and stays the current one.
    void checkTypedKod6111(int row, int col);
    // The first row holding what was typed without its code, which no save
    // writes; -1 when there is none.
    int rowWithoutCode() const;
    void onBeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void onAfterRowColChange(int oldRow, int oldCol, int newRow, int newCol);

    // Adds an empty row for a new account; its number is the one it will
    // likely get, and it takes its real one when it is written.
    void addNewRow();

    std::int32_t loadCount_ = 0;
    QSet<int> newRows_; // rows of new accounts not written yet
    bool rowCheck_ = false;
    bool vatCorrected_ = false;
    QString typeBeforeEdit_; // the row's type when its type cell was opened
    QString kod6111BeforeEdit_; // the form-6111 cell when it was opened
    bool closed_ = false;
};

} // namespace kem
