#pragma once
// What the settings windows share: a modal window whose unload runs once
// however it is closed (the close box, Esc, the program), and a child window
// of the main window with the same unload.
#include <QDialog>
#include <QImage>
#include <QWidget>

namespace kem {

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent = nullptr);
    void done(int result) override;

protected:
    // The window's unload: stores what it keeps until it closes.
    virtual void unload() {}
    bool unloaded() const { return unloaded_; }
    // F1 shows the window's help.
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool unloaded_ = false;
};

class SettingsChildWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsChildWindow(QWidget* parent = nullptr);

protected:
    virtual void unload() {}
    // Asked before the unload; false keeps the window open (never while the
    // program ends).
    virtual bool canClose() { return true; }
    void closeEvent(QCloseEvent* e) override;
    // F1 shows the window's help; Esc closes the window when asked for.
    void keyPressEvent(QKeyEvent* e) override;
    bool escCloses = false;

private:
    bool unloaded_ = false;
};

// A picture of the settings windows: gRoot + name, else the shipped one;
// a null image when neither can be read.
QImage SettingsFormPicture(const QString& name);

// Layout record (resize.rsz) of a child window that keeps the user's sizes;
// the main window applies and stores it while the window is shown there.
void SetLayoutRecord(QWidget* window, int recordNo);

} // namespace kem
