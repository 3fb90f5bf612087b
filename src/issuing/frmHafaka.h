#pragma once
// frmHafaka, "הפקת מסמכים": the one window in which every document kind is
// issued. A document menu of the main window selects the kind and computes
// its next number, then opens a fresh window; the window lays itself out for
// the kind (a lines grid, a payments grid or both), the user picks the
// customer, writes the 'for' lines, the lines and the payments, and saves.
// Choosing another kind inside it closes it and runs that kind's menu item.
//
// The rules that need no window are in mdlHafaka.h.
#include <array>
#include <cstdint>
#include <functional>

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class ProgressBar;
class VsGrid;
struct DocumentHead;
struct DocumentLine;
struct PaymentRow;
struct ReceiptDocument;

class frmHafaka : public QWidget {
    Q_OBJECT
public:
    explicit frmHafaka(QWidget* parent = nullptr);
    ~frmHafaka() override;

    // Loads a window for the current kind (gMismachKind, gNextMismachNumber,
    // the sub-kinds and voucher codes the menu set) and shows it as a child
    // window of the main window.
    static frmHafaka* Open();
    // The issuing window now loaded, or nullptr.
    static frmHafaka* current();

    // ---- Public members other windows use ----------------------------------
    // The customer-dependent fields for the customer on screen, and the
    // pending items of a tax invoice/receipt or a deposit voucher.
    void fxCustParameters1();
    // Totals of the lines grid into the total labels, then the balance.
    void PrintSikumHesh();
    // Total of the payments (withholding box and the amount column), then
    // the balance.
    void PrintSikumTakbul();
    // The print preview of a document saved here has closed while the window
    // stays with the last customer.
    void AfterPrintReturn();
    // Hides or shows the window with the sub-window that holds it.
    void setVisible(bool visible) override;
    // A fixed 'for' text picked in frmAvur.
    void setForText1(const QString& text);
    // The window keeps the size its kind gives it.
    QSize sizeHint() const override { return size(); }

    // ---- Handlers, public for callers that act as the user would -----------
    void Form_Activate();
    // A click on one of the five customer captions: 0 name, 1 code,
    // 2 number, 3 street, 4 town.
    void CustomerCaption_Click(int sortColumn);
    void cboMivneMismach_Click();
    void cmdBitul_Click();
    void cmdChooseMismach_Click();
    void vsChooseMismach_Click(int row);
    void vsChooseMismach_MouseMove(int row);
    void cmdLakuaHadash_Click();
    void lblAvur1_Click();
    void lblItraCust_Click();
    void lblItraCust_MouseMove();
    // The save button: the checks, the saver of the kind, the print and what
    // follows.
    void cmdShmor_Click();

