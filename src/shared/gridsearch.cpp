#include "shared/gridsearch.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/VsGrid.h"
#include "shared/mdlFunctions.h"

namespace kem {

GridSearchDialog::GridSearchDialog(QWidget* parent) : QDialog(parent) {}

void GridSearchDialog::AddSearchControls(const QString& cmdHipusText, const QString& lblHipusText) {
    cmdHipus = new QPushButton(cmdHipusText, this);
    cmdHipus->setObjectName(QStringLiteral("cmdHipus"));
    txtHipus = new QLineEdit(this);
    txtHipus->setObjectName(QStringLiteral("txtHipus"));
    lblHipus = new QLabel(lblHipusText, this);
    lblHipus->setObjectName(QStringLiteral("lblHipus"));
    cmdHemshechHipus = new QPushButton(QStringLiteral("המשך חיפוש"), this);
    cmdHemshechHipus->setObjectName(QStringLiteral("cmdHemshechHipus"));
    txtHipus->hide();
    lblHipus->hide();
    cmdHemshechHipus->hide();
    txtHipus->installEventFilter(this);
}

int GridSearchDialog::FindNextRow(VsGrid* grid, int col, const QString& text) {
    if (const int r = grid->FindRow(col, text, std::max(startRow_, grid->FixedRows())); r >= 0) {
        grid->setTopRow(r);
        startRow_ = r + 1;
        return r;
    }
    ShowMessage(QStringLiteral("לא נמצא יותר הטקסט שביקשת"), QString(), true);
    startRow_ = 1;
    cmdHemshechHipus->hide();
    return -1;
}

void GridSearchDialog::TellNoSearchText() {
    ShowMessage(QStringLiteral("לא רשמת כל טקסט לחיפוש"), QString(), true);
}

bool GridSearchDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtHipus) {
        if (e->type() == QEvent::FocusIn) SetKeyboardHebrew();
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                txtHipus_Enter();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace kem
