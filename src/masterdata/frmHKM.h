#pragma once
// The business details window: the details of the open business file
// (<tik>.hkm), checked and written when the window closes. Modal.
#include <QDialog>
#include <QHash>

#include "masterdata/mdlHkm.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kem {

class frmHKM : public QDialog {
    Q_OBJECT
public:
    explicit frmHKM(QWidget* parent = nullptr);

    // Opens the window modally on the open business file and returns when
    // it has closed (the record written, the details reloaded).
    static void ShowHKM(QWidget* parent = nullptr);

    bool nameChanged() const { return nameChanged_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void build();
    void load();
    HkmBoxes readBoxes() const;
    void writeBoxes(const HkmBoxes& b);
    QLineEdit* edit(const char* name) const;

    QHash<QString, QLineEdit*> edits_;
    QComboBox* cboPshooma = nullptr;
    QComboBox* cboShitatRishoom = nullptr;
    QComboBox* cboSnifim = nullptr;
    QRadioButton* optKodSoogEseq[6] = {};
    bool nameChanged_ = false;
    bool loading_ = false;
    bool closing_ = false;
    bool closedByF10_ = false;
};

} // namespace kem
