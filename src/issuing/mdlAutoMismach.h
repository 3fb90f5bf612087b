#pragma once
// Automatic document runs: a transaction account for every account of the
// customer index with a tariff (run 1), and a tax invoice/receipt for every
// open cheque of a temporary receipt due up to a chosen date of the month
// (run 2). Each document is saved as one step under its kind's lock, in the
// layouts of the documents of the issuing window.
#include <cstdint>
#include <optional>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

namespace kem {

struct RecLkh;

struct AutoRunInput {
    QString forText;              // txtAvur: the first 'for' line of every document
    int incomeCode = 0;           // cboHeshbonHachnasa
    int pratimCode = 0;           // cboPratimMekuzarim
    QString pratimTitle;          // txtPratimMekuzarim (or the code's text)
    QString details;              // txtShoora: the line's details
    int fromCut = 0, toCut = 99;  // txtFromHatach, txtToHatach
    QDate upTo;                   // run 2: mskDate, the last due date
};

// What a run of the window has made so far, kept from one click to the
// next: a click after one that stopped makes only what the run did not make.
struct AutoRunProgress {
    // Run 1: the customer records billed; run 2: the temporary receipts'
    // payment lines redeemed (each of them is marked in its own line too).
    std::vector<std::int32_t> done;
    // A click stopped part way; run 2 then marks the temporary receipts
    // redeemed even when no cheque is left to take.
    bool stopped = false;
    // Run 1: the next click finishes the run left unfinished (begun by a
    // click that stopped, or told when the window opened), and makes no new
    // one when it is found finished.
    bool finishing = false;
};

struct AutoRunResult {
    // NoChequeThisMonth: run 2 found no open cheque due in this month at
    // all; NothingFound: nothing of the run's choice (cuts, date) to make.
    // Stopped: a file error ended the run; the documents made before it
    // are saved whole (first..last, `made` of them), the rest are not made.
    enum Outcome { Made, NothingFound, EarlierCheques, NoChequeThisMonth, Stopped } outcome = NothingFound;
    std::int32_t first = 0, last = 0;  // numbers of the documents made by this click
    int made = 0;
    int error = 0;       // Stopped: the error's number
    QString errorPath;   // and its file
    // Stopped after every document was made, in the marking of the
    // temporary receipts whose cheques are all redeemed.
    bool marking = false;
    // Run 1: the click finished a run left unfinished (by an error or a
    // station that ended in the middle) in place of a new one; madeBefore
    // of its documents had been made before.
    bool resumed = false;
    int madeBefore = 0;
    // Run 1: the run's day, "ddmmyyyy" (its documents and movements take it).
    QString day;
    int count() const { return made > 0 ? last - first + 1 : 0; }
};

// Run 1 records, flushed, what it is about to make before it makes it: the
// customers it bills with their amounts and the run's choices and day, in
// the run mark beside the kind's header file, and before each document the
// number it takes. A run left unfinished is finished by the next run of
// the kind (on any station): a document whose recorded number the kind's
// header file holds is made, whatever was done to it since, and is not made
// again; the rest are made with the run's own choices and day. A run whose
// documents are all made (its settle alone failed) is whole, and is settled
// when it is found.
QString IskaRunMarkPath();
struct StoppedIskaRun {
    AutoRunInput input;  // the choices the run was made with
    QString date;        // its day, "ddmmyyyy"
    struct Item {
        std::int32_t customer = 0;
        std::int32_t number = 0;  // the document made for the customer; 0: not made
    };
    std::vector<Item> items;
    int made() const;
};
// The run of transaction accounts left unfinished, nullopt when none (a
// run found with all its documents made is settled); the kind's save left
// unfinished is settled first. Reads the kind's first
// number from the year's document settings. Throws FileError,
// RunMarkDamaged (a mark not of the program's form; RunMark::settle(0) is
// its repair).
std::optional<StoppedIskaRun> FindStoppedIskaRun();

// The lists of the window: "nn name" of every income code with an account
// key, "nn text" of every short-details code with a text; each after its
// prompt item. The code of an item is the number of its first two characters.
QStringList AutoIncomeCodeItems();
QStringList AutoPratimItems();
int AutoItemCode(const QString& item);

// The VAT of a line of `amount` with VAT for the customer: 0 in "אילת",
// else by the income code's VAT flag (not "0") at gVatRate[0]; all decimals.
double AutoLineVat(const RecLkh& customer, int incomeCode, double amount);

// Run 1 over the customer index (gLkhFile open); kind 1 is selected. A run
// left unfinished is finished in place of a new one (`in` then unused);
// with progress.finishing no new run is made (NothingFound, resumed). A
// file error stops the run (Stopped): each document is saved whole or not
// at all, and the next run makes only the rest.
AutoRunResult RunIskaByTariff(const AutoRunInput& in, AutoRunProgress& progress);
AutoRunResult RunIskaByTariff(const AutoRunInput& in);
// Run 2 over the temporary receipts' payment lines; kind 2 is selected.
// Refused (EarlierCheques, nothing written) while an open cheque is due in
// an earlier month than in.upTo. Stops as run 1 does.
AutoRunResult RunHeshKabFromKbz(const AutoRunInput& in, AutoRunProgress& progress);
AutoRunResult RunHeshKabFromKbz(const AutoRunInput& in);

// Prints the documents first..last of the current kind through the document
// printing window.
void PrintAutoMismachim(std::int32_t first, std::int32_t last);

} // namespace kem
