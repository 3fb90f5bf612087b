// The issuing window: its set-up per kind, the customer of a document and the
// header controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>

#include "HafakaFixture.h"
#include "support/WindowGeometry.h"
#include "issuing/mdlHafaka.h"
#include "masterdata/frmIL.h"
#include "platform/VbKeys.h"
#include "shared/custbalance.h"
#include "shared/kltfiles.h"

using namespace kem;
using namespace kem::test;

namespace {

using Hafaka = HafakaFixture;

// Delivers a focus event straight to the widget, so its focus handling runs without the window
// being active. The application's real keyboard focus does not move, so a test must send the in or
// out event it needs itself.
void Focus(QWidget* w, bool in) {
    QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut);
    QApplication::sendEvent(w, &e);
}

// Sends a press and then a release, both handled before the call returns, so results can be
// checked on the next line. The text argument is what a key would type. Enter is sent with "\r",
// while function keys leave it empty.
void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// ---- Set-up per kind ----------------------------------------------------------------

struct KindLayout {
    // The pair passed to open(). The sub-kind is 0 except for kinds 10 and 12, whose layout
    // depends on it.
    int kind, sub;
    int lineRows;       // grid rows of the lines grid, 0 hidden
    int paymentRows;    // grid rows of the payments grid, 0 hidden
    // Expected visibility, in this order: the label lblNitkabel(0), the withholding box, the two
    // "for" fields, and the new-customer button.
    bool letters, withholding, forFields, newCustomer;
    const char16_t* codeCaption;
    // Number of entries expected in the structure list, which is already filled while the list
    // itself is still hidden.
    int structures;
};

// Opens one window per table row and compares what is visible before a customer is chosen. A new
// kind or sub-kind needs its own row here.
TEST_F(Hafaka, EachKindLaysOutItsGridsTotalsAndCaptions) {
    const KindLayout cases[] = {
        {1, 0, 10, 0, false, false, true, true, u"קוד לקוח", 2},
        {2, 0, 7, 10, true, true, true, true, u"קוד לקוח", 3},
        {3, 0, 0, 10, false, true, true, true, u"קוד לקוח", 3},
        {5, 0, 0, 10, false, true, true, true, u"קוד לקוח", 3},
        {4, 0, 10, 0, false, false, true, true, u"קוד לקוח", 2},
        {11, 0, 10, 0, false, false, true, true, u"קוד לקוח", 2},
        {10, 1, 0, 10, false, false, false, false, u"קוד בנק", 1},
        {10, 2, 0, 10, false, false, false, false, u"קוד בנק", 1},
        {10, 3, 0, 10, false, false, false, false, u"קוד ח.כ.א.", 1},
        {10, 4, 0, 10, false, false, true, true, u"קוד לקוח", 1},
        {12, 1, 7, 10, true, false, true, true, u"קוד לקוח", 2},
    };
    for (const KindLayout& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << "/" << c.sub);
        open(c.kind, c.sub);
        VsGrid* lines = window->linesGrid();
        VsGrid* pays = window->paymentsGrid();
        EXPECT_EQ(!lines->isHidden(), c.lineRows > 0);
        if (c.lineRows) {
            EXPECT_EQ(lines->Rows(), c.lineRows);
            // Numbering starts at grid row 2, so the last number is two less than the row count:
            // 10 rows carry 1 to 8, and 7 rows carry 1 to 5.
            EXPECT_EQ(lines->TextMatrix(2, 0), QStringLiteral("1"));
            EXPECT_EQ(lines->TextMatrix(c.lineRows - 1, 0), QString::number(c.lineRows - 2));
        }
        // Kind 12 shows the lines grid but not this total, so the grid's visibility alone does not
        // decide it.
        EXPECT_EQ(shown("lblSchoomLelo"), c.lineRows > 0 && c.kind != 12);
        EXPECT_EQ(!pays->isHidden(), c.paymentRows > 0);
        if (c.paymentRows) {
            EXPECT_EQ(pays->Rows(), c.paymentRows);
        }
        EXPECT_EQ(shown("lblNitkabel(0)"), c.letters);
        EXPECT_EQ(shown("txtMasbamakor"), c.withholding);
        EXPECT_EQ(shown("txtAvur1"), c.forFields);
        EXPECT_EQ(shown("lblAvur2"), c.forFields);
        EXPECT_EQ(shown("cmdLakuaHadash"), c.newCustomer);
        EXPECT_EQ(text("lbl1Kod"), QString::fromUtf16(c.codeCaption));
        EXPECT_EQ(child<QComboBox>("cboMivneMismach")->count(), c.structures);
        // The list stays hidden until a customer is chosen, although its entries are counted just
        // above.
        EXPECT_TRUE(child<QComboBox>("cboMivneMismach")->isHidden());
        // Nothing can be typed before a customer is chosen.
        EXPECT_FALSE(child<QLineEdit>("txtAvur1")->isEnabled());
        EXPECT_FALSE(lines->isEnabled());
        EXPECT_FALSE(pays->isEnabled());
        // Each window is closed and deleted before the next one opens. Closing resets shared state
        // such as the caller's name and the voucher sub-kind, which would otherwise carry over
        // into the next case.
        window->close();
        delete window.data();
    }
}

