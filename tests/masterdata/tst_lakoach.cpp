/*
 * Exercises LakoachCard against index files on disk. A test makes an LkhFixture, sets gLkhRecNo
 * and loads a card, or starts one with NewCard, then changes boxes() and calls save(), which
 * answers Saved, Nothing or Refused. The current record number, the account count and the option
 * record are globals shared by card and tests, so the fixture is made before the card. Some tests
 * follow a save on into the pick-list files, which ListAccounts reads back.
 */
#include <gtest/gtest.h>

#include "LakoachCards.h"
#include "LkhFixture.h"
#include "masterdata/LkhPassword.h"
#include "masterdata/mdlChooseGrids.h"
#include "masterdata/mdlLakoach.h"
#include "platform/FileSystem.h"
#include "platform/VsGridModel.h"
#include "shared/optionflags.h"

using namespace kem;
using namespace kem::test;

namespace {

// Account numbers in one kind's pick-list file, in file order, without row 0. A file that cannot
// be loaded gives the same empty list as one without accounts.
QList<std::int32_t> ListAccounts(int kind) {
    VsGridModel g;
    if (!g.loadFile(ChooseGridFile(kind))) return {};
    QList<std::int32_t> out;
    for (int r = 1; r < g.rows(); ++r) out.append(g.text(r, kColSiduri).trimmed().toInt());
    return out;
}

} // namespace

TEST(LakoachCard, EmptyNewCardSavesNothing) {
    LkhFixture f;
    // Record 1 of an empty index does not exist yet, so the card is a blank new one. Saving it
    // untouched is neither a success nor an error: no message, no record.
    gLkhRecNo = 1;
    LakoachCard card(kKindCustomers);
    card.load();
    EXPECT_EQ(card.save(false), LakoachSaveResult::Nothing);
    EXPECT_TRUE(f.ui.shown.isEmpty());
    EXPECT_EQ(gLkhFile.count(), 0);

    card.boxes().txtShameLakoha = QStringLiteral("שם");
    EXPECT_EQ(card.save(false), LakoachSaveResult::Refused);
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("חסר קוד לקוח\nנא בדוק תקינות של כל נתוני הלקוח"));
    EXPECT_EQ(card.refusedBox(), LakoachBox::Code);
}

// Blanks one required box at a time on a card that would otherwise save, so the message can only
// come from that box. Three spaces count as empty.
TEST(LakoachCard, RequiredFieldsInOrder) {
    struct Case {
        QString LakoachCardBoxes::*box;
        const char* line;
    };
    const Case cases[] = {
        {&LakoachCardBoxes::txtKodLakoha, "חסר קוד לקוח"}, {&LakoachCardBoxes::txtShameLakoha, "חסר שם לקוח"},
        {&LakoachCardBoxes::txtStreet, "חסר שם רחוב"},     {&LakoachCardBoxes::txtNumber, "חסר מספר בית"},
        {&LakoachCardBoxes::txtTown, "חסר שם עיר"},
    };
    for (const Case& c : cases) {
        LkhFixture f;
        LakoachCard card = NewCard(kKindCustomers);
        card.boxes().*c.box = QStringLiteral("   ");
        EXPECT_EQ(card.save(false), LakoachSaveResult::Refused) << c.line;
        EXPECT_EQ(f.ui.lastText(), QString::fromUtf8(c.line) + QStringLiteral("\nנא בדוק תקינות של כל נתוני הלקוח"));
        EXPECT_EQ(f.ui.beeps, 1);
        EXPECT_EQ(gLkhFile.count(), 0);
    }
}

