#pragma once
// The capital-gains printing run: form 1399 (two picture pages) for every
// asset sold in the tax year, the appendix of improvements of an asset with
// four or more, and the yearly summary of capital gains that ends the job.
#include <cstdint>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "assets/records.h"

namespace kem {

// ---- The yearly summary ---------------------------------------------------------------

// The totals over the sales printed. offsets[j][i]: offset row j (1 section
// 96, 2 capital losses, 3 business losses), cell i (1 first period, 2
// second, 3 third, 4 the taxable inflationary amount).
struct CapitalGainTotals {
    std::int32_t gain = 0, real1 = 0, real2 = 0, real3 = 0, inflTaxable = 0, inflExempt = 0;
    std::int16_t count = 0;
    std::int32_t sales = 0;
    std::int32_t offsets[4][5] = {};
};

// The four-period layout: tax year 2012 or later on the individual form;
// otherwise the three-period layout.
bool CapitalGainNewLayout(bool companyForm, int taxYear);
void AddSaleToTotals(CapitalGainTotals& totals, const RecGra& sale, bool newLayout);

// The cells of the summary table: rows 0 before offsets, 1 to 3 the offset
// rows, 4 the total; columns 2 to 7 (shown[c] false: no cell).
struct CapitalGainTable {
    std::int64_t cell[5][8] = {};
    bool shown[5][8] = {};
};
CapitalGainTable CapitalGainSummaryTable(const CapitalGainTotals& totals, bool companyForm, bool newLayout);

// An amount at the current position, staying on the line: "#,##0", or a
// negative one "(#,##0)" started one ")" nearer the right edge.
void PrintAmountParen(std::int32_t amount);
void PrintCapitalGainSummary(const CapitalGainTotals& totals, bool companyForm, int taxYear, QDateTime& printTime);

// ---- The appendix of improvements -----------------------------------------------------

// The heading of an appendix page (on a page of its own).
void PrintHashbachotHeader();
// The appendix of the sold asset gMisparNeches when the page-1 printer
// counted four or more improvements; it ends on a fresh page.
void PrintHashbachotAppendix();

// ---- The run ------------------------------------------------------------------------------

// True when every file of `paths` is there; otherwise the preview is closed,
// the message names the files missing and the help folder they are copied
// into, and the download of the tax-form files is offered (the address is
// the setting TaxFormDownloadAddress of assets.ini).
bool CheckTaxFormFiles(const QStringList& paths);

// The menu service: the whole run for the current file and tax year on the
// tax versions of the asset files.
void PrintPerutRvHon();

// Sale records of the last run that were not printed because the register
// holds no sale date for their asset (they are left as they are).
const std::vector<std::int32_t>& UnsoldSaleRecords();

} // namespace kem
