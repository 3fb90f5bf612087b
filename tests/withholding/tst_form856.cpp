// Form 856: the window's sums and form-102 figures, the sender details, the
// file field by field, and the covering letter with the record printouts.
#include <map>

#include <gtest/gtest.h>

#include <cstdio>

#include <QFile>
#include <QLineEdit>

#include "platform/FileSystem.h"
#include "platform/GridTestUtil.h"
#include "platform/VsGrid.h"
#include "platform/WrittenFile.h"
#include "platform/cp1255.h"
#include "support/ScriptedModals.h"
#include "vat/VatFixture.h"
#include "withholding/Form856.h"
#include "withholding/frm856.h"

using namespace kem;
using namespace kem::test;

namespace {

// Each test starts from the same books: supplier a with 200.8 paid and 20 withheld, foreign
// supplier b with 500 and 50, supplier c with 1.2 and no tax, and a plain customer with 900 and
// 90. Of these, a and b get a record 60; c gets one after a test adds to his sums, and the
// customer gets none.
class Form856Test : public ::testing::Test, public VatFixture {
protected:
    Form856Test() {
        // The nine digits open record 60, and their last eight name the output file, so path() and
        // the expected prefix change with this value.
        gRecHkm.TikNikoiim.set(QStringLiteral("123456782"));
        gRecHkm.TikMasHachnasa.set(QStringLiteral("000000018"));
        gRecHkm.ShamHevra.set(QStringLiteral("עסק לדוגמה"));
        gRecHkm.Pshooma = 1;
        gRecHkm.Tel1.set(QStringLiteral("03-1234567"));
        gRecHkm.Email.set(QStringLiteral("office@example.com"));
        gHkmFile.open(TikFolder() + QStringLiteral("0001.hkm"), int(sizeof(RecHkm)));
        gHkmFile.write(1, gRecHkm);
        // One assessing office, whose name and code are too long together
        // for their field in record 60.
        QByteArray office(90, ' ');
        // CP1255 holds a Hebrew letter in one byte, so the nine bytes replaced here are nine bytes
        // again and the record stays 90 long. The closing 4 of the name is what the cut in record
        // 60 drops.
        office.replace(4, 9, ToCp1255(QStringLiteral("תל אביב 4")));
        office.replace(60, 2, "34");
        book.drive().writeFile(gRoot + QStringLiteral("pshooma"), office);
        a = supplier(QStringLiteral("ספק ראשון"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("000000018"));
        // Resident code 4 makes him foreign, and he has no dealer number: his record must carry
        // blanks there, not zeros.
        b = supplier(QStringLiteral("ספק מחו\"ל"), QStringLiteral("4"), QStringLiteral("1"), QString());
        c = supplier(QStringLiteral("ספק קטן"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("000000018"));
        customerNo = customer(100, QStringLiteral("300000001"));
        journal({
            {1, 2, 1170, 170, a, QStringLiteral("1"), QString(), QString()},
            {1, 2, 500, 0, c, QStringLiteral("2"), QString(), QString()},
        });
        // 1170 less its 170 VAT. The line must already be in the journal, since credit() rewrites
        // an existing record.
        credit(1, 1000); // a's balance in his favour
        credit(2, 500);  // c's, who is not reported
        gMakorKind = 2;
        gMakorMode = 2;
        OpenFileNikooiMakor();
        // Month, account, gross, tax withheld. The two fractions of .4 are deliberate: the yearly
        // sum of 200.8 rounds differently from its rounded months.
        AppendKlk(1, a, 100.4, 10);
        AppendKlk(2, a, 100.4, 10);
        AppendKlk(3, b, 500, 50);
        AppendKlk(3, c, 1.2, 0);
        AppendKlk(3, customerNo, 900, 90);
    }
    // Opens a customer in group 600 and fills in the details a reported supplier needs, then
    // returns the account number. A test that wants a refusal spoils one of these fields through
    // changeLkh.
    int supplier(const QString& name, const QString& resident, const QString& status, const QString& dealer) {
        const int n = customer(600, dealer, resident, status, name);
        changeLkh(n, [](RecLkh& r) {
            // Code 1 leads to the one office in the pshooma file; with "0" here the run stops and
            // names the supplier.
            r.pshooma.set(QStringLiteral("1"));
            r.withholdingType.set(QStringLiteral("02"));
            r.approvedWithholding.set(QStringLiteral("5"));
            r.street.set(QStringLiteral("הרצל"));
            r.houseNumber.set(QStringLiteral("12"));
            r.town.set(QStringLiteral("חיפה"));
            r.occupation.set(QStringLiteral("בנאי"));
        });
        return n;
    }
    // Journal line n becomes a credit ("ז") of its supplier.
    void credit(int n, double amount) {
        RecKlt r;
        // The record is read first so that the account and reference written by journal() survive;
        // just the side and the amount change.
        gKltFile.read(n, r);
        r.dbcr.set(QStringLiteral("ז"));
        r.schoomkollelmam = amount;
        gKltFile.write(n, r);
    }
    void fillSender() {
        // Saves the sender's details ahead of the window. Without them cmdOK_Click opens the
        // sender panel and makes no file.
        OpenFileFirma856();
        gRecFirma856.name.set(QStringLiteral("משרד רואי חשבון"));
        gRecFirma856.street.set(QStringLiteral("הרצל"));
        gRecFirma856.house.set(QStringLiteral("1"));
        gRecFirma856.town.set(QStringLiteral("חיפה"));
        gRecFirma856.contact.set(QStringLiteral("דנה 04-1234567"));
        gFirma856File.write(1, gRecFirma856);
    }
    // The withholding file number without its first digit, then the last three digits of the year
    // 2024.
    QString path() const { return TikFolder() + QStringLiteral("23456782.024"); }
    int a = 0, b = 0, c = 0, customerNo = 0;
};

} // namespace

TEST_F(Form856Test, TheFileHoldsABlankLineTheReportedSuppliersTheTotalsAndTwelveMonths) {
    fillSender();
    Owned w(frm856::Show856());
    w->cmdOK_Click();
    const QByteArray bytes = book.drive().readFile(path());
    ASSERT_FALSE(bytes.isEmpty()) << messages().join(QStringLiteral(" | ")).toStdString();
    QList<QByteArray> lines = bytes.split('\n');
    // The file ends in a line feed, so the split leaves one empty piece at the end, which is
    // dropped before counting.
    ASSERT_TRUE(lines.back().isEmpty());
    lines.removeLast();
    // A blank line, a and b, the totals record, and the twelve months.
    ASSERT_EQ(lines.size(), 1 + 2 + 1 + 12);
    for (const QByteArray& l : lines) {
        ASSERT_TRUE(l.endsWith('\r'));
        // 216 characters of record and the carriage return; the line feed went with the split.
        EXPECT_EQ(l.size(), 217);
    }
    EXPECT_EQ(lines[0], QByteArray(216, ' ') + '\r');
    for (QByteArray& l : lines) l.chop(1);
    const QString r1 = FromCp1255(lines[1]);
    EXPECT_EQ(r1.left(15), QStringLiteral("123456782962024"));
    EXPECT_EQ(r1.mid(15, 2), QStringLiteral("03"));           // resident 0, dealer kind 3
    EXPECT_EQ(r1.mid(17, 9), QStringLiteral("000000018"));
    EXPECT_EQ(r1.mid(26, 14), QStringLiteral("%1").arg(a, 14, 10, QChar('0')));
    // Names are stored with their letters in reverse order, so "ספק ראשון" is expected backwards
    // here and forwards in the printout below.
    EXPECT_EQ(r1.mid(40, 22).trimmed(), QStringLiteral("ןושאר קפס"));
    // The sum is rounded once, 200.8 to 201; rounding each month first would give 200.
    EXPECT_EQ(r1.mid(96, 11), QStringLiteral("00000000201")); // 100.4 + 100.4
    EXPECT_EQ(r1.mid(124, 8), QStringLiteral("00001000"));
    EXPECT_EQ(r1.mid(134, 12), QStringLiteral("תל אביב  34 "));  // the name cut, the code whole
    // The supplier's withholding type 02, then the record number 60.
    EXPECT_EQ(r1.right(4), QStringLiteral("0260"));
    const QString r2 = FromCp1255(lines[2]);
    EXPECT_EQ(r2.mid(15, 2), QStringLiteral("41"));           // foreign resident
    EXPECT_EQ(r2.mid(17, 9), QString(9, QChar(' ')));
    const QString r70 = FromCp1255(lines[3]);
    EXPECT_EQ(r70.right(2), QStringLiteral("70"));
    EXPECT_EQ(r70.mid(20, 1), QStringLiteral("2"));           // an individual
    EXPECT_EQ(r70.mid(21, 9), QStringLiteral("000000018"));
    // a's 1000 alone; adding the 500 of c, who has no record 60, would give 1500.
    EXPECT_EQ(r70.mid(52, 11), QStringLiteral("00000001000")); // c's balance is not reported
    // 03-1234567 loses its hyphen and is padded with a zero on the left to ten digits.
    EXPECT_EQ(r70.mid(63, 10), QStringLiteral("0031234567"));
    // Two six-digit fields, both reading 2, as many as the supplier records above.
    EXPECT_EQ(r70.mid(141, 12), QStringLiteral("000002000002"));
    EXPECT_EQ(r70.mid(203, 5), QStringLiteral("הקידב"));
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(FromCp1255(lines[3 + m]).mid(15, 2), QStringLiteral("%1").arg(m, 2, 10, QChar('0')));
    EXPECT_TRUE(messages().contains(QStringLiteral("בספרית C:\\kem_win\\0001\r\nנוצר קובץ בשם 23456782.024")));
    // The letter and the records, read back from the file.
    const QStringList p = printed();
    EXPECT_TRUE(p.contains(QStringLiteral("מכתב לואי")));
    EXPECT_TRUE(p.contains(QStringLiteral("א)    דיסקט - שם הקובץ 23456782.024")));
    EXPECT_TRUE(p.contains(QStringLiteral("מבנה תדפיס רשומה 60")));
    EXPECT_TRUE(p.contains(QStringLiteral("ספק ראשון")));
    EXPECT_TRUE(p.contains(QStringLiteral("מבנה תדפיס רשומה 80")));
}

// A supplier in credit (an invoice of 500 not paid) beside one in debit
// (paid 200 ahead of his invoice): record 60 of the first carries 500 as
// its credit balance, of the second 0, and record 70's total of the credit
// balances is their sum, 500 (not 500 - 200).
TEST_F(Form856Test, ASupplierInDebitAddsNothingToTheCreditBalances) {
    // The expected balances hold if these two lines stand in place of the constructor's journal,
    // so that credit(1, ...) below reaches a's new invoice.
    journal({
        {1, 2, 500, 0, a, QStringLiteral("1"), QString(), QString()},
        {2, 2, 200, 0, c, QStringLiteral("2"), QString(), QString()},
    });
    credit(1, 500);   // a's invoice; c's payment stays on his debit side
    // Gives c tax withheld, so he gets a record 60 and his debit balance can be seen there as
    // zero.
    AppendKlk(4, c, 300, 15);
    fillSender();
    Owned w(frm856::Show856());
    w->cmdOK_Click();
    const QByteArray bytes = book.drive().readFile(path());
    ASSERT_FALSE(bytes.isEmpty()) << messages().join(QStringLiteral(" | ")).toStdString();
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    ASSERT_EQ(lines.size(), 1 + 3 + 1 + 12);
    // Keyed by account, so the check does not depend on the order of the suppliers. A missing
    // account yields an empty string and fails the comparison.
    std::map<int, QString> credits;   // account: positions 125-132 of its record 60
    for (int i = 1; i <= 3; ++i) {
        const QString r = FromCp1255(lines[i].chopped(1));
        ASSERT_EQ(r.right(2), QStringLiteral("60"));
        credits[r.mid(26, 14).toInt()] = r.mid(124, 8);
    }
    EXPECT_EQ(credits[a], QStringLiteral("00000500"));
    EXPECT_EQ(credits[b], QStringLiteral("00000000"));
    EXPECT_EQ(credits[c], QStringLiteral("00000000")) << "a debit balance is no credit";
    const QString r70 = FromCp1255(lines[4].chopped(1));
    ASSERT_EQ(r70.right(2), QStringLiteral("70"));
    EXPECT_EQ(r70.mid(52, 11), QStringLiteral("00000000500"));
}

// The records printed beside the letter are read back from the file as it
// was written: another station user's file renamed over it while the
// window says it was made, or his lines written into it, are never printed
// as hers, and she is told.
TEST_F(Form856Test, TheRecordsPrintedAreThoseOfTheFileWrittenNeverAnotherUsersInItsPlace) {
    fillSender();
    // The host path lets the test change the file directly, outside the program's own file layer,
    // as another station would.
    const QString his = book.drive().host(QStringLiteral("C:\\his.024"));
    for (const bool renamed : {true, false}) {
        SCOPED_TRACE(renamed ? "renamed over" : "written into");
        QString line(216, QChar(' '));
        // Offset 40 is the supplier's name field and the last two characters are the record
        // number, so the line would pass for a genuine record 60.
        line.replace(40, 9, QStringLiteral("HIS-ENTRY"));
        line.replace(214, 2, QStringLiteral("60"));
        // Made anew in each round, because the rename in the first one takes it away.
        QFile f(his);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ToCp1255(line + QStringLiteral("\r\n")));
        f.close();
        ui.shown.clear();
        // While the window says the file was made.
        ui.whileShown = [&](const MsgBoxRequest& box) {
            if (!box.text.contains(QStringLiteral("נוצר קובץ בשם"))) return;
            const QByteArray target = QFile::encodeName(book.drive().host(path()));
            if (renamed) {
                // A rename puts a different file under the name, while the other branch keeps the
                // same file and changes its contents; a check that notices one may miss the other.
                ASSERT_EQ(::rename(QFile::encodeName(his).constData(), target.constData()), 0);
            } else {
                QFile in(his), out(QString::fromLocal8Bit(target));
                ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite | QIODevice::Truncate));
                out.write(in.readAll());
            }
        };
        Owned w(frm856::Show856());
        w->cmdOK_Click();
        // The lambda holds references to his and renamed, so it is removed before they go out of
        // scope.
        ui.whileShown = {};
        EXPECT_FALSE(printed().join(u' ').contains(QStringLiteral("HIS-ENTRY"))) << "his record printed as hers";
        // The same entry backwards, since names are turned round when printed from the file.
        EXPECT_FALSE(printed().join(u' ').contains(QStringLiteral("YRTNE-SIH")));
        EXPECT_FALSE(messages().filter(NotAsWrittenText(path())).isEmpty()) << messages().join(u'|').toStdString();
        QFile::remove(his);
    }
}

