#pragma once
// The table of depreciation rates by the income-tax regulations: searched
// by text, a double click on a rate picks it into gPickedShiurPhat. Modal.
//
// The table is the list file help\GridPhat.tlq under the data root,
// copied there from the program's data folder "assets" when
// missing; a user may add lines to it. One entry a line, UTF-8:
//
//   # a comment; blank lines are skipped
//   <description><TAB><rate in percent>
//
// a line without a TAB, or whose rate is no number, is shown as a heading
// with an empty rate.
#include <QDialog>
#include <QList>
#include <QPair>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class VsGrid;

struct RateEntry {
    QString description;
    QString rate;     // as written, empty for a heading
};
QList<RateEntry> ReadRatesTable(const QString& hostPath);
// The table's path, <gHelpRoot>help\GridPhat.tlq; the shipped copy is put
// there when the table there is missing or holds no entry.
QString RatesTablePath();

class frmShowShiurePhat : public QDialog {
    Q_OBJECT
public:
    explicit frmShowShiurePhat(QWidget* parent = nullptr);
    static void ShowModal();

    VsGrid* grid() const { return vsPhat; }

    void cmdHipus_Click();
    void cmdHemshechHipus_Click();
    // Enter in txtHipus.
    void txtHipus_Enter();
    void FindNextInRates();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    VsGrid* vsPhat;
    QPushButton* cmdHipus;
    QLineEdit* txtHipus;
    QLabel* lblHipus;
    QPushButton* cmdHemshechHipus;
    int startRow_ = 1;
    QString searchText_;
};

} // namespace kem
