#pragma once
// The income and expense journal window frmTakTash: the movements of one
// entry month typed into the grid VsT, each row written into the journal
// (<gIndPath>klt) when the cursor leaves it; the choice of a new entry month,
// which locks every earlier movement; the month's totals by account type;
// moving through the grid; the frame that asks for an invoice's allocation
// number while a row is saved.
//
// The rules of a line live in plain functions (JournalLine.h,
// JournalLineCheck.h, Hakzaa.h); the window reads the grid into lines and
// back, moves the cursor and shows the frames.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QWidget>

#include "journal/Hakzaa.h"
#include "journal/JournalLine.h"
#include "journal/SideEntries.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kem {

class RunMarkNotHere;
struct TransferRun;
struct TransferMarkLine;
struct RunPlan;
struct TransferTally;
class RunMark;

class FileError;
class ProgressBar;
class VsGrid;

class frmTakTash : public QWidget {
    Q_OBJECT
public:
    explicit frmTakTash(QWidget* parent = nullptr);
    ~frmTakTash() override;

    // Loads the window and shows it as a child window of the main window,
    // without waiting. The caller has opened the index, the journal and the
    // month and VAT control file. nullptr when the load closed the window.
    static frmTakTash* Open();
    // The journal window now open, or nullptr.
    static frmTakTash* current();
    // The side entries, by the words their windows tell of them.
    enum class SideEntry { None, Double, Salary, Charges };

    // The load of the window (also run by Open()).
    void Load();
    bool closedByProgram() const { return closed_; }

    // ---- Controls and state, for the callers that act as the user would ----
    VsGrid* grid() const { return VsT; }
    QListWidget* monthList() const { return lstHodeshKlita; }
    QGroupBox* hakzaaFrame() const { return Fra4; }
    QLineEdit* hakzaaBox() const { return txtMisparHakzaa; }
    QLineEdit* tnuaBox() const { return txtTnua; }
    ProgressBar* progress() const { return Prg1; }
    bool fillingGrid() const { return FillingGrid; }
    bool rowCheckFailed() const { return RowCheckFailed; }
    bool skipDateChecks() const { return SkipDateChecks; }
    bool newMonthPending() const { return NewMonthPending; }
    // The month's totals as the labels show them: including VAT by account
    // type 1..7, VAT by type 1..4.
    QString totalKollelText(int type) const;
    QString totalMamText(int type) const;

    // The grid column of a key.
    int col(JournalCol c) const { return cols_[std::size_t(c)]; }
    // A grid row as a line, and a line into a grid row.
    JournalLine lineAt(int row) const;
    void putLine(int row, const JournalLine& line);
    int lastRow() const;

    // ---- Operations -----------------------------------------------------------
    void lstHodeshKlitaClick(int index);
    void LoadMonthFirstRecord();
    void MarkMonthStartRow();
    void LoadKltIntoGrid();
    // Appends the blank new row; the cursor moves onto it (which saves the
    // row it leaves) unless moveCursor is false.
    void AddNewGridRow(bool moveCursor = true);
    void ShowMonthTotals();
    // The row save after a completed move of the cursor.
    void SaveKltRow(int oldRow, int oldCol, int newRow, int newCol);
    // The line check of row RowToCheck; sets RowCheckFailed.
    void CheckKltRow(int rowToCheck);
    // The untransferred movements of issued documents up to the entry
    // month (with RetransferMonth every movement of the entry month) become
    // journal lines, each saved as the cursor moves on, and are marked
    // transferred once their lines are written. A line the journal holds
    // already (written by a transfer cut off before the mark, or by
    // another station) is not written again. Each run is noted before it
    // writes (TransferMarkPath); the movements are written in groups, each
    // recorded before its lines are written and let go only once the
    // journal and the movements are flushed for it; a run of this station
    // cut off before is finished first. A file error is told (how far the
    // run came, and what finishes it), never thrown.
    void TransferTnaToJournal();

    // Navigation buttons and the row-number box.
    void cmdFindTnuaClick();
    void txtTnuaKeyPress(int& keyAscii);
    void cmdLineOneClick();
    void cmdStartHodeshClick();
    void cmdSofHodeshClick();

    // The allocation-number frame.
    void cmdIshoorMisparHakzaaClick();
    void cmdBitulMisparHakzaaClick();