// Opens two documents with dates on either side of a rate change: July 2013 must show 18% and
// March 2013 must show 17%. The date is set before open() because the caption is checked right
// after the window opens.
TEST_F(Hafaka, TaxInvoiceReceiptOpensWithItsRowsTitleNumberAndTheMonthsVat) {
    gShnatMasNum = 2013;
    gToday = QStringLiteral("15072013");
    open(2);
    QString letters;
    // The word is spread over five labels with one letter each, so it is joined in index order
    // before the comparison.
    for (int i = 0; i < 5; ++i) letters += child<QLabel>(QString("lblNitkabel(%1)").arg(i).toLatin1())->text();
    EXPECT_EQ(letters, QStringLiteral("נתקבל"));
    EXPECT_EQ(text("lblShamMismach"), QStringLiteral("חשבונית מס/קבלה"));
    EXPECT_EQ(text("lblMisparMismach"), QStringLiteral("מספר 1000"));
    EXPECT_EQ(text("lblDate"), QStringLiteral("15/07/2013"));
    EXPECT_EQ(text("lblAhoozMam"), QStringLiteral("מע\"מ 18%"));
    EXPECT_EQ(gTodayDate, QStringLiteral("15072013"));
    // The same day in two forms: gToday holds day, month, year as text, and todayNumber() gives
    // year, month, day as a number, so 15072013 becomes 20130715.
    EXPECT_EQ(window->todayNumber(), 20130715);
    EXPECT_EQ(gHafakaKindSaved[0], 2);
    EXPECT_EQ(gCallerFormName, QStringLiteral("frmHafaka"));
    EXPECT_TRUE(gHirFile.isOpen() && gKdrFile.isOpen());
    EXPECT_EQ(link.disabled, 1);
    EXPECT_FALSE(link.sizeMenu);
    VsGrid* pays = window->paymentsGrid();
    EXPECT_EQ(pays->ColComboList(0), PaymentMeansItems().join('|'));
    EXPECT_EQ(window->linesGrid()->Cols(), 16);
    EXPECT_EQ(pays->Cols(), 14);
    window->close();
    delete window.data();

    gToday = QStringLiteral("15032013");
    open(4);
    EXPECT_EQ(text("lblAhoozMam"), QStringLiteral("מע\"מ 17%"));
    // Kind 2 had this file open. After that window is closed, a kind 4 window leaves it closed.
    EXPECT_FALSE(gHirFile.isOpen());
}

// The deposit code and name are set before open(), because the voucher's rows and captions are
// expected to carry them as soon as the window is up.
TEST_F(Hafaka, VouchersAndOptionsChangeTheLayout) {
    gKodPikadon = 41;
    gKodPikadonName = QStringLiteral("פקדון");
    open(12, 1);
    VsGrid* lines = window->linesGrid();
    // The code, heading and quantity are filled in on every line row from 2 down, not just on the
    // first.
    for (int r = 2; r < lines->Rows(); ++r) {
        EXPECT_EQ(lines->TextMatrix(r, lines->ColIndex("kodhachnasa")), QStringLiteral("41"));
        EXPECT_EQ(lines->TextMatrix(r, lines->ColIndex("koteretpm")), QStringLiteral("תשלום פקדון"));
        EXPECT_EQ(lines->TextMatrix(r, lines->ColIndex("kodpm")), QStringLiteral("1"));
    }
    EXPECT_TRUE(lines->ColHidden(lines->ColIndex("schoomlelomam")));
    EXPECT_FALSE(window->paymentsGrid()->ColHidden(window->paymentsGrid()->ColIndex("misparlk")));
    EXPECT_EQ(text("lblSchoomKollel1"), QStringLiteral("סה\"כ הפקדון"));
    EXPECT_EQ(text("lblSachTakbul1"), QStringLiteral("סה\"כ תשלום"));
    EXPECT_EQ(text("lblShamMismach"), QStringLiteral("שובר תשלום פקדון"));
    window->close();
    delete window.data();
    EXPECT_EQ(gShovarKind, 0) << "the sub-kind ends with its window";

    // Options are set before the window opens, since the catalogue column and the file-number
    // field are checked as part of the initial layout.
    SetOption(HgdrFlag::chkNoKatalogi, true);
    SetOption(HgdrFlag::chkTikHozlap, true);
    open(4);
    lines = window->linesGrid();
    EXPECT_TRUE(lines->ColHidden(lines->ColIndex("katalogi")));
    EXPECT_TRUE(shown("txtTikHozlap"));
    // The option makes the field visible, but it stays disabled because no customer has been
    // chosen yet.
    EXPECT_FALSE(child<QLineEdit>("txtTikHozlap")->isEnabled());
}

// Closing must undo what opening did: the menus are enabled once, the caller's name is emptied,
// and no current window remains registered.
TEST_F(Hafaka, ClosingGivesTheMenusBack) {
    open(3);
    window->close();
    EXPECT_EQ(link.enabled, 1);
    EXPECT_GE(link.back, 1);
    EXPECT_TRUE(gCallerFormName.isEmpty());
    EXPECT_EQ(frmHafaka::current(), nullptr);
}

