/*
 * Works out what each account of the customer index owes or is owed and turns it into rows for the
 * screen grid and for a spreadsheet. FoldPermanentMovements first brings the balances stored in
 * the index up to date. ComputeItrotBalances then reads them, adds drafts and untransferred
 * documents, and returns arrays indexed by account number. BuildItrotListing and BuildItrotSheet
 * both walk the index through ForEachListed, which selects accounts and fills the general totals,
 * while each builder adds its own split totals. That walk also writes into the amounts it is
 * given, so the arrays are working data, not a constant input.
 */
#include "reports/ItrotBalances.h"

#include <algorithm>
#include <cmath>

#include "issuing/records.h"
#include "platform/RecordFile.h"
#include "shared/amounts.h"
#include "shared/chains.h"
#include "shared/custbalance.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {

const QString kEnDashes = QString(13, QChar(0x2013));
const QString kEquals = QString(13, QChar('='));


// A built-in account number of 0 means the index has no such account. Without the first test, a
// movement with account 0 would match every built-in account that is absent.
bool Is(std::int32_t account, std::int32_t builtIn) { return builtIn != 0 && account == builtIn; }

// Document movements the journal has not taken over yet, wherever they stand
// in the file, with an amount and a customer of the index.
template <class F> void ForEachUntransferred(F f) {
    // With the document file closed the callers simply get no documents, so the balances then rest
    // on the journal alone.
    if (!gTnaFile.isOpen()) return;
    RecordScanner scan(gTnaFile, 1, gTnaFile.count());
    while (const RecTna* t = scan.nextAs<RecTna>()) {
        // A transferred document already has its journal movement, so counting it here would add
        // the same amount twice.
        if (t->Transferred.bytes[0] == '1') continue;
        if (t->Amount == 0 || t->Customer < 1 || t->Customer > gLkhCount) continue;
        f(*t);
    }
}

// The accounts of a listing in account order: candidates by their amounts,
// selected by cross-section (99 left out when asked) and kind; in balances
// mode the amount of sub-kinds 1 and 2 replaces the balance and every
// selected balance goes into the debit or credit total. `row` is called for
// the accounts that get a row (in the plain layout a balance other than 0).
template <class F>
void ForEachListed(const ItrotRequest& req, bool split, ItrotAmounts& am, bool skip99, std::array<double, 9>& T,
                   F row) {
    // Only balances mode filters by amount. In the index listing every account within the range
    // and kind gets a row, and the totals stay 0.
    const bool balances = req.mode == 2;
    RecordScanner scan(gLkhFile, 1, gLkhCount);
    while (const RecLkh* rec = scan.nextAs<RecLkh>()) {
        const std::int32_t a = scan.number();
        const std::size_t i = std::size_t(a);
        bool candidate = !balances || AmountReachesTolerance(am.balance[i]);
        // A balance near zero can hide amounts that cancel out, such as client expenses of 100
        // against fees of -100, so the split layout looks at the parts too. Sub-kinds 1 and 2
        // depend on this test, because ComputeItrotBalances leaves their balance array at 0. The
        // check on trustAmounts comes before the indexing because the two arrays are empty without
        // it.
        if (balances && !candidate && (split || req.subKind == 1 || req.subKind == 2) && am.trustAmounts)
            candidate = am.clientExpenses[i] != 0 || am.deposits[i] != 0;
        if (!candidate) continue;
        if (rec->cut < req.fromCut || rec->cut > req.toCut || (skip99 && rec->cut == 99) ||
            !IsGroupOfKind(rec->group, req.kind))
            continue;
        if (balances) {
            // The replacement is written into the caller's array, so after the walk `balance`
            // holds deposits or client expenses for the selected accounts. It must happen before
            // the totals and before `row`, which both read `balance`.
            if (req.subKind == 1) am.balance[i] = am.deposits[i];
            if (req.subKind == 2) am.balance[i] = am.clientExpenses[i];
            // Debits go to T[1] and the magnitude of credits to T[2], so both totals are 0 or
            // above. Balances of 800 and -300 give T[1] = 800 and T[2] = 300.
            if (am.balance[i] > 0)
                T[1] += am.balance[i];
            else
                T[2] += std::fabs(am.balance[i]);
            if (!split && am.balance[i] == 0) continue;
        }
        row(*rec, a, i);
    }
}

} // namespace

