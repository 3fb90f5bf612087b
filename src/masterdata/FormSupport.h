#pragma once
// Small things the master-data windows share: their placement on the screen,
// the showing of modal windows (which a test can take over), and F1/F10.
#include <functional>
#include <limits>

class QComboBox;
class QDialog;
class QWidget;

namespace kem {

// Centres the window across the screen with its top at
// (screen height - 1100 twips - window height) / 2.
void PlaceFormCentred(QWidget* window);

// Shows a modal window and returns when it has closed (its result). The
// runner in force is exec() unless a test installed its own, which gets the
// window shown and must close it.
int RunModal(QDialog* dialog);
using ModalRunner = std::function<int(QDialog*)>;
// An empty runner restores exec().
void SetModalRunner(ModalRunner runner);

// An assessing-office list: the prompt (office 0), then the offices of the
// table pshooma (up to office maxOffice), each entry carrying its office
// number; numbers the table holds no office for are left out. Opens the
// table when needed.
void FillPshoomaList(QComboBox* list, int maxOffice = std::numeric_limits<int>::max());
// Selects the entry of an office, the prompt for 0. An office the list has no
// entry for gets one, showing its number.
void SetPshoomaChoice(QComboBox* list, int office);
// The office chosen, 0 for the prompt.
int PshoomaChoice(const QComboBox* list);

// The keys of every work window: F1 opens the window's help, F10 closes the
// window. True when the key was one of them (the key goes no further).
bool HelpOrCloseKey(QWidget* window, int keyCode);

} // namespace kem