    // Editing the grid: the Enter step and the handlers of the grid's
    // events, public for the callers that act as the user would.
    void JournalEnterKey();
    void ClickJournalGrid();
    void DblClickJournalGrid();
    void KeyDownJournalGrid(int& keyCode, int shift);
    void KeyPressJournalGrid(int& keyAscii);
    void KeyUpJournalGrid(int& keyCode, int shift);
    void MouseDownJournalGrid(int button, int shift, int row, int col);
    void MouseMoveJournalGrid(int row, int col);
    void KeyPressEditJournal(int col, int& keyAscii);
    void KeyDownEditJournal(int row, int col, int& keyCode, int shift);
    void AfterEditJournalCell(int row, int col);
    // The VAT inside gSchoomKollelMam for gChosenIndAccount on `row`:
    // gSchoomMam.
    void ComputeRowVat(int row);

    // The reversal frame.
    QGroupBox* stornoFrame() const { return Fra3; }
    QLineEdit* stornoBox() const { return txtShooratStorno; }
    void cmdIshoorStornoClick();
    void cmdIBitulStornoClick();

    // The double entry between balance accounts (Fra1).
    QGroupBox* doubleEntryFrame() const { return Fra1; }
    void OpenDoubleEntry();
    void cboSoogIndexClick(int side, int index);
    void cmdIshoorClick();
    void cmdBitulClick();
    // The salary voucher (Fra2).
    QGroupBox* salaryFrame() const { return Fra2; }
    VsGrid* salaryGrid() const { return vsMs; }
    void OpenSalaryVoucher();
    void cmdIshoor1Click();
    void cmdBitul1Click();
    // The salary voucher's own lines: edited in place while on.
    void cmdShurotMsClick();
    void cmdShoraHadashaClick();
    // The monthly tariff charges.
    void cmdHiuvHodshiClick();
    void cmdBdikatKfilutAshozaotClick();

