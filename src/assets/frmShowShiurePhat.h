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
#include <QList>

#include "shared/gridsearch.h"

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

class frmShowShiurePhat : public GridSearchDialog {
    Q_OBJECT
public:
    explicit frmShowShiurePhat(QWidget* parent = nullptr);
    static void ShowModal();

    VsGrid* grid() const { return vsPhat; }

    void cmdHipus_Click();
    void cmdHemshechHipus_Click();
    void txtHipus_Enter() override;
    void FindNextInRates();

private:
    VsGrid* vsPhat;
    QString searchText_;
};

} // namespace kem
