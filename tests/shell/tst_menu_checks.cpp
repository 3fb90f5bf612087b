/*
 * Exercises the checks that stand between the shell's menus and their actions, and the moves
 * between business files and tax years. Tests in the first fixture write record images to the
 * fixture's drive, call one check and compare its return value with the globals it set, the
 * message boxes kept in ui.shown and the beeps counted in ui.beeps. Tests in the second fixture
 * enter a file and year, ask for a move, and look at the stem on disk, the year globals and the
 * open windows. The globals and shared files outlive a single call, so a test that rewrites a file
 * calls CloseSharedFiles first, and stale values are planted on purpose to show that a check
 * overwrites them.
 */
#include "ShellFixture.h"

#include <cerrno>
#include <vector>

#include <QFile>
#include <QPointer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/cp1255.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"
#include "shell/MDIRashi.h"
#include "shared/taxyears.h"
#include "shell/MenuChecks.h"
#include "shell/frmMavar.h"
#include "support/CountedCalls.h"

using namespace kem;
using namespace kem::test;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Fills every byte with a space, numeric fields included, so a number left unset is not zero: a
// caller that depends on one must assign it, as the hms tests do with firstNumber. Zeroed is the
// counterpart for records whose unset fields should be zero bytes.
template <class R> R Blanked() {
    R rec;
    std::memset(static_cast<void*>(&rec), ' ', sizeof(R));
    return rec;
}

// Fixture for the menu guards, working in business file 0001 of tax year 2026. Its Put helpers
// write whole files from short lists, and the position in the list, counted from 1, is the account
// or record number the checks report.
class MenuChecks : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        UseBusinessFile(QStringLiteral("0001"), 2026);
        // These globals keep their values between tests, so each test starts from zero.
        // Form856GuardsComeFirst depends on it: it reads gMakorMode still at 0 as proof that a
        // refused check stopped early.
        gSysAccPikadon = gSysAccHotzLakoach = 0;
        gKodPikadon = gKodHotzLakoach = 0;
        gMakorMode = 0;
    }

    // One record of the customer index. It carries no number of its own: the second entry in a
    // list is account 2, which is what Withheld::who and the expected messages refer to.
    struct Account {
        int group;
        const char* office;
        const char* type;
    };
    void PutLkh(const std::vector<Account>& accounts) {
        QByteArray bytes;
        for (const Account& a : accounts) {
            RecLkh r = Zeroed<RecLkh>();
            r.group = std::int16_t(a.group);
            r.pshooma.set(QString::fromLatin1(a.office));
            r.withholdingType.set(QString::fromLatin1(a.type));
            bytes += Bytes(r);
        }
        // Replaces the whole file. A second call within one test comes after CloseSharedFiles,
        // because the check before it may have left the index open on the earlier content.
        drive.writeFile(gIndPath + QStringLiteral("lkh"), bytes);
    }

    // One withholding line. The who field is an account number counted from 1 in the list given to
    // PutLkh; values outside that list are allowed and used as test input.
    struct Withheld {
        int who, month;
        double gross;
    };
    // The suppliers' withholding file: its header, then the records.
    void PutNbs(const std::vector<Withheld>& lines) {
        // A zeroed record takes the header's place, so an empty list still gives a file with a
        // header and nothing after it, which CheckNbsHasData treats as no data.
        QByteArray bytes = Bytes(Zeroed<RecKlk>());
        for (const Withheld& w : lines) {
            RecKlk k = Zeroed<RecKlk>();
            k.lakoach = std::int16_t(w.who);
            k.month = std::int16_t(w.month);
            k.gross = w.gross;
            bytes += Bytes(k);
        }
        drive.writeFile(gIndPath + QStringLiteral("nbs"), bytes);
    }

    // Builds an income code on a blank record, so fields not named here stay spaces. The VAT flag
    // defaults to "1"; the voucher codes are passed with "0", the value EnsureShovarCodes also
    // gives the ones it adds.
    static RecKdd Code(const QString& key, const QString& name, const char* vat = "1") {
        RecKdd r = Blanked<RecKdd>();
        r.indKey.set(key);
        r.name.set(name);
        r.vatFlag.set(QString::fromLatin1(vat));
        return r;
    }
    void PutKdd(const std::vector<RecKdd>& codes) {
        QByteArray bytes;
        for (const RecKdd& c : codes) bytes += Bytes(c);
        drive.writeFile(gMismachPath + QStringLiteral("kdd"), bytes);
        // Opened here with its record length so that KddRecord can read by number afterwards. The
        // code at index n of the list becomes record n + 1.
        gKddFile.open(gMismachPath + QStringLiteral("kdd"), int(sizeof(RecKdd)));
    }
    // Reads through the shared file and counts records from 1, so KddRecord(1) matches codes[0].
    // PutKdd must have run first, as it opens the file.
    RecKdd KddRecord(int n) {
        RecKdd r;
        gKddFile.read(n, r);
        return r;
    }
};

// ---- Guards of the customer index and the withholding files ---------------------

TEST_F(MenuChecks, CustomerIndexMustHoldAnAccount) {
    // An index that is there but holds no records is refused like one that does not exist. The
    // expected text tells the user that adding to the index is all that can be done.
    PutLkh({});
    EXPECT_FALSE(CheckLkhHasAccounts());
    EXPECT_EQ(ui.beeps, 1);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("אינדכס לקוחות,ספקים,בנקים לא קיים") + kCrLf +
                                 QStringLiteral("במצב הנוכחי אפשר רק להוסיף לאינדכס"));

    CloseSharedFiles();
    // One account is enough, whatever its group. The counts of boxes and beeps checked below stay
    // at 1, so the accepted call was silent.
    PutLkh({{100, "", ""}});
    EXPECT_TRUE(CheckLkhExists());
    EXPECT_TRUE(gLkhFile.isOpen());
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.beeps, 1);
}

