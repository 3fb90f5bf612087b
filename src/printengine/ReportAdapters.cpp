/*
 * Lets report code drive the print engine through plain functions. A job opener registers the
 * print link, starts the engine and stores it in gPrintForm; from then on the other functions
 * reach it through ReportEngine and change its current font, colour and position. That state is
 * shared, so what one call leaves set is what the next text prints with. Font styles come from the
 * year settings record, which SetPrintStyle also repairs and saves.
 */
#include "printengine/ReportAdapters.h"

#include <cmath>

#include <QDateTime>

#include "platform/Interaction.h"
#include "printengine/PrintText.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/printlink.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

// Empty until a handler is registered; SetPrintStyle then takes the option as -1 and leaves the
// colours alone.
std::function<int()> gZevaOption;

// Looks the engine up on every call instead of keeping a reference, so it follows gPrintForm when
// that changes.
class EngineReportLink final : public ReportPrintLink {
public:
    void sFontSize(double points) override { ReportEngine().sFontSize(float(points)); }
    void JumpToNextLine() override { ReportEngine().JumpToNextLine(); }
    // The kem:: qualifier is needed: without it the name finds this member, which would call
    // itself endlessly.
    void SetPrintStyle(int element) override { kem::SetPrintStyle(std::int16_t(element)); }
};

// The program folder as the job start receives it, without its last backslash.
QString ApplicationFolder() {
    QString p = gRoot;
    if (p.endsWith(QChar('\\'))) p.chop(1);
    return p;
}

// Common start of both openers. The host deals with the pending original before the engine's
// window is shown and before the new job starts; without a host the job starts with no window
// step. gPrintForm is set before the start, so ReportEngine already returns this engine while the
// job is starting.
TiloPrintEngine& StartJob() {
    InstallReportPrintLink();
    TiloPrintEngine& e = PrintEngine();
    if (PrintPreviewHost* host = CurrentPrintPreviewHost()) {
        host->settlePendingOriginal(e);
        host->showEngineWindow(e);
    }
    gPrintForm = &e;
    QString path = ApplicationFolder() + QStringLiteral("tilotochnot");
    e.StartTiloPrintPreview(path, false);
    e.fxreduceTwips(567);
    return e;
}

} // namespace

TiloPrintEngine& ReportEngine() { return gPrintForm ? *gPrintForm : PrintEngine(); }

void InstallReportPrintLink() {
    // Static because only its address is handed over: the object has to outlive every use of the
    // link. Repeated calls register the same object.
    static EngineReportLink link;
    SetReportPrintLink(&link);
}

void SetZevaOptionHandler(std::function<int()> handler) { gZevaOption = std::move(handler); }

void OpenPrintPreview() {
    TiloPrintEngine& e = StartJob();
    const std::int16_t zoom = gRecHagdarotKll.numbers[0];
    // Settings 1, 2 and 3 become zoom 5, 6 and 7. A setting of 4, of 0 or below leaves the zoom as
    // the job start set it.
    if (zoom > 0 && zoom != 4) e.sZoom(std::int16_t(zoom + 4));
    e.sHeader(true);
    e.sFontName(QStringLiteral("David"));
    e.sCurrentY(e.gtTopMargin());
    if (OptionOn(gRecHagdarotKll, KllFlag::LastPrinter)) e.sLastPrinter();
}

void OpenPlainPrintPreview() {
    TiloPrintEngine& e = StartJob();
    e.sFontName(QStringLiteral("David"));
    e.sCurrentY(e.gtTopMargin());
}

void SetPrintStyle(std::int16_t n) {
    // A style number outside the table is ignored, and the engine keeps the font it had.
    if (n < 1 || n > 150) return;
    const std::size_t i = std::size_t(n - 1);
    RecHgdrWin& w = gRecHgdrWin;
    // A size of exactly 60 still passes, while 61 resets the whole entry, its name and colour
    // included.
    const float size = w.fontSize[i];
    // A size that is no positive number is as broken as 0.
    if (w.fontName[i].bytes[0] == 0 || w.fontName[i].trimmed().isEmpty() || !(size > 0.0f) || size > 60.0f) {
        w.fontName[i].set(QStringLiteral("david"));
        w.fontSize[i] = 12;
        w.fontBold[i] = kRecFalse;
        w.fontUnderline[i] = kRecFalse;
        w.fontItalic[i] = kRecFalse;
        w.fontColor[i] = 0;
        // Saved at once, so the entry passes the test on the next call and the reset is not
        // repeated.
        SaveHagdarotRecord();
    }
    TiloPrintEngine& e = ReportEngine();
    e.sFontName(w.fontName[i].trimmed());
    e.sFontbold(w.fontBold[i] != 0);
    e.sFontitalic(w.fontItalic[i] != 0);
    e.sFontunderline(w.fontUnderline[i] != 0);
    e.sForeColor(w.fontColor[i]);
    // Read from the table again, because the local size still holds the value from before a reset.
    e.sFontSize(w.fontSize[i]);
    if (gHadpasaMode == 1) {
        const int zeva = gZevaOption ? gZevaOption() : -1;
        // Comes after the style's own colour so that it can override it. Option 2 turns originals
        // and copies black, option 0 only copies; 1 and -1 keep the style's colour.
        if ((zeva == 2 && gPrintingOriginal) || ((zeva == 0 || zeva == 2) && !gPrintingOriginal)) e.sForeColor(0);
    }
}

