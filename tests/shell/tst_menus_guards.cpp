/*
 * Checks which menus a workstation and tax year allow, how the menu bar gives way to a work window
 * and comes back, the tests a business file must pass before work goes on, the switch to another
 * tax year, and the frame around a child window. Most of the code under test takes its input from
 * global variables and files and leaves its answer in other globals, so a test sets those first,
 * makes the call and then reads them. Windows that would open are replaced by callbacks in the
 * window registry that count the calls, and messages, beeps and opened addresses are read from the
 * fixture's ui object. Counters and records add up within a test, so the order of calls matters.
 */
#include "ShellFixture.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/WindowLook.h"
#include "settings/documentsettings.h"
#include "shared/hkm.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"
#include "shell/Guards.h"
#include "shell/MDIRashi.h"
#include "shared/windowregistry.h"
#include "shell/MenuRules.h"
#include "shell/TaxYear.h"
#include "shell/frmAbout_MH.h"
#include "shell/frmTizkorot.h"

using namespace kem;
using namespace kem::test;

namespace {

// ---- Menus -------------------------------------------------------------------

struct MenuState {
    // Keyed by menu name. A name that is absent means that no change was asked for, which differs
    // from false; the tests below pick the fallback of value() so that an absent name fails the
    // check.
    QHash<QString, bool> visible, enabled;
};

// Folds a list of changes into the final state per menu. A later change to the same menu overrides
// an earlier one, as it would when applied in order.
MenuState Apply(const QList<MenuChange>& changes) {
    MenuState s;
    for (const MenuChange& c : changes) {
        // The two settings are optional and independent: a change may touch visibility alone, and
        // then no entry appears under enabled.
        if (c.visible) s.visible[c.name] = *c.visible;
        if (c.enabled) s.enabled[c.name] = *c.enabled;
    }
    return s;
}

// Takes the rules as a pure list of changes, so no window is needed. The arguments are the
// view-only flag, the program folder, the tax year and the computer's date as day, month and year
// without separators.
TEST(MenuRules, WorkstationAndYearDecideTheIssuingMenus) {
    // View-only: issuing, entry, settings and the issuing service menu go.
    MenuState s = Apply(MenusByModules(true, QStringLiteral("C:\\kem_win\\zf\\"), QStringLiteral("2026"),
                                       QStringLiteral("15062026")));
    // The fallback is true, so a menu the rules do not mention fails here: it has to be hidden
    // explicitly.
    for (const char* n : {"Rashi(0)", "Rashi(1)", "Rashi(3)", "SherutHeshKab"}) EXPECT_FALSE(s.visible.value(QString::fromLatin1(n), true)) << n;
    // View-only works by hiding alone; a single enable or disable in the list would fail.
    EXPECT_TRUE(s.enabled.isEmpty());

    // A further workstation: the notice instead of the document submenus.
    s = Apply(MenusByModules(false, QStringLiteral("C:\\kem_win\\tt01\\"), QStringLiteral("2026"),
                             QStringLiteral("15062026")));
    // Here the fallback is false, so the notice has to be shown explicitly. It starts out hidden
    // in the menu tree.
    EXPECT_TRUE(s.visible.value(QStringLiteral("HafakaMootar")));
    EXPECT_TRUE(s.visible.value(QStringLiteral("Rashi(3)")));
    for (int i = 0; i <= 4; ++i) EXPECT_FALSE(s.visible.value(QStringLiteral("Hafaka(%1)").arg(i), true)) << i;
    EXPECT_FALSE(s.visible.value(QStringLiteral("mnuMimshakKfula"), true));

    // The first workstation in another year: the submenus stay, greyed.
    s = Apply(MenusByModules(false, QStringLiteral("D:\\KEM_WIN\\"), QStringLiteral("2013"), QStringLiteral("01012014")));
    // The folder is on another drive and in capitals, yet counts as the first workstation. The
    // notice must be hidden by an explicit change, which also undoes an earlier showing.
    EXPECT_FALSE(s.visible.value(QStringLiteral("HafakaMootar"), true));
    for (int i = 0; i <= 4; ++i) EXPECT_FALSE(s.enabled.value(QStringLiteral("Hafaka(%1)").arg(i), true)) << i;
    EXPECT_FALSE(s.enabled.value(QStringLiteral("Auto"), true));
    EXPECT_TRUE(s.visible.value(QStringLiteral("mnuMimshakKfula")));
    EXPECT_TRUE(s.visible.value(QStringLiteral("HdpMismachim")));

    // ... and in the computer's year.
    s = Apply(MenusByModules(false, QStringLiteral("C:\\kem_win"), QStringLiteral("2014"), QStringLiteral("01012014")));
    // The same computer date as before with tax year 2014 instead of 2013 turns the submenus on.
    // The folder is given without its closing backslash and is still recognised.
    for (int i = 0; i <= 4; ++i) EXPECT_TRUE(s.enabled.value(QStringLiteral("Hafaka(%1)").arg(i))) << i;

    // The last folder has to be kem_win exactly: a longer name such as kem_win2 and a subfolder
    // such as tt01 are both refused.
    EXPECT_TRUE(IsFirstStation(QStringLiteral("C:\\kem_win\\")));
    EXPECT_FALSE(IsFirstStation(QStringLiteral("C:\\progs\\kem_win2\\")));
    EXPECT_FALSE(IsFirstStation(QStringLiteral("C:\\kem_win\\tt01")));
}

// Also serves the last test of the file, which sits inside namespace kem and finds this class by
// lookup in the enclosing scope.
class MainMenus : public ShellTest {};

TEST_F(MainMenus, WorkWindowHidesTheMenusAndTheReturnBringsThemBack) {
    // Tax year 2013 against a computer date in 2014 is chosen on purpose: the return to the main
    // menu must apply the year rule again, which shows as Hafaka(0) being visible but greyed.
    gShnatMas = QStringLiteral("2013");
    SetComputerDateForTests(QDate(2014, 3, 1));
    MDIRashi w;
    EXPECT_FALSE(w.Rashi(11)->isVisible());
    w.HideMenusForForm();
    // Stops before index 11, because the size menu goes the opposite way: hidden with the main
    // menus, shown with a work window.
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(w.Rashi(i)->isVisible()) << i;
    EXPECT_TRUE(w.Rashi(11)->isVisible());
    w.BackToMainMenu();
    for (int i = 0; i < 11; ++i) EXPECT_TRUE(w.Rashi(i)->isVisible()) << i;
    EXPECT_FALSE(w.Rashi(11)->isVisible());
    EXPECT_TRUE(w.menuItem(QStringLiteral("Hafaka(0)"))->isVisible());
    EXPECT_FALSE(w.menuItem(QStringLiteral("Hafaka(0)"))->isEnabled());
    // The year rule greys the issuing submenus but leaves this neighbour in the same top menu
    // usable.
    EXPECT_TRUE(w.menuItem(QStringLiteral("mnuMimshakKfula"))->isEnabled());

    w.DisableMainMenus();
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(w.Rashi(i)->isEnabled()) << i;
    w.EnableMainMenus();
    // Index 11 is left out because that menu is hidden at this point.
    for (int i = 0; i < 11; ++i) EXPECT_TRUE(w.Rashi(i)->isEnabled()) << i;
    // A hidden action is never enabled; the size menu is again once shown.
    w.HideMenusForForm();
    EXPECT_TRUE(w.Rashi(11)->isEnabled());
}

// The flag is a one-time request: the return from the preview acts on it and clears it.
TEST_F(MainMenus, PreviewClosedWithNoWindowBehindReturnsToTheMainMenu) {
    MDIRashi w;
    w.HideMenusForForm();
    gPrintedAfterSave = true;
    w.AfterPrintPreview();
    EXPECT_FALSE(gPrintedAfterSave);
    EXPECT_TRUE(w.Rashi(0)->isVisible());
    EXPECT_FALSE(w.Rashi(11)->isVisible());
    EXPECT_FALSE(w.Rashi(11)->isEnabled());
}

// What a print asked of the return from its preview (a document printed
// right after its save, a depreciation form) holds for that preview only: a
// later preview over a work window leaves the user in it with the menus
// hidden.
TEST_F(MainMenus, APreviewsReturnIsAskedForByItsOwnPrintOnly) {
    MDIRashi w;
    w.resize(1000, 700);
    w.show();
    // Captures the window by reference, so the helper may only be used while w exists.
    auto child = [&w](const char* name) { return ShowWorkWindow(w, name); };
    RegisterWindow(QStringLiteral("frmKlitaPhat"), [] {});
    // Both kinds of request go through the same sequence: a print whose preview uses the request
    // up, then an unrelated preview that must not see it.
    for (const char* print : {"document", "depreciation form"}) {
        QWidget* printing = child("frmHadpasatMismach");
        // Wrapped in QLatin1String because comparing two char pointers would compare addresses,
        // not text.
        if (QLatin1String(print) == QLatin1String("document")) {
            gPrintedAfterSave = true;
        } else {
            gPhatPreviewReturn = true;
            gCallerFormName = QStringLiteral("frmKlitaPhat");
        }
        w.AfterPrintPreview();
        // Cleared by hand, so that only a leftover gPhatPreviewReturn could carry the request into
        // the next preview.
        gCallerFormName.clear();
        printing->close();
        // Lets the events queued by closing the window run before the next work window opens.
        QCoreApplication::processEvents();

        QWidget* vat = child("frmHdpMam");
        // No request is pending now, so the user has to stay in the open work window, with the
        // main menus hidden and the size menu showing.
        w.AfterPrintPreview();
        EXPECT_FALSE(w.Rashi(0)->isVisible()) << print;
        EXPECT_TRUE(w.Rashi(11)->isVisible()) << print;
        vat->close();
        QCoreApplication::processEvents();
    }
    // The registry outlives the test body, so the entry is removed before other tests use it.
    ClearWindowRegistry();
}

TEST_F(MainMenus, PreviewOfAFormPrintedFromTheAssetRegisterReturnsToIt) {
    MDIRashi w;
    w.HideMenusForForm();
    int shown = 0;
    // The callback refers to a local counter, which is why the registry is cleared before this
    // test ends.
    RegisterWindow(QStringLiteral("frmKlitaPhat"), [&shown] { ++shown; });
    gCallerFormName = QStringLiteral("frmKlitaPhat");
    w.AfterPrintPreview();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(w.Rashi(0)->isVisible());
    // With no caller named, the same call takes the other way: the register is not shown again,
    // the count stays at 1, and the main menu returns.
    gCallerFormName.clear();
    w.AfterPrintPreview();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(w.Rashi(0)->isVisible());
    ClearWindowRegistry();
}

TEST_F(MainMenus, IncomeTaxAboutBoxOpensTheApprovalPicture) {
    drive.writeFile(QStringLiteral("C:\\kem_win\\publisher.ini"), "[General]\nWebSite=https://publisher.example\n");
    MDIRashi w;
    ScriptedModals modals;
    // The script must be in place before the menu item is triggered, because the dialog opens
    // inside trigger() and the handler works on it from there.
    modals.expect(QStringLiteral("frmAbout_MH"), [](QDialog* d) {
        EXPECT_TRUE(Control<QLabel>(d, "Label2")->text().startsWith(QStringLiteral("תוכנה זאת מטפלת בהפקת טופסי פחת")));
        static_cast<frmAbout_MH*>(d)->LblIshoorMH_Click();
        Click(d, "Command1");
    });
    w.menuItem(QStringLiteral("OdotMH"))->trigger();
    // The address is the WebSite entry with a fixed picture path added. Comparing the whole list
    // also proves that exactly one address was opened.
    EXPECT_EQ(ui.opened, QStringList{QStringLiteral("https://publisher.example/images1/ishoormh.jpg")});
}

TEST_F(MainMenus, IncomeTaxAboutBoxOpensOnlyWebAddresses) {
    for (const char* site : {"file:///etc", "smb://server/share", "/bin", "ftp://host"}) {
        // Written before the window is built in each round. Starting from a QByteArray makes the
        // plus signs join text; two plain char pointers could not be added.
        drive.writeFile(QStringLiteral("C:\\kem_win\\publisher.ini"), QByteArray("[General]\nWebSite=\"") + site + "\"\n");
        MDIRashi w;
        ScriptedModals modals;
        modals.expect(QStringLiteral("frmAbout_MH"), [](QDialog* d) {
            static_cast<frmAbout_MH*>(d)->LblIshoorMH_Click();
            Click(d, "Command1");
        });
        w.menuItem(QStringLiteral("OdotMH"))->trigger();
        // The record is not reset between rounds, so an address opened for one site also fails the
        // rounds after it; the first failure names the culprit.
        EXPECT_TRUE(ui.opened.isEmpty()) << site << " " << ui.opened.join(' ').toStdString();
    }
}

// ---- Guards ----------------------------------------------------------------------

class Guards : public ShellTest {
protected:
    void SetUp() override {
        // The override replaces the base version, so it has to be called explicitly, and first,
        // because the business file is set up on top of it.
        ShellTest::SetUp();
        UseBusinessFile(QStringLiteral("0001"), 2026);
        gShnatMas = QStringLiteral("2026");
    }
};

TEST_F(Guards, IndexMustHoldAnAccountOfTheKind) {
    PutLkh({});
    CheckIndexHasKind(1);
    EXPECT_TRUE(gCancelAction);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא קיים אינדכס ספקים/קבלני משנה\r\nנא קלוט קודם ספקים/קבלני משנה באינדכס"));

    CloseSharedFiles();
    // Groups 3 and 500 belong to kind 0 and none of the three lies in 501 to 900, the range of
    // kind 1. The same index is therefore refused for kind 1 and accepted for kind 0.
    PutLkh({3, 500, 1200});
    CheckIndexHasKind(1);
    EXPECT_TRUE(gCancelAction);
    EXPECT_EQ(ui.beeps, 1);   // no beep for an index without the kind
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא נמצאו ספקים/קבלני משנה באינדכס\r\nנא קלוט קודם ספקים/קבלני משנה באינדכס"));
    CheckIndexHasKind(0);
    // gCancelAction was still true from the refusal before, so this shows that a passing check
    // resets it.
    EXPECT_FALSE(gCancelAction);
}

// Each range is probed at its edges: kind 0 up to 500, kind 1 from 501 to 900, kind 2 from 901 to
// 950, kind 3 from 951 to 999, kind 5 from 1001. Group 1000 lies between the last two and is
// refused by both.
TEST_F(Guards, GroupRangesOfTheKinds) {
    struct Case {
        int group, kind;
        bool in;
    } cases[] = {{0, 0, true},    {500, 0, true},  {501, 0, false}, {501, 1, true},  {900, 1, true},
                 {901, 2, true},  {950, 2, true},  {951, 3, true},  {999, 3, true},  {1000, 3, false},
                 {1000, 5, false}, {1001, 5, true}, {-1, 4, true},  {77, 6, false}};
    for (const Case& c : cases) {
        gRecLkh.group = std::int16_t(c.group);
        gLakoachKind = c.kind;
        IsLakoachOfKind();
        EXPECT_EQ(gResultOk, c.in) << c.group << " kind " << c.kind;
    }
}

// The sum need not be exact: 50 and 49.6 make 99.6 and pass, while 50 and 49 make 99 and are
// refused. A single partner is refused even with 100 and gives a count of 0, and a share without a
// name is refused although the sum is right.
TEST_F(Guards, PartnersMustSumToAHundred) {
    struct Case {
        QList<QPair<const char*, const char*>> partners;
        bool refused;
        int count;
    } cases[] = {
        {{{"א", "33.33"}, {"ב", "33.33"}, {"ג", "33.34"}}, false, 3},
        {{{"א", "50"}, {"ב", "49"}}, true, 2},
        {{{"א", "100"}}, true, 0},
        {{{"א", "50"}, {"ב", "49.6"}}, false, 2},
        {{{"", "50"}, {"ב", "50"}}, true, 2},
    };
    int shown = 0;
    RegisterWindow(QStringLiteral("frmShootafim"), [&] { ++shown; });
    int expectedShown = 0;
    for (const Case& c : cases) {
        // Starts every case from an empty record; otherwise the third partner of the first case
        // would still be counted in the second.
        gRecHgdrWin = Zeroed<RecHgdrWin>();
        for (int i = 0; i < 10; ++i) {
            gRecHgdrWin.partnerName[i].clear();
            gRecHgdrWin.partnerShare[i].clear();
        }
        for (int i = 0; i < c.partners.size(); ++i) {
            gRecHgdrWin.partnerName[i].set(QString::fromUtf8(c.partners[i].first));
            gRecHgdrWin.partnerShare[i].set(QString::fromLatin1(c.partners[i].second));
        }
        CheckShootafim();
        EXPECT_EQ(gCancelAction, c.refused) << c.partners.size();
        EXPECT_EQ(gPartnerCount, c.count) << c.partners.size();
        // Each refusal opens the partners window once, so the five cases end with three openings.
        if (c.refused) ++expectedShown;
    }
    EXPECT_EQ(shown, expectedShown);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("התיק הנוכחי מוגדר כשותפות\r\n")));
}

