#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "support/BusinessFile.h"

using namespace kem;

namespace {

struct Line {
    int customer;
    const char16_t* mark; // u"ח", u"ז" or another
    double amount;
    int account;
};

RecKlt Movement(const Line& l) {
    RecKlt r{};
    r.date.set(QStringLiteral("01012024"));
    r.dbcr.set(QString::fromUtf16(l.mark));
    r.misparlk = std::int16_t(l.customer);
    r.schoomkollelmam = l.amount;
    r.chodesh = 1;
    r.misparindex = std::int16_t(l.account);
    r.filler.clear();
    return r;
}

template <class R> QByteArray Bytes(const std::vector<R>& recs) {
    return QByteArray(reinterpret_cast<const char*>(recs.data()), qsizetype(recs.size() * sizeof(R)));
}

// Records whatever a chain run shows.
class FakeProgress : public ChainProgress {
public:
    struct Range {
        int bar;
        std::int32_t min, max, value;
    };
    void setVisible(bool v) override { visible = v; }
    void setRange(int bar, std::int32_t mn, std::int32_t mx, std::int32_t v) override {
        ranges.push_back({bar, mn, mx, v});
    }
    void setValue(int bar, std::int32_t v) override { lastValue[bar] = v; }
    bool visible = false;
    std::vector<Range> ranges;
    std::int32_t lastValue[3] = {0, 0, 0};
};

class Chains : public ::testing::Test {
protected:
    void TearDown() override { SetActiveWindowProgressProvider(nullptr); }

    // Writes the year's journal, a customer index and an index of the given
    // sizes, and the month and VAT control file with first draft record F and
    // the two progress marks; opens them all.
    void setUpFiles(const std::vector<Line>& lines, int customers, int accounts, std::int32_t firstDraft,
                    std::int32_t markLk = 0, std::int32_t markRvex = 0) {
        std::vector<RecKlt> klt;
        for (const Line& l : lines) klt.push_back(Movement(l));
        book.write(QStringLiteral("klt"), Bytes(klt));
        book.write(QStringLiteral("lkh"), Bytes(std::vector<RecLkh>(std::size_t(customers))));
        std::vector<RecInd> ind(static_cast<std::size_t>(accounts));
        for (RecInd& r : ind) r.type.set(QStringLiteral("1"));
        book.write(QStringLiteral("ind"), Bytes(ind));
        std::vector<RecMam> mam(32);
        for (RecMam& r : mam) r.filler.clear();
        mam[0].monthFirstRecord() = 1;
        mam[0].special44() = firstDraft;
        mam[1].special44() = markRvex;
        mam[2].special44() = markLk;
        book.write(QStringLiteral("mam"), Bytes(mam));
        OpenFileKlt();
        OpenFileMam();
        OpenFileLkh();
        OpenFileInd();
    }
    // Appends movements to the journal and moves the first draft record.
    void appendLines(const std::vector<Line>& lines, std::int32_t firstDraft) {
        for (const Line& l : lines) gKltFile.append(Movement(l));
        OpenFileKlt();
        RecMam m;
        gMamFile.read(1, m);
        m.special44() = firstDraft;
        gMamFile.write(1, m);
    }
    RecKlt movement(int n) {
        RecKlt r;
        gKltFile.read(n, r);
        return r;
    }
    RecLkh customer(int n) {
        RecLkh r;
        gLkhFile.read(n, r);
        return r;
    }
    RecInd account(int n) {
        RecInd r;
        gIndFile.read(n, r);
        return r;
    }
    std::int32_t mark(int record) {
        RecMam m;
        gMamFile.read(record, m);
        return m.special44();
    }
    // Record numbers along a customer's chain (stops at 100 steps).
    std::vector<std::int32_t> customerChain(int c) {
        std::vector<std::int32_t> out;
        for (std::int32_t r = customer(c).chainHead; r != 0 && out.size() < 100; r = movement(r).nextLkh)
            out.push_back(r);
        return out;
    }
    std::vector<std::int32_t> accountChain(int a) {
        std::vector<std::int32_t> out;
        for (std::int32_t r = account(a).chainFirst; r != 0 && out.size() < 100; r = movement(r).nextInd)
            out.push_back(r);
        return out;
    }
    QByteArray snapshot() {
        return book.read(QStringLiteral("klt")) + book.read(QStringLiteral("lkh")) +
               book.read(QStringLiteral("ind")) + book.read(QStringLiteral("mam"));
    }

