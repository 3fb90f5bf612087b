#pragma once
// The pick lists of the customer index: one grid file per account class
// ("gcust", "gsapak", "gbank", "gashrai", "gmazan" after gIndPath), each a
// ten-column grid saved whole by the grid control. The chooser shows a list
// by loading its file; the lists are built from the index by
// BuildChooseGrids and kept in step by the customer card.
#include <cstdint>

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

// Writes the list file of the kind from the index (kind 4: all five lists);
// nothing when the index is empty or the kind has no list.
void WriteChooseGrids(int kind);
// BuildChooseGrids: WriteChooseGrids of gLakoachKind with the hourglass and
// gChooseGridsBuilt set; then closes the chooser when it is open and brings
// the main menus back. Nothing at all for an empty index.
void BuildChooseGrids();

// A new account saved by the customer card goes into the kind's list file
// (the whole list is built when the file is missing).
void AddToPickList(int kind, const RecLkh& rec, std::int32_t recNo);
// A save of an account by any window keeps every list in step with it,
// whatever the kind the window works on: a new account (before null) goes
// into each list it belongs in; for an account that was there before, each
// list it leaves, joins or whose row of it changes (its group, its cut, a
// shown field) is written again from the index. `before` is the record as
// stored when the save read it again.
void KeepPickListsInStep(const RecLkh* before, const RecLkh& after, std::int32_t recNo);
// The card closes after a save: the kind's list is deleted and built again.
void RebuildPickListOfKind(int kind);

// The off-screen work grid with the pick-list layout (gChooseWorkGrid),
// made on first use and kept until the program ends.
VsGridModel& ChooseWorkGrid();
// The chooser registers how BuildChooseGrids closes it when it is open.
void SetChooserCloser(void (*close)());

// Registers BuildChooseGrids with the opening of a business file and year.
void RegisterMasterDataHooks();

} // namespace kem
