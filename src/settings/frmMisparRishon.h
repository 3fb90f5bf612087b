#pragma once
// The first number, the copies and the fixed remark lines of each document
// kind (hms). Modal; one kind is stored at a time with cmdShmor.
#include "settings/SettingsForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class frmMisparRishon : public SettingsDialog {
    Q_OBJECT
public:
    explicit frmMisparRishon(QWidget* parent = nullptr);

    // Opens the window modally and returns when it has closed.
    static void ShowMisparRishon();

    // Ctrl with this key in the kind list opens the first number of a kind
    // that has documents (the number still cannot be changed then).
    static constexpr int kUnlockKey = Qt::Key_F11;

    // Handlers, public for callers that act as the user would.
    void cboChooseClick();
    void cmdShmorClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void unload() override;

private:
    void showKind(int kind);
    void setFieldsVisible(bool on);

    QComboBox* cboChoose;
    QLabel* lblMisparRishon;
    QLineEdit* txtMisparRishon;
    QLabel* lblOtek;
    QLineEdit* txtOtek;
    QLabel* lblRemark;
    QLineEdit* txtRemark[8];
    QPushButton* cmdShmor;
    int kind_ = 0;
    bool hasDocuments_ = false;
};

} // namespace kem