// A withholding file that is absent passes, while one that is there with 512 bytes or fewer
// cancels the action. The nbs case of 513 bytes marks the edge: a single byte past the header is
// enough to count as data.
TEST_F(MenuChecks, WithholdingFilesNeedMoreThanTheirHeader) {
    const QString klkText = QStringLiteral("לא קיימים נתוני ניכוי מס במקור על ידי לקוחות");
    const QString nbsText = QStringLiteral("לא קיימים נתוני ניכוי מס במקור לספקים/קבלני משנה");
    struct Case {
        const char* ext;
        int bytes;  // -1: no file
        bool cancel;
    } cases[] = {{"klk", -1, false}, {"klk", 0, true},   {"klk", 512, true}, {"klk", 1024, false},
                 {"nbs", -1, false}, {"nbs", 300, true}, {"nbs", 512, true}, {"nbs", 513, false}};
    for (const Case& c : cases) {
        const QString ext = QString::fromLatin1(c.ext);
        const QString path = gIndPath + ext;
        DeleteFile(path);
        if (c.bytes >= 0) drive.writeFile(path, QByteArray(c.bytes, '\0'));
        // Boxes pile up over the cases, so each case compares with the count taken just before its
        // call.
        const qsizetype shown = ui.shown.size();
        // Preset to the opposite of what is expected, so the check has to write the flag in both
        // directions. One that set it on refusal and left it alone otherwise would fail the
        // passing cases.
        gCancelAction = !c.cancel;
        if (ext == QStringLiteral("klk")) CheckKlkHasData();
        else CheckNbsHasData();
        EXPECT_EQ(gCancelAction, c.cancel) << c.ext << " " << c.bytes;
        if (c.cancel) {
            ASSERT_EQ(ui.shown.size(), shown + 1) << c.ext << " " << c.bytes;
            EXPECT_EQ(ui.lastText(), ext == QStringLiteral("klk") ? klkText : nbsText);
        } else {
            EXPECT_EQ(ui.shown.size(), shown) << c.ext << " " << c.bytes;
        }
    }
    // Four of the eight cases cancel, two for each extension, and each beeps once; the passing
    // cases add nothing.
    EXPECT_EQ(ui.beeps, 4);
}

// ---- Month check of the ledger listings -------------------------------------------

TEST_F(MenuChecks, LastJournalMonthMustBeAMonthOfTheYear) {
    const QString damaged =
        QStringLiteral("שורה אחרונה בקליטת הכנסות והוצאות משובשת") + kCrLf + QStringLiteral("נא לתקנה");
    // The last record's month alone decides the result, and it is reported as found, even when
    // bad: {3, 13} fails with a last month of 13. The first month is corrected instead: outside 1
    // to 12 it becomes 1, so {13, 3} passes as 1 to 3, and {13} fails with first 1 and last 13.
    struct Case {
        std::vector<int> months;
        bool ok;
        int first, last;
    } cases[] = {{{5, 7, 12}, true, 5, 12}, {{0, 3}, true, 1, 3},   {{13, 3}, true, 1, 3},
                 {{-2, 1}, true, 1, 1},     {{4}, true, 4, 4},      {{3, 0}, false, 3, 0},
                 {{3, 13}, false, 3, 13},   {{3, 5, -1}, false, 3, -1}, {{13}, false, 1, 13}};
    for (const Case& c : cases) {
        CloseSharedFiles();
        QByteArray bytes;
        for (int m : c.months) {
            RecKlt r = Zeroed<RecKlt>();
            r.chodesh = std::int16_t(m);
            bytes += Bytes(r);
        }
        drive.writeFile(gIndPath + QStringLiteral("klt"), bytes);
        // The test opens the journal itself before calling the check, after closing the one left
        // from the previous case, so the months read are those just written.
        OpenFileKlt();
        ui.shown.clear();
        EXPECT_EQ(KltMonthCheck(), c.ok) << c.months.back();
        EXPECT_EQ(gKltFirstMonth, c.first) << c.months.front();
        EXPECT_EQ(gKltLastMonth, c.last) << c.months.back();
        if (c.ok) {
            EXPECT_TRUE(ui.shown.isEmpty());
        } else {
            ASSERT_EQ(ui.shown.size(), 1);
            EXPECT_EQ(ui.lastText(), damaged);
        }
    }
    // Unlike the index and withholding guards, the message about a damaged last line comes without
    // a beep. None of the failing cases above may add one.
    EXPECT_EQ(ui.beeps, 0);
}

// ---- Form 856 -----------------------------------------------------------------------

QString OfficeMissing(int account) {
    // The text names the account number, so a case that expects it proves which supplier stopped
    // the check as well as why.
    return QStringLiteral("לספק/ק.משנה מספר ") + QString::number(account) + QStringLiteral(" ") +
           QStringLiteral("לא מוגדר קוד פקיד שומה") + kCrLf + QStringLiteral("נא להגדיר קוד פקיד שומה לספק הנ'ל") +
           kCrLf + QStringLiteral("ולוודא שמוגדר קוד פקיד שומה לכל הספקים שמדווחים בטופס 856");
}

// Expected when the office code is accepted but the withholding type is blank or zero. An account
// lacking both gets OfficeMissing instead, as the office is looked at first.
QString TypeMissing(int account) {
    return QStringLiteral("לספק/ק.משנה מספר ") + QString::number(account) + QStringLiteral(" ") +
           QStringLiteral("לא מוגדר סוג ניכוי מס במקור") + kCrLf +
           QStringLiteral("נא להגדיר סוג ניכוי מס במקור לספק הנ'ל") + kCrLf +
           QStringLiteral("ולוודא שמוגדר סוג ניכוי מס במקור לכל הספקים שמדווחים בטופס 856");
}

TEST_F(MenuChecks, Form856SuppliersReportedNeedOfficeAndType) {
    struct Case {
        const char* what;
        std::vector<Account> accounts;
        std::vector<Withheld> lines;
        QString message;  // empty: the check passes
    } cases[] = {
        {"0.6 is not counted", {{600, "00", ""}}, {{1, 5, 0.6}, {1, 6, -0.6}, {1, 7, 0.0}}, {}},
        {"0.61 counts", {{600, "12", "01"}, {600, "00", "01"}}, {{1, 5, 50}, {2, 5, 0.61}}, OfficeMissing(2)},
        {"a negative gross counts", {{700, "  ", "01"}}, {{1, 3, -0.61}}, OfficeMissing(1)},
        {"months and numbers outside",
         {{600, "00", ""}, {600, "00", ""}},
         {{1, 0, 100}, {2, 13, 100}, {0, 5, 100}, {3, 5, 100}, {-4, 5, 100}},
         {}},
        {"customers and banks are not checked",
         {{300, "00", ""}, {950, "", ""}, {501, "05", "01"}, {900, "05", "  "}},
         {{1, 1, 100}, {2, 1, 100}, {3, 1, 100}, {4, 1, 100}},
         TypeMissing(4)},
        {"office before type", {{800, "", ""}}, {{1, 12, 10}}, OfficeMissing(1)},
        {"the first failing account", {{600, "07", "0"}, {600, "0", "02"}}, {{2, 4, 10}, {1, 4, 10}}, TypeMissing(1)},
        {"every supplier in order", {{600, "07", "02"}, {901, "", ""}}, {{1, 4, 10}, {2, 4, 10}}, {}},
    };
    for (const Case& c : cases) {
        // The check leaves the withholding file open whether it passes or fails, so the previous
        // case's files are closed before new ones are written under the same names.
        CloseSharedFiles();
        PutLkh(c.accounts);
        PutNbs(c.lines);
        ui.shown.clear();
        // Both globals start at 1, so finding 2 afterwards shows that the check set them itself.
        // It does so even when it then refuses a supplier.
        gMakorKind = 1;
        gMakorMode = 1;
        EXPECT_EQ(Form856PreCheck(), c.message.isEmpty()) << c.what;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui.shown.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(ui.shown.size(), 1) << c.what;
            EXPECT_EQ(ui.lastText(), c.message) << c.what;
        }
        EXPECT_EQ(gMakorKind, 2) << c.what;
        EXPECT_EQ(gMakorMode, 2) << c.what;
        EXPECT_TRUE(gMakorFile.isOpen()) << c.what;
        EXPECT_EQ(gMakorFile.path(), gIndPath + QStringLiteral("nbs")) << c.what;
    }
}

