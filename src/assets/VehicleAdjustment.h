#pragma once
// The rules of the vehicle-expense adjustment: the vehicle kinds and their
// shares of the expenses, the year slot of a vehicle, the part of the
// expenses not recognised for tax, and the vehicle file <tik>.rc1.
#include <cstdint>
#include <vector>

#include <QString>

#include "assets/records.h"

namespace kem {

// "1" to "9" are vehicles; anything else, blank included, is not.
bool IsVehicleKind(const QString& soogrechev);
// The kind's share of the expenses (single precision, as the rules hold
// it): 0.9 for "4" and "6", 0.25 for "5", 0.8 for "7", 0.775 for "8", 0.68
// for "9", 0.45 for the others.
float VehicleShare(const QString& kind);
// The share as the captions write it: "45", "77.5".
QString VehicleSharePercent(const QString& kind);
// The kind's text in the window and on the printout (empty where there is none).
QString VehicleWindowText(const QString& kind);
QString VehiclePrintedText(const QString& kind);

// Year n of the vehicle's life (1 = the year of purchase); slots 1..25 exist.
int VehicleSlot(int taxYear, int purchaseYear);
inline bool SlotExists(int slot) { return slot >= 1 && slot <= 25; }
QString SlotOutsideMessage();

// The adjustment from the total actual expenses T, the usage value charged
// to an employee E and the usage value by the regulations U.
struct VehicleAdjustment {
    bool employee = false;        // E > 0 and E >= U: nothing is adjusted
    bool computed = false;        // the share and recognised lines apply
    std::int32_t excess = 0;      // T - U, 0 when negative
    std::int32_t share = 0;       // T x the kind's share, halves to even
    std::int32_t recognised = 0;  // the higher of excess and share
    std::int32_t nonRecognised = 0;
};
// The excess over the usage value, the kind's share of the total and the
// higher of the two (the recognised expenses), as both the window and the
// printout take them.
struct VehicleShareSplit {
    std::int32_t excess = 0, share = 0, recognised = 0;
};
VehicleShareSplit SplitVehicleTotal(std::int32_t total, std::int32_t usageValue, float share);
VehicleAdjustment AdjustVehicle(std::int32_t total, std::int32_t employeeValue, std::int32_t usageValue,
                                float share);

// Vehicle file: record number of each asset's record (0 none), for assets
// 0..registerCount; a later record for the same asset wins.
std::vector<std::int32_t> BuildVehicleMap(std::int32_t registerCount);

} // namespace kem
