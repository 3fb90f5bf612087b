/*
 * The tests add accounts to a customer index, set gLakoachKind, call BuildChooseGrids and load the
 * saved grid files back to see which accounts landed in which list. The kind has to be set before
 * the build, because it decides whether one list or the whole set is written. Other tests check
 * the layout and cell texts, the tab-separated row text, and the hook that builds the lists.
 */
#include <gtest/gtest.h>

#include "LkhFixture.h"
#include "masterdata/mdlChooseGrids.h"
#include "shared/tikhooks.h"
#include "platform/FileSystem.h"
#include "platform/VsGridModel.h"

using namespace kem;
using namespace kem::test;

namespace {

// Reads a saved list back as account numbers in row order, skipping heading row 0. A file that
// can't be loaded gives {-1}, which keeps a missing list apart from one that has only its heading
// and gives an empty result.
QList<std::int32_t> ListAccounts(int kind) {
    VsGridModel g;
    if (!g.loadFile(ChooseGridFile(kind))) return {-1};
    QList<std::int32_t> out;
    for (int r = 1; r < g.rows(); ++r) out.append(g.text(r, kColSiduri).trimmed().toInt());
    return out;
}

} // namespace

TEST(ChooseGrids, EachGroupLandsInItsList) {
    LkhFixture f;
    // The groups sit on the edges between lists, and an account's number is its place here: 500 is
    // account 1, 501 is account 2. Accounts 6 (group 1000) and 8 (group -3) are expected in none
    // of the lists checked below.
    const int groups[] = {500, 501, 950, 951, 999, 1000, 1001, -3};
    for (int g : groups) f.add(Account(QStringLiteral("K%1").arg(g), QStringLiteral("שם"), g));
    gLakoachKind = kKindWholeIndex;
    BuildChooseGrids();
    EXPECT_EQ(ListAccounts(kKindCustomers), (QList<std::int32_t>{1}));
    EXPECT_EQ(ListAccounts(kKindSuppliers), (QList<std::int32_t>{2}));
    EXPECT_EQ(ListAccounts(kKindBanks), (QList<std::int32_t>{3}));
    EXPECT_EQ(ListAccounts(kKindCardCompanies), (QList<std::int32_t>{4, 5}));
    EXPECT_EQ(ListAccounts(kKindBalanceSheet), (QList<std::int32_t>{7}));
    EXPECT_FALSE(gChooseGridsBuilt);
}

TEST(ChooseGrids, OneKindWritesOnlyItsFileAndAnEmptyIndexNothing) {
    LkhFixture f;
    // The index is still empty at this build, so even the whole-index kind leaves no customer
    // file.
    gLakoachKind = kKindWholeIndex;
    BuildChooseGrids();
    EXPECT_FALSE(FileExists(ChooseGridFile(kKindCustomers)));

    f.add(Account(QStringLiteral("A"), QStringLiteral("שם"), 10));
    // Group 600 belongs to another list, so this account would produce a second file if the build
    // below went beyond the customers.
    f.add(Account(QStringLiteral("B"), QStringLiteral("שם"), 600));
    gLakoachKind = kKindCustomers;
    BuildChooseGrids();
    EXPECT_EQ(ListAccounts(kKindCustomers), (QList<std::int32_t>{1}));
    for (int k : {1, 2, 3, 5}) EXPECT_FALSE(FileExists(ChooseGridFile(k))) << k;
}

TEST(ChooseGrids, CutNinetyNineByTheYearSetting) {
    LkhFixture f;
    f.add(Account(QStringLiteral("A"), QStringLiteral("שם"), 200, 99));
    f.add(Account(QStringLiteral("B"), QStringLiteral("שם"), 201, 99));   // two in a row left out
    f.add(Account(QStringLiteral("C"), QStringLiteral("שם"), 202));
    // A balance-sheet account with cut 99 stays listed even while the setting drops such
    // customers.
    f.add(Account(QStringLiteral("M"), QStringLiteral("מאזן"), 1002, 99));
    gLakoachKind = kKindWholeIndex;
    gRecHgdrWin.noHatach99.set(QStringLiteral("1"));
    BuildChooseGrids();
    // The account keeps its index number 3 although it is the first row of the list.
    EXPECT_EQ(ListAccounts(kKindCustomers), (QList<std::int32_t>{3}));
    EXPECT_EQ(ListAccounts(kKindBalanceSheet), (QList<std::int32_t>{4}));
    gRecHgdrWin.noHatach99.set(QStringLiteral(" "));
    // Building again replaces the earlier list: the result is 1, 2, 3 and not the old row followed
    // by new ones.
    BuildChooseGrids();
    EXPECT_EQ(ListAccounts(kKindCustomers), (QList<std::int32_t>{1, 2, 3}));
}