// Which groups a kind of card accepts. A refusal also overwrites the box: customers end at 500, so
// 501 becomes 0, and a bank card turns 960 into 901. Balance-sheet and whole-index cards keep 5
// and 1000 as typed.
TEST(LakoachCard, GroupRangeOfTheKind) {
    struct Case {
        int kind;
        const char* group;
        bool saved;
        const char* boxAfter;
    };
    const Case cases[] = {
        {kKindCustomers, "500", true, "500"},  {kKindCustomers, "501", false, "0"},
        {kKindSuppliers, "501", true, "501"},  {kKindBanks, "960", false, "901"},
        {kKindCardCompanies, "999", true, "999"}, {kKindBalanceSheet, "5", true, "5"},
        {kKindWholeIndex, "1000", true, "1000"},
    };
    for (const Case& c : cases) {
        LkhFixture f;
        LakoachCard card = NewCard(c.kind);
        card.boxes().txtKvuza = QString::fromLatin1(c.group);
        EXPECT_EQ(card.save(false) == LakoachSaveResult::Saved, c.saved) << c.kind << " " << c.group;
        EXPECT_EQ(card.boxes().txtKvuza, QString::fromLatin1(c.boxAfter));
        if (!c.saved) EXPECT_EQ(card.refusedBox(), LakoachBox::Kvuza);
    }

    // The text quotes the typed 501 although the box is reset to 0, so the number has to be taken
    // before the reset.
    LkhFixture f;
    LakoachCard card = NewCard(kKindCustomers);
    card.boxes().txtKvuza = QStringLiteral("501");
    card.save(false);
    EXPECT_EQ(f.ui.lastText(), QStringLiteral(".רשמת מספר קבוצה 501\n"
                                              "מאחר והינך נמצא בקליטת אינדכס לקוחות\n"
                                              "מספר הקבוצה החוקי הינו בין 0 ל 500\n"
                                              "נא תקן את מספר הקבוצה"));
}

// Which pairs of dealer and identity number a card may be saved with. A dealer number needs an
// identity number beside it, unless the account is a foreign resident; nine zeros stand for no
// identity and pass only with a dealer number. A private customer needs neither.
TEST(LakoachCard, IdentityAndDealerNumbers) {
    const QString fiveLines = QStringLiteral(
        "נא שים לב!\nלא קבעת מספר עוסק מורשה ולא מספר זהות\nחובה לקבוע לפחות מספר זהות\n"
        "אם הלקוח שלך עוסק מורשה נא רשום זאת\nכדי שלא תיווצר בעיה בתביעת מס תשומות ע'י הלקוח שלך");
    const QString idLength = QStringLiteral("מספר זהות צ.ל. בן 9 ספרות\nאם אין מספר זהות נא רשום 9 אפסים");
    struct Case {
        const char* name;
        int kind;
        int year;
        bool flag37;
        QString dealer, id;
        int toshav, maamad;
        bool saved;
        QString message;   // the refusal shown, empty for none
    };
    // Flag 37 switches the check off for 2011 but not for 2012; the first two cases differ in the
    // year alone. The eight-digit dealer number comes with a good identity number, which leaves
    // its own length as the one reason to refuse.
    const Case cases[] = {
        {"2011 with flag 37: no check", 0, 2011, true, "", "", 0, 0, true, {}},
        {"2012 with flag 37: checked", 0, 2012, true, "", "", 0, 0, false, fiveLines},
        {"private person", 0, 2024, false, "", "", 0, kMaamadPrivate, true, {}},
        {"dealer without identity", 0, 2024, false, kDealer, "", 0, 0, false, idLength},
        {"dealer, foreign resident", 0, 2024, false, kDealer, "", kToshavForeign, 0, true, {}},
        {"zeros with a dealer", 1, 2024, false, kDealer, "000000000", 0, 0, true, {}},
        {"zeros without a dealer", 1, 2024, false, "", "000000000", 0, 0, false, fiveLines},
        {"eight-digit dealer", 0, 2024, false, "12345678", WithCheckDigit("03456789"), 0, 0, false,
         QStringLiteral("מספר עוסק מורשה צ.ל. בן 9 ספרות")},
        {"identity only", 0, 2024, false, "", WithCheckDigit("03456789"), 0, 0, true, {}},
        {"banks are not checked", 2, 2024, false, "", "", 0, 0, true, {}},
    };
    for (const Case& c : cases) {
        LkhFixture f;
        gShnatMasNum = c.year;
        SetOptionFlag(gRecHgdrWin, HgdrFlag::chkOmTz, c.flag37 ? QChar('1') : QChar('0'));
        LakoachCard card = NewCard(c.kind);
        // A group that suits the kind, so that a refusal can only come from the numbers under
        // test.
        card.boxes().txtKvuza = DefaultGroupText(c.kind);
        card.boxes().txtOsekmorshe = c.dealer;
        card.boxes().txtTz = c.id;
        card.boxes().cboToshav = c.toshav;
        card.boxes().cboMaamad = c.maamad;
        EXPECT_EQ(card.save(false) == LakoachSaveResult::Saved, c.saved) << c.name;
        if (!c.message.isEmpty()) EXPECT_EQ(f.ui.lastText(), c.message) << c.name;
    }
}

