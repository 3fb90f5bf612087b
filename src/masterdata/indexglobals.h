#pragma once
// State of the income and expense index windows (frmKlitaIndex,
// frmTezoogatIndex, frmDeleteInd) and what they need of folders built later.
#include <cstdint>
#include <functional>

#include <QString>

namespace kem {

// Mode of the next index window: 0 default, 1 display from the journal,
// 2 pick and return. Reset to 0 when an index window closes.
extern int gIndFormMode;
// The display-and-print view; cleared when an index window closes.
extern bool gIndPrintMode;
// The viewer's pick: the account's record number (0 nothing picked) and the
// value of its type column.
extern std::int32_t gChosenIndAccount;
extern int gChosenIndType;
// Page counter of a grid print.
extern int gGridPrintCount;
// Result of the form-6111 picker frmShowTofes6111: the code (0 none) and its text.
extern int gChosenKod6111;
extern QString gChosenKod6111Text;

struct IndexWindowHooks {
    // Shows frmShowTofes6111 modally; it sets gChosenKod6111 and
    // gChosenKod6111Text (the caller clears both first).
    std::function<void()> ShowTofes6111;
    // Why the form-6111 code does not serve the tax year gShnatMasNum (the
    // rule the form-6111 file refuses it by); empty when it does.
    std::function<QString(int code)> Kod6111Refusal;
};
IndexWindowHooks& GetIndexWindowHooks();

} // namespace kem