TEST_F(Form856Test, TheGridKeepsWholeNumbersAndBimonthlyYearsReportNoRecipientsInOddMonths) {
    gRecHgdrWin.withholding.set(QStringLiteral("1"));
    fillSender();
    Owned w(frm856::Show856());
    VsGrid* g = w->grid();
    // Row 2 is January, so a month stands in row month + 1. Halves go to the even number: 2.5
    // becomes 2 and 3.5 becomes 4. Text that is no number counts as 0.
    g->setTextMatrix(2, 1, QStringLiteral("2.5"));
    g->setTextMatrix(3, 1, QStringLiteral("3.5"));
    g->setTextMatrix(4, 2, QStringLiteral("abc"));
    g->setTextMatrix(4, 1, QStringLiteral("7"));
    w->cmdOK_Click();
    const Form102Year y = ReadForm102();
    EXPECT_EQ(y[1].recipients, 2);
    EXPECT_EQ(y[2].recipients, 4);
    EXPECT_EQ(y[3].payments, 0);
    const QList<QByteArray> lines = book.drive().readFile(path()).split('\n');
    // The stored figures keep January's 2, yet the file shows zero: the bimonthly setting blanks
    // odd months in the file, not in the saved form 102.
    EXPECT_EQ(lines[4].mid(17, 6), QByteArray("000000")); // January
    EXPECT_EQ(lines[5].mid(17, 6), QByteArray("000004")); // February
    EXPECT_EQ(lines[6].mid(17, 6), QByteArray("000000")); // March, typed 7
}