// A customer's card saved with an identity number and no dealer number,
// its status not private, asks whether it is a private customer: Yes saves
// it as "4 - פרטי", No as chosen. A card with a dealer number, a private one,
// a supplier's and a card saved again as it stood are not asked.
TEST(LakoachCard, ACustomerWithoutADealerNumberIsAskedWhetherItIsPrivate) {
    const QString id = WithCheckDigit("03456789");
    // maamad is the index chosen in the combo box, stored the code written to the record, one
    // higher: index 0 becomes 1, and the private status, index 3, becomes 4. A Yes writes 4 over
    // whatever was chosen. Nine nines in the dealer box count as no dealer number, so that case is
    // asked although the box is filled.
    struct Case {
        const char* name;
        int kind;
        QString dealer;
        int maamad;
        int answer;     // 0: not asked
        const char* stored;
    } cases[] = {
        {"yes", kKindCustomers, "", 0, kMsgYes, "4"},
        {"no", kKindCustomers, "", 0, kMsgNo, "1"},
        {"a company's status is asked too", kKindCustomers, "999999999", 1, kMsgYes, "4"},
        {"with a dealer number", kKindCustomers, kDealer, 0, 0, "1"},
        {"private already", kKindCustomers, "", kMaamadPrivate, 0, "4"},
        {"a supplier", kKindSuppliers, "", 0, 0, "1"},
    };
    for (const Case& c : cases) {
        LkhFixture f;
        gShnatMasNum = 2024;
        LakoachCard card = NewCard(c.kind);
        card.boxes().txtKvuza = DefaultGroupText(c.kind);
        card.boxes().txtOsekmorshe = c.dealer;
        card.boxes().txtTz = id;
        card.boxes().cboMaamad = c.maamad;
        if (c.answer) f.ui.answer(c.answer);
        ASSERT_EQ(card.save(false), LakoachSaveResult::Saved) << c.name;
        const bool asked = f.ui.shown.size() > 0 && f.ui.shown.front().text == PrivateStatusQuestion();
        EXPECT_EQ(asked, c.answer != 0) << c.name;
        EXPECT_EQ(f.record(gLkhRecNo).taxStatus.str(), QString::fromLatin1(c.stored)) << c.name;
        // Saved again as it stands: not asked again.
        f.ui.shown.clear();
        // A changed phone number gives the second save something to write while the numbers and
        // the status stay put. After a No the record still has status 1 and no dealer number, and
        // even so the question must not return.
        card.boxes().txtTel1 = QStringLiteral("04-1234567");
        ASSERT_EQ(card.save(false), LakoachSaveResult::Saved) << c.name;
        for (const MsgBoxRequest& r : f.ui.shown) EXPECT_NE(r.text, PrivateStatusQuestion()) << c.name;
    }
}

TEST(LakoachCard, CodeHeldByAnotherAccount) {
    LkhFixture f;
    // The codes are K1, K2, A12, K4 and K5, and the card is on the last. A refused duplicate puts
    // the stored code back in the box and leaves the record alone.
    for (int i = 1; i <= 5; ++i) f.add(Account(i == 3 ? QStringLiteral("A12") : QStringLiteral("K%1").arg(i), QStringLiteral("שם"), 10));
    gLkhRecNo = 5;
    LakoachCard card(kKindCustomers);
    card.load();
    card.boxes().txtKodLakoha = QStringLiteral("A12");
    card.boxes().txtOsekmorshe = kDealer;
    card.boxes().txtTz = QStringLiteral("000000000");
    EXPECT_EQ(card.save(false), LakoachSaveResult::Refused);
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("קיים כבר קוד לקוח בשם A12\nנא רשום קוד לקוח אחר"));
    EXPECT_EQ(card.boxes().txtKodLakoha, QStringLiteral("K5"));
    EXPECT_EQ(f.record(5).code.trimmed(), QStringLiteral("K5"));

    // Codes are compared with case: a12 is a different code from the A12 of account 3.
    card.boxes().txtKodLakoha = QStringLiteral("a12");
    EXPECT_EQ(card.save(false), LakoachSaveResult::Saved);
    EXPECT_EQ(f.record(5).code.trimmed(), QStringLiteral("a12"));
    // Saving an account with its own code is no duplicate.
    EXPECT_EQ(card.save(false), LakoachSaveResult::Saved);
}

