#pragma once
// The change-size window: a red strip with one orange button whose caption
// tells the keys; keys 1 to 4 on the button widen, narrow, heighten or
// shorten the current layout window by 50 twips; a click on the button (or
// the button losing the focus) ends it, and the new size is stored at once.
#include <QDialog>

class QPushButton;

namespace kem {

class frmChangeFormSize : public QDialog {
    Q_OBJECT
public:
    explicit frmChangeFormSize(QWidget* parent = nullptr);

    // The menu "הגדל/הקטן  רוחב/גובה  טופס נוכחי": shows the window modally.
    static void ShowChangeFormSize();

    QPushButton* button() const { return cmdChangeFormSize; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void done(int result) override;

private:
    void Place();

    QPushButton* cmdChangeFormSize;
    bool unloaded_ = false;
};

} // namespace kem
