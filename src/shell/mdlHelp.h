#pragma once
// The help book: a long grid of formatted lines the user scrolls, searches,
// opens at a chapter from its index and follows by links; context help (F1)
// opens it at the row of the active window; the book prints as a booklet.
//
// Files of the help folder <gRoot>help\ (read only for the program):
//
//  GridHelp.tlq        the book, a whole-grid file of the grid control (the
//                      format is described in platform/VsGrid.h). Row 0 is
//                      the fixed heading row; each further row is one line:
//                        column 0  the text; its cell style (font, size,
//                                  bold, italic, underline, text and back
//                                  colour) is the line's look; text colour
//                                  blue (#0000ff) marks a sub-heading
//                        column 1  link kind: "1" picture (file in column 3),
//                                  "2" jump to the row in column 5, "3" an
//                                  outside document or web page (column 3)
//                        column 3  picture or document name
//                        column 5  row of a jump
//                        column 6  print marker: "koteret" chapter heading,
//                                  "tochen" line of the table of contents,
//                                  "softochen" end of the table of contents
//                      Columns 1 to 6 are hidden. One row among rows 1 to 3
//                      holds the contents title "תוכן הענינים"; the n-th
//                      listed "tochen" line names the n-th chapter.
//  GridHelp_Index.tlq  the index, a whole-grid file: column 0 the entry,
//                      column 1 its book row.
//  HadrachaKvuzot.tlq  the context table, RecHadrachaKvuzot records.
//  pictures            named by picture links.
//
// The program ships its book in data/help/; InstallHelpBook copies the files
// into the help folder when they are missing there. RegisterHelpHandlers
// registers it with the other shipped tables (shared/sourcedata.h), which
// start-up installs.
#include <cstdint>
#include <vector>

#include <QString>

class QWidget;

namespace kem {

class frmHelp;

inline const QString kHelpBookFile = QStringLiteral("GridHelp.tlq");
inline const QString kHelpIndexFile = QStringLiteral("GridHelp_Index.tlq");
inline const QString kHelpContextFile = QStringLiteral("HadrachaKvuzot.tlq");

// Columns of the book grid.
inline constexpr int kHelpColText = 0, kHelpColLink = 1, kHelpColFile = 3, kHelpColTarget = 5, kHelpColMarker = 6;
// Columns of the index grid.
inline constexpr int kHelpIndexColText = 0, kHelpIndexColRow = 1;

inline constexpr int kHelpContextIds = 10000; // ids 0..9999

#pragma pack(push, 1)
// One record of the context table: the help id of a window and the book row
// shown at the top for it.
struct RecHadrachaKvuzot {
    std::int16_t contextId; // 0  1..9999
    std::int16_t row;       // 2  book row
};
#pragma pack(pop)
static_assert(sizeof(RecHadrachaKvuzot) == 4);

inline const QString kHelpBookCaption = QStringLiteral("ספר הדרכה לתוכנת הנה'ח חד צדדית והפקת חש/קבלות");
inline const QString kHelpIndexCaption = QStringLiteral("אינדכס לספר ההדרכה");

// ---- State ---------------------------------------------------------------------
extern std::vector<std::int16_t> gHelpRowOfContext; // [id 0..9999] book row, 0 none
extern int gHelpFormContext;                        // help id of the window help was asked in, 0 none
extern int gHelpTopic;                              // a topic a caller gave, 0 none; wins over the window's

// ---- Files ------------------------------------------------------------------------
// <gRoot>help\.
QString HelpFolder();
// Fills gHelpRowOfContext from the context table: records with an id of
// 1..9999 and a row of 1..bookRows - 1; a later record for an id wins.
// Returns the number of records in the file.
std::int32_t LoadHelpContextTable(const QString& path, int bookRows);
// The book row of a help id; 0 when the table gives none (ids outside
// 0..9999 included).
int HelpRowOfContext(int contextId);

// The folder of the help files that ship with the program (host path):
// KEM_HELP_DATA when set, else help or share/kem_win/help beside the
// program, else data/help of the source tree the program was built from.
// Empty when none holds the book.
QString ShippedHelpFolder();
// Copies each help file (and picture) of the shipped folder that the help
// folder lacks; an existing file is never replaced. True when the book, its
// index and the context table are in the help folder afterwards. Called at
// start-up.
bool InstallHelpBook(const QString& shippedFolder = QString());

// ---- Context help -------------------------------------------------------------------
// The help id of a window: its property "HelpContextID" when set, else the
// id its name has in the program's table; 0 for other windows.
int HelpContextIdOf(const QWidget* window);
// The window that is active for the user: the active child window of the
// main window, or the active top-level window.
QWidget* ActiveFormForHelp();

// The help window, loaded on first use (with the checks of its load) and
// kept for the whole run.
frmHelp* HelpWindow();
// Tests: the help window is unloaded and the help state forgotten.
void UnloadHelpWindowForTests();

// F1 in a work window: the book opens at the active window's row (or at
// the topic when above 0), modally when modal is non-zero.
void ShowContextHelp(int topic, int modal);
// The help menus: the book at row 1, or the index.
void ShowHelpBook();
void ShowHelpIndex();
// A fixed topic: the book opens at the row of this help id.
void ShowHelpAtContext(int contextId);
// The caption start-up gives the help window.
void SetHelpCaption(const QString& caption);

// ---- Printing -----------------------------------------------------------------------
// The four publisher lines of the title page, from the installation's
// publisher settings (PublisherSettings.h): the name; street, postal address
// and telephone; web site and mail; the notice.
struct PublisherLines {
    QString name;
    QString addressPhone;
    QString webMail;
    QString notice;
};
PublisherLines CurrentPublisherLines();

// The menu "הדפס את ספר ההדרכה": the whole book through the print engine,
// with a title page and the contents filled with page ranges; the job ends
// in the engine's preview.
void PrintHelpBook();

// ---- Start-up -------------------------------------------------------------------------
// Registers the help, reminders and layout services of this folder with the
// main window's handlers (ShowContextHelp, ShowHelpBook, SetHelpCaption,
// ShowTizkorot, EndFormResize, SaveFormSize).
void RegisterHelpHandlers();

} // namespace kem