TEST_F(Form856Test, ASavedSenderWithItsRequiredDetailsIsAskedForAtEveryPress) {
    Owned w(frm856::Show856());
    // No sender has been saved in this test, so the press ends in the request and the open panel.
    w->cmdOK_Click();
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("יש צורך בעדכון פרטי השולח טופס 856 למס הכנסה")));
    EXPECT_TRUE(w->senderPanelShown());
    w->cmdOK_Click(); // a second press does not go past the check
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("יש צורך בעדכון פרטי השולח")));
    EXPECT_FALSE(FileExists(path()));
    w->senderBox(0)->setText(QStringLiteral("משרד"));
    w->senderBox(1)->setText(QStringLiteral("הרצל"));
    w->senderBox(2)->setText(QStringLiteral("1"));
    // Town and contact are still empty, so the save is refused.
    w->cmdShmor_Click();
    EXPECT_EQ(messages().last(), QStringLiteral("חובה למלא את שם השולח,כתובת,ישוב ופרטי איש הקשר"));
    w->senderBox(3)->setText(QStringLiteral("חיפה"));
    w->senderBox(4)->setText(QStringLiteral("123456789"));
    w->senderBox(9)->setText(QStringLiteral("דנה"));
    w->cmdShmor_Click();
    // Nine digits were typed into box 4 and the field keeps the first seven.
    EXPECT_EQ(gRecFirma856.text218.str(), QStringLiteral("1234567"));
    // No further press of cmdOK: a successful save goes on to make the file.
    EXPECT_TRUE(FileExists(path()));
}

