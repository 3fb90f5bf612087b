#include "vat/CompareSupport.h"

#include <QScreen>
#include <QWidget>

#include "masterdata/globals.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"

namespace kem {

void SetUpMonthColumn(VsGrid* grid) {
    for (int m = 1; m <= 12; ++m) {
        grid->setTextMatrix(m + 2, 0, MonthName(m));
        grid->setCell(CellProp::ForeColor, m + 2, 0, QColor(0, 128, 0));
    }
    grid->setTextMatrix(15, 0, QStringLiteral("סה\"כ"));
    grid->setCell(CellProp::ForeColor, 15, 0, QColor(0, 0, 255));
    grid->setCell(CellProp::FontBold, 15, 0, true);
}

void ConnectComparisonKeys(VsGrid* grid, std::function<void()> next) {
    QObject::connect(grid, &VsGrid::KeyPressEdit, grid, [next](int, int, int& key) {
        if (key >= 58) {
            Beep();
            key = 0;
            return;
        }
        gDirty = true;
        if (key == kKeyReturn) {
            key = 0;
            next();
        }
    });
    QObject::connect(grid, &VsGrid::KeyPress, grid, [next](int& key) {
        if (key != kKeyReturn) return;
        key = 0;
        next();
    });
    QObject::connect(grid, &VsGrid::LostFocus, grid, [] { gDirty = true; });
}

void PlaceComparisonWindow(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QRect s = screen->geometry();
    window->move(s.left() + std::max(0, (s.width() - window->width()) / 2),
                 s.top() + std::max(0, (s.height() - window->height()) / 2 - TwipsToPixels(600)));
}

float ComparisonColumnX(int k) { return 2050.5f + 1550.0f * float(k - 1); }

void PrintComparisonHeading(const QString& title) {
    TiloPrintEngine& e = ReportEngine();
    PrintReportHeader(0, QString(), false);
    e.sFontSize(12);
    e.sForeColor(kPrintRed);
    const QString seven(7, QChar(' '));
    e.centerIT(QStringLiteral("מס' תיק במערכת: ") + gTikNumber + seven + QStringLiteral("שם התיק: ") + gTikName + seven +
                   QStringLiteral("שנת המס: ") + gShnatMas,
               2);
    e.JumpToNextLine();
    e.sFontunderline(true);
    e.sForeColor(kPrintBlue);
    e.centerIT(title, 1);
}

void PrintComparisonTitles(const QString (&lines)[3][6]) {
    TiloPrintEngine& e = ReportEngine();
    e.sFontSize(10);
    e.sForeColor(kPrintGreen);
    for (const auto& line : lines) {
        int last = 5;
        while (last > 0 && line[last].isEmpty()) --last;
        for (int k = 0; k <= last; ++k) {
            if (line[k].isEmpty() && k != last) continue;
            e.sCurrentX(ComparisonColumnX(k + 1));
            e.printText(line[k], k == last ? 2 : 1);
        }
    }
    PrintComparisonRule();
    e.sForeColor(0);
}

void PrintComparisonRule() {
    TiloPrintEngine& e = ReportEngine();
    for (int k = 1; k <= 6; ++k) {
        e.sCurrentX(ComparisonColumnX(k));
        e.printText(QString(10, QChar(0x2013)), k == 6 ? 2 : 1);
    }
}

} // namespace kem