TEST_F(MenuChecks, Form856GuardsComeFirst) {
    // No supplier in the index.
    PutLkh({{100, "", ""}});
    // The withholding file has a line with an amount, so the lack of a supplier in the index is
    // the only ground for refusal here.
    PutNbs({{1, 1, 100}});
    EXPECT_FALSE(Form856PreCheck());
    // Still the 0 from SetUp: the guard stopped the check before it chose the withholding file and
    // its mode. Compare the refusals over office or type, which come after that and leave 2.
    EXPECT_EQ(gMakorMode, 0);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא נמצאו ספקים/קבלני משנה באינדכס")));

    // A suppliers' file with its header only.
    CloseSharedFiles();
    // This time a supplier exists, so the file holding just its header is what stops the check.
    PutLkh({{600, "", ""}});
    PutNbs({});
    EXPECT_FALSE(Form856PreCheck());
    EXPECT_EQ(gMakorMode, 0);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא קיימים נתוני ניכוי מס במקור לספקים/קבלני משנה"));
}

// ---- Built-in accounts, vehicles, fixed assets ----------------------------------------

TEST_F(MenuChecks, LawyersComparisonsNeedTheirBuiltInAccount) {
    const QString tail = kCrLf + QStringLiteral("לכן הדוח לא יודפס");
    // Without a second argument the check takes the globals as they stand: kind 1 depends on
    // gSysAccPikadon and kind 2 on gSysAccHotzLakoach. Setting the first to 7 below therefore
    // changes the answer for kind 1 and not for kind 2.
    EXPECT_FALSE(BuiltInAccountCheck(1));
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא קיים קוד 'פקדון' באינדכס הכנסות והוצאות") + tail);
    gSysAccPikadon = 7;
    EXPECT_TRUE(BuiltInAccountCheck(1));
    EXPECT_FALSE(BuiltInAccountCheck(2));
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא קיים קוד 'ה.לקוח' באינדכס הכנסות והוצאות") + tail);
    EXPECT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.beeps, 2);

    // Asked to, the check finds the accounts itself: the income code
    // "פקדון" gets its account, "ה.לקוח" has none.
    RecInd sales = Zeroed<RecInd>();
    sales.type.set(QStringLiteral("1"));
    sales.key.set(QStringLiteral("מכירות"));
    sales.name.set(QStringLiteral("מכירות"));
    drive.writeFile(gIndPath + QStringLiteral("ind"), Bytes(sales));
    std::vector<RecKdd> codes(97, Blanked<RecKdd>());
    codes[0] = Code(QStringLiteral("מכירות"), QStringLiteral("מכירות"));
    codes[1] = Code(QStringLiteral("פקדון"), QStringLiteral("פקדונות"), "0");
    PutKdd(codes);
    // Both globals start out wrong in opposite ways, so the lookup has to fill in an account that
    // exists and also clear the number of one that does not.
    gSysAccPikadon = 0;
    gSysAccHotzLakoach = 99;
    EXPECT_TRUE(BuiltInAccountCheck(1, true));
    // Asks for a number above 1 without fixing which one, since the sales account already takes
    // the first place in the index file.
    EXPECT_GT(gSysAccPikadon, 1);
    EXPECT_FALSE(BuiltInAccountCheck(2, true));
    // The stale 99 is reset to 0. Had it stayed, a later call without the lookup would accept an
    // account that is not there.
    EXPECT_EQ(gSysAccHotzLakoach, 0);
}

TEST_F(MenuChecks, VehicleYearAndAssetRegister) {
    const QString vehicle = QStringLiteral("אפשר לבצע התאמות רכב בתוכנה רק משנת 2008 ואילך");
    struct Case {
        int year;
        bool ok;
    } years[] = {{1999, false}, {2007, false}, {2008, true}, {2026, true}};
    // The years 2007 and 2008 sit on either side of the limit; 1999 and 2026 show that the rule
    // holds further out.
    for (const Case& c : years) {
        gShnatMasNum = c.year;
        ui.shown.clear();
        EXPECT_EQ(VehicleYearAllowed(), c.ok) << c.year;
        // The list of boxes was just cleared, so an empty last text means that an allowed year
        // showed nothing.
        EXPECT_EQ(ui.lastText(), c.ok ? QString() : vehicle) << c.year;
    }
    ui.shown.clear();
    EXPECT_FALSE(FixedAssetGuard(0));
    EXPECT_EQ(ui.lastText(), QStringLiteral("אין נתוני רכוש קבוע"));
    EXPECT_TRUE(FixedAssetGuard(1));
    EXPECT_EQ(ui.shown.size(), 1);
    // Clearing ui.shown does not reset the beeps: two come from the refused years 1999 and 2007
    // and one from the empty asset register.
    EXPECT_EQ(ui.beeps, 3);
}

// ---- First numbers -------------------------------------------------------------------

TEST_F(MenuChecks, FirstNumberMissingNamesTheKind) {
    // The kind is passed bare, and the function joins the Hebrew prefix letter straight onto it. A
    // caller that already included the prefix would get it twice.
    EXPECT_EQ(FirstNumberMissingText(QStringLiteral("שובר הפקדת מזומנים")),
              QStringLiteral("לא קבעת מספר ראשון לשובר הפקדת מזומנים") + kCrLf +
                  QStringLiteral("נא קבע קודם מספר ראשון למסמך") + kCrLf +
                  QStringLiteral("באמצעות אופצית הגדרות, הגדרות שנתיות"));
}