// The card is numbered 2 when it opens, but the other station's append takes record 2 first.
// Saving must append and use the number that gives, 3; writing to the number shown would overwrite
// OTHER.
TEST(LakoachCard, NewAccountTakesTheNumberOfTheAppend) {
    LkhFixture f;
    f.add(Account(QStringLiteral("1"), QStringLiteral("א"), 1));
    LakoachCard card = NewCard(kKindCustomers, QStringLiteral("NEW"));
    ASSERT_EQ(gLkhRecNo, 2);
    // Another workstation adds an account while the card is open.
    RecordFile other;
    other.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
    other.append(Account(QStringLiteral("OTHER"), QStringLiteral("ב"), 2));
    other.close();

    // Index 2 in both boxes, yet different codes in the record: 4 for the resident status and 3
    // for the tax status.
    card.boxes().cboToshav = 2;
    card.boxes().cboMaamad = 2;
    ASSERT_EQ(card.save(false), LakoachSaveResult::Saved);
    EXPECT_EQ(gLkhRecNo, 3);
    EXPECT_EQ(card.boxes().txtMisparLakoha, QStringLiteral("3"));
    EXPECT_EQ(f.record(2).code.trimmed(), QStringLiteral("OTHER"));
    const RecLkh r = f.record(3);
    EXPECT_EQ(r.code.trimmed(), QStringLiteral("NEW"));
    // The statuses the user chose, also on the first save.
    EXPECT_EQ(r.residentStatus.str(), QStringLiteral("4"));
    EXPECT_EQ(r.taxStatus.str(), QStringLiteral("3"));
    EXPECT_EQ(r.offsetMark.str(), QStringLiteral("1"));
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("הנתונים נשמרו"));
    EXPECT_FALSE(card.isNew());
    EXPECT_EQ(gLkhCount, 3);
}

TEST(LakoachCard, FirstAccountOfAnEmptyIndexCarriesTheZipMark) {
    LkhFixture f;
    LakoachCard card = NewCard(kKindCustomers);
    card.boxes().txtMikud = QStringLiteral("3200000");
    ASSERT_EQ(card.save(false), LakoachSaveResult::Saved);
    // The first record of an index carries 12345 in oldZip. With that mark in place,
    // MigrateLkhZips leaves the zip typed on the card as it is.
    EXPECT_EQ(f.record(1).oldZip.str(), QStringLiteral("12345"));
    MigrateLkhZips();
    EXPECT_EQ(f.record(1).zip.str(), QStringLiteral("3200000"));
}

