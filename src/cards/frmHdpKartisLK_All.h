#pragma once
// The group ledger cards frmHdpKartisLK_All: one group of the customer index,
// the order of the cards, a range in that order, a range of cut numbers and
// of entry months; the cards printed as one print job (cmdIshur) or written
// into a spreadsheet workbook (cmdExcel).
#include <array>
#include <memory>

#include <QWidget>

#include "cards/kartisgroup.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kem {

class ProgressBar;
class VsGrid;

class frmHdpKartisLK_All : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpKartisLK_All(QWidget* parent = nullptr);
    ~frmHdpKartisLK_All() override;

    static frmHdpKartisLK_All* ShowWindow(QWidget* parent = nullptr);

    QRadioButton* group(int i) const { return optKvuza[std::size_t(i)]; }
    QRadioButton* order(int i) const { return optMiun[std::size_t(i)]; }
    QLineEdit* fromNumber() const { return txtFromNumber; }
    QLineEdit* toNumber() const { return txtToNumber; }
    QLineEdit* fromName() const { return txtFromName; }
    QLineEdit* toName() const { return txtToName; }
    QLabel* fromNumberLabel() const { return lblFromNumber; }
    QLabel* toNumberLabel() const { return lblToNumber; }
    QLabel* fromNameLabel() const { return lblFromName; }
    QLabel* toNameLabel() const { return lblToName; }
    QComboBox* fromCut() const { return cboFromHatach; }
    QComboBox* toCut() const { return cboToHatach; }
    QComboBox* fromMonth() const { return cboFromMonth; }
    QComboBox* toMonth() const { return cboToMonth; }
    VsGrid* sheetGrid() const { return vsE; }
    const QString& kindWord() const { return kindWord_; }

    // Handlers, public for the callers that act as the user would.
    void optKvuzaClick(int index);
    void OptMiunClick(int index);
    void ChooseRangeLakoach(bool fromLabel);
    void cmdIshurClick();
    void cmdExcelClick();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void load();
    void ShowRangeFields(int which);
    void relabel(int orderOn);
    int optionOn(const std::array<QRadioButton*, 6>& options, int count) const;
    KartisGroupChoice choice() const;
    // The checks, the group's pick list and the re-chaining before either
    // run; false when the run stops (the window may then be closed).
    bool prepare(KartisGroupChoice& c);
    void hideWork();

    QGroupBox* fraKvuza;
    std::array<QRadioButton*, 6> optKvuza{};
    QGroupBox* fraMiun;
    std::array<QRadioButton*, 6> optMiun{};
    QLineEdit* txtFromNumber;
    QLineEdit* txtToNumber;
    QLabel* lblFromNumber;
    QLabel* lblToNumber;
    QLineEdit* txtFromName;
    QLineEdit* txtToName;
    QLabel* lblFromName;
    QLabel* lblToName;
    QComboBox* cboFromHatach;
    QComboBox* cboToHatach;
    QComboBox* cboFromMonth;
    QComboBox* cboToMonth;
    QPushButton* cmdIshur;
    QPushButton* cmdExcel;
    QPushButton* cmdBitul;
    ProgressBar* Prg1;
    ProgressBar* Prg2;
    VsGrid* vsCc;
    VsGrid* vsE;
    QLabel* lblItrot;
    QLabel* lblMiun;

    QString kindWord_;
    int openedFromMonth_ = 1, openedToMonth_ = 12;
    bool closed_ = false;
};

} // namespace kem
