#pragma once
// Throws away the stored layout of the current layout window: after a
// question and a notice its record is cleared and the window closes; the
// next time it opens it has its designed layout. The window is never shown;
// its load does the work.
#include <QWidget>

namespace kem {

class frmRestoreDefault : public QWidget {
    Q_OBJECT
public:
    explicit frmRestoreDefault(QWidget* parent = nullptr);
};

// The menu "שחזר ברירת מחדל של הטופס הנוכחי": loads frmRestoreDefault and
// unloads it; every error on the way is ignored.
void RestoreFormDefaults();

} // namespace kem