// The chain head, the balance and the double-entry key are not edited on the card and must come
// through a save unchanged, so save() has to build on the stored record and not on a blank one.
TEST(LakoachCard, EditKeepsWhatTheCardDoesNotShow) {
    LkhFixture f;
    RecLkh a = Account(QStringLiteral("K1"), QStringLiteral("שם"), 10);
    a.chainHead = 17;
    a.balance = 99.5;
    a.doubleEntryKey.set(QStringLiteral("90001"));
    a.residentStatus.set(QStringLiteral("2"));
    a.taxStatus.set(QStringLiteral("4"));
    a.pshooma.set(QStringLiteral("0"));
    a.password.set(LkhPasswordDigest(QStringLiteral("111")));
    f.add(a);
    gLkhRecNo = 1;
    LakoachCard card(kKindCustomers);
    card.load();
    EXPECT_EQ(card.boxes().cboToshav, 1);
    EXPECT_EQ(card.boxes().cboMaamad, 3);
    // Only a digest is stored, so the card cannot show the password: passwordStored tells that
    // there is one and the box stays empty.
    EXPECT_TRUE(card.boxes().passwordStored);
    EXPECT_TRUE(card.boxes().txtPassword.isEmpty());
    card.boxes().txtShameLakoha = QStringLiteral("  שם חדש  ");
    // Taking the account out of private status brings the identity check into play, hence the
    // dealer number and the nine zeros. Index 1 is stored as 2.
    card.boxes().cboMaamad = 1;
    card.boxes().txtOsekmorshe = kDealer;
    card.boxes().txtTz = QStringLiteral("000000000");
    ASSERT_EQ(card.save(false), LakoachSaveResult::Saved);
    const RecLkh r = f.record(1);
    EXPECT_EQ(r.name.trimmed(), QStringLiteral("שם חדש"));
    EXPECT_EQ(r.chainHead, 17);
    EXPECT_EQ(r.balance, 99.5);
    EXPECT_EQ(r.doubleEntryKey.trimmed(), QStringLiteral("90001"));
    EXPECT_EQ(r.taxStatus.str(), QStringLiteral("2"));
    EXPECT_TRUE(LkhPasswordMatches(r.password.str(), QStringLiteral("111")));

    card.boxes().txtPassword = QStringLiteral("222");
    // Marks the box as entered by the user. In the save above it was not set, and the empty box
    // left the old digest in place.
    card.boxes().passwordTyped = true;
    ASSERT_EQ(card.save(false), LakoachSaveResult::Saved);
    EXPECT_TRUE(LkhPasswordMatches(f.record(1).password.str(), QStringLiteral("222")));
    EXPECT_NE(f.record(1).password.trimmed(), QStringLiteral("222"));
}

TEST(LakoachCard, AssessingOfficeAndComputerisedDocuments) {
    LkhFixture f;
    QByteArray table;
    for (int i = 1; i <= 8; ++i) table += QByteArray(90, 'a' + char(i));
    f.file.drive().writeFile(gRoot + QStringLiteral("pshooma"), table);
    gPshoomaFile.close();
    RecLkh a = Account(QStringLiteral("K1"), QStringLiteral("שם"), 10);
    a.pshooma.set(QStringLiteral("7"));
    a.computerisedDocs.set(QStringLiteral("1"));
    f.add(a);
    SetOptionFlag(gRecHgdrWin, HgdrFlag::ComputerisedDocsOn, QChar('1'));
    gLkhRecNo = 1;
    LakoachCard card(kKindCustomers);
    card.load();
    // The stored digit is the index itself, with no offset as in the tax status: 7 selects entry
    // 7.
    EXPECT_EQ(card.boxes().cboPshooma, 7);
    EXPECT_EQ(card.boxes().cboMismachMemuhshav, 1);
    EXPECT_EQ(gMismachMemuhshav, 1);
    card.boxes().txtOsekmorshe = kDealer;
    card.boxes().txtTz = QStringLiteral("000000000");
    card.boxes().cboPshooma = 0;
    // -1 is a combo box with nothing chosen, and it is stored as 0. The pshooma field is two
    // characters wide, so its 0 comes back with a space after it.
    card.boxes().cboMismachMemuhshav = -1;
    ASSERT_EQ(card.save(false), LakoachSaveResult::Saved);
    EXPECT_EQ(f.record(1).pshooma.str(), QStringLiteral("0 "));
    EXPECT_EQ(f.record(1).computerisedDocs.str(), QStringLiteral("0"));
}