TEST_F(Hafaka, TheKindChooserRunsTheMenuItemOfARow) {
    QStringList ran;
    // The runner records the item's name instead of opening anything, so the test sees which menu
    // item a row leads to.
    SetMenuItemRunner([&](const QString& item) {
        ran << item;
        return true;
    });
    open(4);
    window->cmdChooseMismach_Click();
    EXPECT_TRUE(shown("Fra2"));
    VsGrid* list = child<VsGrid>("vsChooseMismach");
    EXPECT_EQ(list->Rows(), 17);
    // The text is padded to a fixed width of 31 characters, hence the separate check of the
    // trimmed caption.
    EXPECT_EQ(list->TextMatrix(3, 0).size(), 31);
    EXPECT_EQ(list->TextMatrix(3, 0).trimmed(), QStringLiteral("שובר הפקדת שיקים לבנק"));
    // Two moves are needed to see both halves of the highlight: row 9 turns green, and row 4,
    // highlighted before it, returns to its pale yellow.
    window->vsChooseMismach_MouseMove(4);
    window->vsChooseMismach_MouseMove(9);
    EXPECT_EQ(list->Cell(CellProp::BackColor, 9, 0).value<QColor>(), QColor(0, 255, 0));
    EXPECT_EQ(list->Cell(CellProp::BackColor, 4, 0).value<QColor>(), QColor(255, 255, 192));
    // Row 16 is the last of the 17 rows and leaves the chooser without running anything. Row 10
    // then runs its menu item, although the chooser was already hidden by the first click.
    window->vsChooseMismach_Click(16);
    EXPECT_FALSE(shown("Fra2"));
    EXPECT_TRUE(ran.isEmpty());
    window->vsChooseMismach_Click(10);
    EXPECT_EQ(ran, QStringList{QStringLiteral("mnuShovarHZ")});
    EXPECT_EQ(frmHafaka::current(), nullptr) << "the window closes before the new kind opens";
}

// ---- The customer of a document ------------------------------------------------------

TEST_F(Hafaka, ChoosingACustomerShowsItsDetailsAndOpensEntry) {
    RecLkh r = Account(QStringLiteral("K7"), QStringLiteral("לוי"), 5);
    // A number with a correct check digit keeps the identity check silent, which the final
    // expectation of no messages relies on.
    r.dealerNumber.set(WithCheckDigit(QStringLiteral("51234567")));
    r.feeTerm.set(QStringLiteral("שכ\"ט"));
    r.feeParameter.set(QStringLiteral("10"));
    r.lastPayType = 2;
    r.lastPayBank = 12;
    const std::int32_t n = add(r);
    open(4);
    choose(n, 4);
    // The second argument of choose() comes back as the sort column of the customer chooser.
    EXPECT_EQ(gChooseSortCol, 4);
    EXPECT_EQ(gDocLakoach, n);
    EXPECT_EQ(text("lblKod"), QStringLiteral("K7"));
    EXPECT_EQ(text("lblMisparLakoah"), QString::number(n));
    EXPECT_EQ(text("lblTown"), r.town.str());
    EXPECT_EQ(text("lblMikud"), QStringLiteral("3100000"));
    EXPECT_EQ(text("lblOM"), r.dealerNumber.trimmed());
    EXPECT_EQ(text("lblNameIzkoor"), QStringLiteral("שכ\"ט"));
    EXPECT_EQ(window->lastPayment().bank, 12);
    EXPECT_TRUE(child<QLineEdit>("txtAvur1")->isEnabled());
    EXPECT_TRUE(window->linesGrid()->isEnabled());
    // A kind 4 document has no payments grid, so choosing a customer enables the lines grid and
    // leaves this one disabled.
    EXPECT_FALSE(window->paymentsGrid()->isEnabled());
    EXPECT_TRUE(shown("cboMivneMismach"));
    EXPECT_TRUE(ui.shown.isEmpty());
}