    test::BusinessFile book;
};

TEST_F(Chains, TenMovementsOfOneCustomerFormOneChainAndASecondRunChangesNothing) {
    std::vector<Line> lines;
    for (int i = 0; i < 10; ++i) lines.push_back({5, i % 2 ? u"ז" : u"ח", 10.0 + i, 1});
    setUpFiles(lines, 8, 2, 11);
    // Leftovers of an older chain on another customer are cleared.
    RecLkh old = customer(3);
    old.chainHead = 4;
    old.chainTail = 9;
    old.balance = 55;
    old.depositBalance = 1;
    old.clientExpenseBalance = 2;
    gLkhFile.write(3, old);

    RecalcItrotLK();
    EXPECT_EQ(customerChain(5), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(customer(5).chainTail, 10);
    EXPECT_EQ(movement(10).nextLkh, 0);
    EXPECT_EQ(mark(3), 10);
    EXPECT_EQ(mark(2), 0); // the account chains' mark is not touched
    for (int c : {1, 2, 3, 4, 6, 7, 8}) {
        const RecLkh r = customer(c);
        EXPECT_EQ(r.chainHead, 0) << c;
        EXPECT_EQ(r.chainTail, 0) << c;
        EXPECT_EQ(r.balance, 0.0) << c;
        EXPECT_EQ(r.depositBalance, 0.0) << c;
        EXPECT_EQ(r.clientExpenseBalance, 0.0) << c;
    }
    EXPECT_EQ(movement(3).nextInd, 0); // the account links are the other routine's

    const QByteArray before = snapshot();
    ChainOptions again;
    again.kind = ChainKind::Customers;
    const ChainRunStats st = RunChains(again);
    EXPECT_EQ(st.writes(), 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Chains, NewPermanentMovementsExtendTheChainsFromTheMark) {
    setUpFiles({{1, u"ח", 1, 1}, {2, u"ח", 1, 1}, {1, u"ז", 1, 2}}, 3, 2, 4);
    RecalcItrotLK();
    RecalcItrotRVEX();
    ASSERT_EQ(mark(3), 3);
    ASSERT_EQ(mark(2), 3);

    // Record 7 is a draft: it stays off the chains.
    appendLines({{2, u"ז", 1, 2}, {0, u"ח", 1, 2}, {1, u" ", 1, 1}, {1, u"ח", 1, 1}}, 7);
    ChainOptions o;
    o.kind = ChainKind::Customers;
    const ChainRunStats st = RunChains(o);
    EXPECT_FALSE(st.startedOver);
    EXPECT_EQ(st.fromRecord, 4);
    EXPECT_EQ(st.toRecord, 6);
    EXPECT_EQ(customerChain(1), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(customerChain(2), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(customer(2).chainTail, 4);
    EXPECT_EQ(mark(3), 6);
    // Old tail 2 and new record 4 changed; 4's pointer was already 0.
    EXPECT_EQ(st.journalWrites, 1);

    RecalcItrotRVEX();
    // The movement without a customer and the one without a mark still join
    // their accounts' chains.
    EXPECT_EQ(accountChain(1), (std::vector<std::int32_t>{1, 2, 6}));
    EXPECT_EQ(accountChain(2), (std::vector<std::int32_t>{3, 4, 5}));
    EXPECT_EQ(mark(2), 6);
    EXPECT_EQ(movement(7).nextInd, 0);
    EXPECT_EQ(customer(1).chainTail, 3);
}

TEST_F(Chains, NothingToChainLeavesTheMarksAsTheyWere) {
    // An empty customer index: not even the first draft record is repaired.
    setUpFiles({{1, u"ח", 1, 1}}, 0, 1, 99, 0, 0);
    const QByteArray before = snapshot();
    RecalcItrotLK();
    EXPECT_EQ(snapshot(), before);

    // A journal of drafts only.
    setUpFiles({{1, u"ח", 1, 1}, {1, u"ח", 1, 1}}, 2, 1, 1, 0, 7);
    RecalcItrotLK();
    RecalcItrotRVEX();
    EXPECT_EQ(mark(3), 0);
    EXPECT_EQ(mark(2), 7);
    EXPECT_EQ(customer(1).chainHead, 0);
    EXPECT_EQ(account(1).chainFirst, 0);

    // An empty journal.
    setUpFiles({}, 2, 1, 1, 0, 0);
    const QByteArray empty = snapshot();
    RecalcItrotLK();
    RecalcItrotRVEX();
    EXPECT_EQ(snapshot(), empty);
}

TEST_F(Chains, ProgressShowsOnlyForMoreThanFiftyOneNewMovements) {
    FakeProgress bar;
    SetActiveWindowProgressProvider([&] { return &bar; });
    struct Case {
        int records;
        bool shown;
    } cases[] = {{51, false}, {52, true}};
    for (const Case& c : cases) {
        std::vector<Line> lines(std::size_t(c.records + 2), Line{1, u"ח", 1, 1});
        // Two records are chained already; the mark says so.
        setUpFiles(lines, 1, 1, c.records + 3, 2, 2);
        RecLkh first = customer(1);
        first.chainHead = 1;
        first.chainTail = 2;
        gLkhFile.write(1, first);
        RecKlt one = movement(1);
        one.nextLkh = 2;
        gKltFile.write(1, one);
        bar = FakeProgress();

        RecalcItrotLK();
        EXPECT_FALSE(bar.visible) << c.records; // hidden again
        if (c.shown) {
            ASSERT_EQ(bar.ranges.size(), 1u);
            EXPECT_EQ(bar.ranges[0].min, 3);
            EXPECT_EQ(bar.ranges[0].max, c.records + 2);
            EXPECT_EQ(bar.ranges[0].value, 3);
            EXPECT_EQ(bar.lastValue[1], c.records + 2);
        } else {
            EXPECT_TRUE(bar.ranges.empty()) << c.records;
        }
        EXPECT_EQ(customerChain(1).size(), std::size_t(c.records + 2));
    }

    // The account card's bar is shown and left visible.
    bar = FakeProgress();
    RecalcItrotRVEX();
    EXPECT_TRUE(bar.visible);
}

TEST_F(Chains, ChainsThatReachPastTheMarkAreRebuiltNotContinued) {
    // A broken-off run: customer 1's chain reaches record 3, the mark says 1.
    setUpFiles({{1, u"ח", 1, 1}, {1, u"ח", 1, 1}, {1, u"ח", 1, 1}, {1, u"ח", 1, 1}}, 1, 1, 5, 1, 0);
    RecLkh c = customer(1);
    c.chainHead = 1;
    c.chainTail = 3;
    gLkhFile.write(1, c);
    RecKlt r1 = movement(1);
    r1.nextLkh = 2;
    gKltFile.write(1, r1);
    RecKlt r2 = movement(2);
    r2.nextLkh = 3;
    gKltFile.write(2, r2);

    ChainOptions o;
    o.kind = ChainKind::Customers;
    EXPECT_TRUE(RunChains(o).startedOver);
    EXPECT_EQ(customerChain(1), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(movement(4).nextLkh, 0);
    EXPECT_EQ(mark(3), 4);
}

TEST_F(Chains, ARunBrokenOffWhileWritingIsRedoneFromScratch) {
    std::vector<Line> lines;
    for (int i = 0; i < 6; ++i) lines.push_back({1 + i % 2, u"ח", 1, 1});
    setUpFiles(lines, 2, 1, 7, 0, 0);
    RecalcItrotLK();
    appendLines({{1, u"ח", 1, 1}, {2, u"ח", 1, 1}}, 9);
    ASSERT_EQ(mark(3), 6);

    // A rebuild that stops after the journal's writes, before the accounts'.
    struct Stop : FakeProgress {
        void setValue(int bar, std::int32_t v) override {
            if (bar == 2) throw std::runtime_error("stopped");
            FakeProgress::setValue(bar, v);
        }
    } stop;
    ChainOptions o;
    o.kind = ChainKind::Customers;
    o.fromScratch = true;
    o.storeBalances = true;
    o.progress = &stop;
    EXPECT_THROW(RunChains(o), std::runtime_error);
    EXPECT_EQ(mark(3), 0);
    EXPECT_EQ(movement(5).nextLkh, 7); // already linked on disk
    EXPECT_EQ(customer(1).chainTail, 5);

    RecalcItrotLK();
    EXPECT_EQ(customerChain(1), (std::vector<std::int32_t>{1, 3, 5, 7}));
    EXPECT_EQ(customerChain(2), (std::vector<std::int32_t>{2, 4, 6, 8}));
    EXPECT_EQ(mark(3), 8);
}

// Stops a chain run as it starts storing the accounts, after the journal's
// writes: as if the program were killed there.
struct StopAtAccounts : FakeProgress {
    void setValue(int bar, std::int32_t v) override {
        if (bar == 2) throw std::runtime_error("stopped");
        FakeProgress::setValue(bar, v);
    }
};

TEST_F(Chains, AnInterruptedBalanceRebuildIsRedoneWithItsBalances) {
    std::vector<Line> lines;
    for (int i = 0; i < 40; ++i) lines.push_back({1 + i % 4, i % 3 ? u"ח" : u"ז", 10.0 + i, 1 + i % 3});
    gSysAccHotzLakoach = 3;
    gSysAccPikadon = 2;
    setUpFiles(lines, 4, 3, 41, 0, 0);
    ChainOptions o;
    o.kind = ChainKind::Customers;
    o.fromScratch = true;
    o.storeBalances = true;
    o.lawyerBalances = true;
    RunChains(o);
    const QByteArray clean = snapshot();
    ASSERT_NE(customer(1).balance, 0.0);

    // The same rebuild over files whose balances and chains are stale,
    // broken off; then the next ordinary update.
    for (int c = 1; c <= 4; ++c) {
        RecLkh r = customer(c);
        r.balance = r.depositBalance = r.clientExpenseBalance = 999;
        r.chainHead = r.chainTail = 0;
        gLkhFile.write(c, r);
    }
    StopAtAccounts stop;
    o.progress = &stop;
    EXPECT_THROW(RunChains(o), std::runtime_error);
    EXPECT_EQ(mark(3), 0);
    RecalcItrotLK();
    EXPECT_EQ(mark(3), 40);
    EXPECT_EQ(snapshot(), clean);

    // An ordinary update broken off keeps the stored balances when redone.
    o.progress = nullptr;
    RunChains(o);
    double kept[5][3] = {};
    for (int c = 1; c <= 4; ++c) {
        const RecLkh r = customer(c);
        ASSERT_NE(r.balance, 0.0);
        kept[c][0] = r.balance;
        kept[c][1] = r.depositBalance;
        kept[c][2] = r.clientExpenseBalance;
    }
    appendLines({{1, u"ח", 5, 1}, {2, u"ז", 6, 1}}, 43);
    // It stops at its first write to the customer index.
    gLkhFile.open(book.path(QStringLiteral("lkh")), kLkhRecordLength, RecordFile::Access::ReadOnly);
    ChainOptions update;
    update.kind = ChainKind::Customers;
    EXPECT_THROW(RunChains(update), FileError);
    EXPECT_EQ(mark(3), 0);
    gLkhFile.close();
    OpenFileLkh();
    RecalcItrotLK();
    EXPECT_EQ(mark(3), 42);
    EXPECT_EQ(customerChain(1).back(), 41);
    EXPECT_EQ(customerChain(2).back(), 42);
    for (int c = 1; c <= 4; ++c) {
        const RecLkh r = customer(c);
        EXPECT_EQ(r.balance, kept[c][0]) << c;
        EXPECT_EQ(r.depositBalance, kept[c][1]) << c;
        EXPECT_EQ(r.clientExpenseBalance, kept[c][2]) << c;
    }
    gSysAccHotzLakoach = gSysAccPikadon = 0;
}

TEST_F(Chains, FullRebuildStoresBalancesAndWritesEachChangedRecordOnce) {
    // Record 6 has a stale pointer and no customer: it keeps it.
    setUpFiles({{5, u"ח", 100, 1},
                {5, u"ז", 40, 2},
                {5, u"ח", -10, 3},
                {4, u"ח", 200, 3},
                {4, u"ז", 30, 2},
                {0, u"ח", 7, 1}},
               5, 3, 7, 2, 2);
    RecKlt six = movement(6);
    six.nextLkh = 1234;
    gKltFile.write(6, six);
    gSysAccHotzLakoach = 3;
    gSysAccPikadon = 2;

    FakeProgress bar;
    ChainOptions o;
    o.kind = ChainKind::Customers;
    o.fromScratch = true;
    o.storeBalances = true;
    o.lawyerBalances = true;
    o.progress = &bar;
    const ChainRunStats st = RunChains(o);
    EXPECT_EQ(customerChain(5), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(customerChain(4), (std::vector<std::int32_t>{4, 5}));
    EXPECT_EQ(customer(5).balance, 70.0);
    EXPECT_EQ(customer(5).depositBalance, -40.0);
    EXPECT_EQ(customer(5).clientExpenseBalance, 10.0);
    EXPECT_EQ(customer(4).balance, 170.0);
    EXPECT_EQ(customer(4).clientExpenseBalance, 200.0);
    EXPECT_EQ(movement(6).nextLkh, 1234);
    EXPECT_EQ(mark(3), 6);
    EXPECT_EQ(st.journalWrites, 3); // 1, 2 and 4 point on; the tails were 0
    EXPECT_EQ(st.accountWrites, 2);
    EXPECT_EQ(st.mamWrites, 2);    // the mark to 0, then to 6
    ASSERT_GE(bar.ranges.size(), 2u);
    EXPECT_EQ(bar.ranges[0].bar, 1);
    EXPECT_EQ(bar.ranges[0].max, 6);
    EXPECT_EQ(bar.ranges[1].bar, 2);
    EXPECT_EQ(bar.ranges[1].max, 5);

    // Without the lawyer format the two trust balances are stored as 0.
    o.lawyerBalances = false;
    RunChains(o);
    EXPECT_EQ(customer(4).clientExpenseBalance, 0.0);
    EXPECT_EQ(customer(5).balance, 70.0);

    // Accounts: the total is the plain sum of the stored amounts.
    ChainOptions a;
    a.kind = ChainKind::Accounts;
    a.fromScratch = true;
    a.storeBalances = true;
    RunChains(a);
    EXPECT_EQ(accountChain(3), (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(account(3).total447, 190.0);
    EXPECT_EQ(account(2).total447, 70.0);
    EXPECT_EQ(account(1).total447, 107.0);
    EXPECT_EQ(mark(2), 6);
    gSysAccHotzLakoach = gSysAccPikadon = 0;
}

TEST_F(Chains, AllDraftsChainNothingUnlessRecordOneIsAskedFor) {
    setUpFiles({{1, u"ח", 5, 1}, {1, u"ח", 5, 1}}, 1, 1, 1, 9, 9);
    ChainOptions o;
    o.kind = ChainKind::Customers;
    o.fromScratch = true;
    o.storeBalances = true;
    RunChains(o);
    EXPECT_EQ(customer(1).chainHead, 0);
    EXPECT_EQ(customer(1).balance, 0.0);
    EXPECT_EQ(mark(3), 0);

    o.chainRecordOneWhenAllDrafts = true;
    RunChains(o);
    EXPECT_EQ(customerChain(1), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(customer(1).balance, 5.0);
    EXPECT_EQ(mark(3), 0);
}

} // namespace