TEST_F(MenuChecks, AutomaticRunsNeedTheFirstNumberItself) {
    QByteArray hms;
    // Record 1 gets a first number of 0 and record 2 gets 500. The argument of AutoRunFirstNumber
    // selects the record, so run 1 is refused and run 2 goes ahead with 500.
    for (std::int32_t first : {0, 500}) {
        RecHms r = Blanked<RecHms>();
        r.firstNumber = first;
        hms += Bytes(r);
    }
    drive.writeFile(gMismachPath + QStringLiteral("hms"), hms);
    // Three transaction accounts exist all the same.
    drive.writeFile(gMismachPath + QStringLiteral("hir"), QByteArray(3 * 1024, ' '));
    const QString rest = kCrLf + QStringLiteral("נא קבע קודם מספר ראשון למסמך") + kCrLf +
                         QStringLiteral("באמצעות אופצית הגדרות, הגדרות שנתיות");

    // A stale number that the refused run must clear to 0, so that no document is numbered from an
    // earlier kind's value.
    gFirstMismachNumber = 77;
    EXPECT_FALSE(AutoRunFirstNumber(1));
    EXPECT_EQ(gFirstMismachNumber, 0);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא קבעת מספר ראשון למסמך מסוג חשבון עסקה") + rest);

    EXPECT_TRUE(AutoRunFirstNumber(2));
    EXPECT_EQ(gFirstMismachNumber, 500);
    EXPECT_EQ(ui.shown.size(), 1);

    // The record is read again at each run.
    RecHms none = Blanked<RecHms>();
    // Needed because a blanked record holds spaces in the number's bytes, which would read as a
    // large first number rather than none.
    none.firstNumber = 0;
    // Written through gHmsFile, which the earlier runs left open, without closing or replacing the
    // file. A number remembered from the run before would still give 500 here.
    gHmsFile.write(2, none);
    EXPECT_FALSE(AutoRunFirstNumber(2));
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא קבעת מספר ראשון למסמך מסוג חש/קבלה") + rest);
}

// ---- Income codes of the payment vouchers ----------------------------------------------

TEST_F(MenuChecks, MissingVoucherCodesGoIntoTheFirstBlankRecords) {
    std::vector<RecKdd> codes(97, Blanked<RecKdd>());
    codes[0] = Code(QStringLiteral("מכירות"), QStringLiteral("מכירות"));
    // Record 2 has a blank key but other fields filled in. This shows that the key decides whether
    // a record is free, and which fields survive when it is taken: the short details and double
    // entry key stay, while the name and VAT flag are overwritten.
    codes[1].shortDetails.set(QStringLiteral("קצר"));
    codes[1].doubleEntryKey.set(QStringLiteral("4000"));
    codes[1].vatFlag.set(QStringLiteral("1"));
    PutKdd(codes);
    const QString gh = gIndPath + QStringLiteral("gh");
    // The grid file must be absent beforehand, or finding it after the call would prove nothing.
    ASSERT_FALSE(FileExists(gh));
    gKodHotzLakoach = 55;  // left from another year

    // Looks for both voucher codes and puts each one not found into the first free record, the
    // deposit code before the expenses code. Record 1 is taken by sales, so they land in 2 and 3,
    // and the stale 55 is replaced.
    EnsureShovarCodes();

    EXPECT_EQ(gKodPikadon, 2);
    EXPECT_EQ(gKodHotzLakoach, 3);
    const RecKdd pk = KddRecord(2);
    // The key is stored padded with spaces to eight characters, and the name below to thirty, so
    // the whole field is compared and not just its text.
    EXPECT_EQ(pk.indKey.str(), QStringLiteral("פקדון   "));
    EXPECT_EQ(pk.name.str(), PadRight(QStringLiteral("פקדונות לקוחות"), 30));
    EXPECT_EQ(pk.vatFlag.str(), QStringLiteral("0"));
    EXPECT_EQ(pk.shortDetails.trimmed(), QStringLiteral("קצר"));
    EXPECT_EQ(pk.doubleEntryKey.trimmed(), QStringLiteral("4000"));
    const RecKdd hz = KddRecord(3);
    EXPECT_EQ(hz.indKey.str(), QStringLiteral("ה.לקוח  "));
    EXPECT_EQ(hz.name.trimmed(), QStringLiteral("הוצאות לקוחות"));
    EXPECT_EQ(hz.vatFlag.str(), QStringLiteral("0"));
    // The records on either side are compared byte for byte, to show that the two writes touched
    // no neighbour.
    EXPECT_EQ(Bytes(KddRecord(1)), Bytes(codes[0]));
    EXPECT_EQ(Bytes(KddRecord(4)), Bytes(codes[3]));
    // The codes went into existing blank records; nothing was appended.
    EXPECT_EQ(gKddFile.count(), 97);

    EXPECT_EQ(gGridFileGh, gh);
    ASSERT_TRUE(FileExists(gh));
    const QByteArray grid = drive.readFile(gh);
    // The grid file contains the names just added, so it has to be written after the codes are
    // filled in. Its text is searched as UTF-8.
    EXPECT_TRUE(grid.contains(QStringLiteral("פקדונות לקוחות").toUtf8()));
    EXPECT_TRUE(grid.contains(QStringLiteral("הוצאות לקוחות").toUtf8()));
}

TEST_F(MenuChecks, VoucherCodesFoundAreKept) {
    std::vector<RecKdd> codes(97, Blanked<RecKdd>());
    codes[4] = Code(QStringLiteral("ה.לקוח"), QStringLiteral("הוצ' לקוחות"), "0");
    // The same key stands in records 10 and 40, and the later one wins, giving 40. Record 61 is
    // later still, but its key starts with a space, so it does not match.
    codes[9] = Code(QStringLiteral("פקדון"), QStringLiteral("פקדון ישן"), "0");
    codes[39] = Code(QStringLiteral("פקדון"), QStringLiteral("פקדון"), "0");
    codes[60] = Code(QStringLiteral(" פקדון"), QStringLiteral("מוזח"), "0");  // not the code
    PutKdd(codes);
    const QByteArray before = drive.readFile(gMismachPath + QStringLiteral("kdd"));

    EnsureShovarCodes();

    EXPECT_EQ(gKodPikadon, 40);  // the later one
    EXPECT_EQ(gKodHotzLakoach, 5);
    // Codes that are found are left as they are: the file is unchanged to the byte, even though
    // their names differ from the default ones and many blank records are free.
    EXPECT_EQ(drive.readFile(gMismachPath + QStringLiteral("kdd")), before);
    EXPECT_TRUE(FileExists(gIndPath + QStringLiteral("gh")));
}