// A customer is chosen first, so the test shows that leaving the chooser empty-handed clears the
// earlier choice instead of keeping it.
TEST_F(Hafaka, AChooserClosedWithoutAChoiceLeavesNoCustomer) {
    const std::int32_t n = addCustomer();
    open(4);
    choose(n);
    // The handler must be registered before the click, because the dialog opens and ends inside
    // that call.
    modals.expect(QStringLiteral("frmChooseCust"), [](QDialog* d) { d->reject(); });
    window->CustomerCaption_Click(4);
    EXPECT_EQ(gDocLakoach, 0);
    EXPECT_TRUE(text("lblKod").isEmpty());
    EXPECT_FALSE(child<QLineEdit>("txtAvur1")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdShmor")->isEnabled());
}

TEST_F(Hafaka, AnInvalidDealerNumberShowsTheCheckAndOpensTheCard) {
    RecLkh r = Account(QStringLiteral("K1"), QStringLiteral("כהן"), 5);
    QString bad = WithCheckDigit(QStringLiteral("51234567"));
    // Raising the last of the nine digits by one, with 9 wrapping to 0, leaves the first eight
    // digits alone and so always gives a wrong check digit.
    bad[8] = QChar('0' + (bad[8].digitValue() + 1) % 10);
    r.dealerNumber.set(bad);
    const std::int32_t n = add(r);
    open(4);
    chooseNext(n);
    bool cardShown = false;
    const QString good = WithCheckDigit(QStringLiteral("51234567"));
    // This runs while the card is open, inside the click below. The flag is true for a card opened
    // from the check and must be false again once the choice is finished.
    modals.expect(QStringLiteral("frmIL"), [&](QDialog* d) {
        cardShown = true;
        EXPECT_EQ(gLkhRecNo, n);
        EXPECT_TRUE(gAddNewMode);
        // The user corrects the number in the card.
        RecLkh fixed;
        // The whole record is read first and written back with one field changed, so the
        // customer's other details survive. The choice must then use the stored record and not a
        // copy taken before the card opened, or the old number would be displayed.
        gLkhFile.read(n, fixed);
        fixed.dealerNumber.set(good);
        gLkhFile.write(n, fixed);
        d->accept();
    });
    window->CustomerCaption_Click(0);
    EXPECT_TRUE(cardShown);
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_TRUE(ui.shown.front().text.contains(QStringLiteral("ספרת הביקורת"))) << ui.shown.front().text.toStdString();
    EXPECT_FALSE(gAddNewMode);
    EXPECT_EQ(text("lblOM"), good) << "the corrected number is shown and the choice goes on";
    EXPECT_EQ(text("lblKod"), QStringLiteral("K1"));
}

// The two years sit on either side of the limit with the same customer and option. In 2011 the
// number passes without a message, and in 2012 it brings one message and the card.
TEST_F(Hafaka, OptionThirtySevenSkipsTheCheckOnlyUpToTwentyEleven) {
    RecLkh r = Account(QStringLiteral("K1"), QStringLiteral("כהן"), 5);
    r.dealerNumber.set(QStringLiteral("123456789"));
    const std::int32_t n = add(r);
    SetOption(HgdrFlag::chkOmTz, true);
    gShnatMasNum = 2011;
    open(4);
    choose(n);
    EXPECT_TRUE(ui.shown.isEmpty()) << "no check in 2011";
    EXPECT_EQ(text("lblKod"), QStringLiteral("K1"));
    window->close();
    delete window.data();

    gShnatMasNum = 2012;
    open(4);
    chooseNext(n);
    // The card is left without a correction. Just one message is expected, so the check is not
    // repeated after the card closes.
    modals.expect(QStringLiteral("frmIL"), [](QDialog* d) { d->reject(); });
    window->CustomerCaption_Click(0);
    EXPECT_EQ(ui.shown.size(), 1) << "the check runs in 2012";
    // The number was left wrong in the card: the choice goes on with it.
    EXPECT_EQ(text("lblKod"), QStringLiteral("K1"));
}

TEST_F(Hafaka, NoNumbersAskWhetherToUpdateThem) {
    RecLkh r = Account(QStringLiteral("K1"), QStringLiteral("כהן"), 5);
    // Nines in one number and zeros in the other both count as not filled in, which brings the
    // question about missing numbers and not the check-digit message.
    r.dealerNumber.set(QStringLiteral("999999999"));
    r.idNumber.set(QStringLiteral("000000000"));
    const std::int32_t n = add(r);
    open(4);
    // The answer is queued before choose(), since the question is asked and answered within that
    // call.
    ui.answer(kMsgNo);
    choose(n);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא קבעת מספר עוסק מורשה וגם לא ת.ז.")));
    EXPECT_EQ(ui.shown.front().defaultButton, 0);
    EXPECT_EQ(text("lblKod"), QStringLiteral("K1")) << "No goes on without the numbers";

    // Yes opens the card; numbers left as nines end the choice.
    chooseNext(n);
    // Here the card is opened by a Yes and left unchanged. Unlike a number with a wrong check
    // digit, which the choice accepts after the card, numbers still missing end the choice and
    // leave the entry fields disabled.
    modals.expect(QStringLiteral("frmIL"), [](QDialog* d) { d->reject(); });
    ui.answer(kMsgYes);
    window->CustomerCaption_Click(0);
    EXPECT_TRUE(text("lblKod").isEmpty());
    EXPECT_FALSE(child<QLineEdit>("txtAvur1")->isEnabled());
}

TEST_F(Hafaka, TheConsentQuestionComesForReceiptKindsOnly) {
    const std::int32_t n = addCustomer();
    // With the option on, kind 4 chooses the customer silently, while kind 5 asks first. A No
    // there leaves no customer chosen.
    SetOption(HgdrFlag::ComputerisedDocsOn, true);
    open(4);
    choose(n);
    EXPECT_TRUE(ui.shown.isEmpty()) << "a tax invoice does not ask";
    window->close();
    delete window.data();

    open(5);
    ui.answer(kMsgNo);
    choose(n);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("הלקוח לא אישר עדיין")));
    // The default button is 1 here, as in the clearing question, where the question about missing
    // numbers has 0.
    EXPECT_EQ(ui.shown.front().defaultButton, 1);
    EXPECT_TRUE(text("lblKod").isEmpty()) << "No ends the choice";
}

TEST_F(Hafaka, DepositVouchersChooseABankAndOfferTheCashBox) {
    RecLkh bank = Account(QStringLiteral("B1"), QStringLiteral("בנק"), 910);
    const std::int32_t n = add(bank);
    int kupa = 0;
    // The registered callback just counts, so control returns at once and the window can be
    // checked as the cash box would find it: hidden.
    RegisterWindow(QStringLiteral("frmPeraonKupa"), [&] { ++kupa; });
    open(10, 1);
    choose(n);
    // Deposit vouchers choose from the banks and not from the customers, so the kind of account
    // sought changes with the document.
    EXPECT_EQ(gLakoachKind, kKindBanks);
    EXPECT_TRUE(ui.shown.isEmpty()) << "no identity check for a deposit";
    EXPECT_EQ(kupa, 1);
    EXPECT_EQ(gKupaMode, 1);
    EXPECT_TRUE(window->isHidden()) << "the cash box runs over the hidden window";
    EXPECT_TRUE(window->suppressAvurCopy());
    EXPECT_TRUE(window->paymentsGrid()->isEnabled());
}

