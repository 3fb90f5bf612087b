/*
 * Validates the choices of a group ledger run, words its titles and account lines, and yields the
 * cards of the chosen accounts one after another. The range checks come first, because they put
 * the months and cuts into globals that the run reads both while it is built and while it makes
 * cards. Building the run reads the journal and the movements file once into per-account lists and
 * sorts the pick list. Each later call of next() walks on through the sorted rows, and cardOf()
 * either assembles an account's card from those lists or refuses the account.
 */
#include "cards/kartisgroup.h"

#include <algorithm>

#include "cards/KartisGrid.h"
#include "cards/kartisyear.h"
#include "issuing/records.h"
#include "journal/globals.h"
#include "platform/VsGridModel.h"
#include "shared/chains.h"
#include "shared/custbalance.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/runtime.h"
#include "shared/sidemark.h"

namespace kem {

namespace {

// U+200E is the left-to-right mark; it influences on which side of the Hebrew text the exclamation
// mark is drawn.
const QString kLrm = QString(QChar(0x200E));
const QString kCrLf = QStringLiteral("\r\n");

QString Attention() { return kLrm + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf; }

// The constructor's sort and the range test in next() both ask this, and they must agree: as
// numbers 9 comes before 10, as text "10" comes before "9".
bool NumericOrder(int order) { return order == 0 || order == 3; }

// The pick-list column of an order's key.
int KeyColumn(int order) {
    // Orders 2 and 3 share column 1 and differ only in how its values are compared. Column 2 holds
    // the account number, which next() reads whatever the order is.
    switch (order) {
    case 0: return 2;
    case 1: return 0;
    case 2:
    case 3: return 1;
    case 4: return 4;
    default: return 3;
    }
}

// The month is the third and fourth characters: "05032021" gives 3.
int MonthOfDate(const QString& ddmmyyyy) { return int(Val(ddmmyyyy.mid(2, 2))); }

} // namespace

KartisGroupInfo KartisGroupOf(int group) {
    switch (group) {
    case 1:
        return {kKindSuppliers, QStringLiteral("כרטסת ספקים וקבלני משנה "),
                QStringLiteral("לא קיימות תנועות ספקים וקבלני משנה בתיק")};
    case 2: return {kKindBanks, QStringLiteral("כרטסת בנקים "), QStringLiteral("לא קיימות תנועות בנקים בתיק")};
    case 3:
        return {kKindCardCompanies, QStringLiteral("כרטסת חברות כרטיסי אשראי "),
                QStringLiteral("לא קיימות תנועות חברות כרטיסי אשראי בתיק")};
    case 4: return {kKindBalanceSheet, QStringLiteral("כרטסת סעיפי מאזן שונים "), QString()};
    default: return {kKindCustomers, QStringLiteral("כרטסת לקוחות "), QStringLiteral("לא קיימות תנועות לקוחות בתיק")};
    }
}

QString KartisGroupWord(int group) {
    static const char16_t* const words[5] = {u"לקוח", u"ספק/ק.משנה", u"בנק", u"חברת כ.אשראי", u"סעיף במאזן"};
    // An option outside 0..4 takes the nearest word, so the table is never read out of bounds.
    return QString::fromUtf16(words[std::clamp(group, 0, 4)]);
}

bool CheckKartisGroupRanges(KartisGroupChoice& c) {
    // The cuts are stored before any check, so they are set even when this returns false; their
    // order is tested separately by CheckKartisGroupCuts. The month globals change only once the
    // months are in order.
    gFromHatach = c.fromCut;
    gToHatach = c.toCut;
    if (c.toMonthIndex < c.fromMonthIndex) {
        ShowMessage(QStringLiteral("אסור ש 'עד חודש קליטה' יהיה נמוך מחודש קליטה קודם"), QString(), true);
        return false;
    }
    // List positions 0..11 become months 1..12.
    gFromMonth = c.fromMonthIndex + 1;
    gToMonth = c.toMonthIndex + 1;
    const QString& w = c.kindWord;
    const QString range = QStringLiteral("ממספר ") + w + QStringLiteral(" ") + QStringLiteral("עד מספר ") + w + kCrLf;
    const double from = Val(c.fromNumber), to = Val(c.toNumber);
    if (to < from) {
        ShowMessage(Attention() + range + QStringLiteral("אסור שהמספר הראשון יהיה גדול מהשני"), QString(), true);
        return false;
    }
    // Only in running-number order are the numbers positions in the customer index, so only there
    // does gLkhCount bound them.
    if (c.order == 0 && (from < 1 || to < 1 || from > gLkhCount || to > gLkhCount)) {
        ShowMessage(Attention() + range + QStringLiteral("מספר ") + w + QStringLiteral(" ") +
                        QStringLiteral("צ.ל. בין 1 ל ") + QString::number(gLkhCount),
                    QString(), true);
        const QString count = QString::number(gLkhCount);
        // Each end is corrected by itself, and the result is still false, so the check has to be
        // run again on the corrected choice. With 250 accounts, a range of 0 to 900 becomes 1 to
        // 250.
        if (from < 1) c.fromNumber = QStringLiteral("1");
        if (to < 1) c.toNumber = QStringLiteral("1");
        if (Val(c.fromNumber) > gLkhCount) c.fromNumber = count;
        if (Val(c.toNumber) > gLkhCount) c.toNumber = count;
        return false;
    }
    return true;
}

bool CheckKartisGroupCuts(const KartisGroupChoice& c) {
    if (c.toCut >= c.fromCut) return true;
    ShowMessage(Attention() + QStringLiteral("ממספר חתך עד מספר חתך") + kCrLf +
                    QStringLiteral("אסור שהמספר הראשון יהיה גדול מהשני"),
                QString(), true);
    return false;
}

QString KartisGroupTitle(const KartisGroupChoice& c) {
    const int from = c.fromMonthIndex + 1, to = c.toMonthIndex + 1;
    if (from == to)
        return KartisGroupOf(c.group).title + QStringLiteral("לחודש ") + MonthName(from) + QStringLiteral(" ") + gShnatMas;
    return QStringLiteral("לתקופה ") + MonthName(from) + QStringLiteral("-") + MonthName(to) + QStringLiteral(" ") +
           gShnatMas;
}

QString KartisGroupPeriodCaption(const KartisGroupChoice& c) {
    const int from = c.fromMonthIndex + 1, to = c.toMonthIndex + 1;
    if (from == to) return QStringLiteral("סך הכל לחודש ") + MonthName(from) + QStringLiteral(" ") + gShnatMas;
    return QStringLiteral("סך הכל לתקופה ") + MonthName(from) + QStringLiteral("-") + MonthName(to) +
           QStringLiteral(" ") + gShnatMas;
}

QString KartisAccountLine(int lakoachKind, std::int32_t account, const RecLkh& rec) {
    // The label stays empty for a kind without a case below, and the line then begins with the
    // number.
    QString label;
    switch (lakoachKind) {
    case kKindCustomers: label = QStringLiteral("מספר לקוח: "); break;
    case kKindSuppliers: label = QStringLiteral("מספר ספק/ק. משנה: "); break;
    case kKindBanks: label = QStringLiteral("מספר בנק: "); break;
    case kKindCardCompanies: label = QStringLiteral("מספר חברת כ. אשראי: "); break;
    default: break;
    }
    return label + QString::number(account) + QString(7, QChar(' ')) + QStringLiteral("קוד: ") + rec.code.trimmed() +
           QString(5, QChar(' ')) + QStringLiteral("שם וכתובת: ") + KartisNameAndAddress(rec);
}

QString KartisBalanceSide(double balance) {
    // Rounding comes before the test for zero, so a remainder such as 0.001 left by adding doubles
    // gets no side letter.
    const double b = RoundAmount2(balance);
    if (b == 0) return QStringLiteral(" ");
    return SideMarkText(b > 0);
}

void RebuildKartisChainsLK(bool trust, ChainProgress* progress) {
    if (gKltCount < 1 || gLkhCount < 1) return;
    ChainOptions o;
    o.kind = ChainKind::Customers;
    o.fromScratch = true;
    o.storeBalances = true;
    o.lawyerBalances = trust;
    // cardOf() follows the same rule: when the drafts begin at record 1, that record still counts
    // as chained.
    o.chainRecordOneWhenAllDrafts = true;
    o.progress = progress;
    RunChains(o);
}

// ---- The run -------------------------------------------------------------------------

// The year's movements by account, gathered in one pass over each file.
struct KartisGroupRun::Lists {
    std::int32_t firstDraft = 1;
    std::int32_t kltCount = 0;
    std::int32_t lkhCount = 0;
    // Journal movements with a customer side, by account: records
    // kltOf[kltStart[a]] .. kltOf[kltStart[a + 1] - 1], in record order.
    std::vector<std::int32_t> kltStart, kltOf;
    // True when the run's months differ from those the window opened with; only then are the marks
    // filled and consulted.
    bool useMarks = false;
    std::vector<char> marked;
    // Movements of issued documents of the period not yet in the journal.
    std::vector<RecTna> tna;
    // Runs parallel to tna: the record number of each movement in its file.
    std::vector<std::int32_t> tnaNumber;
    // tnaOf holds positions in tna, not record numbers, whereas kltOf holds the journal's record
    // numbers.
    std::vector<std::int32_t> tnaStart, tnaOf;
    std::vector<char> tnaDeposit;  // per tnaOf: the deposit line of a transfer on its bank's card
    // Customers with tax withheld (a customers run in running-number order).
    bool withholding = false;
    // Stays empty except in a customers run in running-number order, so its size is tested before
    // it is indexed.
    std::vector<char> withheld;
};

KartisGroupRun::KartisGroupRun(const KartisGroupChoice& choice, const KartisYear& year, VsGridModel& pickList,
                               ChainProgress* progress)
    : choice_(choice), year_(year), pickList_(pickList), lists_(std::make_unique<Lists>()) {
    Lists& L = *lists_;
    L.firstDraft = year.rules().firstDraft;
    L.kltCount = year.kltCount();
    L.lkhCount = year.lkhCount();
    // Accounts count from 1, so slot 0 stays unused.
    const std::size_t accounts = std::size_t(L.lkhCount) + 2;

    // The journal, once.
    L.useMarks = gFromMonth != choice.openedFromMonth || gToMonth != choice.openedToMonth;
    L.marked.assign(accounts, 0);
    std::vector<std::int16_t> customer(std::size_t(L.kltCount) + 1, 0);
    std::vector<std::int32_t> counts(accounts, 0);
    if (L.useMarks && progress) progress->setRange(1, 0, L.kltCount, 0);
    if (L.kltCount > 0) {
        RecordScanner scan(year.klt(), 1, L.kltCount);
        while (const RecKlt* r = scan.nextAs<RecKlt>()) {
            const std::int32_t n = scan.number();
            if (L.useMarks && progress && n % 8192 == 0) progress->setValue(1, n);
            const int c = r->misparlk;
            // The number indexes the per-account arrays below, so one outside the index must be
            // dropped here.
            if (c < 1 || c > L.lkhCount) continue;
            const char side = r->dbcr.bytes[0];
            // A debit marks its account whatever its amount, a credit only when its total is not
            // zero. The month matters for the mark alone: movements of every month go into the
            // lists, because cardOf() needs an account's first chained movement even when it lies
            // outside the period.
            if (L.useMarks && r->chodesh >= gFromMonth && r->chodesh <= gToMonth &&
                (IsDebitByte(side) || (IsCreditByte(side) && r->schoomkollelmam != 0)))
                L.marked[std::size_t(c)] = 1;
            if (!IsDebitByte(side) && !IsCreditByte(side)) continue;
            // Remembering the account of each record lets the lists be filled below without a
            // second read of the file.
            customer[std::size_t(n)] = std::int16_t(c);
            ++counts[std::size_t(c)];
        }
    }
    if (L.useMarks && progress) progress->setVisible(false);
    L.kltStart.assign(accounts + 1, 0);
    // Running sums turn counts into start positions: with two movements for account 1 and one for
    // account 2, the starts of accounts 1, 2 and 3 are 0, 2 and 3.
    for (std::size_t a = 0; a < accounts; ++a) L.kltStart[a + 1] = L.kltStart[a] + counts[a];
    L.kltOf.resize(std::size_t(L.kltStart[accounts]));
    {
        // A copy of the starts serves as write positions, so kltStart itself stays intact. Records
        // are placed in ascending number, which keeps each account's list in record order.
        std::vector<std::int32_t> at(L.kltStart.begin(), L.kltStart.end() - 1);
        for (std::int32_t n = 1; n <= L.kltCount; ++n)
            if (const int c = customer[std::size_t(n)]) L.kltOf[std::size_t(at[std::size_t(c)]++)] = n;
    }

    // The movements of issued documents of the period not yet in the journal, once.
    const RecordFile& tna = year.tna();
    if (tna.isOpen() && tna.count() > 0) {
        RecordScanner scan(tna, 1, tna.count());
        while (const RecTna* t = scan.nextAs<RecTna>()) {
            if (t->Transferred.bytes[0] == '1' || t->Amount == 0) continue;
            const auto inIndex = [&L](std::int32_t a) { return a >= 1 && a <= L.lkhCount; };
            // One valid account is enough, be it the customer or the bank of a transfer; cardsOf
            // tests each again.
            if (!inIndex(t->Customer) && !inIndex(TnaTransferBank(*t))) continue;
            const int m = MonthOfDate(t->Date.str());
            if (m < gFromMonth || m > gToMonth) continue;
            L.tna.push_back(*t);
            L.tnaNumber.push_back(scan.number());
        }
    }
    // Each movement on its customer's card, and a transfer received also on
    // the card of the bank it went into.
    const auto cardsOf = [&L](const RecTna& t, auto&& each) {
        // The counting pass and the filling pass both go through here, so the slots filled match
        // the slots counted. A movement whose customer and bank are the same account takes two
        // slots there, one of them flagged as the deposit.
        if (t.Customer >= 1 && t.Customer <= L.lkhCount) each(std::int32_t(t.Customer), false);
        const std::int32_t bank = TnaTransferBank(t);
        if (bank >= 1 && bank <= L.lkhCount) each(bank, true);
    };
    std::vector<std::int32_t> tnaCounts(accounts, 0);
    for (const RecTna& t : L.tna) cardsOf(t, [&](std::int32_t a, bool) { ++tnaCounts[std::size_t(a)]; });
    L.tnaStart.assign(accounts + 1, 0);
    for (std::size_t a = 0; a < accounts; ++a) L.tnaStart[a + 1] = L.tnaStart[a] + tnaCounts[a];
    L.tnaOf.resize(std::size_t(L.tnaStart[accounts]));
    L.tnaDeposit.resize(L.tnaOf.size());
    {
        std::vector<std::int32_t> at(L.tnaStart.begin(), L.tnaStart.end() - 1);
        for (std::size_t i = 0; i < L.tna.size(); ++i)
            cardsOf(L.tna[i], [&](std::int32_t a, bool deposit) {
                const std::size_t slot = std::size_t(at[std::size_t(a)]++);
                L.tnaOf[slot] = std::int32_t(i);
                L.tnaDeposit[slot] = deposit;
            });
    }

    // The order of the cards.
    const int key = KeyColumn(choice.order);
    // This reorders the caller's own pick list. The sort is needed because next() stops at the
    // first key above the range; a list of a single row is in order already.
    if (pickList_.rows() > pickList_.fixedRows() + 1)
        pickList_.sortRows(pickList_.fixedRows(), pickList_.rows() - 1,
                           {{key, NumericOrder(choice.order) ? GridSort::NumericAscending : GridSort::TextAscending}});
    row_ = pickList_.fixedRows();

    // Customers with tax withheld.
    if (KartisGroupOf(choice.group).lakoachKind == kKindCustomers && choice.order == 0) {
        L.withheld.assign(accounts, 0);
        const RecordFile& klk = year.klk();
        if (klk.isOpen() && klk.count() > 1) {
            RecordScanner scan(klk, 2, klk.count());
            while (const RecKlk* k = scan.nextAs<RecKlk>()) {
                // The same threshold is used when cardOf() collects the entries, so a flagged
                // account has at least one to show.
                if (!(k->tax > 0.5) || k->lakoach < 1 || k->lakoach > L.lkhCount) continue;
                L.withholding = true;
                L.withheld[std::size_t(k->lakoach)] = 1;
            }
        }
    }
}

// Defined here because Lists is complete only in this file, and the unique_ptr needs the complete
// type to delete it.
KartisGroupRun::~KartisGroupRun() = default;

bool KartisGroupRun::next(KartisGroupCard& card) {
    const int key = KeyColumn(choice_.order);
    const bool numeric = NumericOrder(choice_.order);
    const double fromNumber = Val(choice_.fromNumber), toNumber = Val(choice_.toNumber);
    // Text keys are cut to the length of the lower bound before both comparisons. With bounds "א"
    // and "ב", a name beginning with "ב" is cut to that letter, equals the upper bound and is
    // included.
    const qsizetype cut = choice_.fromName.size();
    while (!ended_ && row_ < pickList_.rows()) {
        // The row is passed before it is tested, so a refused account is not met again on the next
        // call.
        const int r = row_++;
        if (numeric) {
            const double k = Val(pickList_.text(r, key));
            if (k > toNumber) break;
            if (k < fromNumber) continue;
        } else {
            const QString k = pickList_.text(r, key).trimmed().left(cut);
            if (k.compare(choice_.toName) > 0) break;
            if (k.compare(choice_.fromName) < 0) continue;
        }
        const std::int32_t account = std::int32_t(Val(pickList_.text(r, 2)));
        if (cardOf(account, card)) return true;
    }
    // Reached at the end of the list or past the upper bound; later calls then return false at
    // once.
    ended_ = true;
    return false;
}

bool KartisGroupRun::cardOf(std::int32_t account, KartisGroupCard& card) {
    const Lists& L = *lists_;
    if (account < 1 || account > L.lkhCount) return false;
    // The card is overwritten before the remaining tests, so its contents mean nothing after a
    // false return.
    card = KartisGroupCard{};
    card.account = account;
    year_.lkh().read(account, card.rec);
    if (!IsGroupOfKind(card.rec.group, KartisGroupOf(choice_.group).lakoachKind)) return false;
    if (L.useMarks && !L.marked[std::size_t(account)]) return false;
    if (card.rec.cut < gFromHatach || card.rec.cut > gToHatach) return false;

    const KartisRules& rules = year_.rules();
    bool started = false;
    // Permanent records lie before firstDraft. With firstDraft 501, records 1 to 500 are chained;
    // with firstDraft 1, only record 1 is.
    const auto isChained = [&](std::int32_t n) { return n < L.firstDraft || (L.firstDraft <= 1 && n == 1); };
    const auto line = [&](const RecKlt& rec, std::int32_t n) {
        KartisLine l;
        if (KartisLineOfKlt(rec, n, rules, l)) card.lines.push_back(l);
    };
    const std::int32_t* first = L.kltOf.data() + L.kltStart[std::size_t(account)];
    const std::int32_t* last = L.kltOf.data() + L.kltStart[std::size_t(account) + 1];
    // The account's first chained record, or 0 when it has none.
    std::int32_t head = 0;
    for (const std::int32_t* p = first; p != last && head == 0; ++p)
        if (isChained(*p)) head = *p;
    RecKlt rec{};
    // Stays true for an account without chained records, so one that has only drafts can still get
    // a card.
    bool drafts = true;
    if (head > 0) {
        year_.klt().read(head, rec);
        if (rec.chodesh > gToMonth) {
            drafts = false; // a card that begins after the period has no journal lines at all
        } else {
            // The card counts as started even if no line falls in the period: for months 5 to 6,
            // an account whose only movement is a permanent one of month 2 yields a card without
            // lines.
            started = true;
            for (const std::int32_t* p = first; p != last; ++p) {
                if (!isChained(*p)) continue;
                year_.klt().read(*p, rec);
                // Ends the permanent lines at the first later month. With gToMonth 6 and records
                // of months 3, 7 and 5 in that order, only the first is taken.
                if (rec.chodesh > gToMonth) break;
                if (rec.chodesh >= gFromMonth) line(rec, *p);
            }
        }
    }
    if (drafts) {
        for (const std::int32_t* p = first; p != last; ++p) {
            // The head is left out here because record 1 may be both the head and a draft, and
            // would otherwise appear twice.
            if (*p < L.firstDraft || *p == head) continue;
            year_.klt().read(*p, rec);
            // Drafts are filtered one by one, so a later month does not end the loop as it does
            // for permanent records.
            if (rec.chodesh < gFromMonth || rec.chodesh > gToMonth) continue;
            started = true;
            line(rec, *p);
        }
    }

    const bool cardCompany = AccountClassOfGroup(card.rec.group) == AccountClass::CardCompany;
    // One movement can give up to two lines; the array is reused, and only the first n entries
    // belong to the current one.
    std::array<KartisLine, 2> lines;
    for (std::int32_t i = L.tnaStart[std::size_t(account)]; i < L.tnaStart[std::size_t(account) + 1]; ++i) {
        const std::int32_t k = L.tnaOf[std::size_t(i)];
        started = true;
        const RecTna& t = L.tna[std::size_t(k)];
        // On the bank's card a transfer gives its deposit line alone, never the customer's
        // document lines.
        if (L.tnaDeposit[std::size_t(i)]) {
            if (KartisDepositLineOfTna(t, L.tnaNumber[std::size_t(k)], rules, lines[0])) card.lines.push_back(lines[0]);
            continue;
        }
        const int n = KartisLinesOfTna(t, L.tnaNumber[std::size_t(k)], rules, cardCompany, lines);
        for (int j = 0; j < n; ++j) card.lines.push_back(lines[std::size_t(j)]);
    }
    if (!started) return false;

    // The flag spares accounts without withheld tax a full scan of the klk file, which is read
    // again for each account that has some.
    if (L.withholding && !L.withheld.empty() && L.withheld[std::size_t(account)]) {
        RecordScanner scan(year_.klk(), 2, year_.klk().count());
        while (const RecKlk* w = scan.nextAs<RecKlk>())
            if (w->lakoach == account && w->tax > 0.5)
                card.withholding.push_back({scan.number(), w->month, w->deductionDate.str(), w->gross, w->tax});
    }
    return true;
}

} // namespace kem
