#pragma once
// The opening of a new year of documents: last year's settings and indexes
// copied, the VAT rates of the index converted in the years of a VAT change,
// the transaction accounts and temporary receipts from the first one still
// open carried with their numbers, and last year's balances and open cash-box
// amounts carried into the new journal and movements.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

#include "shared/yearcheck.h"

namespace kem {

// What the year opening needs of the document settings (registered by
// RegisterProgramServices): last year's settings copied, one part per step
// (the income codes, settings grids and catalogue; the document kinds'
// settings, every first number then set to 0); and the first number of a
// carried kind set from its first carried document.
enum class CarriedSettings { IncomeCodes, DocumentKinds };
struct YearOpeningHooks {
    std::function<void(CarriedSettings)> CarryDocumentSettings;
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
        Damaged,     // read whole and not a whole mark of this year (cut,
                     // changed, of another year or version, not a file):
                     // nothing can be told of what the opening wrote
        Unreadable,  // it could not be looked at or read (a disk error):
                     // nothing is known of it now; it is tried again later
    } state = State::None;
    QString reason;  // Damaged, Unreadable: what is wrong with it, in Hebrew
    // Running and Done: each file's length in bytes before the opening.
    QList<std::pair<QString, std::int64_t>> lengths;
};
QString YearOpeningMarkPath();
YearOpeningMark ReadYearOpeningMark();
// An opening of this year was begun and not finished.
bool YearOpeningCutOff();

// The box of a mark that could not be read: the year is not entered, and the
// entry is tried again when the year is chosen again.
QString YearOpeningMarkUnreadableText(const YearOpeningMark& mark);

// An opening cut off is done again only when every file it appends to holds,
// past the length the mark keeps, nothing but records the opening writes
// (movements and documents carried from last year, opening records of the
// journal). Otherwise what the first file found holds beyond them, in
// Hebrew (the file named as the program names it); empty when the opening
// may be done again. Throws FileError when a file cannot be read.
QString BeyondTheOpening(const YearOpeningMark& mark);

// The year check's entry for the year's opening (nothing when its mark is
// whole, or missing): a damaged mark, or an opening cut off that cannot be
// done again. Nothing is written into the files the opening appends to
// until it is mended; the repair is the one the files prove (the opening
// done again from last year's files, when every file of the year holds only
// what an opening writes and last year's are whole), or a restore from a
// backup.
std::optional<YearFileDamage> YearOpeningMarkDamage();

// The year is left unopened for the file and year chooser: the station keeps
// its place (numfl) and lets the business file go, and files of the year
// that hold nothing (made by the entry into it) are removed when no other
// station is in the business file.
void LeaveUnopenedYearForChooser();

// This year holds its opening, or documents, movements or opening records
// written before the opening kept its mark: opening it again would carry
// everything a second time. A year whose opening was cut off is not opened.
bool YearAlreadyOpened();
// The same, with the mark as it was read.
bool YearAlreadyOpened(const YearOpeningMark& mark);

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
        MarkDamaged,    // the mark is damaged: nothing was done
        MarkUnreadable, // the mark could not be read: nothing was done
        NotRedone,      // cut off, and a file holds more than the opening
                        // wrote: nothing was done (`damage` says what)
        Ran,
    } outcome = Outcome::NotAlone;
    QStringList failed;  // Ran: the captions of the steps that failed
    QString damage;      // MarkDamaged, MarkUnreadable, NotRedone: what is wrong
    // The year holds its whole opening: it may be entered.
    bool yearWhole() const { return outcome == Outcome::AlreadyOpened || (outcome == Outcome::Ran && failed.isEmpty()); }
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