// The records are laid out so that record 1 belongs to someone else, record 2 is closed, and 3 and
// 4 are open. The first match is therefore record 3, and the two open ones still open the window
// just once.
TEST_F(Hafaka, OpenItemsOfATaxInvoiceReceiptAreOfferedOnce) {
    const std::int32_t n = addCustomer();
    const std::int32_t other = addCustomer(QStringLiteral("אחר"));
    // Transaction accounts: another customer's, a closed one, two open ones.
    for (auto [cust, closed] : {std::pair{other, "0"}, {n, "1"}, {n, "0"}, {n, "0"}}) {
        RecMismachHead h{};
        h.Customer = std::int16_t(cust);
        h.Closed.set(QString::fromLatin1(closed));
        RecordFile hir;
        hir.open(gMismachPath + "hir", 1024);
        hir.append(h);
    }
    // An open receipt for the same customer is there to show that a kind 2 document offers the
    // transaction accounts and leaves this one alone.
    RecKabalaHead k{};
    k.Customer = std::int16_t(n);
    k.Closed.set("0");
    RecordFile kdr;
    kdr.open(gMismachPath + "kdr", 1024);
    kdr.append(k);
    kdr.close();
    QStringList opened;
    RegisterWindow("frmPeraonIska", [&] { opened << "frmPeraonIska"; });
    RegisterWindow("frmPeraonKbz", [&] { opened << "frmPeraonKbz"; });
    open(2);
    choose(n);
    EXPECT_EQ(opened, QStringList{"frmPeraonIska"});
    EXPECT_EQ(gPeraonFound[0], -1);
    EXPECT_EQ(gPeraonFound[1], -1);
    EXPECT_EQ(gPeraonFirstRecord, 3);
    // The first open record is also written into the customer's own record.
    EXPECT_EQ(record(n).openIska, 3);
    EXPECT_FALSE(window->suppressAvurCopy());
}

// ---- The balance ----------------------------------------------------------------------

struct BalanceFile {
    // Appends one journal line and brings gKltCount up to the file's new length. The journal must
    // have been opened with OpenFileKlt() beforehand.
    void klt(std::int16_t lakoach, const char* mark, double amount) {
        RecKlt k{};
        k.misparlk = lakoach;
        k.dbcr.set(QString::fromUtf8(mark));
        k.schoomkollelmam = amount;
        gKltFile.append(k);
        gKltCount = gKltFile.count();
    }
    // Appends one movement. The paying and redeeming marks stay zeroed, so a test that needs
    // either of them builds its record by hand.
    void tna(std::int16_t lakoach, int source, double amount, bool transferred, int code = 0) {
        RecTna t{};
        t.Customer = lakoach;
        t.SourceKind = std::int16_t(source);
        t.Amount = amount;
        t.IncomeCode = std::int16_t(code);
        t.Transferred.set(transferred ? "1" : "0");
        gTnaFile.append(t);
    }
};

TEST_F(Hafaka, TheBalanceCountsEveryJournalLineAndEveryUntransferredMovement) {
    // The balance carried in the record is not used: the journal's own lines
    // give it, chained or not, permanent or draft.
    const std::int32_t n = addCustomer(QStringLiteral("כהן"), 555);
    OpenFileKlt();
    BalanceFile f;
    f.klt(std::int16_t(n), "ח", 1000);  // permanent
    // This line adds 200 to the expected balance: the side comes from the letter and not from the
    // minus sign. The "ז" line after it takes 50 off.
    f.klt(std::int16_t(n), "ח", -200);  // drafts from record 2
    f.klt(std::int16_t(n), "ז", 50);
    f.klt(std::int16_t(n + 1), "ח", 70);
    gFirstDraftRecord = 2;
    // An old movement never transferred, behind one already transferred.
    f.tna(std::int16_t(n), 4, 117, false);
    // Already transferred, so it is left out of the balance; the untransferred movement of the
    // same kind on the next line takes off 100.
    f.tna(std::int16_t(n), 3, 300, true);
    f.tna(std::int16_t(n), 3, 100, false);
    f.tna(std::int16_t(n), 111, 500, false);  // delivery notes do not count
    f.tna(std::int16_t(n), 2, 40, false);     // a tax invoice/receipt line that pays nothing
    f.tna(std::int16_t(n + 1), 1, 900, false);
    // The journal gives 1000 + 200 - 50 = 1150, and the movements add 117 and take off 100, which
    // makes 1167. The other customer's 70 and 900 do not enter.
    EXPECT_DOUBLE_EQ(CustomerBalance(n), 1000 + 200 - 50 + 117 - 100);

    // With this option the kind 2 line of 40 also counts, as a credit, bringing the balance to
    // 1127. The option is switched off again so that the window below shows 1,167.
    SetOption(HgdrFlag::chkBitulHiuvHK, true);
    EXPECT_DOUBLE_EQ(CustomerBalance(n), 1000 + 200 - 50 + 117 - 100 - 40);
    SetOption(HgdrFlag::chkBitulHiuvHK, false);

    open(4);
    choose(n);
    EXPECT_EQ(text("lblItraCust"), QStringLiteral("1,167.00"));
    EXPECT_EQ(text("lblDbCr"), QStringLiteral("ח"));
    EXPECT_EQ(child<QLabel>("lblDbCr")->palette().color(QPalette::Window), QColor(255, 0, 0));

    // With a credit balance (a tax credit note of -2,000) the letter is "ז"
    // on white.
    f.tna(std::int16_t(n), 9, -2000, false);
    // Choosing the same customer again recalculates the balance, which picks up the movement just
    // appended.
    choose(n);
    EXPECT_EQ(text("lblItraCust"), QStringLiteral("833.00"));
    EXPECT_EQ(text("lblDbCr"), QStringLiteral("ז"));
    EXPECT_EQ(child<QLabel>("lblDbCr")->palette().color(QPalette::Window), QColor(255, 255, 255));
}

