#include "issuing/frmAvur.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "issuing/frmHafaka.h"
#include "issuing/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/globals.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {

constexpr int kAvurTexts = 99;

frmAvur::frmAvur(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAvur"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("נא לחץ עם העכבר על שורת הכותרת המבוקשת"));
    vsA = new VsGrid(this);
    vsA->setObjectName(QStringLiteral("vsA"));
    vsA->setCols(2);
    vsA->setFixedRows(1);
    vsA->setFixedCols(0);
    vsA->setRows(kAvurTexts + 1);
    vsA->setTextMatrix(0, 0, QStringLiteral("מספר"));
    vsA->setTextMatrix(0, 1, QStringLiteral("כותרת לשדה 'עבור' בהפקת מסמכי חש/קבלות"));
    vsA->setColWidth(0, 525);
    vsA->setColWidth(1, 3180);
    vsA->setColAlignment(0, CellAlign::CenterCenter);
    vsA->setColAlignment(1, CellAlign::RightCenter);
    vsA->setExtendLastCol(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(vsA);
    setFixedSize(TwipsToPixels(6300), TwipsToPixels(6600));

    connect(vsA, &VsGrid::BeforeEdit, this, [this](int, int col, bool& cancel) {
        if (col == 0) cancel = true;
        else vsA->setEditMaxLength(40);
    });
    connect(vsA, &VsGrid::AfterEdit, this, [] { gDirty = true; });
    connect(vsA, &VsGrid::Click, this, [this] { vsA_Click(); });

    // Load.
    PlaceFormCentred(this);
    gDirty = false;
    if (!gKllFile.isOpen()) OpenFileKll();
    if (gKllFile.isOpen()) gKllFile.read(1, gRecKll);
    for (int n = 1; n <= kAvurTexts; ++n) {
        vsA->setTextMatrix(n, 0, PadZeros(QString::number(n), 2));
        vsA->setTextMatrix(n, 1, gRecKll.avurTexts[n - 1].trimmed());
    }
    pick_ = gAvurPickMode != 0;
    if (!pick_) {
        setWindowTitle(QStringLiteral("עדכון פרטים קבועים של שדה 'עבור' בהפקת מסמכים"));
        vsA->setEditable(GridEditable::KeyboardMouse);
        vsA->Select(1, 1);
    } else {
        vsA->setEditable(GridEditable::None);
    }
    SetKeyboardHebrew();
}

void frmAvur::ShowAvur() {
    frmAvur w(frmHafaka::current());
    RunModal(&w);
}

void frmAvur::vsA_Click() {
    if (!pick_) return;
    const int row = vsA->Row();
    if (row < 1 || row > kAvurTexts) return;
    if (frmHafaka* w = frmHafaka::current()) w->setForText1(vsA->TextMatrix(row, 1));
    accept();
}

void frmAvur::closeFromCloseBox() {
    closeBox_ = true;
    close();
}

void frmAvur::reject() { closeFromCloseBox(); }

void frmAvur::store() {
    // An edit still open in a cell is finished first.
    if (vsA->IsEditing()) vsA->FinishEditing();
    vsA->Select(1, vsA->Col());
    vsA->Select(2, vsA->Col());
    if (!closeBox_ || pick_ || !gDirty) return;
    for (int n = 1; n <= kAvurTexts; ++n) gRecKll.avurTexts[n - 1].set(vsA->TextMatrix(n, 1));
    gKllFile.write(1, gRecKll);
    gKllFile.read(1, gRecKll);
}

void frmAvur::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        closed_ = true;
        if (e->spontaneous()) closeBox_ = true;
        store();
    }
    // The window ends here itself: its reject() is the close box, which
    // comes back to this close, so the dialog's own close would never end it.
    e->accept();
    setResult(QDialog::Rejected);
    hide();
}

} // namespace kem
