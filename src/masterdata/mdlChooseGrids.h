#pragma once
// The pick lists of the customer index: one grid file per account class
// ("gcust", "gsapak", "gbank", "gashrai", "gmazan" after gIndPath), each a
// ten-column grid saved whole by the grid control. The chooser shows a list
// by loading its file; the lists are built from the index by
// BuildChooseGrids and kept in step by the customer card.
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

namespace kem {

class VsGridModel;
struct RecLkh;

// Columns of a pick list.
enum ChooseGridColumn : int {
    kColShamLakoha = 0,   // name
    kColKodLakoha = 1,    // code
    kColSiduri = 2,       // account number
    kColStreet = 3,       // street and house number
    kColTown = 4,         // town and zip
    kColKvuza = 5,        // group
    kColMaftehKfula = 6,  // double-entry key (hidden)
    kColTel = 7,
    kColMail = 8,
    kColHatach = 9,       // cut number (hidden)
};
inline constexpr int kChooseGridCols = 10;

// "gcust" .. "gmazan" for kinds 0, 1, 2, 3 and 5; empty for any other kind.
QString ChooseGridName(int kind);
// The path of the kind's list (gGridFileCust .. gGridFileMazan, which are
// gIndPath followed by the name); empty for a kind without a list.
QString ChooseGridFile(int kind);

// Ten columns with their keys, headers, widths, alignments and hidden
// state, and one fixed header row; no data rows.
void SetupChooseGridLayout(VsGridModel& grid);
// The ten cells of an account's row, written cell by cell.
QStringList ChooseGridCells(const RecLkh& rec, std::int32_t recNo);
// The tab-separated row text of an account (columns 0..8).
QString ChooseGridRowText(const RecLkh& rec, std::int32_t recNo);
// Whether an account of this group and cut belongs in the kind's list, by
// the year setting that leaves out accounts with cut 99.
bool BelongsToChooseGrid(int kind, int group, int cut);

// What became of a write of pick lists. A list that could not be written
// (its lock could not be had, the disk refused the file) is not written at
// all and is marked to be built again from the index: its file is removed,
// and this program builds it before it is shown. `why` says what stopped
// the write, as the user is told it; `markFailed`: a list left behind could
// not be removed either (the next entry into the year builds it).
struct PickListWrite {
    std::vector<int> notWritten;
    QString why;
    bool markFailed = false;
    bool ok() const { return notWritten.empty(); }
    void add(const PickListWrite& other);
};

// The lists are written, whole, by one station at a time: every writer
// holds a record lock of the lock file "glock" beside them (gIndPath
// followed by "glock") from its read of the index or of a list to the
// replacement of the list, so that no station replaces a list with one
// older than the index it read. A writer that cannot take the lock within
// the wait (another station keeps it, the file cannot be opened, the drive
// keeps no record locks) writes nothing.
QString PickListLockFile();
inline constexpr int kPickListLockWaitMs = 10000;
// Tests: how long a writer waits for the lock (0: the default).
void SetPickListLockWaitForTests(int ms);

// Writes the list file of the kind from the index (kind 4: all five lists);
// nothing when the index is empty or the kind has no list.
PickListWrite WriteChooseGrids(int kind);
// BuildChooseGrids: WriteChooseGrids of gLakoachKind with the hourglass and
// gChooseGridsBuilt set; then closes the chooser when it is open and brings
// the main menus back. Nothing at all for an empty index.
PickListWrite BuildChooseGrids();

// A save of an account by any window keeps every list in step with it,
// whatever the kind the window works on: under the lists' lock the account
// is read again from the index, its row leaves each list it was in and
// goes, in record order, into each list it belongs in now. `before` is the
// record as stored when the save read it again (null for a new account).
// A list that is missing or marked is built whole from the index.
PickListWrite KeepPickListsInStep(const RecLkh* before, const RecLkh& after, std::int32_t recNo);
// The card closes after a save: the kind's list is built again.
PickListWrite RebuildPickListOfKind(int kind);

// The lists that do not hold what the index gives them (a row missing,
// extra, in the wrong list or out of date; a list that cannot be read; one
// marked), in the order of a build of the whole index. A missing list is in
// step when the index gives it no row. Throws FileError when the index
// cannot be read.
std::vector<int> PickListsOutOfStep();
// At the entry into a business file and year: every list out of step is
// built again; when one cannot be, the user is told.
void BringPickListsInStep();
// The kind's list into `grid` for the chooser: built from the index first
// when it is marked, missing while the index has accounts, or cannot be
// read; shown from the index even when that build could not be written.
void LoadPickList(int kind, VsGridModel& grid);

// The text told when lists were not written: the account saved (or not),
// which lists, why, and that they will be built again.
QString PickListsNotWrittenText(const PickListWrite& w, bool accountSaved);
// "לקוחות", "ספקים/קבלני משנה" .. "סעיפי מאזן" of a list's kind.
QString PickListWord(int kind);

// The off-screen work grid with the pick-list layout (gChooseWorkGrid),
// made on first use and kept until the program ends.
VsGridModel& ChooseWorkGrid();
// The chooser registers how BuildChooseGrids closes it when it is open.
void SetChooserCloser(void (*close)());

// Registers BringPickListsInStep with the opening of a business file and year.
void RegisterMasterDataHooks();

} // namespace kem
