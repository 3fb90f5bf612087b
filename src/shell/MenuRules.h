#pragma once
// Which issuing, entry and settings menus the main window offers, by
// workstation and year: the rules SetMenusByModules applies.
#include <optional>

#include <QList>
#include <QString>

namespace kem {

struct MenuChange {
    QString name;                 // "Rashi(0)", "Hafaka(2)", "Auto", ...
    std::optional<bool> visible;
    std::optional<bool> enabled;
};

// The first workstation works in the program folder at a drive's root: the
// current folder, lower-cased and without its trailing backslash, ends with
// ":\kem_win".
bool IsFirstStation(const QString& currentFolder);

// The changes in the order they are made. today: "ddmmyyyy".
QList<MenuChange> MenusByModules(bool viewOnly, const QString& currentFolder, const QString& shnatMas,
                                 const QString& today);

} // namespace kem
