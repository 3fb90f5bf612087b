#pragma once
// The opening of a new year of documents: last year's settings and indexes
// copied, the VAT rates of the index converted in the years of a VAT change,
// the transaction accounts and temporary receipts from the first one still
// open carried with their numbers, and last year's balances and open cash-box
// amounts carried into the new journal and movements.
#include <cstdint>
#include <functional>
#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

namespace kem {

// What the year opening needs of the document settings (registered by
// RegisterProgramServices): last year's income codes, settings grids,
// catalogue and document settings copied, every first number set to 0; and
// the first number of a carried kind set from its first carried document.
struct YearOpeningHooks {
    std::function<void()> CarryDocumentSettings;
    std::function<void(int kind)> SetCarriedFirstNumber;
};
YearOpeningHooks& GetYearOpeningHooks();

// The VAT rate r of an index account as the new tax year converts it; false
// when it stays. The message shown before the conversion (empty: none).
bool ConvertVatRate(int taxYear, float& rate);
QString VatConversionMessage(int taxYear);

// The business file's option of detailed opening balances (the second
// character after the fixed 'for' texts of <tik>.kll record 1, "1" on); off by
// default.
bool DetailedOpeningBalances();

// The mark of the year's opening, <gMismachPath>pts. The run writes it
// before anything else, naming the lengths the files it appends to had
// then, and marks it done after its last write. An opening cut off in
// between (the program killed, a step failed) leaves it running: the next
// run cuts those files back to their lengths and does the whole opening
// again from last year's files, so that nothing is carried twice or lost.
struct YearOpeningMark {
    enum class State {
        None,     // no opening of this program's was begun in the year
        Running,  // begun and not finished
        Done,
        Damaged,  // not a whole mark of this year (cut, changed, of another
                  // file, year or version, or unreadable): nothing can be told
    } state = State::None;
    QString reason;  // Damaged: what is wrong with it, in Hebrew
    // Running and Done: each file's length in bytes before the opening.
    QList<std::pair<QString, std::int64_t>> lengths;
};
QString YearOpeningMarkPath();
YearOpeningMark ReadYearOpeningMark();
// An opening of this year was begun and not finished.
bool YearOpeningCutOff();

// This year holds its opening, or documents, movements or opening records
// written before the opening kept its mark: opening it again would carry
// everything a second time. A year whose opening was cut off is not opened.
bool YearAlreadyOpened();

// One step of the run: its caption (shown while it runs and named when it
// fails) and its work.
struct YearOpeningStep {
    QString caption;
    std::function<void()> run;
};
// The steps of the run in their order; `showCaption` is handed the caption
// of a part of a step that has one of its own.
QList<YearOpeningStep> YearOpeningSteps(const std::function<void(const QString&)>& showCaption = {});

// What a run of the year opening came to.
struct YearOpeningRun {
    enum class Outcome {
        NotAlone,       // other stations work in the business file (they were named)
        AlreadyOpened,  // the year holds its opening (another station's, meanwhile)
        MarkDamaged,    // the mark cannot be read: nothing was done
        Ran,
    } outcome = Outcome::NotAlone;
    QStringList failed;  // Ran: the captions of the steps that failed
    QString damage;      // MarkDamaged: what is wrong with the mark
};
// The run, with the business file to this station alone: the VAT message of
// the year is shown first, then the mark is written (or, after an opening
// cut off, what it appended is cut back), every step runs (each on its own:
// a failed step is skipped and the run goes on) and, when none failed, the
// mark is made done. `showCaption` is called before each step.
YearOpeningRun RunYearOpening(const std::function<void(const QString&)>& showCaption = {});

// The parts, each usable alone.
void CopyIndexAndConvertVat();
void CopyCustomerIndex();
// Carries kind 1 or 5 from last year's first open document on; `prevFirst`
// is last year's first number of the kind. Nothing when last year's files
// have no data.
void CarryOpenDocuments(int kind, std::int32_t prevFirst);
// Part of the run: last year's balances into this year's journal, the open
// cash-box movements into this year's tna, the customer chains cleared.
// `showCaption` is called with the caption of the cash box's part when there
// is cash to carry.
void CarryBalances(const std::function<void(const QString&)>& showCaption = {});
// Last year's first number of a kind (0 when last year's hms does not hold it).
std::int32_t PrevYearFirstNumber(int kind);

} // namespace kem
