#include "collections/CollectionsForm.h"

#include <QDateTime>

#include "docprint/DocPrintLink.h"
#include "docprint/HadpasaRun.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/indexglobals.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shell/MDIRashi.h"

namespace kem {

void DisableMainMenus() { ShellDisableMainMenus(); }
void EnableMainMenus() { ShellEnableMainMenus(); }

MainProgress::MainProgress(std::int32_t count) {
    if (count <= 1000) return;
    if (MDIRashi* w = MDIRashi::current()) bar_ = w->Prg1();
    if (!bar_) return;
    bar_->setMin(0);
    bar_->setMax(count);
    bar_->setVisible(true);
}

MainProgress::~MainProgress() {
    if (bar_) bar_->setVisible(false);
}

void MainProgress::step(std::int32_t value) {
    if (bar_ && (value & 1023) == 0) bar_->setValue(value);
}

void TellUser(const QString& text) {
    Beep();
    MsgBoxRequest m;
    m.text = text;
    m.title = ProgramTitle();
    ShowMsgBox(m);
}

void ReprintMismach(int kind, const QString& number) {
    if (kind < 1 || kind > 12) return;
    SelectMismachKind(kind);
    OpenFileHms();
    gHmsFile.read(kind, gRecHms);
    gFirstMismachNumber = gRecHms.firstNumber;
    gMismachCopies = 1;
    gHadpasaMode = 1;
    gJustIssued = false;
    LoadMismachRemarks();
    MismachPrintRequest request;
    request.txtFromNumber = number.trimmed();
    request.txtToNumber = number.trimmed();
    request.txtOtek = QStringLiteral("1");
    PrintMismachim(request);
}

void PlaceListWindow(QWidget* window) { PlaceFormCentred(window); }

bool PrintListReport(VsGrid& g, const QString& caption, const ListReportLayout& L) {
    const QColor blue(0, 0, 255), green(0, 128, 0);
    g.setRedraw(false);
    g.setBackColor(Qt::white);
    for (int i = 0; i < 4; ++i) g.AddItem(QString(), 0);
    g.setFixedRows(7);
    for (int c = 0; c <= L.underlineLastCol; ++c) g.setCell(CellProp::FontUnderline, 6, c, true);
    if (!L.amountFormat.isEmpty()) g.setColFormat(L.amountCol, L.amountFormat);
    g.setMergeCells(MergeMode::FixedOnly);
    for (int r = 0; r < 4; ++r) g.setMergeRow(r, true);

    const auto span = [&g](int row, int first, int last, const QString& text) {
        for (int c = first; c <= last; ++c) g.setTextMatrix(row, c, text);
    };
    const auto look = [&g](int row, int first, int last, CellAlign align, const QColor& fore, double size, bool bold,
                           bool underline, const QString& font = QString()) {
        g.setCell(CellProp::Alignment, row, first, row, last, int(align));
        if (fore.isValid()) g.setCell(CellProp::ForeColor, row, first, row, last, fore);
        if (size > 0) g.setCell(CellProp::FontSize, row, first, row, last, size);
        if (bold) g.setCell(CellProp::FontBold, row, first, row, last, true);
        if (underline) g.setCell(CellProp::FontUnderline, row, first, row, last, true);
        if (!font.isEmpty()) g.setCell(CellProp::FontName, row, first, row, last, font);
    };
    const QDateTime now = QDateTime::currentDateTime();
    span(0, 0, L.preparedLastCol,
         gPreparedBy + QStringLiteral("    ") + QStringLiteral("תאריך הדפסה:") +
             now.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ") + QStringLiteral("שעת הדפסה:") +
             now.time().toString(QStringLiteral("H:mm:ss")));
    span(1, 0, L.creditLastCol, gCreditLine);
    look(0, 0, L.preparedLastCol, CellAlign::RightCenter, QColor(), 8, false, false, QStringLiteral("david"));
    look(1, 0, L.creditLastCol, CellAlign::RightCenter, QColor(), 8, false, false, QStringLiteral("david"));
    span(2, 0, 1, QStringLiteral("מס' תיק במערכת:"));
    look(2, 0, 1, CellAlign::LeftCenter, blue, 0, false, false);
    g.setTextMatrix(2, 2, gTikFolderNumber);
    look(2, 2, 2, CellAlign::General, blue, 12, true, false);
    span(2, L.nameFirstCol, L.nameLastCol, gTikName);
    look(2, L.nameFirstCol, L.nameLastCol, CellAlign::CenterCenter, blue, L.nameSize, true, true);
    g.setTextMatrix(L.yearRow, L.yearLabelCol, QStringLiteral("שנת מס:"));
    look(L.yearRow, L.yearLabelCol, L.yearLabelCol, CellAlign::LeftCenter, blue, 0, false, false);
    g.setTextMatrix(L.yearRow, L.yearCol, gShnatMas);
    look(L.yearRow, L.yearCol, L.yearCol, CellAlign::RightCenter, blue, 12, true, false);
    span(3, 0, L.captionLastCol, caption);
    look(3, 0, L.captionLastCol, CellAlign::CenterCenter, green, L.captionSize, true, true);
    g.setCell(CellProp::FontBold, 3, 3, true);
    g.setCell(CellProp::FontSize, 3, 3, 14.0);
    if (L.pageBold) look(0, L.pageCol, L.pageCol, CellAlign::LeftCenter, QColor(), 9, true, false);
    g.setRowHeight(2, 300);
    g.setRowHeight(3, 400);
    if (L.hiddenCol >= 0) g.setColHidden(L.hiddenCol, true);

    const int total = g.Rows();
    g.AddItem(QStringLiteral(" "));
    g.setTextMatrix(total, L.totalLabelCol, QStringLiteral("סך הכל"));
    look(total, L.totalLabelCol, L.totalLabelCol, CellAlign::LeftCenter, QColor(), 14, true, false);
    g.setTextMatrix(total, L.totalCol, L.totalText);
    look(total, L.totalCol, L.totalCol, CellAlign::General, QColor(), 11, true, false);
    g.AutoSize(0, L.fitLastCol, GridAutoSize::RowHeight);
    g.AutoSize(0, L.fitLastCol, GridAutoSize::ColWidth);
    g.setRedraw(true);

    gGridPrintCount = 0;
    const QMetaObject::Connection pages =
        QObject::connect(&g, &VsGrid::StartPage, &g, [&g, col = L.pageCol](int, bool&) {
            ++gGridPrintCount;
            g.setTextMatrix(0, col, QStringLiteral("דף ") + QString::number(gGridPrintCount));
        });
    const QMetaObject::Connection header =
        QObject::connect(&g, &VsGrid::GetHeaderRow, &g, [](int, int& headerRow) { headerRow = -1; });
    const QMetaObject::Connection breaks =
        QObject::connect(&g, &VsGrid::BeforePageBreak, &g, [](int, bool& ok) { ok = true; });
    const bool printed = g.PrintGrid(QString(), true, kPrintLandscape, L.marginLR, L.marginTB);
    QObject::disconnect(pages);
    QObject::disconnect(header);
    QObject::disconnect(breaks);
    return printed;
}

} // namespace kem