// One of the two trust accounts is enough for the split layout. Both numbers must have been looked
// up before this is called, since 0 counts as absent.
bool ItrotSplitLayout(int mode) {
    return mode == 2 && !OptionOn(gRecHgdrWin, HgdrFlag::chkKartis3) && (gSysAccPikadon > 0 || gSysAccHotzLakoach > 0);
}

void FoldPermanentMovements(ChainProgress* progress) {
    if (gKltCount <= 0 || gLkhCount <= 0) return;
    // The draft boundary is refreshed before it is tested. A first draft at record 1 or below
    // leaves no permanent movement to chain, so the stored balances stay untouched.
    UpdateFirstDraftRecord();
    if (gFirstDraftRecord <= 1) return;
    ChainOptions o;
    o.kind = ChainKind::Customers;
    // Starting from scratch rebuilds the chains and balances from the first movement instead of
    // adding to what is stored, so running this again does not count a movement twice.
    o.fromScratch = true;
    o.storeBalances = true;
    // The deposits and client expenses are kept whenever the trust accounts
    // exist, whatever the layout of the window.
    o.lawyerBalances = true;
    o.progress = progress;
    RunChains(o);
}

// Each amount is built in layers: stored permanent value, plus draft movements, plus documents not
// yet in the journal. A stored 500 with a draft of -200 and a document of -100 ends as 200.
// `splitLayout` is read and also cleared here, so the caller must pass the changed value on to the
// row builders.
ItrotAmounts ComputeItrotBalances(int mode, int subKind, bool& splitLayout) {
    if (subKind >= 1 && subKind <= 3) splitLayout = false;
    ItrotAmounts a;
    // One slot more than there are accounts lets the account number serve directly as the index;
    // slot 0 stays unused. The max keeps a negative count from becoming a huge size.
    const std::size_t n = std::size_t(std::max(gLkhCount, 0)) + 1;
    a.balance.assign(n, 0.0);
    a.trustAmounts = splitLayout || subKind == 1 || subKind == 2;
    if (a.trustAmounts) {
        a.clientExpenses.assign(n, 0.0);
        a.deposits.assign(n, 0.0);
    }
    if (mode != 2) return a;

    // No stored value is read for temporary receipts, so this branch starts from 0 and scans the
    // journal from record 1, permanent movements included. It returns before the layers below,
    // which would otherwise add the drafts again.
    if (subKind == 3) {
        // Temporary receipts: every journal movement on the account, and the
        // untransferred receipts and their redemptions.
        RecordScanner scan(gKltFile, 1, gKltCount);
        while (const RecKlt* r = scan.nextAs<RecKlt>()) {
            double s = 0;
            if (!CustomerSideAmount(*r, s) || r->misparlk < 1 || r->misparlk > gLkhCount) continue;
            if (Is(r->misparindex, gSysAccKzmanit)) a.balance[std::size_t(r->misparlk)] += s;
        }
        ForEachUntransferred([&a](const RecTna& t) {
            const TnaBalanceShare s = UntransferredBalanceShare(t);
            if (s.account >= 1 && s.account <= gLkhCount) a.balance[std::size_t(s.account)] += s.temporaryReceipts;
        });
        return a;
    }

    // The stored permanent values.
    {
        // Values are assigned here and added to in the later steps, so this step must run first.
        // Sub-kinds 1 and 2 fill only their own array and leave `balance` at 0 until ForEachListed
        // copies the amount over.
        RecordScanner scan(gLkhFile, 1, gLkhCount);
        while (const RecLkh* r = scan.nextAs<RecLkh>()) {
            const std::size_t c = std::size_t(scan.number());
            if (subKind == 0) {
                a.balance[c] = r->balance;
                if (splitLayout) {
                    a.clientExpenses[c] = r->clientExpenseBalance;
                    a.deposits[c] = r->depositBalance;
                }
            } else if (subKind == 1) {
                a.deposits[c] = r->depositBalance;
            } else {
                a.clientExpenses[c] = r->clientExpenseBalance;
            }
        }
    }
    // The draft movements.
    if (gFirstDraftRecord > 0 && gFirstDraftRecord <= gKltCount) {
        // The scan begins exactly at the first draft because the stored values cover the movements
        // before it. Starting earlier would count permanent movements twice, starting later would
        // lose drafts.
        RecordScanner scan(gKltFile, gFirstDraftRecord, gKltCount);
        while (const RecKlt* r = scan.nextAs<RecKlt>()) {
            double s = 0;
            const std::int32_t c = r->misparlk;
            if (!CustomerSideAmount(*r, s) || c < 1 || c > gLkhCount) continue;
            const std::int32_t acc = r->misparindex;
            if (subKind == 0) {
                // The general balance takes every movement of the customer. The trust arrays
                // repeat part of that same amount, which is why the fees can later be found by
                // subtraction.
                a.balance[std::size_t(c)] += s;
                if (splitLayout && acc >= 1 && acc <= gIndCount) {
                    if (Is(acc, gSysAccHotzLakoach))
                        a.clientExpenses[std::size_t(c)] += s;
                    else if (Is(acc, gSysAccPikadon))
                        a.deposits[std::size_t(c)] += s;
                }
            } else if (subKind == 1 && Is(acc, gSysAccPikadon)) {
                a.deposits[std::size_t(c)] += s;
            } else if (subKind == 2 && Is(acc, gSysAccHotzLakoach)) {
                a.clientExpenses[std::size_t(c)] += s;
            }
        }
    }
    // The documents not yet in the journal.
    ForEachUntransferred([&](const RecTna& t) {
        const TnaBalanceShare s = UntransferredBalanceShare(t);
        // One document can touch two accounts, the bank and the customer. The bank share is added
        // before the return below, so it still counts when the other account number is out of
        // range.
        if (subKind == 0 && s.bankAccount >= 1 && s.bankAccount <= gLkhCount)
            a.balance[std::size_t(s.bankAccount)] += s.bankBalance;
        if (s.account < 1 || s.account > gLkhCount) return;
        const std::size_t c = std::size_t(s.account);
        if (subKind == 0) {
            a.balance[c] += s.balance;
            if (splitLayout) {
                a.deposits[c] += s.deposits;
                a.clientExpenses[c] += s.clientExpenses;
            }
        } else if (subKind == 1) {
            a.deposits[c] += s.deposits;
        } else if (subKind == 2) {
            a.clientExpenses[c] += s.clientExpenses;
        }
    });
    return a;
}

