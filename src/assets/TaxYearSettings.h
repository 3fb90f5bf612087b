#pragma once
// The settings of the tax year that form 1399 needs: the taxpayer's marginal
// income-tax rate, kept in the yearly settings file <tik><yyyy>.nsh and
// chosen from the rates of the year, and the company-tax rate of the year.
#include <map>
#include <vector>

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;

namespace kem {

// The rates of each year, from the shipped list (data folder "assets",
// MadregotMas.txt) and the user's <gRoot>MadregotMas.txt: one line per year,
// the year and then the rates.
std::map<int, std::vector<int>> ReadMarginalRateLists();

struct MarginalRates {
    std::vector<int> rates;
    int listYear = 0;      // the year whose list it is
    bool borrowed = false; // the year has no list of its own
};
MarginalRates MarginalRatesOf(int taxYear);
// The three lines shown when a year borrows another year's list.
QString NoRatesWarning(int taxYear, int listYear);

// The company-tax rate of the year into gMasHevra; before 1992 it is left
// as it was.
void SetMasHevra();

// The stored marginal rate of the current file and year (opens the .nsh);
// 0 when none is chosen.
int StoredMasShuli();

class frmHagdarotShnatMas : public QWidget {
    Q_OBJECT
public:
    explicit frmHagdarotShnatMas(QWidget* parent = nullptr);
    static frmHagdarotShnatMas* Open();
    QComboBox* list() const { return CboMadregotMas; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLabel* LBL1;
    QComboBox* CboMadregotMas;
    bool closed_ = false;
};

} // namespace kem
