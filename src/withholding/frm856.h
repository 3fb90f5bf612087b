#pragma once
// The form-856 window "הפקת טופס 856 ממוכן למס הכנסה": the monthly form-102
// figures of the year, the sender details of the covering letter, and the
// run that writes the form-856 file and prints its letter and records. A
// child window of the main window.
#include <QWidget>

#include "withholding/Form856.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kem {

class VsGrid;

// When the file has no tax office (gRecHkm.Pshooma 0): says where it is set,
// closes window and opens the file details; true then. Forms 856 and 857.
bool StopWithoutTaxOffice(QWidget* window);

class frm856 : public QWidget {
    Q_OBJECT
public:
    explicit frm856(QWidget* parent = nullptr);
    ~frm856() override;

    static frm856* Show856();

    VsGrid* grid() const { return Vs102; }
    QLineEdit* senderBox(int i) const { return Txt[i]; }
    bool senderPanelShown() const;

    // Handlers, public for callers that act as the user would.
    void cmdOK_Click();
    void cmdIdkunSender_Click();
    void cmdShmor_Click();
    void ShowSenderPanel();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void load();
    Form102Year gridYear() const;
    // `lines`: the file's lines as read back from it.
    void printLetterAndRecords(const Form856File& file, const QStringList& lines);
    void PrintForm856PageHeader();
    void PrintRec60Headings();

    VsGrid* Vs102;
    QPushButton* cmdOK;
    QPushButton* cmdIdkunSender;
    QGroupBox* Fra1;
    QLineEdit* Txt[10] = {};
    QPushButton* cmdShmor;
    Form856Sums sums_;
    float Rec60ColWidth[13] = {}, Rec60ColX[13] = {};
    float Rec7080ColWidth[6] = {}, Rec7080ColX[6] = {};
};

} // namespace kem