// The sub-kind affects the text only for customers in a balances listing. The clamps keep a value
// outside the tables from reading past them; a kind of 7 takes the last text.
QString ItrotTitle(const ItrotRequest& r) {
    QString text;
    if (r.mode == 1) {
        static const char* const kIndex[5] = {"אינדכס לקוחות מחתך ", "אינדכס ספקים וקבלני משנה מחתך ",
                                              "אינדכס בנקים מחתך ", "אינדכס חברות כרטיסי אשראי מחתך ",
                                              "אינדכס לקוחות וכל סוגי חו\"ז אחרים מחתך "};
        text = QString::fromUtf8(kIndex[std::clamp(r.kind, 0, 4)]);
    } else if (r.kind == 0) {
        static const char* const kSub[4] = {"פרוט יתרות לקוחות (בשקלים חדשים) מחתך ",
                                            "פרוט יתרות פקדונות (בשקלים חדשים) מחתך ",
                                            "פרוט יתרות הוצ' לקוח (בשקלים חדשים) מחתך ",
                                            "פרוט יתרות קבלות זמניות (בשקלים חדשים) מחתך "};
        text = QString::fromUtf8(kSub[std::clamp(r.subKind, 0, 3)]);
    } else {
        static const char* const kBalances[5] = {
            "", "פרוט יתרות ספקים וקבלני משנה (בשקלים חדשים) מחתך ", "פרוט יתרות בנקים (בשקלים חדשים) מחתך ",
            "פרוט יתרות חברות כרטיסי אשראי (בשקלים חדשים) מחתך ",
            "פרוט יתרות לקוחות,בנקים,ספקים ושונים (בשקלים חדשים) מחתך "};
        text = QString::fromUtf8(kBalances[std::clamp(r.kind, 1, 4)]);
    }
    return text + QString::number(r.fromCut) + QStringLiteral(" ") + QStringLiteral("עד חתך ") + QString::number(r.toCut);
}

