#include "form6111/frmShowTofes6111.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "form6111/Tofes6111Table.h"
#include "form6111/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/indexglobals.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"

namespace kem {
namespace {
constexpr int kColTitle = 0, kColCode = 1, kColKind = 2;
}

frmShowTofes6111::frmShowTofes6111(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmShowTofes6111"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("מבנה טופס 6111"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint & ~Qt::WindowContextHelpButtonHint);
    build();
    fill();
}

void frmShowTofes6111::ShowTofes6111(QWidget* parent) {
    OpenTofes6111();
    frmShowTofes6111 w(parent);
    RunModal(&w);
}

void frmShowTofes6111::build() {
    Vs6 = new VsGrid(this);
    Vs6->setObjectName(QStringLiteral("Vs6"));
    Vs6->setCols(3);
    Vs6->setRows(1);
    Vs6->setFixedRows(1);
    Vs6->setFixedCols(0);
    const char* headings[3] = {"כותרת", "קוד", "סימונים"};
    const int widths[3] = {4995, 705, 960};
    for (int c = 0; c < 3; ++c) {
        Vs6->setTextMatrix(0, c, QString::fromUtf8(headings[c]));
        Vs6->setColWidth(c, widths[c]);
        Vs6->setFixedAlignment(c, CellAlign::CenterCenter);
    }
    Vs6->setColAlignment(kColTitle, CellAlign::RightCenter);
    Vs6->setColAlignment(kColCode, CellAlign::CenterCenter);
    Vs6->setColHidden(kColKind, true);
    Vs6->setEditable(GridEditable::None);
    Vs6->setMinimumSize(TwipsToPixels(4995 + 705 + 450), TwipsToPixels(7000));
    cmdSgorForm = new QPushButton(QStringLiteral("סגור חלון"), this);
    cmdSgorForm->setObjectName(QStringLiteral("cmdSgorForm"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Vs6);
    layout->addWidget(cmdSgorForm, 0, Qt::AlignHCenter);
    connect(cmdSgorForm, &QPushButton::clicked, this, &QDialog::reject);
    connect(Vs6, &VsGrid::Click, this, &frmShowTofes6111::Vs6_Click);
    connect(Vs6, &VsGrid::DblClick, this, &frmShowTofes6111::Vs6_DblClick);
    connect(Vs6, &VsGrid::KeyDown, this, [this](int& key, int) {
        if (key == kKeyF10) {
            key = 0;
            reject();
        } else if (key == kKeyReturn) {
            key = 0;
            chooseCurrentRow();
        }
    });
}

void frmShowTofes6111::fill() {
    PlaceFormCentred(this);
    const std::vector<Tofes6111Line> lines = ReadTofes6111Lines();
    last_ = int(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].code == 670) {
            last_ = int(i + 1);
            break;
        }
    Vs6->setRedraw(false);
    for (int r = 1; r <= last_; ++r) {
        const Tofes6111Line& l = lines[std::size_t(r - 1)];
        if (IsKod6111Hidden(l.code)) continue;
        const bool heading = IsTofes6111Heading(l.kind);
        Vs6->AddItem(l.title + QChar('\t') + (heading ? QString() : QString::number(l.code)) + QChar('\t') +
                     QString::number(l.kind));
        const int row = Vs6->Rows() - 1;
        if (heading) {
            Vs6->setCell(CellProp::ForeColor, row, kColTitle, row, kColCode, QColor(255, 255, 0));
            Vs6->setCell(CellProp::BackColor, row, kColTitle, row, kColCode, QColor(255, 0, 0));
            Vs6->setCell(CellProp::FontBold, row, kColTitle, row, kColCode, true);
        }
    }
    Vs6->setRedraw(true);
    int top;
    if (gTofes6111ScrollMode == 1) top = 0;
    else if (gTofes6111ScrollMode == 2) top = last_ - 20;
    else top = int(gTofes6111TopRow);
    top = std::min(top, Vs6->Rows() - 1);
    if (top < Vs6->FixedRows()) top = Vs6->FixedRows();
    if (Vs6->Rows() > Vs6->FixedRows()) {
        Vs6->Select(top, kColTitle);
        Vs6->setTopRow(top);
    }
}

// A click only moves in the list (the user may be scrolling to a code); a
// double click or Enter chooses.
void frmShowTofes6111::Vs6_Click() { gTofes6111TopRow = float(Vs6->TopRow()); }

void frmShowTofes6111::Vs6_DblClick() {
    gTofes6111TopRow = float(Vs6->TopRow());
    chooseCurrentRow();
}

void frmShowTofes6111::chooseCurrentRow() {
    const int r = Vs6->Row();
    if (r < Vs6->FixedRows() || r >= Vs6->Rows()) return;
    if (Vs6->TextMatrix(r, kColKind).trimmed() != QLatin1String("0")) return;
    gChosenKod6111Text = Vs6->TextMatrix(r, kColTitle);
    gChosenKod6111 = int(std::int16_t(Vs6->ValueMatrix(r, kColCode)));
    accept();
}

void frmShowTofes6111::keyPressEvent(QKeyEvent* e) {
    if (VbKeyCode(e) == kKeyF10) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace kem
