/*
 * Edits the remark lines of the profit and loss report in a modal dialog, one text box per line.
 * The constructor fills the boxes from gRecHgdrWin, the event filter handles Enter and the length
 * limit, and done() puts the text back into the record and writes it. No way of closing discards
 * the changes, since done() stores whatever result it is given.
 */
#include "reports/frmKltRemark.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/FontMap.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "reports/RvSettings.h"
#include "shared/globals.h"
#include "shared/settingsfiles.h"

namespace kem {

frmKltRemark::frmKltRemark(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmKltRemark"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("קליטת הערות לתחתית דוח רווח והפסד"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    QFont font(MapFontName(QStringLiteral("MS Sans Serif")));
    font.setPointSizeF(9.75);
    for (int i = 1; i <= kRvRemarkLines; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtR(%1)").arg(i));
        box->setFont(font);
        SetTextAlign(box, TextAlign::Right);
        box->setMaxLength(kRvRemarkLength);
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * kRvRemarkLength);
        box->setText(RvRemark(gRecHgdrWin, i).trimmed());
        box->installEventFilter(this);
        layout->addWidget(box);
        // Boxes are numbered from 1 and element 0 stays null, whereas rvRemarks counts from 0;
        // store() shifts the index by one.
        txtR[std::size_t(i)] = box;
    }
    adjustSize();
    setFixedSize(size());
    PlaceFormCentred(this);
}

void frmKltRemark::ShowRemarks() {
    frmKltRemark w;
    RunModal(&w);
}

bool frmKltRemark::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    auto* box = qobject_cast<QLineEdit*>(watched);
    auto* k = static_cast<QKeyEvent*>(e);
    int index = 0;
    for (int i = 1; i <= kRvRemarkLines; ++i)
        if (txtR[std::size_t(i)] == box) index = i;
    if (!index) return QDialog::eventFilter(watched, e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        txtR[std::size_t(index % kRvRemarkLines + 1)]->setFocus();
        return true;
    }
    // A full line takes no further character.
    if (!k->text().isEmpty() && k->text().at(0).isPrint() && box->text().size() >= kRvRemarkLength &&
        !box->hasSelectedText()) {
        Beep();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void frmKltRemark::store() {
    // The flag makes a repeated done() harmless: the record is written and the main menu called
    // back once per dialog.
    if (stored_) return;
    stored_ = true;
    for (int i = 1; i <= kRvRemarkLines; ++i)
        gRecHgdrWin.rvRemarks[std::size_t(i - 1)].set(txtR[std::size_t(i)]->text().trimmed().left(kRvRemarkLength));
    WriteHagdarotRecord();
    ShellBackToMainMenu();
}

void frmKltRemark::done(int result) {
    store();
    QDialog::done(result);
}

} // namespace kem