TEST_F(Hafaka, TaxInvoiceReceiptMovementsCountWhenTheyPayOrPostToADeposit) {
    const std::int32_t n = addCustomer();
    // Income code 7 leads to account 30, the same as the deposit account. That is why the 100
    // counts although it pays nothing, while the 60 under code 8 does not.
    gKddToInd[7] = 30;
    gSysAccPikadon = 30;
    BalanceFile f;
    f.tna(std::int16_t(n), 2, 100, false, 7);  // posts to the deposit account
    f.tna(std::int16_t(n), 2, 60, false, 8);   // pays nothing
    RecTna paying{};
    paying.Customer = std::int16_t(n);
    paying.SourceKind = 2;
    paying.Amount = 25;
    paying.PaysIska.set("1");
    gTnaFile.append(paying);
    RecTna redeems{};
    redeems.Customer = std::int16_t(n);
    redeems.SourceKind = 10;
    redeems.Amount = 5;
    redeems.RedeemsKbz.set("1");
    gTnaFile.append(redeems);
    f.tna(std::int16_t(n), 10, 70, false);     // a receipt-part payment that redeems nothing
    // The two kind 2 movements that count are credits of 100 and 25, and the redeeming kind 10
    // movement is a debit of 5, giving -120. The 60 and the 70 are left out.
    EXPECT_DOUBLE_EQ(CustomerBalance(n), -100 - 25 + 5);
}

// ---- Header controls ------------------------------------------------------------------

TEST_F(Hafaka, StructuresChangeTheForCaptionsAndTheExecutionOfficeFields) {
    const std::int32_t n = addCustomer();
    open(2);
    choose(n);
    auto* list = child<QComboBox>("cboMivneMismach");
    auto* avur1 = child<QLineEdit>("txtAvur1");
    // The text marks whether a change of structure empties the field: it survives the move to
    // structure 1 and is gone after the return to 0.
    avur1->setText("x");
    list->setCurrentIndex(1);
    EXPECT_EQ(gMismachStructure, 1);
    EXPECT_EQ(text("lblAvur1"), QStringLiteral("פרטי לקוחות שונים"));
    EXPECT_EQ(text("lblAvur2"), QStringLiteral("המשך פרטי לקוחות שונים"));
    EXPECT_EQ(avur1->text(), "x");
    list->setCurrentIndex(2);
    EXPECT_EQ(gMismachStructure, 2);
    EXPECT_EQ(text("lblAvur1"), QStringLiteral("פרטי החייב"));
    EXPECT_TRUE(shown("cboLishkatHozlap"));
    EXPECT_TRUE(shown("txtTikHozlap"));
    EXPECT_EQ(child<QComboBox>("cboLishkatHozlap")->count(), 26);
    list->setCurrentIndex(0);
    EXPECT_EQ(gMismachStructure, 0);
    EXPECT_TRUE(avur1->text().isEmpty()) << "the regular structure always empties the 'for' lines";
    EXPECT_FALSE(shown("cboLishkatHozlap"));
    EXPECT_FALSE(shown("txtTikHozlap"));
}

TEST_F(Hafaka, VariousCustomersSwitchTheStructureWhenTheForLineIsEntered) {
    const std::int32_t n = add(Account(QStringLiteral("שונים"), QStringLiteral("לקוחות שונים"), 5));
    ui.answer(kMsgNo);  // no numbers: go on
    open(4);
    choose(n);
    // Entering the field is what is tested: this account's document moves to structure 1 without
    // the user touching the list.
    Focus(child<QLineEdit>("txtAvur1"), true);
    EXPECT_EQ(gMismachStructure, 1);
    EXPECT_EQ(text("lblAvur1"), QStringLiteral("פרטי לקוחות שונים"));
}

TEST_F(Hafaka, ClearingAsksThenEmptiesTheDocumentAndTheRate) {
    const std::int32_t n = addCustomer();
    open(2);
    choose(n);
    VsGrid* lines = window->linesGrid();
    VsGrid* pays = window->paymentsGrid();
    lines->setTextMatrix(2, lines->ColIndex("pratim"), "שורה");
    pays->setTextMatrix(3, pays->ColIndex("schoomtakbul"), "100");
    child<QLineEdit>("txtAvur1")->setText("עבור");
    // The document's rate is set apart from the month's rate in gVatRate[1], so it can be seen to
    // be renewed. After the Yes, the 17 is replaced by the 18 set below, and the caption follows.
    gVatRate[0] = 17;
    ui.answer(kMsgNo);
    window->cmdBitul_Click();
    EXPECT_EQ(ui.shown.back().defaultButton, 1);
    EXPECT_EQ(text("lblKod"), QStringLiteral("K1")) << "No changes nothing";
    gVatRate[1] = 18;
    ui.answer(kMsgYes);
    window->cmdBitul_Click();
    EXPECT_TRUE(text("lblKod").isEmpty());
    EXPECT_TRUE(lines->TextMatrix(2, lines->ColIndex("pratim")).isEmpty());
    // The line number is back in its column after clearing, so the grid is emptied of its contents
    // but keeps its numbered rows.
    EXPECT_EQ(lines->TextMatrix(2, 0), QStringLiteral("1"));
    EXPECT_TRUE(pays->TextMatrix(3, pays->ColIndex("schoomtakbul")).isEmpty());
    EXPECT_TRUE(child<QLineEdit>("txtAvur1")->text().isEmpty());
    EXPECT_EQ(gDocLakoach, 0);
    EXPECT_EQ(gVatRate[0], 18);
    EXPECT_EQ(text("lblAhoozMam"), QStringLiteral("מע\"מ 18%"));
}