    // The buttons beside the grid.
    void cmdIndexCustClick();
    void cmdIndexS_KMClick();
    void cmdIndexBankClick();
    void cmdAshraiClick();
    void cmdIndexRVClick();
    void cmdLakuaHadashClick();
    void cmdSapakHadashClick();
    void cmdZevaRekaClick();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // One transfer of TransferTnaToJournal; `tally` tells how far it came.
    // Throws FileError.
    // `finishing`: the line of a mark left by a transfer cut off that this
    // run finishes.
    void transferRun(const TransferRun& run, TransferTally& tally, const TransferMarkLine* finishing = nullptr);
    // Under the transfer's locks: the lines of a group of movements (each
    // movement with the lines the journal lacks) written as one recorded run
    // (TransferLinesMarkPath), each through the row save, each movement
    // marked transferred after its lines; then the journal and the
    // movements flushed, `finished` called, and only then the run settled.
    using TransferGroup = std::vector<std::pair<std::int32_t, std::vector<JournalLine>>>;
    void writeTransferLines(const TransferGroup& group, int entryMonth, TransferTally& tally, int* lineRow,
                            const std::function<void()>& finished = {});
    // Under the transfer's locks: a run of lines left unfinished (a
    // transfer cut off, of any station) is finished from what it recorded,
    // in its own entry month: one of another month than `entryMonth` with
    // lines still to write is left as it is (RunMarkNotHere). Its
    // movements are marked, the journal and the movements flushed,
    // `finished` called with each movement and the record's plan, and the
    // record let go; returns the movements finished (none: nothing was
    // left). `direct`: the lines are appended as records of the record's
    // month, not through the grid (the grid may show no month).
    std::vector<std::int32_t> finishTransferLines(int entryMonth, TransferTally& tally, int* lineRow,
                                                  const std::function<void(std::int32_t, const RunPlan&)>& finished = {},
                                                  bool direct = false);
    // The recorded lines [from, to) appended through the row save (or, when
    // `direct`, as records of entry month `month`) as run `run` of `mark`;
    // a failure records the count reached.
    void appendRecordedLines(RunMark& mark, std::uint64_t run, const std::vector<JournalLine>& lines, int from, int to,
                             TransferTally& tally, int* lineRow, bool direct = false, int month = 0);
    // Before a new entry month is opened: the lines of a movement whose
    // transfer was cut off in the month the journal's end is in are
    // finished there first (told); false (told) when that failed and the
    // month is not to be changed.
    bool finishTransferLinesBeforeMonth(int chosen);
    void build();
    void setUpGrid();
    void placeControls();
    void setTitle();
    void showReminders(int month);
    void showMonthList(int firstMonth, int heightTwips);
    void enableControls(bool on);
    void paintRows(int row1, int row2, const QColor& colour);
    void paintDraftRows();
    int monthStartRow() const;
    bool gridStartsAtMonth() const;
    void scrollToMonthEnd();
    void placeCursor(int row, JournalCol c);
    void focusGrid();
    void showHakzaaFrame(const RecKlt& rec);
    // A row not yet written into the journal (the new rows at the end).
    bool isUnsavedRow(int row) const;
    int unsavedRowsAtEnd() const;
    // Writes grid row `row` into the journal: an unsaved row is appended as
    // the next record of the file and shows the number it got; any other
    // row rewrites its own record (only the fields of a permanent record
    // that the save owns). With `allocation`, that allocation number is
    // stored. Leaves the record in gRecKlt; returns its number.
    std::int32_t writeRow(int row, const QString* allocation);
    // Rows of the journal records first..last, written into the grid's rows
    // from `row` on (which exist).
    void fillRowsFromKlt(std::int32_t first, std::int32_t last, int row, bool fromMonth, bool showProgress);
    // After a new row was appended: the records other stations appended
    // before it are shown above it.
    void showRowsOfOtherStations(int savedRow);
    // Ends the allocation frame: the row written (with the number typed when
    // `store`). A write that fails is told and keeps the frame (true: the
    // frame is done); on `closing` the user is asked whether to give the
    // row up.
    bool finishHakzaa(bool store, bool closing = false);
    // The row save of a move, a file error told in the window's words (the
    // row stays as typed and not saved); false when it was not saved.
    bool saveRowOrTell(int oldRow, int oldCol, int newRow, int newCol);
    // A row that could not be saved as the window closes: asks whether to
    // keep the window open for it (true) or to close without it.
    bool keepOpenForUnsavedRow(const FileError& e);
    void RegisterLineAllocation(const QString& typed);
    void dropUnfinishedRow(int row);
    bool activationCheck();
    void transferIfAny();
    // A filled line into the grid's last row, saved as leaving the row
    // saves it, and the next new row after it (the cursor stays).
    void appendSavedLine(JournalLine line);
    // The line check of every line of a side entry; false at the first
    // refusal (told to the user).
    bool checkEntryLines(std::vector<JournalLine>& lines, bool askDates);
    // Checks all the lines of a side entry, then posts them as one run of
    // the journal (shared/journalrun.h); a run stopped part way is told in
    // the entry's words and kept for the entry's next confirm, which
    // finishes it. False when nothing is posted now.
    bool postEntryLines(std::vector<JournalLine> lines, bool askDates, SideEntry entry);
    // The entry's own run stopped before, finished now: Done (it is whole,
    // the caller closes its frame), Stopped (told again), or None.
    enum class StoppedRun { None, Done, Stopped };
    StoppedRun finishStoppedEntry(SideEntry entry);
    // Before a new entry month locks the journal: a run of several lines
    // left unfinished is finished into its own month first; false (told)
    // when it cannot be, and the month is not changed.
    // A run of a station still at work waits (the month is not changed);
    // one that is not this journal's to finish (its year, kind, or a month
    // other than `chosen`) is named, and given up with the user's word.
    bool finishJournalRunBeforeMonth(int chosen);
    // Once the month chosen is open: a run of that month left unfinished.
    void finishJournalRunOfNewMonth();
    // A run mark not to be finished here now, met by an entry: told (a
    // station at work: false, nothing written), or named with its repair,
    // given up with the user's word (true: the entry may be posted).
    bool runMarkNotHere(const RunMarkNotHere& n, SideEntry entry);
    // A run of the entry that stopped (run 0: given up, nothing written).
    void tellEntryStopped(SideEntry entry, const FileError& e, std::uint64_t run, int items);
    // The lines of a run now in the journal, shown in the grid's rows at
    // their records.
    void showPostedLines(const std::vector<JournalLine>& lines, const std::vector<std::int32_t>& places);
    void showFinishedRun(std::uint64_t run, const std::vector<std::int32_t>& places);
    void clearStoppedRun();
    void centreFrame(QGroupBox* frame, int widthTwips, int heightTwips);
    void buildFrames();
    void showSalaryLines();
    void readSalaryLines();
    void salaryTotals();
    void onSalaryBeforeEdit(int row, int col, bool& cancel);
    void onSalaryAfterEdit(int row, int col);

    // Grid events.
    void onBeforeEdit(int row, int col, bool& cancel);
    void onBeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void onAfterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void enterFromEditor();
    void setMarkFromAccount(int row);
    int chooserKindOfRow(int row) const;
    void chooseCustomer(int row, int firstLetter);
    void fillFromAccount(int row, std::int32_t account, bool nameIfEmpty);
    void moveToNextRow(int row);
    void openNewCustomerCard(int kind, const QString& kindText);
    QString aboveText(int row, JournalCol c) const;

