#pragma once
// The price-index window frmMadad: the twelve monthly values of the current
// year and the three before it, saved to madadwin.mdd; the printout of the
// whole table; the statistics bureau's published table in the browser.
#include <array>

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

// A value as its box shows it: "##0.#0" when above 0, else empty.
QString MadadBoxText(double value);
// What leaving a box makes of its text: only digits and "." kept, the value
// up to a second point, "##0.#0"; an empty text stays empty.
QString CleanMadadText(const QString& text);

// The printout of the table from 1951 to gMaxShana2: pages from 1951, 1975
// and 1999, blocks of eight years, the twelve months down each column.
void PrintMadadTable();

class frmMadad : public QWidget {
    Q_OBJECT
public:
    explicit frmMadad(QWidget* parent = nullptr);

    // Shows the window as a child window of the main window.
    static frmMadad* Open();

    int chosenYear() const { return year_; }
    bool changed() const { return changed_; }

    // Handlers, public for callers that act as the user would.
    void cmdShmor_Click();
    void cmdPrint_Click();
    void cmdWWW_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void cboShana_Click(int index);
    void ShowMadadYear();
    void save(bool withMessage);

    QComboBox* cboShana;
    std::array<QLineEdit*, 13> txtMadad{};
    std::array<QLabel*, 13> lblMonth{};
    QPushButton* cmdShmor;
    QPushButton* cmdPrint;
    QPushButton* cmdWWW;

    int year_ = 0;
    int shownIndex_ = -1;
    bool loaded_ = false;
    bool changed_ = false;
    bool closed_ = false;
};

} // namespace kem
