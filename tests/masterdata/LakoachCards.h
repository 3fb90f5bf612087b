#pragma once
// Customer cards of the master-data tests: a valid dealer number and a card
// on a new account with the required fields filled.
#include <QString>

#include "masterdata/globals.h"
#include "masterdata/mdlLakoach.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"

namespace kem::test {

// Nine digits whose check digit is right.
inline const QString kDealer = QStringLiteral("123456782");

// A card of the kind on a new account with the required fields filled.
inline LakoachCard NewCard(int kind, const QString& code = QStringLiteral("C1")) {
    gLakoachKind = kind;
    // As the card's openers ask for a new account (frmIL::ShowNewCard).
    gLkhRecNo = 0;
    LakoachCard card(kind);
    card.load();
    LakoachCardBoxes& b = card.boxes();
    b.txtKodLakoha = code;
    b.txtShameLakoha = QStringLiteral("לקוח ") + code;
    b.txtStreet = QStringLiteral("הרצל");
    b.txtNumber = QStringLiteral("5");
    b.txtTown = QStringLiteral("חיפה");
    b.txtOsekmorshe = kDealer;
    b.txtTz = QStringLiteral("000000000");
    return card;
}

} // namespace kem::test