TEST_F(Form856Test, ASupplierThatCannotBeReportedStopsTheRunBeforeAnyFileOrLetter) {
    fillSender();
    // A marker in place of an earlier output. Finding it unchanged after each refusal shows that
    // the checks come before the file is opened for writing.
    book.drive().writeFile(path(), QByteArray("the file of the last run\r\n"));
    changeLkh(a, [](RecLkh& r) { r.pshooma.set(QStringLiteral("0")); });
    {
        Owned w(frm856::Show856());
        w->cmdOK_Click();
    }
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("לספק/ק.משנה מספר %1 לא מוגדר קוד פקיד שומה").arg(a)));
    EXPECT_EQ(book.drive().readFile(path()), QByteArray("the file of the last run\r\n"));
    EXPECT_TRUE(printed().isEmpty());

    // A negative tax sum does not fit its field: refused, naming the supplier.
    changeLkh(a, [](RecLkh& r) { r.pshooma.set(QStringLiteral("1")); });
    // a's tax becomes 10 + 10 - 100 = -80, the figure named in the message.
    AppendKlk(4, a, 10, -100);
    Owned w(frm856::Show856());
    w->cmdOK_Click();
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("בספק/ק.משנה מספר %1 סכום המס שנוכה -80").arg(a)));
    EXPECT_EQ(book.drive().readFile(path()), QByteArray("the file of the last run\r\n"));

    // Nine zeros name no supplier for the authority: refused, naming him.
    AppendKlk(4, a, 10, 200);
    // The 200 just added brings his tax to 120, so the sum passes and the dealer number is what
    // stops the run.
    changeLkh(a, [](RecLkh& r) { r.dealerNumber.set(QStringLiteral("000000000")); });
    Owned again(frm856::Show856());
    again->cmdOK_Click();
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("בתיק ספק מספר %1").arg(a))) << messages().last().toStdString();
    EXPECT_EQ(book.drive().readFile(path()), QByteArray("the file of the last run\r\n"));
}

