#pragma once
// The help book window: the book grid vsHelp and the index grid vsIndex in
// one place (two views, told apart by the caption), a picture box for
// picture links, the search field, and the buttons back, contents, index
// and close. A child window of the main window, loaded once per run and
// then only shown, closed (put away, still loaded) and shown again.
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class VsGrid;

class frmHelp : public QWidget {
    Q_OBJECT
public:
    explicit frmHelp(QWidget* parent = nullptr);
    ~frmHelp() override;

    VsGrid* book() const { return vsHelp; }
    VsGrid* index() const { return vsIndex; }
    QLabel* picture() const { return Pic; }
    bool loaded() const { return loaded_; }
    bool indexView() const;
    int historyCount() const { return historyCount_; }

    // Shows the window restored and gives it the focus, then takes the row of
    // the current context; modal waits until the window is closed.
    void ShowAndActivate(bool modal);
    // Made visible restored, without the context step.
    void MakeVisible();
    // Each time the window becomes the active one: the book's top row from
    // the topic, the window's context, or row 1.
    void Activate();
    void ShowBookView();
    void ShowIndexView();

    // Handlers, public for callers that act as the user would.
    void vsHelpClick(int row);
    void vsHelpMouseMove(int row);
    void vsIndexClick(int row);
    void cmdToschenClick();
    void cmdIndexClick();
    void cmdBackClick();
    void cmdHemshechHipusClick();
    void cmdMinimizeClick();
    void SearchHelp();
    void ClearSearchMark();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The window is never unloaded: closing it puts it away as its button does.
    void closeEvent(QCloseEvent* e) override;

private:
    void Load();
    void PushHistory(int row);
    void FollowDocumentLink(const QString& target);
    void focusChanged(QWidget* old, QWidget* now);
    void SetBookTopRow(int row);
    // In front of the modal window the help was asked from: a window of its
    // own over that window until it closes, then back among the main
    // window's child windows.
    void ShowOverModal(QWidget* modal);
    void BackFromModal();

    VsGrid* vsHelp;
    VsGrid* vsIndex;
    QLabel* Pic;
    QLabel* lblHipus;
    QLineEdit* txtHipus;
    QPushButton* cmdHemshechHipus;
    QPushButton* cmdBack;
    QPushButton* cmdToschen;
    QPushButton* cmdIndex;
    QPushButton* cmdMinimize;

    bool loaded_ = false;
    static constexpr int kHistoryMax = 50;
    int history_[kHistoryMax + 1] = {};
    int historyCount_ = 0;
    int searchStartRow_ = 0;
    int markRow_ = 0;
    VsGrid* markGrid_ = nullptr;
    QColor markBack_;
    bool shownOnce_ = false;
    // The modal window the book stands over while it is open (F1 there).
    QPointer<QWidget> overModal_;
    // The program's focus changes, watched while the window lives (not
    // while its controls are being destroyed).
    QMetaObject::Connection focusWatch_;
};

} // namespace kem