TEST_F(Hafaka, CtrlF7OffersSeventeenPercentForTheDocument) {
    const std::int32_t n = addCustomer();
    gShnatMasNum = 2025;
    gToday = QStringLiteral("15072025");
    open(4);
    choose(n);
    auto* avur1 = child<QLineEdit>("txtAvur1");
    // The modifiers must match exactly: Shift added to Ctrl+F7 brings no question. No answer is
    // queued before this key, so none is expected.
    SendKey(avur1, Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ui.shown.isEmpty()) << "Ctrl+Shift+F7 does nothing";
    ui.answer(kMsgYes);
    SendKey(avur1, Qt::Key_F7, Qt::ControlModifier);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(gVatRate[0], 17);
    // The change is confined to the document's own rate; the month's rate stays at 18, and
    // clearing the document goes back to it.
    EXPECT_EQ(gVatRate[1], 18);
    EXPECT_EQ(text("lblAhoozMam"), QStringLiteral("מע\"מ 17%"));
}

TEST_F(Hafaka, EnterInTheForLineOfAReceiptOffersTheLastPayment) {
    RecLkh r = Account(QStringLiteral("K1"), QStringLiteral("כהן"), 5);
    r.dealerNumber.set(WithCheckDigit(QStringLiteral("51234567")));
    // Type 9 is displayed with the same text as type 2, so the payment row below must show the
    // caption beginning with 2.
    r.lastPayType = 9;
    r.lastPayBank = 12;
    r.lastPayBranch = 345;
    r.lastPayAccount.set("678");
    const std::int32_t n = add(r);
    SetOption(HgdrFlag::chkCopyPertitakbul, true);
    open(3);
    choose(n);
    auto* avur1 = child<QLineEdit>("txtAvur1");
    SendKey(avur1, Qt::Key_Return, Qt::NoModifier, "\r");
    VsGrid* pays = window->paymentsGrid();
    EXPECT_EQ(pays->TextMatrix(3, 0), QStringLiteral("2-המחאה"));
    EXPECT_EQ(pays->TextMatrix(3, pays->ColIndex("misparbank")), "12");
    EXPECT_EQ(pays->TextMatrix(3, pays->ColIndex("misparsnif")), "345");
    EXPECT_EQ(pays->TextMatrix(3, pays->ColIndex("misparheshbon")), "678");
    EXPECT_EQ(pays->Row(), 3);
    // Bank, branch and account come from the last payment, so the cursor goes to the cheque
    // number, which is left for the user. Row 3 is the first payment row.
    EXPECT_EQ(pays->Col(), pays->ColIndex("misparcheck"));
    EXPECT_EQ(window->paymentToStore().branch, 345);

    // With the first row already holding a means, the cursor goes to its start.
    SendKey(avur1, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(pays->Col(), 0);
}

// The first focus-out fills the description in row 2, the first document line. Text typed in the
// field later does not replace what is already there.
TEST_F(Hafaka, LeavingTheForLineCopiesItIntoTheFirstLineOnce) {
    const std::int32_t n = addCustomer();
    open(4);
    choose(n);
    auto* avur1 = child<QLineEdit>("txtAvur1");
    VsGrid* lines = window->linesGrid();
    const int pratim = lines->ColIndex("pratim");
    avur1->setText("ייעוץ");
    Focus(avur1, false);
    EXPECT_EQ(lines->TextMatrix(2, pratim), QStringLiteral("ייעוץ"));
    avur1->setText("אחר");
    Focus(avur1, false);
    EXPECT_EQ(lines->TextMatrix(2, pratim), QStringLiteral("ייעוץ"));
}

TEST_F(Hafaka, TheForLabelAndTheBalanceLabelOpenTheirWindows) {
    int avur = 0, kartis = 0;
    RegisterWindow("frmAvur", [&] {
        ++avur;
        EXPECT_EQ(gAvurFromHafaka, -1);
    });
    RegisterWindow("frmShowKartis_LK", [&] { ++kartis; });
    const std::int32_t n = addCustomer();
    open(4);
    // With no customer, the "for" label answers with a message and opens nothing. The balance
    // label also opens nothing.
    window->lblAvur1_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("נא בחר קודם לקוח"));
    window->lblItraCust_Click();
    EXPECT_EQ(kartis, 0);
    choose(n);
    window->lblAvur1_Click();
    EXPECT_EQ(avur, 1);
    window->lblItraCust_Click();
    EXPECT_EQ(kartis, 1);
    EXPECT_EQ(gChosenLakoach, n);
    EXPECT_TRUE(window->suppressAvurCopy());
}

TEST_F(Hafaka, TheNewCustomerButtonOpensAnEmptyCardAndChoosesNothing) {
    addCustomer();
    open(4);
    modals.expect(QStringLiteral("frmIL"), [](QDialog* d) {
        // The card opens on the record number just past the last customer. The flag is false here,
        // unlike the card opened for an existing customer by the identity check.
        EXPECT_EQ(gLkhRecNo, gLkhCount + 1);
        EXPECT_FALSE(gAddNewMode);
        d->reject();
    });
    window->cmdLakuaHadash_Click();
    EXPECT_EQ(gDocLakoach, 0);
    EXPECT_TRUE(text("lblKod").isEmpty());
}

