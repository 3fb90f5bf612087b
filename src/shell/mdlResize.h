#pragma once
// Window layouts the user changed: the size and place of a work window and
// of its controls, and the column widths of its grids, kept in resize.rsz
// in the working folder, one record per layout window. The window's handlers
// call the five operations (ApplyFormSize at load and activation,
// ResizeControls on resize, SaveFormSize at unload, EndFormResize when it
// stops being current, StepFormSize from the change-size window); the
// protocol helpers further down do the whole round for a window.
//
// Controls of a window are its widgets counted from 0, each parent's in the
// order of their names (unnamed ones after, as the parent holds them), depth
// first: every widget below the window except the inner parts of composite
// controls (only plain widgets, frames and group boxes are looked into).
// Which take part:
//  - a line (a QFrame drawn as a horizontal or vertical line): X1, Y1, X2, Y2;
//  - menus, widgets tagged "dontresize" (property "tag") and widgets that a
//    layout of their parent places: never (they keep their index);
//  - every other control: Left, Top, Width, Height; combo boxes and check
//    boxes keep their designed height, labels their width when scaled;
//  - grids (VsGrid) also keep their column widths, unless tagged
//    "dontresize1"; a grid placed by a layout keeps its column widths only.
// The record holds 151 controls, 6 grids and 21 columns of each; controls,
// grids and columns past those stay as designed.
//
// Records of this program carry the signature kResizeSignature in their
// first reserved field. A record without it (written by another program, or
// never written) counts as blank: its numbers are never applied, and the
// next save starts it afresh.
#include <cstdint>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/FixedText.h"
#include "platform/RecordFile.h"
#include "shell/globals.h"

namespace kem {

inline constexpr int kResizeRecordLength = 4576;
inline constexpr int kResizeRecordCount = 96;
inline constexpr int kResizeMaxControls = 151;
inline constexpr int kResizeMaxGrids = 6;
inline constexpr int kResizeMaxColumns = 21;
inline constexpr float kResizeStep = 50.0f; // twips per key of the change-size window
inline const QString kResizeFileName = QStringLiteral("resize.rsz");
// Records written while controls were counted in stacking order carry
// "KEM-RSZ-01": they count as blank.
inline const QString kResizeSignature = QStringLiteral("KEM-RSZ-02");

#pragma pack(push, 1)
// One window's layout; every size and place in twips.
struct RecResize {
    float formLeft;                                   // 0
    float formTop;                                    // 4
    float formWidth;                                  // 8
    float formHeight;                                 // 12
    float ctlLeft[kResizeMaxControls];                // 16   X1 of a line
    float ctlTop[kResizeMaxControls];                 // 620  Y1 of a line
    float ctlWidth[kResizeMaxControls];               // 1224
    float ctlHeight[kResizeMaxControls];              // 1828
    float ctlX2[kResizeMaxControls];                  // 2432 lines only
    float ctlY2[kResizeMaxControls];                  // 3036 lines only
    FixedText<10> reserved[6];                        // 3640 [0] the signature
    float colWidth[kResizeMaxColumns][kResizeMaxGrids]; // 3700 [column][grid slot - 1]
    FixedText<372> filler;                            // 4204
};
#pragma pack(pop)
static_assert(sizeof(RecResize) == kResizeRecordLength);

// Zeros in every number, blanks in every text.
RecResize BlankResizeRecord();
// Carries this program's signature and a window width and height above 0.
bool ResizeRecordHoldsLayout(const RecResize& rec);

// Record numbers of the layout windows by window name; 0 for other windows.
int LayoutRecordNumber(const QString& formName);

// ---- Shared state -----------------------------------------------------------
extern QPointer<QWidget> gResizeForm; // the current layout window, or none
extern int gResizeFormNo;             // its record number
extern bool gResizeReady;             // its layout is applied; resizing scales
extern bool gFormSizeStored;          // its layout was written (or thrown away)
// gMainClosing (shell/globals.h): the main window is closing, nothing is written.
extern RecordFile gResizeFile;        // resize.rsz; handle 0 while closed
extern RecResize gRecResize;          // the record buffer

// ---- The five operations ---------------------------------------------------
// Opens resize.rsz again (96 blank records when empty) and applies record
// gResizeFormNo to gResizeForm, or takes the present layout as the base when
// the record is blank.
void ApplyFormSize();
// Scales the controls of gResizeForm to its present inner size, always from
// the base values. Nothing while the file is closed or the window minimised.
void ResizeControls();
// Writes the present layout of gResizeForm into its record; sets
// gFormSizeStored. Nothing without a current window, while the main window
// closes, or when the record cannot be read.
void SaveFormSize();
// No current layout window any more; the file is closed.
void EndFormResize();
// "1" wider, "2" narrower, "3" higher, "4" lower by 50 twips, centred again;
// other keys and every failure do nothing.
void StepFormSize(int keyAscii);

// ---- The protocol of a layout window ------------------------------------------
// Load: the window becomes current and its layout is applied.
void LayoutFormLoad(QWidget* window, int recordNo);
// Activation: the window becomes current unless it is already.
void LayoutFormActivate(QWidget* window, int recordNo);
// Resize: the controls follow while the window is current and ready.
void LayoutFormResize(QWidget* window);
// Unload (the window has accepted to close, or a window that stores the
// current layout at its unload): stores the current layout unless it was
// stored; a closing current window stops being current.
void LayoutFormUnload(QWidget* window);
// Runs load (at the first show, when the window sits in its frame),
// activation and resize for the window by itself. Its close handler still
// calls LayoutFormUnload once it accepts to close. A second call for the same
// window does nothing.
void AttachFormLayout(QWidget* window, int recordNo);

// ---- Geometry in twips ---------------------------------------------------------
// The widget that carries a window's outer place and size: its MDI frame
// when it has one, else the window itself.
QWidget* FormFrame(QWidget* window);
struct TwipsRect {
    float left = 0, top = 0, width = 0, height = 0;
};
// The outer place and size of a window. Sizes set through SetFormTwips are
// kept exactly while the window still has the size they gave.
TwipsRect FormTwips(QWidget* window);
void SetFormTwips(QWidget* window, const TwipsRect& r);

} // namespace kem
