#pragma once
// State of the ledger cards of the customer index, shared by the card window,
// its rows and the group ledger cards. The running totals of a card (debit
// and credit, the trust-layout pairs, the net per counter account) are the
// ones of shared/prevyear.h; these are the values the cards add to them.
#include <cstdint>
#include <functional>

#include <QString>

namespace kem {

// The trust (lawyer) layout: the amount columns stand for client expenses,
// deposits and fees, each with debit and credit. Set by each card window's
// load (KartisTrustLayout).
extern bool gKartisPikadon;
extern QString gKartisRowMark;          // " " permanent, "ט" draft, "מ" document not in the journal
extern double gKartisBalance;           // running balance, debit positive; after the last row the card's balance
extern double gKartisByAccountSum;      // sum of the nonzero nets per counter account
extern QString gKartisAmountText;       // an amount as padded amount text
extern QString gKartisSideMark;         // side letter of a summary line being written
extern std::int32_t gTnaRecNo;          // the document movement being read
extern std::int32_t gTnaFirstUntransferred; // first movement not yet in the journal, 0 none

// The grid cell a mouse handler of a grid window acted on last (0, 0 at the
// start); shared by the grid windows.
extern std::int32_t gGridTipRow;
extern std::int32_t gGridTipCol;

// Services of other folders that the cards call; tests put their own in.
struct KartisHooks {
    // Shows a saved document again through document printing: the kind
    // (MismachKind 1..12) and its number as the card shows it; issuing's
    // ReprintMismach unless replaced.
    std::function<void(int kind, const QString& number)> ReprintMismach;
};
KartisHooks& GetKartisHooks();

// The trust layout is taken when option flag 50 of the year settings is not
// "1" and the deposits or the client-expenses account exists.
bool KartisTrustLayout();

} // namespace kem