    // Controls.
    VsGrid* VsT = nullptr;
    QListWidget* lstHodeshKlita = nullptr;
    std::vector<QLabel*> lblSachHodesh;      // 0..7
    std::vector<QLabel*> lblSchoomKollelMam; // 1..7 (0 unused)
    std::vector<QLabel*> lblSchoomMam;       // 1..4 (0 unused)
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* txtTnua = nullptr;
    QPushButton* cmdFindTnua = nullptr;
    QPushButton* cmdLineOne = nullptr;
    QPushButton* cmdStartHodesh = nullptr;
    QPushButton* cmdSofHodesh = nullptr;
    ProgressBar* Prg1 = nullptr;
    QGroupBox* Fra4 = nullptr;
    QLabel* lblHakzaa = nullptr;
    QLineEdit* txtMisparHakzaa = nullptr;
    QPushButton* cmdIshoorMisparHakzaa = nullptr;
    QPushButton* cmdBitulMisparHakzaa = nullptr;
    QGroupBox* Fra3 = nullptr;
    QLabel* lblStorno = nullptr;
    QLineEdit* txtShooratStorno = nullptr;
    QPushButton* cmdIshoorStorno = nullptr;
    QPushButton* cmdIBitulStorno = nullptr;
    QPushButton* cmdIndexCust = nullptr;
    QPushButton* cmdIndexS_KM = nullptr;
    QPushButton* cmdIndexBank = nullptr;
    QPushButton* cmdAshrai = nullptr;
    QPushButton* cmdIndexRV = nullptr;
    QPushButton* cmdLakuaHadash = nullptr;
    QPushButton* cmdSapakHadash = nullptr;
    QPushButton* cmdZevaReka = nullptr;
    QPushButton* cmdHiuvHodshi = nullptr;
    QPushButton* cmdBdikatKfilutAshozaot = nullptr;
    QGroupBox* Fra1 = nullptr;
    QLineEdit* txtYom = nullptr;
    QLineEdit* txtHodesh = nullptr;
    QLineEdit* txtShana = nullptr;
    QLineEdit* txtPratim = nullptr;
    QLineEdit* txtAsmachta = nullptr;
    QLineEdit* txtSchoom = nullptr;
    QComboBox* cboSoogIndex[2] = {};
    QLabel* lblMisparHeshbon[2] = {};
    QLabel* lblShamHeshbon[2] = {};
    QPushButton* cmdIshoor = nullptr;
    QPushButton* cmdBitul = nullptr;
    QGroupBox* Fra2 = nullptr;
    VsGrid* vsMs = nullptr;
    QLabel* lblHova = nullptr;
    QLabel* lblZchoot = nullptr;
    QPushButton* cmdIshoor1 = nullptr;
    QPushButton* cmdBitul1 = nullptr;
    QPushButton* cmdShurotMs = nullptr;
    QPushButton* cmdShoraHadasha = nullptr;
    bool salaryEditing_ = false;

    std::int32_t cols_[kJournalCols] = {};

    // Form-level state.
    bool LoadingForm = false;
    bool FillingGrid = false;
    bool NewMonthPending = false;
    bool ShibushShown = false;
    bool TransferRunning = false;
    // Lines saved as one entry: the journal is flushed once, after the last.
    bool SavingEntryLines = false;
    bool RowCheckFailed = false;
    bool SkipDateChecks = false;
    bool RetransferMonth = false;
    int HakzaaOldRow = 0;
    int HakzaaNewRow = 0;
    // The invoice of the line whose save waits for the frame (its kind and
    // number); kind 0 for a line of no invoice.
    int HakzaaInvoiceKindPending = 0;
    std::int32_t HakzaaInvoicePending = 0;
    // The unfinished new row refused once: leaving it again drops its text.
    int unfinishedRow_ = -1;
    bool shiftingRows_ = false; // the cursor follows its row down (showRowsOfOtherStations)
    std::vector<SalaryLine> salaryLines_;  // the voucher's lines as kept
    // The last run of a side entry that stopped part way: its lines, and
    // the entry whose next confirm finishes it (None once the entry was
    // opened afresh; the run is then finished by the journal's next run).
    std::uint64_t stoppedRun_ = 0;
    SideEntry stoppedRunEntry_ = SideEntry::None;
    std::vector<JournalLine> stoppedRunLines_;
    std::vector<std::int32_t> stoppedRunPlaces_; // of its lines written before it stopped
    std::vector<QByteArray> stoppedRunItems_;    // its records, as the run recorded them
    std::int32_t stoppedRunFirst_ = 0;           // where it began to append
    // An after-edit rule moved the cursor on itself.
    bool afterEditMoved_ = false;
    double monthTotalsKollel_[8] = {};
    double monthTotalsMam_[5] = {};
    bool closed_ = false;
};

} // namespace kem
