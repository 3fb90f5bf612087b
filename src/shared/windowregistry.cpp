/*
 * Holds the window openers, the menu item runner and the services in function-local statics, built
 * at first use, so a registration made during static initialisation already finds its store.
 */
#include "shared/windowregistry.h"

#include <QHash>

namespace kem {
namespace {

QHash<QString, WindowOpener>& Registry() {
    static QHash<QString, WindowOpener> windows;
    return windows;
}

} // namespace

// A name registered again takes the new opener; an empty one removes the name, so no stored opener
// is empty.
void RegisterWindow(const QString& formName, WindowOpener open) {
    if (open)
        Registry().insert(formName, std::move(open));
    else
        Registry().remove(formName);
}

bool IsWindowRegistered(const QString& formName) { return Registry().contains(formName); }

bool OpenRegisteredWindow(const QString& formName) {
    const auto it = Registry().constFind(formName);
    if (it == Registry().constEnd()) return false;
    // Inserting or removing entries while the opener runs could invalidate the iterator, hence a
    // copy.
    const WindowOpener open = it.value();  // the opener may register others
    open();
    return true;
}

void ClearWindowRegistry() { Registry().clear(); }

QStringList RegisteredWindowNames() {
    QStringList names = Registry().keys();
    // QHash keys come in no fixed order.
    names.sort();
    return names;
}

namespace {
std::function<bool(const QString&)>& MenuItemRunner() {
    static std::function<bool(const QString&)> runner;
    return runner;
}
} // namespace

// The first test keeps an empty runner from being called, which would throw
// std::bad_function_call.
bool RunMenuItem(const QString& item) { return MenuItemRunner() && MenuItemRunner()(item); }

void SetMenuItemRunner(std::function<bool(const QString&)> runner) { MenuItemRunner() = std::move(runner); }

MenuServices& GetMenuServices() {
    static MenuServices services;
    return services;
}

} // namespace kem