// The separating blanks stay even when a part is empty, so an account without an address gives
// three blanks, not an empty string.
QString LkhAddress(const RecLkh& r) {
    return r.street.trimmed() + QStringLiteral(" ") + r.houseNumber.trimmed() + QStringLiteral(" ") + r.town.trimmed() +
           QStringLiteral(" ") + r.zip.trimmed();
}

// Builds the account rows first and then, in balances mode, the total rows for the layout in use.
// `hidden` is called only for the plain balances layout, so it must be callable there.
ItrotListing BuildItrotListing(const ItrotRequest& req, bool split, ItrotAmounts& am,
                               const std::function<bool(int)>& hidden) {
    ItrotListing out;
    auto& T = out.totals;
    const bool balances = req.mode == 2;
    // A credit cell of the split layout: the magnitude, aligned left.
    const auto creditText = [](double v) { return PadRight(Format(std::fabs(v), QStringLiteral("##0.#0")), 13); };

    // Cross-section 99 is kept on the screen (the `false` argument), whereas the spreadsheet
    // leaves it out, so the totals of the two can differ.
    ForEachListed(req, split, am, false, T, [&](const RecLkh& recRef, std::int32_t a, std::size_t i) {
        const RecLkh* rec = &recRef;
        ItrotRow row;
        row.account = a;
        auto& t = row.text;
        t[0] = QString::number(a);
        t[1] = rec->code.trimmed();
        t[2] = rec->name.trimmed();
        t[3] = LkhAddress(*rec);
        t[4] = rec->dealerNumber.trimmed();
        t[5] = rec->phone.trimmed();
        t[6] = rec->phone2.trimmed();
        t[7] = rec->fax.trimmed();
        t[8] = rec->email.trimmed();
        t[9] = QString::number(rec->tariff);
        if (!balances) {
            t[kItrotColKey] = rec->doubleEntryKey.trimmed();
        } else if (!split) {
            // ForEachListed gives no row to an exact 0 in this layout, so b is never 0 and exactly
            // one of the two cells is filled.
            const double b = am.balance[i];
            if (b > 0) t[kItrotColDebit] = NumberText(b);
            else t[kItrotColCredit] = NumberText(std::fabs(b));
        } else {
            // Fees are whatever part of the balance is neither client expenses nor deposits. A
            // balance of 1000 with expenses of 300 and deposits of -200 gives fees of 900. A
            // remainder below the tolerance is set to 0 so that floating-point residue does not
            // show up as a fee.
            double fees = am.balance[i] - am.clientExpenses[i] - am.deposits[i];
            if (!AmountReachesTolerance(fees)) fees = 0;
            const double values[4] = {am.clientExpenses[i], am.deposits[i], fees, am.balance[i]};
            for (int k = 0; k < 4; ++k) {
                const int col = kItrotColDebit + k;
                const double v = values[k];
                if (v >= 0) {
                    // Debits go to T[3], T[5] and T[7], credits to T[4], T[6] and T[8]. In the
                    // example above 300 goes to T[3], 200 to T[6] and 900 to T[7]. The fourth
                    // value is the general balance, already added to T[1] or T[2] by
                    // ForEachListed.
                    if (k < 3) T[std::size_t(3 + 2 * k)] += v;
                    t[std::size_t(col)] = NumberText(v);
                    row.alignRight[std::size_t(col)] = true;
                } else {
                    if (k < 3) T[std::size_t(4 + 2 * k)] += std::fabs(v);
                    t[std::size_t(col)] = creditText(v);
                    row.alignLeft[std::size_t(col)] = true;
                }
                // Zero cells are emptied only after the value has entered its total, and the test
                // reads the cell's finished text.
                if (Val(t[std::size_t(col)]) == 0) t[std::size_t(col)].clear();
            }
        }
        out.rows.push_back(std::move(row));
    });
    // Counted before any total row is appended, so rows from this index on are separators and
    // totals, which carry account 0.
    out.accountRows = int(out.rows.size());
    if (!balances) return out;

    const auto blankRow = [] {
        ItrotRow r;
        r.text[0] = QStringLiteral(" ");
        return r;
    };
    if (!split) {
        // The search runs from column 9 down to 0 and stops at the first visible one. With all of
        // them hidden the caption lands in column 0. It can never overwrite a figure, since those
        // start at column 10.
        int captionCol = 0;
        for (int c = 9; c >= 0; --c)
            if (!hidden(c)) {
                captionCol = c;
                break;
            }
        ItrotRow sep = blankRow();
        sep.text[kItrotColDebit] = sep.text[kItrotColCredit] = kEnDashes;
        out.rows.push_back(sep);
        const auto figureRow = [&](const QString& caption, int col, double v, bool both, double v2) {
            ItrotRow r;
            r.text[std::size_t(col)] = NumberText(v);
            r.bold[std::size_t(col)] = true;
            if (both) {
                r.text[kItrotColCredit] = NumberText(v2);
                r.bold[kItrotColCredit] = true;
            }
            r.text[std::size_t(captionCol)] = caption;
            r.bold[std::size_t(captionCol)] = true;
            r.alignLeft[std::size_t(captionCol)] = true;
            out.rows.push_back(r);
        };
        figureRow(QStringLiteral("סך הכל"), kItrotColDebit, T[1], true, T[2]);
        // A difference of up to 0.09 counts as balanced and gets no closing row. Totals of 1250
        // and 1000 put 250 in the debit column; the reverse puts 250 in the credit column.
        if (std::fabs(T[1] - T[2]) > 0.09) {
            ItrotRow eq = blankRow();
            eq.text[kItrotColDebit] = eq.text[kItrotColCredit] = kEquals;
            out.rows.push_back(eq);
            if (T[1] > T[2])
                figureRow(QStringLiteral("יתרה"), kItrotColDebit, T[1] - T[2], false, 0);
            else
                figureRow(QStringLiteral("יתרה"), kItrotColCredit, T[2] - T[1], false, 0);
        }
        return out;
    }

    const auto separator = [&](const QString& caption, const QString& fill) {
        ItrotRow r = blankRow();
        if (!caption.isEmpty()) r.text[2] = caption;
        for (int c = kItrotColDebit; c <= kItrotColTotal; ++c) r.text[std::size_t(c)] = fill;
        out.rows.push_back(r);
    };
    // A total row of the split layout: red, bold, size 8; its caption in column 2.
    const auto totalRow = [&](const QString& caption) -> ItrotRow& {
        ItrotRow r;
        for (int c = 2; c <= kItrotColTotal; ++c) {
            r.bold[std::size_t(c)] = r.red[std::size_t(c)] = true;
            if (c <= 9) r.alignLeft[std::size_t(c)] = true;
            else r.alignRight[std::size_t(c)] = true;
        }
        r.text[2] = caption;
        out.rows.push_back(r);
        return out.rows.back();
    };
    // The general balance has the lowest total indices but the last column, so it is moved to the
    // end here to match columns 10 to 13.
    const double positive[4] = {T[3], T[5], T[7], T[1]};
    const double negative[4] = {T[4], T[6], T[8], T[2]};
    separator(QString(), kEnDashes);
    {
        ItrotRow& r = totalRow(QStringLiteral("סך הכל חובה"));
        for (int k = 0; k < 4; ++k) r.text[std::size_t(kItrotColDebit + k)] = NumberText(positive[k]);
    }
    {
        ItrotRow& r = totalRow(QStringLiteral("סך הכל זכות"));
        for (int k = 0; k < 4; ++k) {
            const std::size_t c = std::size_t(kItrotColDebit + k);
            r.text[c] = creditText(negative[k]);
            // totalRow has already marked these columns as right-aligned, so that flag is cleared
            // as well; otherwise both alignments would be set on the cell.
            r.alignLeft[c] = true;
            r.alignRight[c] = false;
        }
    }
    separator(QStringLiteral("סך הכל זכות"), kEnDashes);
    {
        ItrotRow& r = totalRow(QStringLiteral("יתרה"));
        for (int k = 0; k < 4; ++k) {
            const std::size_t c = std::size_t(kItrotColDebit + k);
            // Each column is netted separately. Deposits of 200 debit and 500 credit give -300,
            // shown as 300 on the credit side, because creditText drops the sign.
            const double d = positive[k] - negative[k];
            if (d >= 0) {
                r.text[c] = NumberText(d);
            } else {
                r.text[c] = creditText(d);
                r.alignLeft[c] = true;
                r.alignRight[c] = false;
            }
        }
    }
    separator(QStringLiteral("יתרה"), kEquals);
    return out;
}

