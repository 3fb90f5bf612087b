#pragma once
// Windows and services that the main menu starts but that other folders own.
// Each folder registers its windows by form name at start-up; the main
// window opens them by that name. A window nobody has registered is not
// offered: the caller is told so and goes back to the main menu.
#include <cstdint>
#include <functional>

#include <QString>
#include <QStringList>

namespace kem {

// Shows the window: a child window returns at once, a modal window returns
// when it has closed. Reads its arguments from the globals its caller set.
using WindowOpener = std::function<void()>;

void RegisterWindow(const QString& formName, WindowOpener open);
bool IsWindowRegistered(const QString& formName);
// Runs the window's opener; false when no folder registered it.
bool OpenRegisteredWindow(const QString& formName);
// Forgets every registered window (tests).
void ClearWindowRegistry();
// The form names registered, in alphabetical order.
QStringList RegisteredWindowNames();

// Runs the handler of a main-menu item by the item's name ("mnuIska",
// "mnuChooseCust"), exactly as the item would: windows that switch from one
// piece of work to another call it. The main window registers the runner;
// false when there is none or the item has no handler.
bool RunMenuItem(const QString& item);
void SetMenuItemRunner(std::function<bool(const QString&)> runner);

// Services of data maintenance and of the asset register that menu handlers
// call before their windows open. An unregistered service is described where
// it is called.
struct MenuServices {
    // When this year's customer index is empty, offers to copy last year's;
    // true when it copied (the main menu is then already back).
    std::function<bool()> CreateLkhFromPrevYear;
    // When this year's income and expense index is empty, offers to copy last
    // year's or another file's; always ends by showing frmKlitaIndex.
    std::function<void()> CreateIndFromPrevYear;
    // Re-chains the customer ledger and recomputes the balances (the
    // maintenance item miunLK).
    std::function<void()> miunLK;
    // Opens the asset register of gPhatKind; its record count.
    std::function<std::int32_t()> OpenFileRnp;
    // Opens the depreciation groups.
    std::function<void()> OpenFileRkp;
    // Opens every depreciation file of the year and sets gPhatPrevYearData.
    std::function<void()> OpenPhatFiles;
    // Prints the detail of capital gains and losses.
    std::function<void()> PrintPerutRvHon;
};

MenuServices& GetMenuServices();

} // namespace kem