TEST_F(MenuChecks, VoucherCodesWithoutAFreeRecordStayZero) {
    // The file grown to 99 records, all taken.
    std::vector<RecKdd> codes(99, Blanked<RecKdd>());
    // Gives every record its own key, K1 to K99, so none is blank and none equals a voucher code.
    for (int n = 0; n < 99; ++n) codes[std::size_t(n)] = Code(QStringLiteral("K%1").arg(n + 1), QStringLiteral("קוד"));
    PutKdd(codes);
    const QByteArray before = drive.readFile(gMismachPath + QStringLiteral("kdd"));
    gKodPikadon = 12;

    EnsureShovarCodes();

    EXPECT_EQ(gKodPikadon, 0);
    EXPECT_EQ(gKodHotzLakoach, 0);
    // With no free record the file is neither changed nor extended. Both codes stay 0, and the
    // stale 12 set above is cleared too.
    EXPECT_EQ(drive.readFile(gMismachPath + QStringLiteral("kdd")), before);
    EXPECT_TRUE(FileExists(gIndPath + QStringLiteral("gh")));

    // Records 98 and 99 count: a voucher code there is found, a blank one is taken.
    CloseSharedFiles();
    // Index 97 is record 98 and index 98 is record 99. The search must run over the file's real
    // length, since one that ended at record 97 would find neither.
    codes[97] = Code(QStringLiteral("פקדון"), QStringLiteral("פקדון"), "0");
    codes[98] = Blanked<RecKdd>();
    PutKdd(codes);
    EnsureShovarCodes();
    EXPECT_EQ(gKodPikadon, 98);
    EXPECT_EQ(gKodHotzLakoach, 99);
    EXPECT_EQ(KddRecord(99).indKey.str(), QStringLiteral("ה.לקוח  "));

    // A code never written is free.
    CloseSharedFiles();
    codes.resize(97);
    for (int n = 0; n < 97; ++n) codes[std::size_t(n)] = Code(QStringLiteral("K%1").arg(n + 1), QStringLiteral("קוד"));
    // Two forms of an unwritten record: zero bytes throughout at index 20, and a key of eight "0"
    // characters at index 30. Both count as free, so the codes go into records 21 and 31.
    codes[20] = Zeroed<RecKdd>();
    codes[30] = Code(QStringLiteral("00000000"), QString());
    PutKdd(codes);
    EnsureShovarCodes();
    EXPECT_EQ(gKodPikadon, 21);
    EXPECT_EQ(gKodHotzLakoach, 31);
    EXPECT_EQ(KddRecord(31).indKey.str(), QStringLiteral("ה.לקוח  "));
}

// ---- Moves between tax years ---------------------------------------------------------

class YearMoves : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Counts the openings of a new document year. The handler holds a pointer to this fixture,
        // so TearDown has to remove it before the fixture is destroyed.
        SetPtihatShanaHandler([this] { ++yearOpenings; });
        // The year's entry opens the document year, as the program's start
        // has issuing register it.
        TikHooks& hooks = GetTikHooks();
        hooks.OpenShanaMismachim = EnterShanaMismachim;
        hooks.OpenFileHms = OpenFileHms;
        hooks.OpenFileKtl = OpenFileKtl;
        hooks.OpenFileTna = OpenFileTna;
        PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    }
    void TearDown() override {
        SetPtihatShanaHandler({});
        ShellTest::TearDown();
    }
    // The workstation in business file 0001, year of the stem, lock held.
    void Enter(const QString& stem) {
        PutNumfl(stem);
        // The last two digits of the stem give the year: "000126" is file 0001 in 2026, and
        // "000199" is 1999.
        int yy = stem.right(2).toInt();
        UseBusinessFile(QStringLiteral("0001"), YearFromTwoDigits(yy));
        // A failed ASSERT leaves this helper but not the test that called it, which would then
        // carry on without the lock.
        ASSERT_EQ(LockNumfl(), 0);
    }
    void PutIndex(int year, int bytes) {
        // The year is padded to two digits, so 2000 gives the file name 000100.ind. A size of 0
        // leaves an index that is there but empty, which does not count as a year with data.
        const QString yy = QString::number(year % 100).rightJustified(2, QLatin1Char('0'));
        drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("0001") + yy + QStringLiteral(".ind")),
                        QByteArray(bytes, ' '));
    }
    // Reads the stem from the file on disk, so the tests see what a move stored and not just what
    // the globals say.
    QByteArray Stem() const { return drive.readFile(QStringLiteral("C:\\kem_win\\numfl")).left(6); }

    // The full expected question. Both lines begin with a direction mark and the year, and the
    // tests compare the text whole, so the mark is part of the match.
    static QString Question(int year) {
        const QString lrm{QChar(kLrm)};
        return lrm + QString::number(year) + QStringLiteral(" אין נתונים לשנת המס") + QStringLiteral("\r\n") + lrm +
               QString::number(year) + QStringLiteral(" האם לעבור בכל אופן לשנת המס");
    }

    int yearOpenings = 0;
};

TEST_F(YearMoves, ForwardIsRefusedInTheComputersYear) {
    Enter(QStringLiteral("000126"));
    // The next year has data, so the refusal can come only from the computer's date and not from
    // an empty year.
    PutIndex(2027, 256);
    // Opened so that a refused move can be seen to leave it open: the refusal must come before the
    // move starts closing files.
    OpenFileLkh();
    MoveTaxYear(1);
    ASSERT_EQ(ui.shown.size(), 1);
    const QString text = ui.lastText();
    EXPECT_EQ(text, QStringLiteral("אינך רשאי לעבור לשנת מס 2027\r\nכדי לעבור לשנת מס 2027 ") +
                        QStringLiteral("יש צורך שהשנה בתאריך המחשב תהיה 2027"));
    EXPECT_EQ(text.count(QStringLiteral("2027")), 3);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(gShnatMasNum, 2026);
    EXPECT_TRUE(gLkhFile.isOpen());
    EXPECT_EQ(Stem(), QByteArray("000126"));
}

TEST_F(YearMoves, EmptyYearIsAskedAboutAndNoLeavesEverything) {
    Enter(QStringLiteral("000125"));
    PutIndex(2026, 0);  // there but empty
    OpenFileLkh();
    ui.answer(kMsgNo);
    // The computer's date allows 2026, so the empty index is the one thing asked about. After No
    // the year globals, the open index and the stem must all be as before.
    MoveTaxYear(1);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, Question(2026));
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.shown[0].defaultButton, 0);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(gShnatMasNum, 2025);
    EXPECT_EQ(gShnatMas, QStringLiteral("2025"));
    EXPECT_FALSE(gNewTaxYear);
    EXPECT_TRUE(gLkhFile.isOpen());
    EXPECT_EQ(Stem(), QByteArray("000125"));
}

TEST_F(YearMoves, YesMovesForwardAndForcesTheDocumentYearOpening) {
    MDIRashi w;
    Enter(QStringLiteral("000125"));
    ui.answer(kMsgYes);
    MoveTaxYear(1);
    // Only the first box is compared, since the move may show others once the question is
    // answered.
    EXPECT_EQ(ui.shown[0].text, Question(2026));
    EXPECT_EQ(Stem(), QByteArray("000126"));
    EXPECT_EQ(gShnatMasNum, 2026);
    EXPECT_EQ(gShnatMas, QStringLiteral("2026"));
    EXPECT_EQ(gShnatMasPrev, QStringLiteral("2025"));
    EXPECT_EQ(gTikStem, QStringLiteral("000126"));
    // Moving forward into a year without data marks it as new, and the entry then calls the
    // opening handler once. The backward move below leaves the mark unset.
    EXPECT_TRUE(gNewTaxYear);
    EXPECT_EQ(yearOpenings, 1);
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("מס' תיק במערכת 0001,  שנת מס 2026")));
}

