#pragma once
// The common dialogs: colour, font, printer, open file and save file. They go
// through a handler that a test replaces (tests/support/ScriptedDialogs.h),
// like the message boxes of Interaction.h. Every dialog returns false when
// the user cancelled it; cancelling is no error.
#include <optional>

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include "platform/DataRoot.h"

class QPrinter;

namespace kem {

struct FontChoice {
    QString name;      // as the program names fonts ("david", "Arial")
    double size = 8.25; // points
    bool bold = false;
    bool italic = false;
};

struct FileDialogRequest {
    QString title;
    // Pairs of description and patterns, separated by "|":
    // "קבצי PDF|*.pdf|כל הקבצים|*.*". Patterns within a pair by ";".
    QString filter;
    int filterIndex = 0;  // 1 the first pair (0 also the first)
    QString initDir;      // Windows-style; empty: the current folder
    QString fileName;     // proposed name, with or without a folder
    bool mustExist = false;       // open: only existing files
    bool overwritePrompt = false; // save: ask before replacing a file
};

class DialogsHandler {
public:
    virtual ~DialogsHandler() = default;
    // color: the colour to start from, and the chosen one (0x00BBGGRR).
    virtual bool chooseColor(quint32& color) = 0;
    // font: the font to start from, and the chosen one.
    virtual bool chooseFont(FontChoice& font) = 0;
    // The printer dialog: printer, orientation, copies; set on printer.
    virtual bool choosePrinter(QPrinter& printer) = 0;
    // The printer's own settings (paper, tray, quality), set on printer;
    // nothing is printed from it.
    virtual bool printerProperties(QPrinter& printer) = 0;
    // path: the chosen file in Windows form (a drive letter of the drive map)
    // when it lies on a mapped drive, else the host path.
    virtual bool openFile(const FileDialogRequest& request, QString& path) = 0;
    virtual bool saveFile(const FileDialogRequest& request, QString& path) = 0;
};

// The handler in force; the desktop one unless a test installed its own.
DialogsHandler& Dialogs();
// nullptr restores the desktop handler.
void SetDialogsHandler(DialogsHandler* handler);

// Shorthands.
bool ShowColorDialog(quint32& color);
bool ShowFontDialog(FontChoice& font);
bool ShowPrinterDialog(QPrinter& printer);
bool ShowPrinterProperties(QPrinter& printer);
bool ShowOpenDialog(const FileDialogRequest& request, QString& path);
bool ShowSaveDialog(const FileDialogRequest& request, QString& path);
// The open dialog for a file that may lie outside the data root: what this
// user chose, as a path of her own choice.
bool ShowOpenDialog(const FileDialogRequest& request, std::optional<ChosenPath>& path);

// Qt's own Hebrew translations (qtbase_he.qm of the system's Qt), so that
// the platform's dialogs and the standard buttons speak Hebrew, and the
// Hebrew locale for what Qt names from the system's tables (the kinds of
// files). Called once at start-up; false when the translations are not
// installed.
bool InstallHebrewTranslations();

// Helpers of the desktop dialogs.
// The name the font dialog hands back: the name it started from while the
// family chosen is the one that stands in for that name ("david", not the
// installed face), else the family chosen.
QString ChosenFontName(const QString& startName, const QString& chosenFamily);
// "desc|*.a;*.b|desc2|*.c" as a Qt filter list ("desc (*.a *.b)").
QStringList QtFileFilters(const QString& filter);
// Every name of the filter is its own pattern ("*.pdf|*.pdf"): the dialog
// shows it once, not as "*.pdf (*.pdf)".
bool FilterNamesArePatterns(const QString& filter);
// The host path a file dialog starts at.
QString DialogStartPath(const FileDialogRequest& request);
// A host path in Windows form through the drive map ("C:\kem_win\a.pdf");
// the host path itself when no mapped drive holds it.
QString WinPathFromHost(const QString& hostPath);
// A text of no Hebrew letter (a file name, a path, a date) as one
// left-to-right run, so that it reads left to right inside right-to-left
// text ("000126.ind", not "ind.000126"); any other text as it is.
QString LeftToRightRun(const QString& text);
// A path or file name as one left-to-right run, Hebrew folders and all
// ("C:\kem_win\גיבוי\0001_KEM.zip" reads from the drive on).
QString LeftToRightPath(const QString& path);

// The details the file lists show: a size in Hebrew units ("512 בתים",
// "4.88 ק"ב"), the kind of a file (the system's name for it, or
// "קובץ KLT" for a kind it does not know), the time it was written
// ("17/12/2026 10:01").
QString FileSizeText(qint64 bytes);
QString FileKindText(const QString& kind, const QString& suffix);
QString FileTimeText(const QDateTime& time);
// What a name typed into a file dialog names: a program path
// ("C:\kem_win\gib\a.zip", "\kem_win\a.zip") or a name with backslashes
// under the folder the dialog shows (host path folderHost), as the host path
// of the drive map; any other text as it is.
QString TypedHostPath(const QString& typed, const QString& folderHost);

} // namespace kem
