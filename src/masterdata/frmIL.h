#pragma once
// The customer card: one account of the customer index (a customer, a
// supplier or subcontractor, a bank, a credit-card company or a balance-sheet
// item) to add, edit, browse within its kind and save. Always modal; the
// kind is gLakoachKind and the account gLkhRecNo (gLkhCount + 1 for a new
// one) when it opens. The work is done by LakoachCard.
#include <QDialog>
#include <QHash>

#include "masterdata/mdlLakoach.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kem {

class ProgressBar;
class VsGrid;

class frmIL : public QDialog {
    Q_OBJECT
public:
    explicit frmIL(QWidget* parent = nullptr);
    ~frmIL() override;

    // Opens the card modally on gLkhRecNo (a new account when it is not in
    // the file) and returns when it has closed.
    static void ShowCard(QWidget* parent = nullptr);
    // The card on a new account (the number the index gives now), never on
    // an account another station appended meanwhile.
    static void ShowNewCard(QWidget* parent = nullptr);
    // The card now open, or nullptr.
    static frmIL* current();

    // ShowLakoachInIL: record gLkhRecNo into gRecLkh and the boxes.
    void ShowLakoachInIL();
    // A new account in the card, as "הוסף" does after its save.
    void AddNewAccount();

    const LakoachCard& card() const { return card_; }

    // Button handlers.
    void cmdIshurClick();
    void cmdAddCustClick();
    void cmdChooseCustClick();
    void cmdDifdufClick();
    void browse(bool (LakoachCard::*step)());

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    void build();
    void applyKind();
    void toBoxes();
    void fromBoxes();
    void focusRefused();
    bool saveIfDirty();   // false when a save was refused
    void openSoogNikooiTable();
    void soogNikooiRowClicked();
    void markDirty();

    LakoachCard card_;
    QHash<QString, QLineEdit*> edits_;
    QHash<QString, QLabel*> labels_;
    QPlainTextEdit* txtRemarkKlali = nullptr;
    QLineEdit* txtPassword = nullptr;
    QComboBox* cboCountry = nullptr;
    QComboBox* cboPshooma = nullptr;
    QComboBox* cboToshav = nullptr;
    QComboBox* cboMaamad = nullptr;
    QComboBox* cboMismachMemuhshav = nullptr;
    QLabel* lblMailCaption = nullptr;
    QPushButton* cmdIshur = nullptr;
    QPushButton* cmdBitul = nullptr;
    QPushButton* cmdAddCust = nullptr;
    QPushButton* cmdChooseCust = nullptr;
    QPushButton* cmdDifduf = nullptr;
    QPushButton* cmdFirstCust = nullptr;
    QPushButton* cmdLastCust = nullptr;
    QPushButton* cmdNextCust = nullptr;
    QPushButton* cmdPreviousCust = nullptr;
    VsGrid* vsN = nullptr;
    ProgressBar* Prg1 = nullptr;
    QList<QWidget*> hiddenByTable_;
    bool closing_ = false;
};

} // namespace kem