// The new year's opening declined ("הינך פותח שנה חדשה" No) is kept: neither
// a menu that reads the year's income codes nor a move out of the year and
// back opens it; the question comes again, and its Yes opens the year.
TEST_F(YearMoves, ADeclinedOpeningIsNeverOpenedUnasked) {
    MDIRashi w;
    Enter(QStringLiteral("000125"));
    drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("000125m.kdd")), QByteArray(97 * 1024, ' '));
    int asked = 0, answer = kMsgNo;
    // Tells the two questions apart by their text. The opening question is counted and gets the
    // current value of answer, held by reference so that it can turn to Yes later; other Yes/No
    // boxes get Yes, so the moves themselves go ahead.
    ui.answering = [&](const MsgBoxRequest& box) {
        if (box.text.contains(QStringLiteral("הינך פותח שנה חדשה"))) return ++asked, answer;
        return box.buttons == MsgButtons::YesNo ? kMsgYes : -1;  // into a year without data
    };
    MoveTaxYear(1);
    EXPECT_EQ(gShnatMasNum, 2026);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(gNewTaxYear);
    // Calls the menu handler directly while the declined year is current. Reading the income codes
    // must not open the year by a side route.
    w.mnuHagdarotHachnasot_Click();
    EXPECT_EQ(yearOpenings, 0) << "the menu opened the year declined";
    MoveTaxYear(-1);
    MoveTaxYear(1);
    EXPECT_EQ(gShnatMasNum, 2026);
    EXPECT_EQ(yearOpenings, 0);
    EXPECT_EQ(asked, 2) << "asked again at the next entry";
    answer = kMsgYes;
    // Leaves and enters the year again, now with Yes. This is the third time the question is
    // asked, and the first time the opening handler runs.
    MoveTaxYear(-1);
    MoveTaxYear(1);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(yearOpenings, 1);
}

TEST_F(YearMoves, BackMoveAsksButNeverForcesTheOpening) {
    MDIRashi w;
    Enter(QStringLiteral("000113"));
    ui.answer(kMsgYes);
    MoveTaxYear(-1);
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown[0].text, Question(2012));
    EXPECT_EQ(Stem(), QByteArray("000112"));
    EXPECT_EQ(gShnatMasNum, 2012);
    // Holds the year before the one entered, not the year just left: moving back from 2013 to 2012
    // gives 2011.
    EXPECT_EQ(gShnatMasPrev, QStringLiteral("2011"));
    EXPECT_FALSE(gNewTaxYear);
    EXPECT_EQ(yearOpenings, 0);
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("מס' תיק במערכת 0001,  שנת מס 2012")));
    EXPECT_TRUE(gNumflFile.isOpen());

    // Back again into a year with data: no question.
    PutIndex(2011, 256);
    ui.shown.clear();
    MoveTaxYear(-1);
    EXPECT_EQ(gShnatMasNum, 2011);
    EXPECT_EQ(Stem(), QByteArray("000111"));
    // Other notices are allowed on the way; what must not appear is a box with a choice, as the
    // year has data.
    for (const MsgBoxRequest& r : ui.shown) EXPECT_EQ(r.buttons, MsgButtons::Ok) << r.text.toStdString();
}

