#pragma once
// The opening of a new year of documents: last year's settings and indexes
// copied, the VAT rates of the index converted in the years of a VAT change,
// the transaction accounts and temporary receipts from the first one still
// open carried with their numbers, and last year's balances and open cash-box
// amounts carried into the new journal and movements.
#include <cstdint>
#include <functional>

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

// This year already holds documents, movements or opening records: it was
// opened before (or documents were issued in it), and opening it again would
// carry everything a second time.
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
// Runs every step (each on its own: a failed step is skipped and the run goes
// on) and returns the captions of the steps that failed. `showCaption` is
// called before each step.
QStringList RunYearOpening(const std::function<void(const QString&)>& showCaption = {});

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