TEST_F(Guards, RemindersFlaggedForEnteringTheFile) {
    gTikFolder = QStringLiteral("C:\\kem_win\\0001");
    int shown = 0;
    GetShellHandlers().ShowTizkorot = [&] { ++shown; };

    // No reminders file: nothing.
    CheckTizkorotOnEntry();
    // The call sets the path even when no file exists: the folder, then tz, the business number
    // 0001 and the tax year 2026. The steps below write to this path, so this first call has to
    // come before them.
    EXPECT_EQ(gTizkorotPath, QStringLiteral("C:\\kem_win\\0001\\tz\\tz00012026.txt"));
    EXPECT_EQ(shown, 0);

    drive.writeFile(gTizkorotPath, "reminder\r\n");
    // A text without a flags record: no message.
    CheckTizkorotOnEntry();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(ui.shown.isEmpty());

    // A record under another key, placed first in the file, so the search has to go past it. Both
    // records set flag 0, but only the one keyed \000 sets flag 3, which shows whose flags were
    // taken.
    RecHdsh other = Zeroed<RecHdsh>();
    other.key.set(QStringLiteral("\\999"));
    other.flags[0] = 1;
    RecHdsh mine = Zeroed<RecHdsh>();
    mine.key.set(QStringLiteral("\\000"));
    mine.flags[0] = 1;
    mine.flags[3] = 1;
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\tz\\tz00012026.hdsh"), Bytes(other) + Bytes(mine));
    CheckTizkorotOnEntry();
    EXPECT_TRUE(gTizkorotMonths[0]);
    EXPECT_TRUE(gTizkorotMonths[3]);
    // Set in neither record, so the months are copied one by one and not all switched on.
    EXPECT_FALSE(gTizkorotMonths[4]);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("קיימות תזכורות לשנת המס הנוכחית.")));
}

