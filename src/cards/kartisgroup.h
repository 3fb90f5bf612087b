#pragma once
// The group ledger cards (frmHdpKartisLK_All): the choices of a run and
// their checks, the rebuild of the customers' chains, and the cards of the
// accounts chosen, in the order of the group's pick list. Both the printed
// and the spreadsheet run take their cards from here; the lines of a card
// follow the card line rules of every ledger card (kartislines.h).
//
// The journal and the movements of issued documents are each read once per
// run into per-account lists; an account's card then reads only its own
// movements.
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "cards/kartisbuild.h"
#include "cards/kartislines.h"
#include "shared/reclkh.h"

namespace kem {

class ChainProgress;
class KartisYear;
class VsGridModel;

// What the window holds when a run starts.
struct KartisGroupChoice {
    int group = 0;            // optKvuza: 0 customers .. 4 balance-sheet items
    int order = 0;            // optMiun: 0 running number, 1 name, 2 code, 3 numeric code, 4 town, 5 street
    QString fromNumber = QStringLiteral("1"), toNumber;
    QString fromName = QStringLiteral("א"), toName = QStringLiteral("תתתתתתתתתת");
    int fromCut = 0, toCut = 98;          // list positions: the cut numbers
    int fromMonthIndex = 0, toMonthIndex = 11; // list positions: month - 1
    int openedFromMonth = 1, openedToMonth = 12; // the entry months the window opened with
    QString kindWord = QStringLiteral("לקוח");
};

// The five groups.
struct KartisGroupInfo {
    int lakoachKind;          // gLakoachKind of the group
    QString title;            // "כרטסת לקוחות " ...
    QString emptyMessage;     // shown when its pick list is empty; none for balance-sheet items
};
KartisGroupInfo KartisGroupOf(int group);
// The kind word of a group option: "לקוח", "ספק/ק.משנה", "בנק", "חברת כ.אשראי", "סעיף במאזן".
QString KartisGroupWord(int group);

// The checks of the months and of the number range, in this order; a failed
// check beeps and shows its message. The order by running number corrects
// numbers outside 1..gLkhCount in the choice. Sets gFromMonth, gToMonth,
// gFromHatach and gToHatach.
bool CheckKartisGroupRanges(KartisGroupChoice& c);
// The check of the cut range.
bool CheckKartisGroupCuts(const KartisGroupChoice& c);
// The report title: the group title and the month, or the period.
QString KartisGroupTitle(const KartisGroupChoice& c);
// "סך הכל לחודש <month> <year>" or "סך הכל לתקופה <from>-<to> <year>".
QString KartisGroupPeriodCaption(const KartisGroupChoice& c);

// The account line of a group card: the kind's label ("מספר לקוח: " …,
// none for balance-sheet items), the number, "קוד: " and the code, "שם
// וכתובת: " and the name and address.
QString KartisAccountLine(int lakoachKind, std::int32_t account, const RecLkh& rec);
// The side letter of a balance: "ח" above 0, "ז" below, " " at 0 (to the cent).
QString KartisBalanceSide(double balance);

// The rebuild of the customers' chains and balances before a run: every
// chain from scratch over the permanent journal (record 1 when all are
// drafts), the balances against the deposits and client-expenses accounts
// in the trust layout; progress on bar 1 and 2.
void RebuildKartisChainsLK(bool trust, ChainProgress* progress);

// One card of the run.
struct KartisGroupCard {
    std::int32_t account = 0;
    RecLkh rec{};
    // The journal lines of the period (permanent ones in record order up to
    // the first of a later month, then the drafts), then the document lines.
    std::vector<KartisLine> lines;
    std::vector<KartisWithholding> withholding; // customers run in running-number order only
};

class KartisGroupRun {
public:
    // After the checks: the pick list as loaded, the year's files, the
    // choice checked (gFromMonth .. gToMonth, gFromHatach .. gToHatach set).
    KartisGroupRun(const KartisGroupChoice& choice, const KartisYear& year, VsGridModel& pickList,
                   ChainProgress* progress);
    ~KartisGroupRun();
    // The next account of the pick list whose card has started; false after
    // the last one.
    bool next(KartisGroupCard& card);

private:
    struct Lists;
    bool cardOf(std::int32_t account, KartisGroupCard& card);

    KartisGroupChoice choice_;
    const KartisYear& year_;
    VsGridModel& pickList_;
    std::unique_ptr<Lists> lists_;
    int row_ = 0;
    bool ended_ = false;
};

} // namespace kem
