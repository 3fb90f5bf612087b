#pragma once
// The title bar of a window as its form declares it: which of the minimise
// and maximise buttons it shows. A child window of the main window carries
// the same buttons on the frame the main window gives it.
#include <QFont>
#include <QIcon>
#include <QSize>
#include <QString>
#include <Qt>

class QLabel;

class QWidget;

namespace kem {

// The window shows its title, the close button and the named buttons only.
void SetTitleButtons(QWidget* window, bool minimise, bool maximise);

// The flags of the frame of a child window: the buttons the window set for
// itself, else the minimise, maximise and close buttons.
Qt::WindowFlags ChildFrameFlags(const QWidget* window);

// The window is at least wide enough to show its whole title beside the
// title bar's buttons (a window of fixed width keeps its width).
void KeepTitleWhole(QWidget* window);
// That width for a title.
int TitleWidth(const QWidget* window, const QString& title);

// The command buttons of the window show their whole captions: a caption
// wider than its button breaks over lines at its spaces, as the forms'
// buttons show them, and lines taller than the button take a smaller font
// (a caption that fits is drawn as always; a later caption is looked at
// again). Buttons created after the call keep the usual look.
//
// Captions of labels that break over lines and that a layout places take
// the width of their one line, up to kWrappedCaptionWidth twips, and as
// many lines as they need at that width.
void KeepCaptionsWhole(QWidget* window);
inline constexpr int kWrappedCaptionWidth = 2700;
// That for one label: at least that wide.
void KeepWrappedCaptionWhole(QLabel* label);

// A caption laid out in a button's room: its lines joined by line breaks
// (the caption itself when it fits on one line) and the font they fit in.
struct ButtonCaption {
    QString text;
    QFont font;
};
ButtonCaption FitCaption(const QFont& font, const QString& caption, const QSize& room);

// The program's own icon, for the title bars of its windows (the windows
// inside the main window too, which show Qt's mark without one): the first
// letter of its name, white on the blue of its title.
QIcon ProgramIcon();

// F10 closes the window, as it closes every work window of the program, when
// neither the window nor its controls took the key: they see it first, so a
// window that gives F10 a meaning of its own, or keeps itself open then,
// takes the key. Closing goes through the window's close, with its checks.
// Once per window; the window's openers call it.
void KeepCloseKey(QWidget* window);

} // namespace kem
