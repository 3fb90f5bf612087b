#pragma once
// The About window of the program: its name and version, a short
// description, and the links to the publisher's web page and mail.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace kem {

class frmAbout_Kem_WIN : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout_Kem_WIN(QWidget* parent = nullptr);

    // Shows the window modally; its closing brings the main menu back.
    static void ShowAbout(QWidget* parent = nullptr);

    // The publisher's web page; a new mail message to the publisher.
    void Label5_Click();
    void Label9_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPushButton* Command1;
    QLabel* Label1;
    QLabel* Image1;
    QLabel* Label6;
    QLabel* Label10;
    QLabel* Label5;
    QLabel* Label11;
    QLabel* Label9;
    QFrame* Line1;
    QFrame* Line2;
    QFrame* Line3;
};

} // namespace kem