// ---- The spreadsheet sheet -----------------------------------------------------------

ItrotSheet BuildItrotSheet(const ItrotRequest& req, bool split, ItrotAmounts& am) {
    ItrotSheet out;
    out.columns = split ? 16 : 12;
    auto& T = out.totals;
    const bool balances = req.mode == 2;
    // This does not round to whole units: it only turns amounts below the tolerance into 0 and
    // returns the rest unchanged.
    const auto round0 = [](double v) { return AmountReachesTolerance(v) ? v : 0.0; };
    // Debit and credit of an amount into two cells.
    const auto sides = [](QStringList& cells, int col, double v) {
        if (v > 0) cells[col] = NumberText(v);
        else if (v < 0) cells[col + 1] = NumberText(std::fabs(v));
    };

    ForEachListed(req, split, am, true, T, [&](const RecLkh& rec, std::int32_t a, std::size_t i) {
        QStringList cells(out.columns);
        cells[0] = QString::number(a);
        cells[1] = rec.code.trimmed();
        cells[2] = rec.name.trimmed();
        cells[3] = LkhAddress(rec);
        cells[4] = rec.dealerNumber.trimmed();
        cells[5] = rec.phone.trimmed();
        cells[6] = rec.email.trimmed();
        if (!balances) {
            cells[9] = rec.doubleEntryKey.trimmed();
        } else if (!split) {
            sides(cells, 7, am.balance[i]);
        } else {
            // The fees are taken from the amounts as computed, before the next lines clear small
            // values in the caller's arrays. Swapping the order could move such a small value into
            // the fees.
            const double fees = round0(am.balance[i] - am.clientExpenses[i] - am.deposits[i]);
            am.clientExpenses[i] = round0(am.clientExpenses[i]);
            am.deposits[i] = round0(am.deposits[i]);
            am.balance[i] = round0(am.balance[i]);
            const double values[4] = {am.clientExpenses[i], am.deposits[i], fees, am.balance[i]};
            // The pairs of debit and credit columns are 7 and 8 for client expenses, 9 and 10 for
            // deposits, 11 and 12 for fees, and 13 and 14 for the general balance.
            for (int k = 0; k < 4; ++k) sides(cells, 7 + 2 * k, values[k]);
            for (int k = 0; k < 3; ++k) {
                if (values[k] > 0) T[std::size_t(3 + 2 * k)] += values[k];
                else if (values[k] < 0) T[std::size_t(4 + 2 * k)] += std::fabs(values[k]);
            }
        }
        out.rows.push_back(cells);
        out.bold.push_back(false);
    });
    out.accountRows = int(out.rows.size());
    if (!balances) return out;

    // Total rows go through this helper so that `bold` keeps one entry per row, in step with
    // `rows`.
    const auto add = [&](QStringList cells, bool bold) {
        out.rows.push_back(std::move(cells));
        out.bold.push_back(bold);
    };
    const QString dashes(10, QChar(0x2013)), equals(9, QChar('='));
    if (!split) {
        QStringList sep(out.columns), total(out.columns);
        sep[0] = QStringLiteral(" ");
        sep[7] = sep[8] = dashes;
        add(sep, false);
        total[0] = QStringLiteral(" ");
        total[6] = QStringLiteral("סך הכל");
        total[7] = NumberText(T[1]);
        total[8] = NumberText(T[2]);
        add(total, true);
        if (std::fabs(T[1] - T[2]) > 0.09) {
            QStringList eq(out.columns), balance(out.columns);
            eq[0] = QStringLiteral(" ");
            eq[7] = eq[8] = equals;
            add(eq, false);
            balance[0] = QStringLiteral(" ");
            balance[6] = QStringLiteral("יתרה");
            if (T[1] > T[2])
                balance[7] = NumberText(T[1] - T[2]);
            else
                balance[8] = NumberText(T[2] - T[1]);
            add(balance, true);
        }
        return out;
    }
    const auto separator = [&](const QString& fill) {
        QStringList r(out.columns);
        r[0] = QStringLiteral(" ");
        for (int c = 7; c <= 14; ++c) r[c] = fill;
        add(r, false);
    };
    const auto totalRow = [&](const QString& caption) {
        QStringList r(out.columns);
        r[4] = caption;
        return r;
    };
    const double debit[4] = {T[3], T[5], T[7], T[1]};
    const double credit[4] = {T[4], T[6], T[8], T[2]};
    separator(dashes);
    QStringList kind1 = totalRow(QStringLiteral("סך הכל חובה"));
    QStringList kind2 = totalRow(QStringLiteral("סך הכל זכות"));
    QStringList kind3 = totalRow(QStringLiteral("יתרה"));
    // All three total rows are filled in one pass and added afterwards in display order. Debits of
    // 700 against credits of 900 put 200 in the credit cell of the closing row and leave its debit
    // cell empty.
    for (int k = 0; k < 4; ++k) {
        kind1[7 + 2 * k] = NumberText(debit[k]);
        kind2[8 + 2 * k] = Format(credit[k], QStringLiteral("##0.#0"));
        const double d = debit[k] - credit[k];
        if (d >= 0)
            kind3[7 + 2 * k] = NumberText(d);
        else
            kind3[8 + 2 * k] = Format(std::fabs(d), QStringLiteral("##0.#0"));
    }
    add(kind1, true);
    add(kind2, true);
    separator(dashes);
    add(kind3, true);
    separator(equals);
    return out;
}

// Columns count from 0, as in the sheet's cells. In the split layout the amount options use the
// general balance in columns 13 and 14. Options 1 and 8 both order by the customer code, the first
// as text and the second as a number. When false is returned `column` is left unset, so the caller
// must not use it.
bool ItrotSheetSortKey(int option, bool split, int& column, bool& numeric, bool& descending) {
    numeric = true;
    descending = false;
    switch (option) {
    case 0: column = 0; return true;
    case 1: column = 1; numeric = false; return true;
    case 2: column = 2; numeric = false; return true;
    case 3: column = split ? 13 : 7; return true;
    case 4: column = split ? 13 : 7; descending = true; return true;
    case 5: column = 4; return true;
    case 6: column = split ? 14 : 8; return true;
    case 7: column = split ? 14 : 8; descending = true; return true;
    case 8: column = 1; return true;
    case 10: column = 6; numeric = false; return true;
    default: return false;
    }
}

QString ItrotSheetTitle() {
    return gTikName + QStringLiteral(" ") + QStringLiteral("שנת ") + gShnatMas + QStringLiteral(" ") +
           QStringLiteral("פרוט יתרות לקוחות");
}

} // namespace kem
