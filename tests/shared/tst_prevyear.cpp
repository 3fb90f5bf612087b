/*
 * Checks the move of the program's global year state to the previous tax year and back, together
 * with the account cards built on it. SwitchToPreviousYear puts the current stem, year and paths
 * aside, points the globals at last year and reopens the data files; ReturnToCurrentYear undoes
 * this, and the two must come in pairs. Other tests open a card from a preview row and add card
 * lines to totals and balances. Nearly all input and output is in globals, so the fixture resets
 * the shared ones around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/prevyear.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "support/BusinessFile.h"

using namespace kem;

namespace {

// Gives the raw image of an index file with n records. gIndCount follows from the number of
// records, so files of different lengths show which year is open. The byte array copies the data,
// so the vector may go at return.
QByteArray Accounts(int n) {
    std::vector<RecInd> recs(static_cast<std::size_t>(n));
    for (RecInd& r : recs) r.type.set(QStringLiteral("1"));
    return QByteArray(reinterpret_cast<const char*>(recs.data()), qsizetype(recs.size() * sizeof(RecInd)));
}

// These openers take their paths from the year globals, so they belong after the fixture has set
// up the business file and before a switch.
void OpenYearFiles() {
    OpenFileHagdarot();
    OpenFileInd();
    OpenFileKlt();
    OpenFileLkh();
    OpenFileMam();
}

// Holds business file 0012 in tax year 2024, whose stem is 001224. A saved year is cleared both
// before and after each test, because a test stopped by an ASSERT after the switch would otherwise
// leave it for the next one, where a switch would then be refused.
class PrevYear : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSavedYearContext();
        gKartisYearKind = 0;
        gRvPreviewKind = 0;
    }
    void TearDown() override {
        ClearSavedYearContext();
        // The hooks hold lambdas that refer to local variables of the test body, which are gone by
        // now; they must not stay callable.
        GetKartisPreviewHooks() = {};
        gRvPreviewKind = 0;
        gKartisYearKind = 0;
    }
    test::BusinessFile book{QStringLiteral("0012"), 2024};
};

TEST_F(PrevYear, SwitchesToThePreviousYearAndBack) {
    book.write(QStringLiteral("ind"), Accounts(3));
    // Five accounts against three in the current year, so gIndCount tells the two files apart.
    book.drive().writeFile(TikFolder() + QStringLiteral("001223.ind"), Accounts(5));
    OpenYearFiles();
    ASSERT_EQ(gIndCount, 3);
    // Copies taken before the switch, which overwrites both globals.
    const QString indPath = gIndPath;
    const QString mismachPath = gMismachPath;

    ASSERT_TRUE(SwitchToPreviousYear());
    EXPECT_EQ(gTikStem, QStringLiteral("001223"));
    EXPECT_EQ(gShnatMas, QStringLiteral("2023"));
    EXPECT_EQ(gShnatMasNum, 2023);
    // This stays at 2023 and does not move on to 2022, although the program now stands in 2023.
    EXPECT_EQ(gShnatMasPrev, QStringLiteral("2023"));
    EXPECT_EQ(gIndPath, QStringLiteral("C:\\kem_win\\0012\\001223."));
    EXPECT_EQ(gMismachPath, QStringLiteral("C:\\kem_win\\0012\\001223m."));
    EXPECT_EQ(gIndCount, 5);
    EXPECT_EQ(gIndFile.path(), QStringLiteral("C:\\kem_win\\0012\\001223.ind"));
    EXPECT_EQ(gKltFile.path(), QStringLiteral("C:\\kem_win\\0012\\001223.klt"));
    EXPECT_EQ(gLkhFile.path(), QStringLiteral("C:\\kem_win\\0012\\001223.lkh"));
    EXPECT_EQ(gMamFile.path(), QStringLiteral("C:\\kem_win\\0012\\001223.mam"));
    EXPECT_EQ(gHagdarotFile.path(), QStringLiteral("C:\\kem_win\\0012\\001223m.hgdr_WIN"));
    EXPECT_EQ(gSavedTikStem, QStringLiteral("001224"));
    EXPECT_EQ(gSavedShnatMasNum, 2024);

    // A second switch would lose the program's own year.
    EXPECT_FALSE(SwitchToPreviousYear());
    EXPECT_EQ(gTikStem, QStringLiteral("001223"));
    EXPECT_EQ(gSavedTikStem, QStringLiteral("001224"));

    ASSERT_TRUE(ReturnToCurrentYear());
    EXPECT_EQ(gTikStem, QStringLiteral("001224"));
    EXPECT_EQ(gShnatMas, QStringLiteral("2024"));
    EXPECT_EQ(gShnatMasNum, 2024);
    EXPECT_EQ(gShnatMasPrev, QStringLiteral("2023"));
    EXPECT_EQ(gIndPath, indPath);
    EXPECT_EQ(gMismachPath, mismachPath);
    // Back from 5 to 3, so the index was opened again and not merely its path restored.
    EXPECT_EQ(gIndCount, 3);
    EXPECT_EQ(gIndFile.path(), indPath + QStringLiteral("ind"));
    EXPECT_FALSE(YearContextSaved());

    // Nothing saved: nothing restored, nothing reopened.
    EXPECT_FALSE(ReturnToCurrentYear());
    EXPECT_EQ(gIndPath, indPath);
    EXPECT_EQ(gIndFile.path(), indPath + QStringLiteral("ind"));
}

TEST_F(PrevYear, AMissingPreviousYearIsCreatedByTheOpeners) {
    RecHgdrWin templ{};
    // Record fields are fixed-width text filled up with blanks, so an empty record is all spaces
    // and not zeros.
    std::memset(&templ, ' ', sizeof templ);
    templ.osekCaption[0].set(QStringLiteral("עוסק מורשה"));
    // The template has to be in place before the openers run: a new settings file takes its
    // contents from it, as the caption checked below shows.
    book.drive().writeFile(gRoot + QStringLiteral("Kem_Win.cfg"),
                           QByteArray(reinterpret_cast<const char*>(&templ), sizeof templ));
    OpenYearFiles();

    ASSERT_TRUE(SwitchToPreviousYear());
    const QString stem = TikFolder() + QStringLiteral("001223");
    for (const char* ext : {".ind", ".klt", ".lkh"}) EXPECT_EQ(FileSize(stem + QLatin1String(ext)), 0) << ext;
    // Unlike the three files above, a new .mam file is not empty: it starts with 32 * 1024 bytes.
    EXPECT_EQ(FileSize(stem + QStringLiteral(".mam")), 32 * 1024);
    EXPECT_EQ(FileSize(stem + QStringLiteral("m.hgdr_WIN")), qint64(sizeof(RecHgdrWin)));
    EXPECT_EQ(gRecHgdrWin.osekCaption[0].trimmed(), QStringLiteral("עוסק מורשה"));
    EXPECT_EQ(gIndCount, 0);
    EXPECT_EQ(gKltCount, 0);
    EXPECT_EQ(gLkhCount, 0);
    EXPECT_TRUE(ReturnToCurrentYear());
}

TEST_F(PrevYear, APreviewRowOpensTheCardOfItsYear) {
    book.write(QStringLiteral("ind"), Accounts(4));
    OpenYearFiles();
    int shown = 0, disabled = 0;
    QString stemWhenShown;
    GetKartisPreviewHooks().ShowKartisRvex = [&] {
        ++shown;
        // The stem is taken inside the hook, since a check after the call could not tell which
        // year was current when the card opened.
        stemWhenShown = gTikStem;
    };
    GetKartisPreviewHooks().DisableMainMenus = [&] { ++disabled; };

    struct Case {
        int previewKind, account, kind;
        int shown, disabled;
        const char* stem;
    } cases[] = {
        {0, 2, 2, 0, 0, ""},       // rows not clickable
        {3, 2, 1, 0, 0, ""},
        {1, 2, 1, 1, 1, "001224"}, // this year's card
        {1, 5, 1, 0, 1, ""},       // outside the index: menus only
        {2, 0, 1, 0, 1, ""},
        {2, 2, 7, 0, 1, ""},       // unknown kind
        {2, 3, 2, 1, 1, "001224"}, // last year's card, the program staying in its year
    };
    // Preview kinds 1 and 2 react, 0 and 3 do nothing. A reacting row turns the menus off first of
    // all; the card needs in addition an account from 1 to gIndCount (4 here) and a kind of 1 or
    // 2. So account 5 gives one disable and no card.
    for (const Case& c : cases) {
        shown = disabled = 0;
        stemWhenShown.clear();
        gRvPreviewKind = c.previewKind;
        ShowKartisFromPreview(c.account, c.kind);
        EXPECT_EQ(shown, c.shown) << c.previewKind << " " << c.account << " " << c.kind;
        EXPECT_EQ(disabled, c.disabled) << c.previewKind << " " << c.account << " " << c.kind;
        EXPECT_EQ(stemWhenShown, QString::fromLatin1(c.stem));
    }
    // Left over from the last row, account 3 of kind 2.
    EXPECT_EQ(gKartisRvexAccount, 3);
    EXPECT_EQ(gKartisYearKind, 2);
    EXPECT_FALSE(YearContextSaved());
}

TEST_F(PrevYear, CardLinesAddToTheTotalsAndTheBalances) {
    gSysAccPikadon = 3;
    gSysAccHotzLakoach = 4;
    ClearKartisTotals(8);
    // The mark chooses the side and the sign of the amount is dropped: -150 marked ז adds 150 to
    // the credit. A blank mark adds to both sides, so debit is 100 + 40 + 80 = 220 and credit 150
    // + 80 = 230, while the balance of account 7 stays at 100 - 150 = -50.
    struct Line {
        const char16_t* mark;
        double amount;
        int account;
    } lines[] = {{u"ז", -150, 7}, {u"ח", 100, 7}, {u"ח", 40, 2}, {u" ", 80, 7}};
    for (const Line& l : lines) {
        gKartisLineMark = QString::fromUtf16(l.mark);
        gKartisLineAmount = l.amount;
        gKartisLineAccount = l.account;
        AddToKartisTotals();
    }
    EXPECT_EQ(gKartisDebitTotal, 220.0);
    EXPECT_EQ(gKartisCreditTotal, 230.0);
    EXPECT_EQ(gKartisBalances[7], -50.0);
    EXPECT_EQ(gKartisBalances[2], 40.0);

    ClearKartisTotals(8);
    EXPECT_EQ(gKartisDebitTotal, 0.0);
    EXPECT_EQ(gKartisBalances[7], 0.0);
    // Accounts 3 and 4 have totals of their own and the rest goes to "other". A line with a blank
    // mark goes there too, even on account 3: 50 + 80 = 130 debit and 60 + 80 = 140 credit.
    Line trust[] = {{u"ח", 10, 3}, {u"ז", -20, 3}, {u"ח", 30, 4}, {u"ז", 40, 4},
                    {u"ח", 50, 6}, {u"ז", 60, 6}, {u" ", 80, 3}};
    for (const Line& l : trust) {
        gKartisLineMark = QString::fromUtf16(l.mark);
        gKartisLineAmount = l.amount;
        gKartisLineAccount = l.account;
        AddToKartisTotalsPikadon();
    }
    EXPECT_EQ(gPikadonDebit, 10.0);
    EXPECT_EQ(gPikadonCredit, 20.0);
    EXPECT_EQ(gHotzDebit, 30.0);
    EXPECT_EQ(gHotzCredit, 40.0);
    EXPECT_EQ(gOtherDebit, 130.0);
    EXPECT_EQ(gOtherCredit, 140.0);
    EXPECT_EQ(gKartisBalances[3], -10.0);
    EXPECT_EQ(gKartisBalances[4], -10.0);
    EXPECT_EQ(gKartisBalances[6], -10.0);
    // The fixture does not reset these two, so the test does.
    gSysAccPikadon = gSysAccHotzLakoach = 0;
}

TEST_F(PrevYear, ALineOfAnAccountPastTheIndexLeavesTheBalancesAlone) {
    // Set by hand, with no index file opened; it is the upper limit for accounts that get a
    // balance.
    gIndCount = 20;
    ClearKartisTotals(8);
    gKartisLineMark = QStringLiteral("ח");
    gKartisLineAmount = 5;
    // Account 15 is past the 8 asked for but within the index, so the balances grow to 16
    // elements. 21 and 2000000000 are past the index and must not grow them; the latter would need
    // about 16 GB of doubles.
    for (std::int32_t account : {15, 2000000000, 21}) {
        gKartisLineAccount = account;
        AddToKartisTotals();
    }
    EXPECT_EQ(gKartisDebitTotal, 15.0); // every line counts in the totals
    EXPECT_EQ(gKartisBalances.size(), 16u);
    EXPECT_EQ(gKartisBalances[15], 5.0);
    gIndCount = 0;
}

} // namespace