TEST(ChooseGrids, LayoutAndCells) {
    LkhFixture f;
    // Eleven accounts outside the customer list push the tested one to number 12, so its serial
    // number can't be confused with its row number 1.
    for (int i = 1; i <= 11; ++i) f.add(Account(QStringLiteral("X%1").arg(i), QStringLiteral("x"), 900));
    RecLkh a = Account(QStringLiteral("  K12 "), QStringLiteral(" שם "), 7, 3);
    a.houseNumber.clear();
    a.doubleEntryKey.set(QStringLiteral("90012"));
    a.phone.set(QStringLiteral("04-1234567"));
    a.email.set(QStringLiteral("a@b.co"));
    f.add(a);
    gLakoachKind = kKindCustomers;
    BuildChooseGrids();
    VsGridModel g;
    ASSERT_TRUE(g.loadFile(ChooseGridFile(kKindCustomers)));
    ASSERT_EQ(g.rows(), 2);
    EXPECT_EQ(g.cols(), kChooseGridCols);
    EXPECT_EQ(g.fixedRows(), 1);
    const QStringList keys = {"shamlakoha", "kodlakoha", "siduri", "street", "town", "kvuza", "maftehakfula", "tel", "mail", ""};
    for (int c = 0; c < kChooseGridCols; ++c) EXPECT_EQ(g.col(c).key, keys[c]) << c;
    EXPECT_EQ(g.text(0, 6), QStringLiteral("חש' בהנה\"ח כפולה"));
    EXPECT_EQ(g.colWidth(0), 3270);
    EXPECT_TRUE(g.col(6).hidden);
    EXPECT_TRUE(g.col(9).hidden);
    EXPECT_FALSE(g.col(0).hidden);
    EXPECT_EQ(g.col(5).align, CellAlign::CenterCenter);
    EXPECT_EQ(g.col(6).fixedAlign, CellAlign::CenterCenter);
    // The padded code and name arrive trimmed. The street keeps its trailing space because the
    // house number was cleared, and the hidden last column holds the cut, 3.
    const QStringList cells = {"שם", "K12", "12", "הרצל ", "חיפה 3100000", "7", "90012", "04-1234567", "a@b.co", "3"};
    for (int c = 0; c < kChooseGridCols; ++c) EXPECT_EQ(g.text(1, c), cells[c]) << c;
}

// The row text has nine fields, one fewer than the grid's columns. Here name and code keep their
// full widths of 40 and 10, and the town keeps a leading space, all of which the saved cells lose.
TEST(ChooseGrids, RowTextKeepsWholeFields) {
    RecLkh a = Account(QStringLiteral("K1"), QStringLiteral("שם"), 7);
    a.doubleEntryKey.set(QStringLiteral("9"));
    const QStringList f = ChooseGridRowText(a, 4).split(QChar(u'\t'));
    ASSERT_EQ(f.size(), 9);
    EXPECT_EQ(f[0], QStringLiteral("שם").leftJustified(40));
    EXPECT_EQ(f[1], QStringLiteral("K1").leftJustified(10));
    EXPECT_EQ(f[2], QStringLiteral("4"));
    EXPECT_EQ(f[3], QStringLiteral("הרצל 1"));
    EXPECT_EQ(f[4], QStringLiteral(" חיפה 3100000"));
    EXPECT_EQ(f[5], QStringLiteral("7"));
    EXPECT_EQ(f[6], QStringLiteral("9").leftJustified(10));
}

TEST(ChooseGrids, OpeningAFileBuildsMissingListsThroughTheHook) {
    LkhFixture f;
    f.add(Account(QStringLiteral("A"), QStringLiteral("שם"), 10));
    RegisterMasterDataHooks();
    // Stops the test before an empty hook would be called.
    ASSERT_TRUE(bool(GetTikHooks().CheckPickLists));
    GetTikHooks().CheckPickLists();
    EXPECT_EQ(ListAccounts(kKindCustomers), (QList<std::int32_t>{1}));
    for (int k : {1, 2, 3, 5}) EXPECT_FALSE(FileExists(ChooseGridFile(k))) << "no account gives list " << k << " a row";
    // The hooks are shared by the whole process, so this one is cleared for the tests that follow.
    GetTikHooks().CheckPickLists = nullptr;
}