// The withholding box takes an amount as it is typed: a thousands separator
// is refused (a text holding one would end its number there), and the tax
// withheld counts in the total received and in the balance the receipt
// leaves, as its movement will.
TEST_F(Hafaka, WithholdingCountsInTheTotalAndTheBalance) {
    const std::int32_t n = addCustomer();
    open(3);
    choose(n);
    VsGrid* pays = window->paymentsGrid();
    const int amount = pays->ColIndex("schoomtakbul");
    pays->setTextMatrix(3, amount, "500");
    pays->setTextMatrix(4, amount, "400");
    auto* box = child<QLineEdit>("txtMasbamakor");
    // Characters are sent one at a time because the separator is refused during typing. The key
    // code is unknown, so the text alone decides what is entered.
    for (const QChar c : QStringLiteral("1,000.00")) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &down);
    }
    EXPECT_EQ(box->text(), QStringLiteral("1000.00"));
    window->PrintSikumTakbul();
    // The payments of 500 and 400 and the 1000 withheld make 1900. The customer starts with no
    // balance, so the same amount appears as a credit.
    EXPECT_EQ(text("lblSachTakbul"), QStringLiteral("1,900.00"));
    EXPECT_DOUBLE_EQ(window->paymentsTotal(), 1900);
    EXPECT_EQ(text("lblItraCust"), QStringLiteral("1,900.00"));
    EXPECT_EQ(text("lblDbCr"), QStringLiteral("ז"));
    // setText() does not pass through the typing filter, so the comma gets in. The number is then
    // read as 1, and the total is 500 + 400 + 1 = 901.
    box->setText(QStringLiteral("1,000.00"));
    window->PrintSikumTakbul();
    EXPECT_EQ(text("lblSachTakbul"), QStringLiteral("901.00")) << "the comma ends the number";
}

TEST_F(Hafaka, ActivationEnablesSavingAndThePrintReturnRenewsTheCustomer) {
    const std::int32_t n = addCustomer();
    RecMismachHead h{};
    h.Customer = std::int16_t(n);
    h.Closed.set("0");
    RecordFile hir;
    hir.open(gMismachPath + "hir", 1024);
    hir.append(h);
    hir.close();
    int offered = 0;
    RegisterWindow("frmPeraonIska", [&] { ++offered; });
    open(2);
    EXPECT_TRUE(child<QPushButton>("cmdShmor")->isEnabled()) << "the window is active as it opens";
    // Disabled by hand, because the button is already enabled after opening and the call below
    // would otherwise show no change.
    child<QPushButton>("cmdShmor")->setEnabled(false);
    // Opening the window may already have counted, so the test compares with the count before the
    // call and not with a fixed number.
    const int hidden = link.hide;
    window->Form_Activate();
    EXPECT_TRUE(child<QPushButton>("cmdShmor")->isEnabled());
    EXPECT_EQ(link.hide, hidden + 1);
    choose(n);
    EXPECT_EQ(offered, 1);
    auto* avur1 = child<QLineEdit>("txtAvur1");
    avur1->setText("x");
    // The field is filled and disabled so that the return from printing must both empty it and
    // enable it again.
    avur1->setEnabled(false);
    window->AfterPrintReturn();
    EXPECT_EQ(offered, 2) << "the customer's open items are offered again";
    EXPECT_TRUE(avur1->isEnabled());
    EXPECT_TRUE(avur1->text().isEmpty());
}

// Plain functions are tested here without the fixture, so no window needs to be opened.
TEST(HafakaRules, ListsAndCaptions) {
    EXPECT_EQ(VatRateCaption(16.5), QStringLiteral("מע\"מ 16.5%"));
    EXPECT_EQ(MivneMismachItems(10).size(), 1);
    EXPECT_EQ(MivneMismachItems(4).size(), 2);
    EXPECT_EQ(MivneMismachItems(5).last(), QStringLiteral("מבנה הוצל\"פ"));
    EXPECT_EQ(PaymentMeansText(9), QStringLiteral("2-המחאה"));
    EXPECT_EQ(PaymentMeansText(1), QStringLiteral("1-מזומן"));
    EXPECT_EQ(PaymentTypeOfText(QStringLiteral("3-כרטיס אשראי")), 3);
    // Five spaces are to be shared out: two go on the left and the odd one goes to the right,
    // making three.
    EXPECT_EQ(CentredIn("ab", 7), "  ab   ");
    // This rule asks whether a number was filled in and is not the check-digit test: nine digits
    // count unless they are all nines, and eight digits are too short.
    EXPECT_TRUE(IdNumberCounts("123456789"));
    EXPECT_FALSE(IdNumberCounts("999999999"));
    EXPECT_FALSE(IdNumberCounts("12345678"));
}

} // namespace

// No control of the window lies over another or out of it, for every kind
// (with a customer chosen but for the deposit vouchers, whose customer opens
// the cash box): the receipt's save button touched the kind chooser.
TEST_F(Hafaka, EveryKindShowsItsControlsApart) {
    const std::int32_t n = addCustomer();
    for (const auto& [kind, sub] : {std::pair{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {10, 1}, {10, 3}, {10, 4}, {12, 1}}) {
        // Kind and sub-kind are joined into one number for the trace: 10/3 appears as 103 and 2/0
        // as 20.
        SCOPED_TRACE(kind * 10 + sub);
        open(kind, sub);
        if (kind != 10) choose(n);
        window->show();
        // Pending show and layout events must be handled before the positions are read.
        QApplication::processEvents();
        EXPECT_TRUE(LaidOutWhole(window));
        // Buttons keep a gap a user sees between them.
        QList<QPushButton*> buttons;
        // Just the visible buttons placed directly on the window are compared, since geometry() is
        // relative to the parent and buttons inside a frame use other coordinates.
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->isVisibleTo(window) && b->parentWidget() == window) buttons << b;
        // Each pair is checked once, with the first button grown by 4 pixels on each side. A
        // button ending at pixel 99 grows to 103, so a neighbour starting at 103 fails and one
        // starting at 104 passes.
        for (int i = 0; i < buttons.size(); ++i)
            for (int j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(buttons[i]->geometry().adjusted(-4, -4, 4, 4).intersects(buttons[j]->geometry()))
                    << buttons[i]->objectName().toStdString() << " touches " << buttons[j]->objectName().toStdString();
        window->close();
        delete window.data();
    }
}