// ---- Entry checks and the year switch ------------------------------------------------

class EntryChecks : public ShellTest {
protected:
    // The callbacks count into members of the fixture. Googletest builds a new fixture object for
    // each test, so both counters start at zero.
    void SetUp() override {
        ShellTest::SetUp();
        UseBusinessFile(QStringLiteral("0001"), 2026);
        RegisterWindow(QStringLiteral("frmBdkKBZ"), [this] { ++kbz; });
        RegisterWindow(QStringLiteral("frmPeraonKupa"), [this] { ++kupa; });
    }
    int kbz = 0, kupa = 0;
};

// The first digit asks for the frmBdkKBZ check, the second for frmPeraonKupa. With "11" only the
// first window opens, and gKupaCheckNext notes that the second is still due; with "01" the second
// opens at once.
TEST_F(EntryChecks, BdkFlagsChooseTheChecks) {
    struct Case {
        const char* bdk;  // nullptr: no file
        int kbz, kupa;
        bool next;
    } cases[] = {{nullptr, 0, 0, false}, {"", 0, 0, false}, {"00", 0, 0, false},
                 {"10", 1, 0, false},    {"11", 1, 0, true}, {"01", 0, 1, false}};
    const QString bdk = Tik(QStringLiteral("0001"), QStringLiteral("bdk"));
    for (const Case& c : cases) {
        // Counters and flag keep their values between cases, so they are reset before each one.
        kbz = kupa = 0;
        gKupaCheckNext = false;
        // Removed first, because the null case needs the file to be absent, which is not the same
        // as the empty file of the next case.
        DeleteFile(bdk);
        if (c.bdk) drive.writeFile(bdk, QByteArray(c.bdk));
        RunBdkChecks(false);
        EXPECT_EQ(kbz, c.kbz) << (c.bdk ? c.bdk : "none");
        EXPECT_EQ(kupa, c.kupa) << (c.bdk ? c.bdk : "none");
        EXPECT_EQ(gKupaCheckNext, c.next) << (c.bdk ? c.bdk : "none");
    }
    // The empty file stays empty; a missing one was created as "00".
    drive.writeFile(bdk, QByteArray());
    RunBdkChecks(false);
    EXPECT_EQ(drive.readFile(bdk), QByteArray());
    DeleteFile(bdk);
    RunBdkChecks(false);
    EXPECT_TRUE(drive.readFile(bdk).startsWith("00"));
}

