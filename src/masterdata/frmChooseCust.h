#pragma once
// The account chooser: lists one class of the customer index from its pick
// list (or the whole index), with type-ahead in a column and a search in the
// names. Pick mode hands the clicked account back in gChosenLakoach and
// gRecLkh; browse mode opens it in the customer card; key-planting mode
// edits the double-entry keys and writes them into the index on closing.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class ProgressBar;
class VsGrid;

class frmChooseCust : public QDialog {
    Q_OBJECT
public:
    explicit frmChooseCust(QWidget* parent = nullptr);
    ~frmChooseCust() override;

    // Shows the chooser modally with the inputs as the globals hold them
    // and, in browse mode, opens the clicked account in the customer card.
    static void ShowChooser(QWidget* parent = nullptr);
    // The chooser now open, or nullptr.
    static frmChooseCust* current();

    VsGrid* grid() const { return vsCc; }
    const QString& typedText() const { return typed_; }

    // Handlers, public for the callers that act as the user would.
    void KeyPressInGrid(int keyAscii);
    void GridClick();
    void SearchEnter();
    void HazegMevukashClick();
    void HzegAllClick();
    void HazegKvuzotClick();
    void ShtilatMisparheshbonClick();
    // Closes the window as the program does (a pick, F10, "הבא").
    void closeByProgram();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    void load();
    void SortChooseGrid();
    void ShowKfulaColumns();
    void SearchChooseNames();
    void setTitleAndHeaders();
    void goToRow(int row);
    bool hasDataRows() const;
    bool isRed(int row) const;
    void markChanged(int row);
    bool isChanged(int row) const;
    void writeBackKeys();
    void onBeforeSort(int col);
    void onAfterSort(int col);
    void finishClosing(bool byUser);
    int keyColumn() const;

    VsGrid* vsCc;
    QLabel* lblSearch;
    QLineEdit* txtSearch;
    QPushButton* cmdHazegMevukash;
    QPushButton* cmdHzegAll;
    QPushButton* cmdHazegKvuzot;
    QPushButton* cmdNext;
    QPushButton* cmdShtilatMisparheshbon;
    ProgressBar* Prg1;

    QString typed_;
    bool kfula_ = false;
    bool byProgram_ = false;
    bool closed_ = false;
    bool firstKeyDone_ = false;
    // Browse mode: the account to open in the card once the chooser closed.
    std::int32_t openInCard_ = 0;
};

} // namespace kem