TEST(LakoachCard, BrowsingByKindAndCut) {
    LkhFixture f;
    // Accounts 1, 3 and 4 are customers, 2 and 5 suppliers. Account 3 also has cut 99, which
    // browsing skips at first, so next() goes from 1 to 4, and after toggleCut99() from 1 to 3.
    const int groups[] = {10, 600, 20, 30, 700};
    for (int i = 0; i < 5; ++i)
        f.add(Account(QStringLiteral("K%1").arg(i + 1), QStringLiteral("שם"), groups[i], i == 2 ? 99 : 0));
    gLkhRecNo = 1;
    LakoachCard card(kKindCustomers);
    card.load();
    ASSERT_TRUE(card.first());
    EXPECT_EQ(gLkhRecNo, 1);
    ASSERT_TRUE(card.next());
    EXPECT_EQ(gLkhRecNo, 4);
    // At the end next() fails without moving: the current account stays 4 and gResultOk turns
    // false.
    EXPECT_FALSE(card.next());
    EXPECT_EQ(gLkhRecNo, 4);
    EXPECT_FALSE(gResultOk);
    ASSERT_TRUE(card.last());
    EXPECT_EQ(gLkhRecNo, 4);
    ASSERT_TRUE(card.previous());
    EXPECT_EQ(gLkhRecNo, 1);
    card.toggleCut99();
    ASSERT_TRUE(card.next());
    EXPECT_EQ(gLkhRecNo, 3);
    EXPECT_EQ(card.boxes().txtKodLakoha, QStringLiteral("K3"));

    LakoachCard suppliers(kKindSuppliers);
    gLkhRecNo = 1;
    suppliers.load();
    ASSERT_TRUE(suppliers.last());
    EXPECT_EQ(gLkhRecNo, 5);

    // Balance-sheet items are browsed by their groups above 1000.
    LakoachCard items(kKindBalanceSheet);
    items.load();
    // No group is above 1000 yet, so there is nothing to go to until M1 is added as account 6.
    EXPECT_FALSE(items.first());
    f.add(Account(QStringLiteral("M1"), QStringLiteral("מאזן"), 1005));
    EXPECT_TRUE(items.first());
    EXPECT_EQ(gLkhRecNo, 6);
}

TEST(LakoachCard, NewAccountReachesItsPickList) {
    LkhFixture f;
    f.add(Account(QStringLiteral("S1"), QStringLiteral("ספק"), 600));
    gLakoachKind = kKindWholeIndex;
    BuildChooseGrids();
    ASSERT_EQ(ListAccounts(kKindSuppliers), (QList<std::int32_t>{1}));

    LakoachCard card = NewCard(kKindSuppliers, QStringLiteral("S2"));
    card.boxes().txtKvuza = QStringLiteral("501");
    ASSERT_EQ(card.save(false), LakoachSaveResult::Saved);
    EXPECT_EQ(ListAccounts(kKindSuppliers), (QList<std::int32_t>{1, 2}));
    // Right after a save the answer depends on the argument: false still asks for a rebuild, true
    // does not, though the list already holds the new account.
    EXPECT_TRUE(card.needsPickListRebuild(false));
    EXPECT_FALSE(card.needsPickListRebuild(true));

    // With the file gone ListAccounts would give an empty list, so the two numbers prove that
    // rebuildPickList() wrote it anew.
    DeleteFile(ChooseGridFile(kKindSuppliers));
    card.rebuildPickList();
    EXPECT_EQ(ListAccounts(kKindSuppliers), (QList<std::int32_t>{1, 2}));
}