// The stem is the four-digit business number followed by two digits of the year, so going from
// 2026 to 2025 turns 000126 into 000125 in both the numfl file and gTikStem.
TEST_F(EntryChecks, SwitchToTheYearBeforeStoresTheStemAndWarns) {
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    PutNumfl(QStringLiteral("000126"));
    // This flag would open the frmBdkKBZ check in the computer's own year, so the zero count at
    // the end means something.
    drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("bdk")), "10");
    MDIRashi w;
    // Fatal on failure, since the switch below is only meaningful once the lock has been obtained.
    ASSERT_EQ(LockNumfl(), 0);
    CloseAllFiles();
    // The switch does not choose the year itself: number, text and previous year are set together
    // beforehand, and all files are closed.
    gShnatMasNum = 2025;
    gShnatMas = QStringLiteral("2025");
    gShnatMasPrev = QStringLiteral("2024");
    SwitchTaxYear();
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\numfl")).left(6), QByteArray("000125"));
    EXPECT_EQ(gTikStem, QStringLiteral("000125"));
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("מס' תיק במערכת 0001,  שנת מס 2025")));
    // The test writes none of these itself; they have to exist under the new year's stem once the
    // switch is done.
    for (const char* f : {"000125.klt", "000125.ind", "000125.mam", "000125.lkh", "000125m.hgdr_WIN"})
        EXPECT_TRUE(FileExists(Tik(QStringLiteral("0001"), QString::fromLatin1(f)))) << f;
    EXPECT_TRUE(shownTexts().join('\n').contains(QStringLiteral("הינך נמצא בתיק בשנת מס 2025")));
    EXPECT_EQ(kbz, 0);   // another year than the computer's: no checks
    EXPECT_TRUE(gNumflFile.isOpen());
}

} // namespace

