#pragma once
// The asset-sale wizard frmMechiratNeches: the sale of one asset of the
// register walked through five frames, with the capital gain of form 1399
// computed as it goes. Frame 0 the inputs of the sale, frame 1 lines 1 to
// 16, frame 2 the three-column components and offsets (companies, and tax
// years before 2012), frame 4 the four-column ones (individuals from 2012),
// frame 3 the remarks. The sale record is kept in the year's sale file and
// the asset marked sold in the register and in the asset window's grid.
//
// The wizard takes the asset and its grid row from gMisparNeches and
// gNechesGridRow when it opens and keeps its own copies, so that the asset
// window may go on while it is open.
#include <array>
#include <cstdint>
#include <map>

#include <QString>
#include <QWidget>

#include "assets/CapitalGain.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kem {

class frmMechiratNeches : public QWidget {
    Q_OBJECT
public:
    explicit frmMechiratNeches(QWidget* parent = nullptr);
    ~frmMechiratNeches() override;

    // Shows the wizard for gMisparNeches, or brings the open one forward.
    static frmMechiratNeches* Open();
    static frmMechiratNeches* Instance();

    int step() const { return step_; }
    std::int32_t asset() const { return asset_; }
    std::int32_t saleRecord() const { return graRecNo_; }
    const GainLines& lines() const { return lines_; }
    const GainComponents& components() const { return components_; }

    // A control by its name ("TXT_0", "mskDate", "TxtKizuz21_2", "LblSchoom_16" ...).
    QWidget* control(const QString& name) const;

    void cmdNext_Click();
    void cmdPrevious_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    QFrame* buildFrame0();
    QFrame* buildFrame1();
    QFrame* buildFrame2();
    QFrame* buildFrame3();
    QFrame* buildFrame4();
    void load();
    void showFrame(int frame);
    bool leaveFrame0();
    bool computeLines();
    bool leaveFrame1();
    // Lines 20 to 24 from the lines shown and the line-19 box, into their
    // labels; an error is told when `tell`, else the labels stay. False on
    // an error.
    bool showComponents(bool tell);
    bool leaveOffsets(bool four);
    void finish();
    void fillFrame0(const RecGra& r);
    void writeRecord();
    void storeResidentFlags();
    void writeSaleDate(std::int32_t asset, const QString& ddmmyyyy);
    void showCostAndAccumulated();
    void recomputeTotals();
    QString saleDdmmyyyy() const;

    QLabel* label(const QString& name) const;
    QLineEdit* box(const QString& name) const;
    double value(const QString& name) const;
    void setValue(const QString& name, double v);

    std::array<QFrame*, 5> Fra{};
    QLineEdit* mskDate = nullptr;
    QCheckBox* chkZadKashoor = nullptr;
    QCheckBox* chkHafkaa = nullptr;
    QCheckBox* ChckBmMahooti = nullptr;
    QCheckBox* chkPrisa = nullptr;
    QCheckBox* chkBaaloot = nullptr;
    std::array<QRadioButton*, 3> optPrisa{};
    std::array<QRadioButton*, 2> optBaaloot{};
    std::array<QRadioButton*, 2> optMekomHaneches{};
    std::array<QRadioButton*, 2> optOToshav{};
    std::array<QRadioButton*, 2> optMenayot102{};
    QGroupBox* Fra1_4 = nullptr;
    QGroupBox* Fra1_5 = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdPrevious = nullptr;
    std::map<QString, QWidget*> controls_;

    int step_ = 0;
    std::int32_t asset_ = 0;
    std::int32_t gridRow_ = 0;
    std::int32_t graRecNo_ = 0;
    bool company_ = false;
    int parts_ = 0;
    QString purchaseDate_;
    GainLines lines_;
    GainComponents components_;
    bool closed_ = false;
};

} // namespace kem
