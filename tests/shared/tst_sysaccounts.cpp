/*
 * Checks how the built-in accounts of a business year's index are found or created, and how the
 * document year's income codes are linked to index accounts. Records are written straight into
 * gIndFile and gKddFile, the functions under test run, and the results are read back from the
 * records and from globals such as gSysAccKupa, gKddToInd and gIndToKdd. Those globals are shared
 * by the whole process, so the fixture sets its flags and opens the index again before each of its
 * tests. The last part starts the same executable twice as child processes, releases both together
 * for each year through ready and go files, and then looks for keys that were created twice.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>

#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/sysaccounts.h"
#include "support/BusinessFile.h"
#include "support/Waits.h"

using namespace kem;

namespace {

// The braces value-initialise the record, so numeric fields left unset here do not carry stack
// bytes into the file. The key is stored as given, leading blanks included, which lets a test
// check that lookups trim it.
RecInd IndexAccount(const QString& type, const QString& key) {
    RecInd r{};
    r.type.set(type);
    r.key.set(key);
    r.name.set(QStringLiteral("חשבון ") + key);
    r.percent.clear();
    r.advancesFlag.set(QStringLiteral("0"));
    r.reportGroup.set(QStringLiteral("1"));
    r.filler.clear();
    return r;
}

// The VAT flag decides little here but matters when linking creates an account: the linking test
// expects rate 17 from a code with flag "1" and rate 0 from one with "0".
RecKdd IncomeCode(const QString& name, const QString& key, const QString& vatFlag = QStringLiteral("0")) {
    RecKdd r{};
    r.name.set(name);
    r.reserved30.clear();
    r.indKey.set(key);
    r.vatFlag.set(vatFlag);
    r.filler.clear();
    return r;
}

// The member book is constructed before SetUp runs, so the business file is already in place when
// OpenFileInd needs its paths. ui is there to record the message boxes and beeps that the type
// check produces.
class SysAccounts : public ::testing::Test {
protected:
    void SetUp() override {
        gHafakaOn = true;
        // A created sales account is expected to take over this rate: the linking test reads 17.0
        // back from the account made for a code whose VAT flag is set.
        gVatRate[0] = 17;
        OpenFileInd();
    }
    // Some tests switch issuing off. The flag is a process-wide global, so it is turned on again
    // for whatever runs next.
    void TearDown() override { gHafakaOn = true; }

    // Record numbers start at 1 and the vector at 0, so recs[3] becomes account 4. Nothing is
    // truncated: a later call with fewer records would leave the old tail in place. The index is
    // opened again afterwards so that the code under test starts from the file as it now stands.
    void writeIndex(const std::vector<RecInd>& recs) {
        for (std::size_t i = 0; i < recs.size(); ++i) gIndFile.write(std::int32_t(i + 1), recs[i]);
        OpenFileInd();
    }
    RecInd account(int n) {
        RecInd r;
        gIndFile.read(n, r);
        return r;
    }
    // Income codes 1..codes.size() of the document year, the rest never written.
    void openIncomeCodes(const std::vector<RecKdd>& codes) {
        gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
        for (std::size_t i = 0; i < codes.size(); ++i) gKddFile.write(std::int32_t(i + 1), codes[i]);
    }

    test::BusinessFile book;
    test::ScriptedInteraction ui;
};

TEST_F(SysAccounts, EmptyIndexGetsTheBuiltInAccountsInOrder) {
    EXPECT_EQ(FindSystemIndexAccounts(), 8);
    EXPECT_EQ(gIndCount, 8);
    const char16_t* keys[] = {u"עסקה", u"קזמנית", u"חיובחק", u"מסמקור", u"יפ שכט", u"קופה", u"תשלוםשק", u"י פתיחה"};
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(account(n).key.trimmed(), QString::fromUtf16(keys[n - 1])) << n;
    // Each global holds the record number of its account, so these numbers follow from the order
    // of creation on an empty index and not from a fixed table.
    EXPECT_EQ(gSysAccIska, 1);
    EXPECT_EQ(gSysAccKzmanit, 2);
    EXPECT_EQ(gSysAccHiuvHk, 3);
    EXPECT_EQ(gSysAccMasMakor, 4);
    EXPECT_EQ(gSysAccYpSchar, 5);
    EXPECT_EQ(gSysAccKupa, 6);
    EXPECT_EQ(gSysAccTashlumShek, 7);
    EXPECT_EQ(gSysAccYPtiha, 8);
    // These three are looked up but not created by this call; 0 is the value for an account that
    // the index does not have.
    EXPECT_EQ(gSysAccPikadon, 0);
    EXPECT_EQ(gSysAccHotzLakoach, 0);
    EXPECT_EQ(gSysAccHiuvHd, 0);

    // A created account, field by field.
    const RecInd kupa = account(6);
    // Text fields come back padded with blanks to their full width: the four letters of the key
    // fill eight places and the name fills thirty. Comparing with str() instead of trimmed()
    // checks that padding too.
    EXPECT_EQ(kupa.type.str(), QStringLiteral("6"));
    EXPECT_EQ(kupa.key.str(), QStringLiteral("קופה    "));
    EXPECT_EQ(kupa.name.str(), QStringLiteral("חשבון קופה").leftJustified(30));
    EXPECT_EQ(kupa.percent.str(), QStringLiteral("     "));
    EXPECT_EQ(kupa.vatRate, 0.0f);
    EXPECT_EQ(kupa.advancesFlag.str(), QStringLiteral("0"));
    EXPECT_EQ(kupa.code6111, 0);
    EXPECT_EQ(kupa.chainFirst, 0);
    EXPECT_EQ(kupa.reportGroup.str(), QStringLiteral("9"));
    EXPECT_EQ(kupa.filler.str(), QString(568, QChar(' ')));
    EXPECT_EQ(account(7).type.str(), QStringLiteral("7"));
    EXPECT_EQ(account(7).reportGroup.str(), QStringLiteral("9"));

    // Found the next time, nothing appended.
    EXPECT_EQ(FindSystemIndexAccounts(), 8);
    EXPECT_EQ(gIndFile.count(), 8);
    EXPECT_EQ(gSysAccYPtiha, 8);
}

// The charges' account is made once: one another station made after the
// accounts were found is taken, never made a second time.
TEST_F(SysAccounts, TheChargesAccountIsMadeOnceWhoeverMadeItFirst) {
    EXPECT_EQ(FindSystemIndexAccounts(), 8);
    ASSERT_EQ(gSysAccHiuvHd, 0);
    // The append bypasses the global, which still says 0. EnsureChargesAccount therefore has to
    // look in the file again before it creates anything; trusting the 0 would give a tenth record.
    gIndFile.append(IndexAccount("6", "חיובחד")); // another station's, since
    EXPECT_EQ(EnsureChargesAccount(), 9);
    EXPECT_EQ(gIndFile.count(), 9);
    // Cutting the file back to eight records and zeroing the global restores the state in which
    // nobody has made the account, so the next call has to create record 9 itself.
    gIndFile.truncate(8);
    gSysAccHiuvHd = 0;
    EXPECT_EQ(EnsureChargesAccount(), 9);
    const RecInd made = account(9);
    EXPECT_EQ(made.type.str(), QStringLiteral("6"));
    EXPECT_EQ(made.key.trimmed(), QStringLiteral("חיובחד"));
    EXPECT_EQ(made.name.str(), QStringLiteral("חיובים חודשיים").leftJustified(30));
    EXPECT_EQ(EnsureChargesAccount(), 9);
    EXPECT_EQ(gIndFile.count(), 9);
}

// Two stations click the monthly charges at once: the other one takes the
// index's lock first and makes the account while this one waits for the
// lock, the count it read a moment before now short. The account is found
// beyond that count: made once.
TEST_F(SysAccounts, TheChargesAccountMadeByAnotherStationWhileThisOneWaitedForTheLockIsTaken) {
    EXPECT_EQ(FindSystemIndexAccounts(), 8);
    ASSERT_EQ(gSysAccHiuvHd, 0);
    // The other station is played by a second handle on the same file, opened for shared access,
    // so its lock competes with the one that EnsureChargesAccount takes through gIndFile.
    RecordFile other;
    other.open(gIndFile.path(), int(sizeof(RecInd)), RecordFile::Access::Shared);
    // Set once the thread has the lock. The main thread spins on it, since calling
    // EnsureChargesAccount earlier could let this side win the lock and the case would not be
    // tested.
    std::atomic<bool> held{false};
    std::thread station([&] {
        RecordFileLock lock(other);
        held = true;
        // This station is at the lock by now, its count read.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Appended while the lock is still held; the lock ends when the lambda returns. The
        // waiting station thus gets in after record 9 exists, although it counted eight records
        // before.
        other.append(IndexAccount("6", "חיובחד"));
    });
    while (!held) std::this_thread::yield();
    const std::int32_t made = EnsureChargesAccount();
    station.join();
    EXPECT_EQ(made, 9);
    EXPECT_EQ(gIndFile.count(), 9) << "the account was made twice";
}

// The account numbers shift with what is created: the two opening balance accounts are 5 and 8
// when issuing is on, but 1 and 2 here because the other six are left out.
TEST_F(SysAccounts, WithIssuingOffOnlyTheOpeningBalanceAccountsAreCreated) {
    gHafakaOn = false;
    EXPECT_EQ(FindSystemIndexAccounts(), 2);
    EXPECT_EQ(account(1).key.trimmed(), QStringLiteral("יפ שכט"));
    EXPECT_EQ(account(2).key.trimmed(), QStringLiteral("י פתיחה"));
    EXPECT_EQ(gSysAccIska, 0);
    EXPECT_EQ(gSysAccKupa, 0);
    EXPECT_EQ(gSysAccYpSchar, 1);
    EXPECT_EQ(gSysAccYPtiha, 2);
}

TEST_F(SysAccounts, ExistingAccountsAreFoundAndTheLaterOfTwoKeysWins) {
    gHafakaOn = false;
    // Records 1 and 4 carry the same key once blanks are trimmed, and the lookup must end on 4.
    // Both opening balance accounts are present and issuing is off, so nothing is appended and the
    // count stays 9.
    writeIndex({IndexAccount("1", "קופה"), IndexAccount("6", "פקדון"), IndexAccount("6", "יפ שכט"),
                IndexAccount("6", " קופה "), IndexAccount("6", "י פתיחה"), IndexAccount("6", "ה.לקוח"),
                IndexAccount("6", "חיובחד"), IndexAccount("6", "שהעברה"), IndexAccount("6", "מעבר")});
    EXPECT_EQ(FindSystemIndexAccounts(), 9);
    EXPECT_EQ(gSysAccKupa, 4);
    EXPECT_EQ(gSysAccPikadon, 2);
    EXPECT_EQ(gSysAccHotzLakoach, 6);
    EXPECT_EQ(gSysAccHiuvHd, 7);
    EXPECT_EQ(gSysAccShHaavara, 8);
    EXPECT_EQ(gSysAccMaavar, 9);
    EXPECT_EQ(gSysAccYpSchar, 3);
    EXPECT_EQ(gSysAccYPtiha, 5);
}

// Follows six codes over an index of two accounts. Code 4 matches account 1 after trimming; blank
// and all-zero keys link to nothing; code 1 has no match and becomes account 3; code 5 becomes
// account 4, which code 6 then finds instead of adding a fifth.
TEST_F(SysAccounts, IncomeCodesLinkByKeyAndMissingAccountsAreAppended) {
    writeIndex({IndexAccount("1", "שכט"), IndexAccount("2", "הוצ")});
    std::vector<RecKdd> codes(6);
    codes[0] = IncomeCode("פקדונות לקוחות", "פקדון");
    codes[1] = IncomeCode("ריק", "        ");
    codes[2] = IncomeCode("אפסים", "00000000");
    codes[3] = IncomeCode("שכר טרחה", " שכט");
    codes[4] = IncomeCode("מכירות", "מכר", "1");
    codes[5] = IncomeCode("מכירות נוספות", "מכר");
    openIncomeCodes(codes);
    // Code 7 and on were never written (NUL bytes).

    LinkKodimToIndex();
    ASSERT_EQ(gIndCount, 4);
    // Both tables are indexed by the numbers themselves, which start at 1, so each has one entry
    // more than it has codes or accounts: four accounts give a size of 5.
    ASSERT_EQ(gKddToInd.size(), std::size_t(kIncomeCodeCount + 1));
    ASSERT_EQ(gIndToKdd.size(), std::size_t(5));

    EXPECT_EQ(gKddToInd[1], 3);
    EXPECT_EQ(gKddToInd[2], 0);
    EXPECT_EQ(gKddToInd[3], 0);
    EXPECT_EQ(gKddToInd[4], 1);
    EXPECT_EQ(gKddToInd[5], 4);
    EXPECT_EQ(gKddToInd[6], 4); // the account appended for code 5
    EXPECT_EQ(gKddToInd[7], 0);
    EXPECT_EQ(gIndToKdd[1], 4);
    EXPECT_EQ(gIndToKdd[2], 0);
    EXPECT_EQ(gIndToKdd[3], 1);
    EXPECT_EQ(gIndToKdd[4], 6); // the last code with the key

    const RecInd deposit = account(3);
    EXPECT_EQ(deposit.type.str(), QStringLiteral("6"));
    EXPECT_EQ(deposit.key.str(), QStringLiteral("פקדון   "));
    EXPECT_EQ(deposit.name.trimmed(), QStringLiteral("פקדונות לקוחות"));
    EXPECT_EQ(deposit.vatRate, 0.0f);
    EXPECT_EQ(deposit.advancesFlag.str(), QStringLiteral("0"));
    EXPECT_EQ(deposit.code6111, 0);
    EXPECT_EQ(deposit.reportGroup.str(), QStringLiteral("9"));

    const RecInd sales = account(4);
    // This account was built from code 5, whose VAT flag is "1". Code 6 has the same key with flag
    // "0", but by then the account exists and is not changed.
    EXPECT_EQ(sales.type.str(), QStringLiteral("1"));
    EXPECT_EQ(sales.vatRate, 17.0f);
    EXPECT_EQ(sales.advancesFlag.str(), QStringLiteral("1"));
    EXPECT_EQ(sales.code6111, 1030);
    EXPECT_EQ(sales.reportGroup.str(), QStringLiteral("1"));
    EXPECT_EQ(sales.percent.str(), QStringLiteral("     "));

    // The deposit account is now found among the built-in ones.
    FindSystemIndexAccounts();
    EXPECT_EQ(gSysAccPikadon, 3);
}

TEST_F(SysAccounts, LinkingDoesNothingOnAnEmptyIndexOrWithIssuingOff) {
    openIncomeCodes({IncomeCode("מכירות", "מכר")});
    // Three nines serve as a marker. If linking went past its early exit it would resize or
    // overwrite the table, so finding the nines afterwards shows that it was left alone.
    gKddToInd.assign(3, 9);
    LinkKodimToIndex();
    EXPECT_EQ(gIndFile.count(), 0);
    EXPECT_EQ(gKddToInd, std::vector<std::int32_t>(3, 9));

    // Now the index has an account, so an empty index can no longer be the cause; issuing being
    // off must be enough to stop the linking.
    writeIndex({IndexAccount("1", "שכט")});
    gHafakaOn = false;
    LinkKodimToIndex();
    EXPECT_EQ(gIndFile.count(), 1);
    EXPECT_EQ(gKddToInd, std::vector<std::int32_t>(3, 9));
}

// Types 0, 1, 2, 5, 6 and 7 pass in this test, while "9" and a blank do not. Records 5 and 6 are
// both damaged in the first round, yet a single box naming 5 is expected.
TEST_F(SysAccounts, TypeCheckReportsTheFirstDamagedAccount) {
    writeIndex({IndexAccount("1", "א"), IndexAccount("0", "ב"), IndexAccount("7", "ג"), IndexAccount("2", "ד"),
                IndexAccount("9", "ה"), IndexAccount(" ", "ו")});
    bool error = false;
    CheckIndexTypes(error);
    EXPECT_TRUE(error);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("חל שיבוש באינדכס הכנסות והוצאות\nבמספר סדורי 5\n"
                                            "נא בדוק ותקן את השורה הנ'ל ובדוק את האינדכס בכללותו"));

    // Mended: every type valid.
    writeIndex({IndexAccount("1", "א"), IndexAccount("0", "ב"), IndexAccount("7", "ג"), IndexAccount("2", "ד"),
                IndexAccount("5", "ה"), IndexAccount("6", "ו")});
    // The variable is still true from the first round, so the check has to clear it and not merely
    // leave it alone when nothing is wrong.
    CheckIndexTypes(error);
    EXPECT_FALSE(error);
    EXPECT_EQ(ui.shown.size(), 1);
}

} // namespace

// ---- Two stations ------------------------------------------------------------------

namespace {

constexpr const char* kStationRootVar = "KEM_SYSACCOUNTS_CHILD_ROOT";
constexpr const char* kStationTagVar = "KEM_SYSACCOUNTS_CHILD_TAG";
// Each year is a fresh index and so one more chance for the two stations to collide on creating
// the same account.
constexpr int kStationYears = 40;

// Waits, without sleeping, until `path` exists.
bool WaitForFile(const QString& path) { return test::FileAppears(path, test::kWaitMs, std::chrono::microseconds(0)); }

} // namespace

// One station opening the years 2001.. one after another, each at the
// moment the parent lets both stations go: the built-in accounts and the
// accounts of the income codes are found, or made.
TEST(SysAccountsStationChild, OpensTheYears) {
    const QString root = QString::fromLocal8Bit(qgetenv(kStationRootVar));
    // In an ordinary run of the suite the variable is not set and the test steps aside; the parent
    // test sets it for its children.
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QString tag = QString::fromLocal8Bit(qgetenv(kStationTagVar));
    DriveMap::useRootForTests(root);
    test::ScriptedInteraction ui;
    gHafakaOn = true;
    for (int y = 1; y <= kStationYears; ++y) {
        test::CloseSharedFiles();
        gKddFile.close();
        test::UseBusinessFile(QStringLiteral("0001"), 2000 + y);
        OpenFileInd();
        gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
        // Opening the temporary QFile creates an empty file, and the object closes it at the end
        // of the statement. Its existence alone is the signal, sent after the year's files are
        // open so that just the lookups remain to be raced.
        QFile(root + QStringLiteral("/ready.%1.%2").arg(tag).arg(y)).open(QIODevice::WriteOnly);
        ASSERT_TRUE(WaitForFile(root + QStringLiteral("/go.%1").arg(y)));
        FindSystemIndexAccounts();
        LinkKodimToIndex();
    }
    gKddFile.close();
}

// The parent prepares the years, starts stations A and B, and acts as starting gun: for each year
// it waits for both ready files and then creates one go file that releases both.
TEST(SysAccountsStations, TwoStationsOpeningANewYearMakeEachAccountOnce) {
    test::BusinessFile book;
    const QString root = book.drive().root();
    for (int y = 1; y <= kStationYears; ++y) {
        test::CloseSharedFiles();
        test::UseBusinessFile(QStringLiteral("0001"), 2000 + y);
        gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
        // One income code with no matching account gives the linking something to create, so a
        // finished year has the eight built-in accounts and one more.
        gKddFile.write(1, IncomeCode(QStringLiteral("מכירות"), QStringLiteral("מכר"), QStringLiteral("1")));
        gKddFile.close();
    }
    test::CloseSharedFiles();

    QProcess children[2];
    const QString tags[2] = {QStringLiteral("A"), QStringLiteral("B")};
    for (int c = 0; c < 2; ++c) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kStationRootVar, root);
        env.insert(kStationTagVar, tags[c]);
        children[c].setProcessEnvironment(env);
        children[c].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=SysAccountsStationChild.OpensTheYears")});
        ASSERT_TRUE(children[c].waitForStarted());
    }
    for (int y = 1; y <= kStationYears; ++y) {
        for (const QString& tag : tags) ASSERT_TRUE(WaitForFile(root + QStringLiteral("/ready.%1.%2").arg(tag).arg(y)));
        QFile(root + QStringLiteral("/go.%1").arg(y)).open(QIODevice::WriteOnly);
    }
    for (QProcess& p : children) {
        ASSERT_TRUE(p.waitForFinished(60000));
        // A failed assertion in the child makes its process return a non-zero code, and its output
        // is passed on here because it is otherwise not seen.
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }

    for (int y = 1; y <= kStationYears; ++y) {
        test::CloseSharedFiles();
        test::UseBusinessFile(QStringLiteral("0001"), 2000 + y);
        OpenFileInd();
        QHash<QString, int> keys;
        // Counts how often each trimmed key occurs. If both stations had appended the same
        // account, there would still be nine distinct keys, but one of them would count 2; that is
        // why the size and the single counts are both checked.
        RecordScanner scan(gIndFile, 1, gIndFile.count());
        while (const RecInd* r = scan.nextAs<RecInd>()) ++keys[r->key.trimmed()];
        EXPECT_EQ(keys.size(), 9) << 2000 + y; // the built-in accounts and the sales account
        for (auto it = keys.begin(); it != keys.end(); ++it) EXPECT_EQ(it.value(), 1) << 2000 + y << " " << it.key().toStdString();
    }
}
