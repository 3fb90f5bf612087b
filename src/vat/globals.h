#pragma once
// State of the VAT and income-tax advance windows that other windows read,
// and the year settings of the reporting periods, read from the year
// settings record gRecHgdrWin (no copy of them is kept).
#include <QString>

namespace kem {

// The partners window in chooser mode: set by its caller before each
// showing; the chosen partner (1..10, 0 none) comes back in gChosenShootaf.
extern bool gShootafimChooseMode;
extern int gChosenShootaf;

// "1" when VAT is reported every two months (gVatBimonthly, byte 99).
bool VatBimonthly();
// "1" when the advances of a business that is not a partnership are reported
// every two months (gAdvancesBimonthly, byte 100).
bool AdvancesBimonthly();
// The advance percentage as typed (gAdvancesPercent, bytes 101..105).
QString AdvancesPercent();
// "1" when the deductions from suppliers are reported every two months
// (gDeductionsBimonthly, byte 8232).
bool DeductionsBimonthly();

// The business file is a partnership (BusinessKind "3").
bool IsPartnership();

// The address of the tax authority's page that checks a PCN874 file before it
// is sent: key VatSimulatorPage of publisher.ini in the data root; empty when
// it is not set.
QString VatSimulatorPageAddress();

} // namespace kem