TEST_F(Form856Test, TheWindowWarnsOfMonthsWithWithholdingButNoReportedPayments) {
    Form102Year y{};
    // January has payments saved and is left out of the warning; the other months stay at zero.
    y[1].payments = 100;
    StoreForm102(y);
    Owned w(frm856::Show856());
    const QString warning = messages().first();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("נא שים לב!!")));
    EXPECT_FALSE(warning.contains(QStringLiteral("בחודש ינואר")));
    EXPECT_TRUE(warning.contains(QStringLiteral("בחודש פברואר קיים סכום ברוטו 100 שלא דווח בטופס 102")));
    // 500 + 1.2 + 900 = 1401.2, shown as 1401. The warning counts c and the customer too, though
    // neither gets a record 60.
    EXPECT_TRUE(warning.contains(QStringLiteral("בחודש מרץ קיים סכום ברוטו 1401 שלא דווח בטופס 102")));
    // A saved 0 beside saved payments shows the month's suppliers.
    EXPECT_EQ(w->grid()->TextMatrix(2, 1), QStringLiteral("1"));
}

TEST_F(Form856Test, ABusinessWithoutAnAssessingOfficeIsSentToItsDetails) {
    fillSender();
    gRecHkm.Pshooma = 0;
    // The record on disk is changed along with the one in memory, so reading it again still finds
    // no office.
    gHkmFile.write(1, gRecHkm);
    ScriptedModals modals;
    // The details window is closed without a change, so the office is still unset and no file may
    // appear.
    modals.expect(QStringLiteral("frmHKM"), [](QDialog*) {});
    Owned w(frm856::Show856());
    w->cmdOK_Click();
    EXPECT_TRUE(messages().contains(QStringLiteral("לא קבעת פקיד שומה לתיק הנוכחי\r\nיש להגדיר בעדכון פרטי התיק שבהגדרות רב שנתיות")))
        << messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(FileExists(path()));
}