void PrintReportHeader(std::int16_t kind, const QString& title, bool withDraftNote) {
    TiloPrintEngine& e = ReportEngine();
    e.sFontName(QStringLiteral("arial"));
    e.sFontSize(8);
    e.sFontbold(false);
    e.sFontunderline(false);
    // One reading of the clock serves both texts, so the date and the time cannot fall on
    // different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    e.RightIT(gPreparedBy + QStringLiteral("    ") + QStringLiteral("תאריך הדפסה:") +
                  now.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ") +
                  QStringLiteral("שעת הדפסה:") + now.time().toString(QStringLiteral("H:mm:ss")),
              2);
    e.RightIT(gCreditLine, 2);
    e.fxPrintingChars(0, 0, 150, 0, 2, 1);
    if (kind == 2) {
        // With a title this line drops to 10 points and the title below takes 12; without one the
        // line itself is printed at 12.
        e.sFontSize(title.isEmpty() ? 12 : 10);
        e.sForeColor(255);
        e.sFontunderline(true);
        e.sCurrentX(e.gtRightMargin());
        e.printText(QStringLiteral("מס' תיק במערכת: ") + gTikNumber, 1);
        e.sCurrentX(e.gCurrentX() + 400);
        e.printText(QStringLiteral("שם התיק: ") + gTikName, 1);
        e.sCurrentX(e.gCurrentX() + 400);
        e.printText(QStringLiteral("שנת המס: ") + gShnatMas, 1);
        if (!title.isEmpty()) {
            e.JumpToNextLine();
            e.sCurrentX(e.gCurrentX() + 400);
            e.sFontSize(12);
            e.sFontbold(true);
            e.sFontunderline(true);
            e.centerIT(title, 1);
        }
        e.sFontunderline(false);
        e.JumpToNextLine();
    }
    // Kind 1 never gets the note, even when it is asked for.
    if (kind != 1 && withDraftNote && gFirstDraftRecord > 0) {
        e.JumpToNextLine();
        e.sFontSize(10);
        e.sFontunderline(true);
        e.centerIT(QStringLiteral("***** כל התנועות ממספר ") + QString::number(gFirstDraftRecord) + QStringLiteral(" ") +
                       QStringLiteral("הינן שורות טיוטה ואינן שייכות לקובץ הקבוע *****"),
                   1);
        e.sFontunderline(false);
        e.JumpToNextLine();
        e.JumpToNextLine();
    }
    // The colour set for kind 2 also applies to the draft note and is undone only here.
    e.sForeColor(0);
}

void CheckKltHasData() {
    // Cleared first so that an earlier cancel does not linger. The function returns nothing, so
    // callers have to test this flag after the call.
    gCancelAction = false;
    OpenFileKlt();
    if (gKltCount == 0) {
        Beep();
        MsgBoxRequest req;
        req.text = QStringLiteral("לא קיימים נתונים");
        req.title = ProgramTitle();
        ShowMsgBox(req);
        gCancelAction = true;
    }
}

void NewPageIfNeeded(ByRef<float> reserve) {
    if (reserve.get() == 0.0f) reserve = 500.0f;
    TiloPrintEngine& e = ReportEngine();
    // With the page-number line at 15000 and a reserve of 500, a Y of 14500 stays and anything
    // deeper opens a new page.
    if (e.gCurrentY() > e.gCurrentYofPageNumber() - reserve.get()) e.printPage();
}

void PrintSmallNote(float restoreFontSize, float restoreY, const QString& TXT) {
    TiloPrintEngine& e = ReportEngine();
    // Bold stays off afterwards: only the Y and the size are put back, from the caller's values.
    e.sFontbold(false);
    e.sCurrentY(e.gCurrentY() - 30);
    e.sFontSize(8);
    e.printText(TXT, 1);
    e.sCurrentY(restoreY);
    e.sFontSize(restoreFontSize);
}

void BackByParen() {
    TiloPrintEngine& e = ReportEngine();
    // The width is measured in the font now set, so choose the font of the coming text before this
    // call.
    e.sCurrentX(e.gCurrentX() - e.gTextWidth(QStringLiteral("(")));
}

void PrintEmptyLines(std::int16_t n, float size) {
    if (n == 0) return;
    TiloPrintEngine& e = ReportEngine();
    // Any other size is not applied; the lines then take the height of the font in force.
    if (size == 0.0f) {
        e.sFontSize(14);
        e.sFontbold(false);
    }
    for (int i = 0; i < n; ++i) e.JumpToNextLine();
}

} // namespace kem
