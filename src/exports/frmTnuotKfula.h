#pragma once
// The double-entry export window: the date range, the target program, the
// two options, and the run that writes movein.dat in the working folder.
#include <QDialog>

#include "exports/mdlKfula.h"
#include "shared/optionflags.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kem {

class DateBox;

class frmTnuotKfula : public QDialog {
    Q_OBJECT
public:
    explicit frmTnuotKfula(QWidget* parent = nullptr);

    void Form_Load();
    void cboKfula_Click();
    void chkKartisMale_Click();
    void chkPerutHachnasot_Click();
    void cmdStartTnuot_Click();

    // The default range for a day: the previous month, or last December in January.
    static std::pair<QString, QString> DefaultRange(const QDate& today);

    QComboBox* cboKfula = nullptr;
    DateBox* mskFromDate = nullptr;
    DateBox* mskToDate = nullptr;
    QCheckBox* chkKartisMale = nullptr;
    QCheckBox* chkPerutHachnasot = nullptr;
    QPushButton* cmdStartTnuot = nullptr;

    const KfulaRun& lastRun() const { return run_; }

private:
    void toMaintenance();
    void storeFlag(HgdrFlag flag, bool on);

    KfulaRun run_;
    int chosenProgram_ = 0;
    bool loading_ = false;
};

} // namespace kem
