#pragma once
// What the report windows of this folder share: showing a window as a child
// window of the main window and closing it with its frame, and opening the
// cards behind a report's rows.
#include <cstdint>

#include <QPushButton>

#include "platform/Controls.h"  // WrapButton

class QWidget;

namespace kem {

// The window's outer frame: fixed border, no minimise or maximise box.
void SetFixedReportFrame(QWidget* window, int widthTwips, int heightTwips);
// Shows the window as a child window of the main window, centred in the
// area it is shown in (top = (height - 1100 twips - window height) / 2).
void ShowReportWindow(QWidget* window);
// Closes the window together with the child-window frame that holds it.
void CloseReportWindow(QWidget* window);

// The ledger card frmShowKartis_LK of a customer-index account and the card
// frmShowKartis_RVEX of an income and expense account, through the window
// registry (the card windows belong to the ledger-card folder). The global
// the card reads (gChosenLakoach, gKartisRvexAccount) is set first; false
// when no folder has registered the card.
bool ShowLedgerCard(std::int32_t account);
bool ShowAccountCard(std::int32_t account);

} // namespace kem
