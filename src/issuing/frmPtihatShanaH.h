#pragma once
// frmPtihatShanaH: the window that opens a new year of documents. Shown by
// the opening of the document year with every file of the business file
// closed; its one button runs the year opening, after which the window closes
// itself and the business file is opened again.
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace kem {

class BusyAnimation;

class frmPtihatShanaH : public QWidget {
    Q_OBJECT
public:
    explicit frmPtihatShanaH(QWidget* parent = nullptr);
    static frmPtihatShanaH* Open();

    void cmdIshoor_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void StartCopyAnimation();
    void showCaption(const QString& caption);

    QPushButton* cmdIshoor;
    QFrame* fraAnimation;
    QLabel* lblAnimation;
    BusyAnimation* Anm1;
    bool done_ = false;
    bool yearWhole_ = false;  // the run left the year whole: it is entered
    // The box said that nothing was written: leaving the year takes nothing
    // away either.
    bool toldNothingWritten_ = false;
};

} // namespace kem
