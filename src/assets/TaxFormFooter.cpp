/*
 * Builds one footer line and puts it at the foot of a tax form by one of two routes, the print
 * engine or the form-1399 canvas. Both routes fill a null print time before they build the text,
 * so a caller that keeps its variable gets the same time on later calls. Both set the colour back
 * to 0 after the line, so what is printed next does not come out grey.
 */
#include "assets/TaxFormFooter.h"

#include <QDate>

#include "assets/frmPicForFillBitmap.h"
#include "assets/globals.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/runtime.h"

namespace kem {

namespace {
void TakeTime(QDateTime& printTime) {
    if (!printTime.isValid()) printTime = QDateTime::currentDateTime();
}
} // namespace

QString TaxFormFooterText(const QDateTime& printTime) {
    return gPreparedBy + QStringLiteral("    ") + QStringLiteral("תאריך הדפסה:") +
           ComputerDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ") +
           QStringLiteral("שעת הדפסה:") + printTime.time().toString(QStringLiteral("H:mm:ss"));
}

void PrintTaxFormFooter(float y, QDateTime& printTime) {
    TakeTime(printTime);
    TiloPrintEngine& e = ReportEngine();
    e.sCurrentY(y > 0 ? y : e.gCurrentYofPageNumber() + 400);
    e.sFontName(QStringLiteral("David"));
    e.sFontSize(8);
    e.sFontbold(false);
    e.sFontunderline(false);
    e.sForeColor(kFootGrey);
    e.centerIT(TaxFormFooterText(printTime), 2);
    e.sForeColor(0);
}

void PrintTaxFormFooterPic(QDateTime& printTime) {
    TakeTime(printTime);
    if (!gCanvasForm) return;
    PictureCanvas& c = gCanvasForm->Pic1;
    c.CurrentY = c.ScaleHeight() - (gShnatMasNum >= 2015 ? 700.0f : 1300.0f);
    c.FontName = QStringLiteral("David");
    c.FontSize = gForm1399SmallFont * gPrintScale;
    c.FontBold = false;
    c.FontUnderline = false;
    c.FontCharset = 177;
    c.ForeColor = kFootGrey;
    const QString text = TaxFormFooterText(printTime);
    // Measured after the font is set, because the width of the text depends on it.
    c.CurrentX = (c.ScaleWidth() - c.textWidth(text)) / 2;
    c.printText(text);
    c.ForeColor = 0;
}

} // namespace kem