// A window of the business file with text typed into it, and the year move
// chosen from the menus: a move refused (the computer's year) or declined
// (No to the year without data) leaves the window open with its text; only a
// move that goes ahead closes it, and the year it leaves is the window's.
TEST_F(YearMoves, AMoveByTheMenusThatDoesNotGoAheadLeavesTheWindowsOpen) {
    const struct {
        const char* what;
        const char* stem;
        const char* item;
        int answer;  // to the question of a year without data (-1: not asked)
        bool moves;
    } cases[] = {
        {"forward in the computer's year", "000126", "mnuMavarNext", -1, false},
        {"forward into a year without data, No", "000125", "mnuMavarNext", kMsgNo, false},
        {"back into a year without data, No", "000125", "mnuMavarPrevious", kMsgNo, false},
        {"back into a year without data, Yes", "000125", "mnuMavarPrevious", kMsgYes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MDIRashi main;
        main.show();
        Enter(QString::fromLatin1(c.stem));
        // Gives 2027 data, so in the first case the box shown is the refusal over the date and not
        // the question about an empty year.
        PutIndex(2027, 256);
        auto* window = new QWidget;
        window->setObjectName(QStringLiteral("frmWork"));
        auto* edit = new QLineEdit(window);
        main.ShowChildWindow(window);
        // Becomes null if the edit is destroyed with its window, so the test can look at it after
        // the move without touching freed memory.
        QPointer<QLineEdit> typed(edit);
        edit->setFocus();
        for (const QChar ch : QStringLiteral("1234")) {
            // The keys are sent straight to the edit and handled at once, so the typed text does
            // not depend on which window has the system's focus.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(edit, &press);
        }
        ASSERT_EQ(edit->text(), QStringLiteral("1234"));
        ASSERT_TRUE(edit->isVisible());
        main.BackToMainMenu();  // as the menus come back under a window
        ui.shown.clear();
        ui.answering = [&c](const MsgBoxRequest& box) { return box.buttons == MsgButtons::YesNo ? c.answer : -1; };
        QAction* item = main.findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        // Widgets marked for later deletion are destroyed only when this event is delivered.
        // Sending it here lets a closed window really go before the checks below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(ui.shown.isEmpty());
        EXPECT_EQ(ui.shown.front().buttons == MsgButtons::YesNo, c.answer != -1) << ui.shown.front().text.toStdString();
        if (c.moves) {
            EXPECT_NE(Stem(), QByteArray(c.stem));
            // A window that is hidden and one already destroyed both count as closed.
            EXPECT_TRUE(typed.isNull() || !typed->isVisible()) << "the window of the year left stays open";
        } else {
            EXPECT_EQ(Stem(), QByteArray(c.stem));
            ASSERT_FALSE(typed.isNull()) << "the window was closed by a move that did not go ahead";
            EXPECT_TRUE(typed->isVisible());
            EXPECT_EQ(typed->text(), QStringLiteral("1234"));
        }
        // The handler refers to this case's entry in the loop, so it is removed before the loop
        // goes on.
        ui.answering = {};
        CloseSharedFiles();
    }
}

// A window of the business file with "1234" typed into it.
QPointer<QLineEdit> OpenTypedWindow(MDIRashi& main) {
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("frmWork"));
    auto* edit = new QLineEdit(window);
    main.ShowChildWindow(window);
    edit->setFocus();
    for (const QChar ch : QStringLiteral("1234")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    // Returned as a guarded pointer: the caller does not own the edit and can tell by a null value
    // that its window has been destroyed.
    return edit;
}

// A window that keeps its work when asked at its close, until let go; the
// file and year current when it closed (where what it saves then goes).
class KeepsItsWork : public QWidget {
public:
    bool keep = true;
    // Belongs to the test and may stay null, in which case nothing is recorded.
    QString* closedIn = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override {
        if (keep) {
            // Ignoring the close event is how a Qt window refuses to close. The base handler must
            // not run in that case.
            e->ignore();
            return;
        }
        // Taken at the moment of closing, so it shows whether the old file and year were still
        // current or the new ones had already been entered.
        if (closedIn) *closedIn = gTikNumber + QLatin1Char('/') + gShnatMas;
        QWidget::closeEvent(e);
    }
};

// "מעבר לתיק אחר במערכת" with windows of the business file open: the
// chooser closed by Esc without a choice leaves them with what was typed;
// a file and year chosen close them before the file is entered; a window
// that will not close keeps the file and year, and the chooser stays up.
TEST_F(YearMoves, TheChooserByTheMenusClosesTheWindowsOnlyForAFileEntered) {
    PutHkm(QStringLiteral("0007"), QStringLiteral("שני"));
    for (const char* tik : {"0001", "0007"}) {
        // Gives both files a journal in 2024 and 2025, so the chooser lists those years as
        // existing.
        PutJournal(QString::fromLatin1(tik), 2024, 1);
        PutJournal(QString::fromLatin1(tik), 2025, 1);
    }
    MDIRashi main;
    main.show();
    Enter(QStringLiteral("000125"));
    // Chooses the menu item and then delivers pending deletions. The chooser comes up inside
    // trigger(), so each script has to be registered before this is called.
    const auto menu = [&main] {
        main.BackToMainMenu();  // as the menus come back under a window
        QAction* item = main.findChild<QAction*>(QStringLiteral("mnuMavarOther"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto esc = [](frmMavar* c) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(c->grid(), &key);
    };
    // Finds the file's row by number, so "0007" matches 7, starting at row 1. The row is clicked
    // before the year is looked up because the list of years belongs to the chosen file. A file
    // not listed leaves -1, which the assertion catches.
    const auto choose = [](frmMavar* c, int tik, const QString& year) {
        int row = -1;
        for (int r = 1; r < c->grid()->Rows(); ++r)
            if (c->grid()->TextMatrix(r, 0).toInt() == tik) row = r;
        ASSERT_GT(row, 0);
        c->clickRow(row);
        const QList<QListWidgetItem*> found = c->yearList()->findItems(year, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        c->lstTarichMazan_Click(c->yearList()->row(found[0]));
    };
    const auto refusals = [this] {
        int n = 0;
        // Adds 1 for each box saying that windows of the current file are still open. The count
        // runs on until ui.shown is cleared, so the two refusals further down read 1 and then 2.
        for (const MsgBoxRequest& r : ui.shown) n += r.text.contains(QStringLiteral("כל עוד פתוחים חלונות של התיק הנוכחי"));
        return n;
    };

    // Esc in the chooser: the window, its text and the file stay.
    QPointer<QLineEdit> typed = OpenTypedWindow(main);
    {
        ScriptedModals modals;
        modals.expect(QStringLiteral("frmMavar"), [&](QDialog* d) {
            ASSERT_FALSE(typed.isNull()) << "the window closed before anything was chosen";
            esc(static_cast<frmMavar*>(d));
            EXPECT_FALSE(d->isVisible());
        });
        ASSERT_NO_FATAL_FAILURE(menu());
    }
    ASSERT_FALSE(typed.isNull()) << "the window was closed by a chooser left without a choice";
    EXPECT_TRUE(typed->isVisible());
    EXPECT_EQ(typed->text(), QStringLiteral("1234"));
    EXPECT_EQ(Stem(), QByteArray("000125"));
    EXPECT_EQ(gTikStem, QStringLiteral("000125"));

    // A window that keeps its work: the file chosen is not entered, the
    // chooser says so and stays; Esc then leaves the file as it was.
    QPointer<KeepsItsWork> kept = new KeepsItsWork;
    kept->setObjectName(QStringLiteral("frmKeepsItsWork"));
    main.ShowChildWindow(kept);
    ui.shown.clear();
    {
        ScriptedModals modals;
        modals.expect(QStringLiteral("frmMavar"), [&](QDialog* d) {
            auto* c = static_cast<frmMavar*>(d);
            ASSERT_NO_FATAL_FAILURE(choose(c, 7, QStringLiteral("2024")));
            EXPECT_EQ(refusals(), 1);
            EXPECT_TRUE(c->isVisible()) << "the chooser closed on a move that did not happen";
            EXPECT_EQ(gTikNumber, QStringLiteral("0001"));
            // A new business file, the same: nothing of it is made.
            Click(c, "cmdHevraHadasha");
            Type(c, "txtMisparHevraHadasha", QStringLiteral("0009"));
            Type(c, "txtShnatMas", QStringLiteral("2025"));
            Click(c, "cmdIshurPtihatHevra");
            EXPECT_EQ(refusals(), 2);
            // The refusal has to come before the new file's folder is created, or a file that was
            // never entered would be left on the drive.
            EXPECT_FALSE(FolderExists(QStringLiteral("C:\\kem_win\\0009")));
            EXPECT_TRUE(c->isVisible());
            EXPECT_EQ(gTikNumber, QStringLiteral("0001"));
            // The chooser is still up after both refusals, so the script has to leave it itself.
            esc(c);
        });
        ASSERT_NO_FATAL_FAILURE(menu());
    }
    ASSERT_FALSE(kept.isNull());
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(Stem(), QByteArray("000125"));
    EXPECT_EQ(gTikStem, QStringLiteral("000125"));
    EXPECT_EQ(gShnatMasNum, 2025);
    EXPECT_EQ(gTikNumber, QStringLiteral("0001"));

    // Let go, and a file chosen: the windows close first, then the move.
    QString closedIn;
    kept->keep = false;
    kept->closedIn = &closedIn;
    // Opens a fresh window, as the refused attempts above did not check what became of the first
    // one.
    typed = OpenTypedWindow(main);
    ui.shown.clear();
    {
        ScriptedModals modals;
        modals.expect(QStringLiteral("frmMavar"), [&](QDialog* d) {
            ASSERT_FALSE(typed.isNull());
            choose(static_cast<frmMavar*>(d), 7, QStringLiteral("2024"));
        });
        ASSERT_NO_FATAL_FAILURE(menu());
    }
    EXPECT_EQ(refusals(), 0);
    EXPECT_TRUE(typed.isNull() || !typed->isVisible()) << "the window of the file left stays open";
    EXPECT_TRUE(kept.isNull() || !kept->isVisible());
    // The window must close while 0001/2025 is still current, because whatever it saves on closing
    // goes to the current file and year.
    EXPECT_EQ(closedIn, QStringLiteral("0001/2025")) << "the window closed as the file entered";
    EXPECT_EQ(Stem(), QByteArray("000724"));
    EXPECT_EQ(gTikStem, QStringLiteral("000724"));
    CloseSharedFiles();
}

TEST_F(YearMoves, StemNinetyNineMovesForwardToTwoThousand) {
    MDIRashi w;
    Enter(QStringLiteral("000199"));
    ASSERT_EQ(gShnatMasNum, 1999);
    PutIndex(2000, 256);
    MoveTaxYear(1);
    // The two year digits wrap from 99 to 00 without carrying into the file number: the result is
    // 000100, not 000200.
    EXPECT_EQ(Stem(), QByteArray("000100"));
    EXPECT_EQ(gShnatMasNum, 2000);
    EXPECT_EQ(gShnatMas, QStringLiteral("2000"));
    EXPECT_EQ(gShnatMasPrev, QStringLiteral("1999"));
    EXPECT_FALSE(gNewTaxYear);
    for (const MsgBoxRequest& r : ui.shown) EXPECT_EQ(r.buttons, MsgButtons::Ok) << r.text.toStdString();
}

// Whether a year exists is one rule for the chooser's list of years and the
// menus' moves between years: a year entered (its journal is there, with
// lines or not), or one whose index holds accounts. Before, the list took
// the journal and the moves the index: the year of an empty journal alone
// (a year opened for documents only) was listed and yet asked about as a
// year without data, and the reverse.
TEST_F(YearMoves, TheChooserAndTheMovesTakeTheSameYearsAsExisting) {
    const struct {
        const char* what;
        int journal, index;  // bytes, -1 none
        bool exists;
    } cases[] = {
        {"no file", -1, -1, false},
        {"an empty index only", -1, 0, false},
        {"an index with accounts, no journal", -1, 256, true},
        {"an empty journal, no index", 0, -1, true},
        {"a journal with lines, an empty index", 256, 0, true},
    };
    int year = 2009;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Steps by two, giving 2011, 2013 and so on up to 2019. Each case enters the even year
        // after its own, so entering it cannot create the year that the next case tests.
        year += 2;  // the year after is entered
        const QString yy = QString::number(year % 100);
        if (c.journal >= 0)
            drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("0001") + yy + QStringLiteral(".klt")),
                            QByteArray(c.journal, ' '));
        if (c.index >= 0) PutIndex(year, c.index);
        EXPECT_EQ(TikYearExists(QStringLiteral("0001"), year), c.exists);
        EXPECT_EQ(TikYears(QStringLiteral("0001")).contains(QString::number(year)), c.exists);

        // Back from the next year: asked about only when it does not exist.
        Enter(QStringLiteral("0001") + QString::number((year + 1) % 100));
        ui.shown.clear();
        ui.answer(kMsgNo);
        MoveTaxYear(-1);
        // Looks for the exact question among all the boxes, since entering a year may show others.
        const bool asked = std::any_of(ui.shown.begin(), ui.shown.end(),
                                       [&](const MsgBoxRequest& r) { return r.text == Question(year); });
        EXPECT_EQ(asked, !c.exists);
        // The question is answered No, so a year that does not exist leaves the current one in
        // place, while one that exists is entered without asking.
        EXPECT_EQ(gShnatMasNum, c.exists ? year : year + 1);
        // The next case enters its year afresh and locks numfl again, so that file is closed here
        // as well as the others.
        CloseAllFiles();
        gNumflFile.close();
    }
    // Each year once, newest first.
    const QStringList years = TikYears(QStringLiteral("0001"));
    // A strict comparison proves both rules at once: descending order and no year listed twice.
    for (qsizetype i = 1; i < years.size(); ++i) EXPECT_GT(years[i - 1].toInt(), years[i].toInt());
}

// The new year chosen by the next-year menu belongs to that move: when the
// move fails (the new year's settings cannot be opened, once), the chooser's
// entry into a year that exists that follows is not taken for a new year
// (before, that year got an opening window nobody asked for). The move
// chosen again opens the new year.
TEST_F(YearMoves, ANewYearWhoseMoveFailedIsNotOpenedByTheNextEntry) {
    MDIRashi w;
    PutJournal(QStringLiteral("0001"), 2025, 1);
    drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("000125m.kdd")), QByteArray(97 * 1024, ' '));
    Enter(QStringLiteral("000125"));
    KeptCountedCalls kept;
    int refused = 0;
    CountedCalls().refuseOpen = [&refused](const char* path) {
        // Fails the first attempt to open the new year's settings with an I/O error and lets later
        // ones through. The counter goes up on each attempt at that file, so the retried move at
        // the end succeeds.
        return QByteArray(path).endsWith("000126m.hgdr_WIN") && refused++ == 0 ? EIO : 0;
    };
    gWatchedFolder = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    ui.answering = [](const MsgBoxRequest& box) { return box.buttons == MsgButtons::YesNo ? kMsgYes : -1; };
    MoveTaxYear(1);
    ASSERT_EQ(refused, 1);
    EXPECT_EQ(yearOpenings, 0);
    // A failed move must also drop the new-year mark. If it stayed set, the chooser's entry into
    // 2025 below would be taken for a new year.
    EXPECT_FALSE(gNewTaxYear);

    // Uses the chooser directly, without the menu. Clicking the first file row fills the list of
    // years, which has to happen before the year is looked up in it.
    const auto choose = [&w](const QString& year) {
        frmMavar c(&w);
        c.clickRow(1);
        const QList<QListWidgetItem*> found = c.yearList()->findItems(year, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        c.lstTarichMazan_Click(c.yearList()->row(found[0]));
    };
    choose(QStringLiteral("2025"));
    EXPECT_EQ(gShnatMasNum, 2025);
    EXPECT_EQ(gTikStem, QStringLiteral("000125"));
    EXPECT_EQ(yearOpenings, 0) << "the year that exists is entered as it is";
    EXPECT_FALSE(gNewTaxYear);
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("מס' תיק במערכת 0001,  שנת מס 2025")));

    // The move again, now that the settings open: the new year's opening.
    MoveTaxYear(1);
    EXPECT_EQ(gShnatMasNum, 2026);
    // The count was still 0 after the failed move and the chooser's entry, so this one opening
    // belongs to the repeated move.
    EXPECT_EQ(yearOpenings, 1);
}

} // namespace
