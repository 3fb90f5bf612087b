#pragma once
// What the two card windows, the customer ledger card frmShowKartis_LK and the
// income and expense card frmShowKartis_RVEX, do alike: their sort options,
// subtotals, date cut, print, copy button and the choice of another tax year.
// A card window gives its grid, its fixed rows and page column and the steps
// that differ (how rows sort, subtotal and cut, how the card as built comes
// back, how another year is read); the handlers of the shared controls live
// here.
#include <array>
#include <cstdint>
#include <memory>

#include <QWidget>

#include "cards/kartisyear.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kem {

class VsGrid;

struct KartisCardSetup {
    const char* gridName;                 // objectName of the grid
    const char* sortFrameName;            // objectName of the frame of sort options
    const char16_t* const (*sortCaptions)[8]; // its eight options
    const char16_t* printCaption;         // the caption of the print button
    int fixedRows;                        // rows above the first movement row
    int pageCol;                          // the grid column of "דף n" while printing
    int printMargins;                     // twips
    bool firstSortOn;                     // the first sort option is on when the window opens
};

class KartisCardWindow : public QWidget {
    Q_OBJECT
public:
    QComboBox* fromDates() const { return cboFromDate; }
    QComboBox* toDates() const { return cboToDate; }
    QComboBox* years() const { return cboChoosDate; }
    QRadioButton* sortOption(int i) const { return optMiun[std::size_t(i)]; }
    // The year whose card the grid shows.
    const KartisYear& year() const { return *year_; }
    // True while the card shows another tax year than the program's.
    bool showsOtherYear() const { return year_ && !year_->isCurrent(); }

    // Handlers of the shared controls, public for the callers that act as
    // the user would.
    void OptMiunClick();
    void cmdShowSTClick();
    void cmdBitulSTClick();
    void cmdIshurClick();
    void cmdBitulClick();
    void cmdPrintClick();
    void cboChoosDateClick();
    void cmdShanaMekoritClick();
    virtual void cmdToExcelClick() = 0;

protected:
    KartisCardWindow(const KartisCardSetup& setup, QWidget* parent);

    // The card of the account asked for, built into the window, and its
    // files let go of.
    virtual void load() = 0;
    virtual void unload() = 0;
    // The one card window of its kind, opened again for the account in
    // `chosen` (which unloading may clear).
    void reload(std::int32_t& chosen);
    // A new card window loaded and shown as a child of the main window.
    void showFirst();

    // Called before the rows first change on a sort, subtotals or another
    // year; nothing by default.
    virtual void beforeChange() {}
    // The movement rows fixedRows..lastRow_ (no subtotals among them) put in
    // the order of a sort option.
    virtual void sortBy(int option) = 0;
    // The running balance of the rows shown, where the card has one.
    virtual void recalcBalance() = 0;
    // Subtotal rows after each run of the sort option's key; the rows added.
    virtual int showSubtotals(int option) = 0;
    // The date cut of the movement rows; the new last movement row.
    virtual int cutRows(qint64 from, qint64 to, bool fromSet, bool toSet) = 0;
    // The card of the year shown as first built.
    virtual void restoreCard() = 0;
    // The card of another tax year, and back to the program's year.
    virtual void showOtherYear(int year) = 0;
    virtual void showProgramYear() = 0;

    // The sort option on, or -1.
    int sortOptionOn() const;
    // The sort as chosen: subtotals cleared, the rows sorted, the balance again.
    void sortRows();
    // The movement rows brought back, or built by a card that does not build
    // them in the order of the option on, put in that order (none: as they
    // stand), so that the order shown is the one chosen.
    void orderAsChosen();
    // The cut's lists of dates for the year shown: from its start, to its end.
    void fillCutDates();
    // The list of other tax years, below its caption, around `year`.
    void fillYears(int year);

    VsGrid* const grid_;
    const int fixedRows_;
    const int pageCol_;
    const int printMargins_;

    QGroupBox* sortFrame_;
    std::array<QRadioButton*, 8> optMiun{};
    QPushButton* cmdShowST;
    QPushButton* cmdBitulST;
    QGroupBox* Fra2;
    QComboBox* cboFromDate;
    QComboBox* cboToDate;
    QLabel* Label2;
    QLabel* Label4;
    QPushButton* cmdIshur;
    QPushButton* cmdBitul;
    QPushButton* cmdPrint;
    QPushButton* cmdToExcel;
    QComboBox* cboChoosDate;
    QPushButton* cmdShanaMekorit;

    std::unique_ptr<KartisYear> year_;
    int lastRow_ = 0;          // the last movement row shown
    bool cutApplied_ = false;  // a cut was made on this year's card since it was built
    bool cutShown_ = false;    // a cut is applied to the rows now shown
};

} // namespace kem
