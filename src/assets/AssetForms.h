#pragma once
// What the asset windows share: their place on the screen and the message
// boxes with right-aligned text.
#include <QString>

class QWidget;

namespace kem {

// Centred across the screen, 600 twips above the vertical centre.
void PlaceAssetForm(QWidget* window);

// F1 shows the context help, F10 closes the window (when closing is
// allowed); true when the key was one of them and is taken.
bool AssetWindowKey(QWidget* window, int vbKey, bool mayClose = true);

// Closes the print preview of the job being built, when there is one.
void CloseAssetPreview();

// A right-aligned OK box after a beep; the answer goes to gMsgAnswer.
void AssetMessage(const QString& text, const QString& title = QString());

} // namespace kem
