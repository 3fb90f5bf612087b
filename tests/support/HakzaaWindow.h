#pragma once
// The register of allocation numbers worked as a user works it: the kind
// chosen, the invoice number typed and Enter, the allocation number typed
// over what the window shows, and "אישור".
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "journal/frmRishumHakzaa.h"

namespace kem::test {

// A key pressed and let go in a widget.
inline void HakzaaKey(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

inline void HakzaaKeys(QWidget* w, const QString& text) {
    for (QChar c : text) HakzaaKey(w, c.isDigit() ? Qt::Key_0 + (c.unicode() - '0') : Qt::Key_unknown, QString(c));
}

// `kind`: the combo's text ("חשבונית מס", "חשבונית מס/קבלה"). Returns what
// the window showed as the invoice's allocation number after Enter.
inline QString TypeHakzaa(const QString& kind, const QString& invoice, const QString& allocation) {
    frmRishumHakzaa w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    auto* cbo = w.findChild<QComboBox*>(QStringLiteral("cboSoogMismach"));
    cbo->setCurrentIndex(cbo->findText(kind));
    auto* number = w.findChild<QLineEdit*>(QStringLiteral("txtMismach"));
    number->setFocus();
    HakzaaKeys(number, invoice);
    HakzaaKey(number, Qt::Key_Return, QStringLiteral("\r"));
    // Enter goes on to the allocation number, all of it chosen to be typed
    // over.
    QWidget* box = w.focusWidget();
    auto* allocationBox = w.findChild<QLineEdit*>(QStringLiteral("txtMisparHakzaa"));
    if (box != allocationBox) ADD_FAILURE() << "Enter on the invoice number does not go on to the allocation number";
    box = allocationBox;
    const QString shown = allocationBox->text();
    if (!allocationBox->text().isEmpty() && allocationBox->selectedText() != allocationBox->text())
        ADD_FAILURE() << "the allocation number shown is not chosen to be typed over";
    allocationBox->setFocus();
    allocationBox->selectAll();
    if (allocation.isEmpty())
        HakzaaKey(box, Qt::Key_Delete);
    else
        HakzaaKeys(box, allocation);
    w.findChild<QPushButton*>(QStringLiteral("cmdIshur"))->click();
    return shown;
}

inline const QString kHakzaaHesh = QStringLiteral("חשבונית מס");
inline const QString kHakzaaHeshKab = QStringLiteral("חשבונית מס/קבלה");

} // namespace kem::test