// Whatever kind the card works on, a save leaves each list showing what the
// index holds: the account leaves and joins lists by its group and cut, and
// its row shows what was saved.
TEST(LakoachCard, EverySaveKeepsThePickListsInStep) {
    // The lists text gives the five pick lists by name and account numbers. Account 1 starts as a
    // customer, 2 as a balance-sheet item, 3 as a supplier. Giving 1 the group 600 empties gcust
    // and makes gsapak 1,3; group 10 moves item 2 among the customers; a new bank becomes account
    // 4; cut 99 takes account 1 out of gcust and puts it nowhere else.
    struct Case {
        const char* name;
        int kind;
        std::int32_t account; // 0: a new account
        QString LakoachCardBoxes::*box;
        const char* value;
        const char* lists;
    };
    const Case cases[] = {
        {"whole index, a customer given a supplier's group", kKindWholeIndex, 1, &LakoachCardBoxes::txtKvuza, "600",
         "gcust: gsapak:1,3 gbank: gashrai: gmazan:2"},
        {"balance-sheet items, an item given a customer's group", kKindBalanceSheet, 2, &LakoachCardBoxes::txtKvuza,
         "10", "gcust:1,2 gsapak:3 gbank: gashrai: gmazan:"},
        {"whole index, a new bank", kKindWholeIndex, 0, &LakoachCardBoxes::txtKvuza, "950",
         "gcust:1 gsapak:3 gbank:4 gashrai: gmazan:2"},
        {"customers, cut 99 left out by the year setting", kKindCustomers, 1, &LakoachCardBoxes::txtHatach, "99",
         "gcust: gsapak:3 gbank: gashrai: gmazan:2"},
        {"whole index, a customer's name", kKindWholeIndex, 1, &LakoachCardBoxes::txtShameLakoha, "שם חדש",
         "gcust:1 gsapak:3 gbank: gashrai: gmazan:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LkhFixture f;
        gRecHgdrWin.noHatach99.set(QStringLiteral("1"));
        for (auto [code, group] : {std::pair{"K1", 10}, {"M1", 1005}, {"S1", 600}}) {
            RecLkh a = Account(QString::fromLatin1(code), QStringLiteral("שם"), group);
            // Stored with numbers that pass the identity check, so that a later save is not
            // refused for them.
            a.dealerNumber.set(kDealer);
            a.idNumber.set(QStringLiteral("000000000"));
            f.add(a);
        }
        // The lists are built before the change, so that the comparison below shows what save()
        // did to them.
        gLakoachKind = kKindWholeIndex;
        BuildChooseGrids();

        LakoachCard card = c.account ? LakoachCard(c.kind) : NewCard(c.kind, QStringLiteral("B1"));
        if (c.account) {
            gLakoachKind = c.kind;
            gLkhRecNo = c.account;
            card.load();
        }
        card.boxes().*c.box = QString::fromUtf8(c.value);
        ASSERT_EQ(card.save(false), LakoachSaveResult::Saved) << f.ui.lastText().toStdString();
        QStringList lists;
        for (int kind : {kKindCustomers, kKindSuppliers, kKindBanks, kKindCardCompanies, kKindBalanceSheet}) {
            QStringList numbers;
            for (std::int32_t n : ListAccounts(kind)) numbers << QString::number(n);
            lists << ChooseGridName(kind) + QLatin1Char(':') + numbers.join(QLatin1Char(','));
        }
        EXPECT_EQ(lists.join(QLatin1Char(' ')).toStdString(), c.lists);
        // A new name leaves the account numbers as they were, so this case also reads the row
        // itself.
        if (c.box == &LakoachCardBoxes::txtShameLakoha) {
            VsGridModel g;
            ASSERT_TRUE(g.loadFile(ChooseGridFile(kKindCustomers)));
            EXPECT_EQ(g.text(1, kColShamLakoha).trimmed().toStdString(), c.value);
        }
    }
}

// An existing account asks when it was changed; a new one when a code or
// a name was typed (a new card refused on its save and closed lost it all).
TEST(LakoachCard, CloseAsksForAChangedAccountOrATypedNewOne) {
    LkhFixture f;
    f.add(Account(QStringLiteral("K1"), QStringLiteral("שם"), 10));
    gLkhRecNo = 1;
    LakoachCard card(kKindCustomers);
    card.load();
    EXPECT_FALSE(card.asksOnClose());
    gDirty = true;
    EXPECT_TRUE(card.asksOnClose());
    // The change flag raised for the existing account does not carry over to the blank new card,
    // which goes by its code and name boxes. Either one filled is enough to ask.
    card.startNew();
    EXPECT_TRUE(card.isNew());
    EXPECT_EQ(gLkhRecNo, 2);
    EXPECT_EQ(card.boxes().txtKodLakoha, QString());
    EXPECT_FALSE(card.asksOnClose());
    card.boxes().txtShameLakoha = QStringLiteral("לקוח חדש");
    EXPECT_TRUE(card.asksOnClose());
    card.boxes().txtShameLakoha.clear();
    card.boxes().txtKodLakoha = QStringLiteral("K2");
    EXPECT_TRUE(card.asksOnClose());
}
