#pragma once
// Placement of the main window's dialogs on the screen.
class QWidget;

namespace kem {

// left = (screen width - width) / 2, top = (screen height - height) / 2 + offset
// (offset in twips; negative moves up).
void PlaceOnScreenCentre(QWidget* window, int offsetTwips = 0);
// Centred across the screen, top = (screen height - 1100 twips - height) / 2.
void PlaceBelowMenus(QWidget* window);

} // namespace kem
