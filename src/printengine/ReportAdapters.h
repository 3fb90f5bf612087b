#pragma once
// The procedures reports use around the print engine: opening a job with the
// user's preview settings, the user's font styles, the common report header,
// page breaks before the page-number footer, small notes and empty lines.
#include <cstdint>
#include <functional>

#include <QString>

#include "printengine/ByRef.h"

namespace kem {

class TiloPrintEngine;

// Shows the engine window, starts a job in Hebrew mode and applies the
// station's preview settings (zoom, the printer used last), the repeated
// header, font "David" at the top margin.
void OpenPrintPreview();
// The same start without the zoom, header and printer settings (documents,
// labels, form 6111).
void OpenPlainPrintPreview();

// Applies style n (1..150) of the fonts table of the year settings. A broken
// entry is reset to "david" 12 plain black and the year settings are saved.
// While issued documents print, the colour option may turn it black.
void SetPrintStyle(std::int16_t n);

// The report header: prepared-by line with the date and time, the credit
// line, a rule; kind 2 adds the file, business and year line and the
// centred title; the draft note when asked for and there are drafts.
void PrintReportHeader(std::int16_t kind, const QString& title, bool withDraftNote);

// Opens the journal; with no movement: beep, "לא קיימים נתונים" and
// gCancelAction set.
void CheckKltHasData();

// A new page when the current Y lies deeper than the page-number line less
// the reserve (0 is taken as 500, also in the caller's variable).
void NewPageIfNeeded(ByRef<float> reserve);
void PrintSmallNote(float restoreFontSize, float restoreY, const QString& TXT);
// The next text starts one parenthesis nearer the right edge.
void BackByParen();
// n new lines; with size 0 first 14 points, not bold.
void PrintEmptyLines(std::int16_t n, float size);

// Which colour option of the document printing window is chosen: 0
// "original in colour, copies in black and white", 1 "all in colour", 2 "all
// in black and white", -1 none. Registered by document printing.
void SetZevaOptionHandler(std::function<int()> handler);

// Registers the engine as the shared routines' print link (the job openers
// do it too).
void InstallReportPrintLink();

// The engine the adapters drive: gPrintForm, or the program's one engine.
TiloPrintEngine& ReportEngine();

} // namespace kem