namespace kem {
namespace {

// A child window opens in a frame that carries its title-bar buttons, its
// size and the place it chose.
TEST_F(MainMenus, ChildWindowFrameKeepsTheWindowsButtonsSizeAndPlace) {
    MDIRashi w;
    w.resize(1400, 900);
    w.show();
    struct Case {
        bool minimise, maximise;
        QPoint at;
        QSize size;
    };
    for (const Case& c : {Case{false, false, QPoint(0, 0), QSize(786, 356)}, Case{true, false, QPoint(40, 30), QSize(500, 300)}}) {
        // Created without a parent; closing it deletes it, so the test must not use the pointer
        // after close().
        auto* child = new QWidget;
        child->setAttribute(Qt::WA_DeleteOnClose);
        // Buttons, size and place are set before the window is handed over, because the frame
        // takes them from the child at that moment.
        SetTitleButtons(child, c.minimise, c.maximise);
        child->resize(c.size);
        child->move(c.at);
        w.ShowChildWindow(child);
        auto* frame = qobject_cast<QMdiSubWindow*>(child->parentWidget());
        // Fatal, because the checks below go through this pointer, and the cast gives null if the
        // child was not put into a sub-window.
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->windowFlags().testFlag(Qt::WindowMinimizeButtonHint), c.minimise);
        EXPECT_EQ(frame->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), c.maximise);
        EXPECT_TRUE(frame->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // The place is read from the frame and the size from the child: the child lies inside the
        // frame, so its own position no longer tells where the window stands.
        EXPECT_EQ(frame->pos(), c.at);
        EXPECT_EQ(child->size(), c.size);
        child->close();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace kem