// Typing the form-102 figures as a user does: Enter after each figure moves
// to the next cell of the month, then to the next month.
TEST_F(Form856Test, EnterInTheForm102GridMovesToTheNextCell) {
    fillSender();
    Owned w(frm856::Show856());
    // Shown, focused and given a turn of the event loop, so that the grid is ready for the keys
    // before the first one is sent.
    w->show();
    VsGrid* g = w->grid();
    g->setFocus();
    g->Select(2, 1);
    QApplication::processEvents();
    // Four figures fill columns 1 to 4 of January; the fifth shows that Enter in the last column
    // goes on to column 1 of February.
    const QStringList figures = {QStringLiteral("3"), QStringLiteral("1000"), QStringLiteral("50"), QStringLiteral("170"),
                                 QStringLiteral("4")};
    for (const QString& f : figures) {
        test::type(*g, f);
        test::press(*g, Qt::Key_Return, QStringLiteral("\r"));
    }
    EXPECT_EQ(g->TextMatrix(2, 1), QStringLiteral("3"));    // January: recipients
    EXPECT_EQ(g->ValueMatrix(2, 2), 1000);                 // payments
    EXPECT_EQ(g->ValueMatrix(2, 3), 50);                   // tax
    EXPECT_EQ(g->ValueMatrix(2, 4), 170);                  // VAT
    EXPECT_EQ(g->TextMatrix(3, 1), QStringLiteral("4"));    // February: recipients
}