    // ---- What the window holds ---------------------------------------------
    int kind() const { return kind_; }
    bool loaded() const { return loaded_; }
    std::int32_t windowCustomer() const { return customer_; }
    // The customer's balance before the document on screen.
    double customerBalance() const { return balance_; }
    // The customer's last payment details read when it was chosen, and the
    // details to be stored back into the customer record.
    struct PaymentDetails {
        int type = 0, bank = 0, branch = 0;
        QString account;
    };
    const PaymentDetails& lastPayment() const { return lastPayment_; }
    const PaymentDetails& paymentToStore() const { return storePayment_; }
    double paymentsTotal() const { return paymentsTotal_; }
    bool suppressAvurCopy() const { return suppress_; }
    std::int32_t savedNumber() const { return savedNumber_; }
    // Today as yyyymmdd, for the due dates of the payments grid.
    int todayNumber() const { return todayNumber_; }
    VsGrid* linesGrid() const { return vsHafaka; }
    VsGrid* paymentsGrid() const { return vsHafaka1; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    // Building and the set-up per kind.
    void build();
    void buildLinesGrid();
    void buildPaymentsGrid();
    void buildKindChooser();
    void load();
    void layoutForKind();
    void layoutHafkada();
    void layoutShovar();
    void showOwnBankColumn();
    void placeButtons();
    void setWindowHeight(int twips);

    // The customer of the document.
    void ChooseDocumentCustomer();
    bool identityCheck();
    bool openCustomerCard();
    void stopChoice();
    void ComputeCustomerBalance();
    void PrintItraCust();
    void showCustomer();

    // The lines grid.
    void connectLinesGrid();
    void linesAfterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void linesStep2(int row);
    bool incomeCodeUsable(int row, int code);
    void NextCellHafaka();
    void AddRowHafaka();
    int firstInputCol() const;
    void linesBeforeEdit(int row, int col, bool& cancel);
    void linesEnterCell();
    void linesKeyPressEdit(int row, int col, int& keyAscii);
    void linesKeyDown(int& keyCode, int shift);
    void linesKeyDownEdit(int row, int col, int& keyCode, int shift);
    void linesMouseDown(int button, int shift);
    void linesLostFocus();
    double rate() const;

    // The payments grid.
    void connectPaymentsGrid();
    int paymentTypeOf(int row) const;
    void paysEnterCell();
    void paysBeforeEdit(int row, int col, bool& cancel);
    void paysKeyPressEdit(int row, int col, int& keyAscii);
    void paysKeyUp(int& keyCode, int shift);
    void paysDblClick();
    void paysAfterEdit(int row, int col);
    void paysBeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void paysAfterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void PayGridEnter();
    void AddPaymentRow();
    void OfferLastPayment();
    void chooseOwnBankAccount();
    void chooseReceivingBank();
    std::int32_t pickBankAccount();
    bool walksToOwnBank(int row) const;
    bool receivesIntoOwnBank(int row) const;
    void copyFromRowAbove(int row, int col);
    QString documentDate() const;

    // Saving.
    bool checkDocument();
    bool checkLinesGrid();
    bool checkPaymentsGrid();
    void reselectKind();
    void addRepaymentRemarks();
    bool ShmorHeshbonit();
    bool ShmorKabala();
    void printSaved();
    void afterSave();
    QList<DocumentLine> documentLines() const;
    ReceiptDocument receiptDocument();
    // The data rows of the payments grid as the savers read them.
    QList<PaymentRow> paymentRows() const;
    DocumentHead documentHead() const;
    bool runSaver(const std::function<std::int32_t()>& save);

    // Header controls.
    void DisableDocumentEntry();
    void FillShovarLines();
    void ClearCustomerLabels();
    void ClearDocumentFields();
    void showVatRate();
    void setStructure(int index);
    // The 'for' lines emptied under their regular captions, the execution
    // office hidden.
    void regularForLines();
    void showExecutionOffice(bool on);
    void SetLinesStartColumn();
    void FillTashlumFromLakoach();
    void ShowKartisLakoach();
    void txtAvur1_GotFocus();
    void txtAvur1_KeyUp(int keyCode, int shift);
    bool txtAvur1_KeyPress(int keyAscii);
    void txtAvur1_LostFocus();

    bool hasCustomer() const;

    // Controls, named as the window's controls are.
    QFrame* Frame1;
    QLabel* lblHafakat;
    QLabel* lblShamMismach;
    QLabel* lblMisparMismach;
    QLabel* Label1;
    QLabel* lblDate;
    QLabel* lbl1Kod;
    QLabel* lbl1Mispar;
    QLabel* lbl1Sham;
    QLabel* lbl1Street;
    QLabel* lbl1Town;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* lblKod;
    QLabel* lblMisparLakoah;
    QLabel* lblSham;
    QLabel* lblStreet;
    QLabel* lblTown;
    QLabel* lblNumHome;
    QLabel* lblMikud;
    QLabel* lbl1TZ;
    QLabel* lblTZ;
    QLabel* lbl1OM;
    QLabel* lblOM;
    QLabel* lblNameIzkoor;
    QLabel* lblParameterIzkoor;
    QLabel* Label3;
    QLabel* lblItraCust;
    QLabel* lblDbCr;
    QLabel* Label2;
    QComboBox* cboSookIska;
    QComboBox* cboMivneMismach;
    QLabel* lblTikHozlap;
    QLineEdit* txtTikHozlap;
    QLabel* lblLishkatHozlap;
    QComboBox* cboLishkatHozlap;
    QLabel* lblAvur1;
    QLineEdit* txtAvur1;
    QLabel* lblAvur2;
    QLineEdit* txtAvur2;
    VsGrid* vsHafaka;
    VsGrid* vsHafaka1;
    std::array<QLabel*, 5> lblNitkabel{};
    QLabel* lblSchoomLelo1;
    QLabel* lblSchoomLelo;
    QLabel* lblAhoozMam;
    QLabel* lblMam;
    QLabel* lblSchoomKollel1;
    QLabel* lblSchoomKollel;
    QLabel* lblSachTakbul1;
    QLabel* lblSachTakbul;
    QLabel* lblMasbamakor;
    QLineEdit* txtMasbamakor;
    QLabel* lblHf1;
    QPushButton* cmdShmor;
    QPushButton* cmdBitul;
    QPushButton* cmdLakuaHadash;
    QPushButton* cmdChooseMismach;
    QFrame* Fra2;
    VsGrid* vsChooseMismach;
    ProgressBar* Prg1;

    // Column positions of the grids, looked up by key at load.
    struct LinesColumns {
        int katalogi = -1, kodhachnasa = -1, shamheshbonh = -1, kodpm = -1, koteretpm = -1, pratim = -1,
            schoomlelomam = -1, schoommam = -1, schoomkollelmam = -1, mispariskanifra = -1,
            sidurimishniiska = -1, sidurirashiiska = -1, schoomiskanifra = -1, sidurirashiiskanifrea = -1;
    } lc_;
    struct PaymentColumns {
        int soogtashlum = 0, misparcheck = -1, misparlk = -1, misparbank = -1, misparsnif = -1,
            misparheshbon = -1, peraon = -1, pratim = -1, schoomtakbul = -1, misparkbznifra = -1,
            sidurimishnikbz = -1;
    } pc_;

    int kind_ = 0;                  // the kind the window was loaded for
    bool loaded_ = false;
    bool closed_ = false;
    bool suppress_ = false;         // leaving txtAvur1 copies nothing
    bool payGridBusy_ = false;      // the payments grid is being filled by the window
    int gridRow_ = 3;               // the payments-grid row the key handlers work on
    int todayNumber_ = 0;
    QString cardHint1_, cardHint2_;
    std::int32_t customer_ = 0;     // the window's copy of gDocLakoach
    PaymentDetails lastPayment_;
    PaymentDetails storePayment_;
    double balance_ = 0;
    std::int32_t savedNumber_ = 0;  // number of the document saved last
    bool printed_ = false;          // the document saved last was printed
    bool linesPassed_ = false;      // the lines grid passed the checks
    double vatPercent_ = 0;         // the VAT percentage of the line checked last
    double paymentsTotal_ = 0;
    double sumNet_ = 0, sumVat_ = 0, sumGross_ = 0;
};

// Registers frmHafaka in the window registry.
void RegisterIssuingWindows();

} // namespace kem
