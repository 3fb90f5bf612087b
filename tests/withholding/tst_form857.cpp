// Form 857 confirmations to suppliers and the representative's confirmation
// on offsetting the tax withheld by customers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "platform/VsGrid.h"
#include "vat/VatFixture.h"
#include "withholding/Form857.h"
#include "withholding/Frm857.h"
#include "withholding/frmIshoorNL.h"

using namespace kem;
using namespace kem::test;

namespace {

// The base classes are built before this constructor's body runs, so the body can already use what
// VatFixture provides. Tests that open a window keep one order: accounts, gMakorKind,
// OpenFileNikooiMakor, any records, and the window last.
class Form857Test : public ::testing::Test, public VatFixture {
protected:
    Form857Test() {
        gRecHkm.TikNikoiim.set(QStringLiteral("123456782"));
        gRecHkm.Pshooma = 1;
        gHkmFile.open(TikFolder() + QStringLiteral("0001.hkm"), int(sizeof(RecHkm)));
        gHkmFile.write(1, gRecHkm);
        std::memset(&gRecLgo, ' ', sizeof gRecLgo);
        // The blanks of memset suit text fields, but a number made of 0x20 bytes is not 0, so
        // number1 is cleared separately.
        gRecLgo.number1 = 0;
        journal({{1, 1, 117, 17}});
    }
    // Adds the account through customer() and then patches its record with the identity number,
    // cut and offset mark. The default mark is a blank, which is distinct from both "0" and "1".
    // The returned number is what AppendKlk and lkh() take.
    int account(int group, const QString& name, const QString& id, const QString& dealer, int cut = 0,
                const QString& mark = QStringLiteral(" ")) {
        const int n = customer(group, dealer, QStringLiteral("0"), QStringLiteral("3"), name);
        changeLkh(n, [&](RecLkh& r) {
            r.idNumber.set(id);
            r.cut = std::int16_t(cut);
            r.offsetMark.set(mark);
        });
        return n;
    }
};

} // namespace

TEST_F(Form857Test, RangesAreCheckedAndCorrected) {
    for (int i = 0; i < 8; ++i) account(600, QStringLiteral("ספק"), QStringLiteral("000000018"), QString());
    gMakorKind = 2;
    OpenFileNikooiMakor();
    Owned w(Frm857::Show857());
    w->box("txtFromNumberKM")->setText(QStringLiteral("7"));
    w->box("txtToNumberKM")->setText(QStringLiteral("5"));
    w->cmdIshur_Click();
    EXPECT_TRUE(messages().last().endsWith(QStringLiteral("ממספר ספק עד מספר ספק\r\nאסור שהמספר הראשון יהיה גדול מהשני")));
    w->box("txtFromNumberKM")->setText(QStringLiteral("0"));
    // From 0 is below the range: the click prints nothing and puts 1 into the box, so the next
    // click gets past the supplier check.
    w->cmdIshur_Click();
    EXPECT_TRUE(messages().last().endsWith(QStringLiteral("מספר ספק צ.ל. בין 1 ל 8")));
    EXPECT_EQ(w->box("txtFromNumberKM")->text(), QStringLiteral("1"));
    w->box("txtToNumberKM")->setText(QStringLiteral("8"));
    w->box("txtFromHatach")->setText(QStringLiteral("-1"));
    w->box("txtToHatach")->setText(QStringLiteral("120"));
    // Both ends are wrong here, and one click corrects both: -1 becomes 0 and 120 becomes 99.
    w->cmdIshur_Click();
    EXPECT_TRUE(messages().last().endsWith(QStringLiteral("מספר חתך צ.ל. בין 0 ל 99")));
    EXPECT_EQ(w->box("txtToHatach")->text(), QStringLiteral("99"));
    EXPECT_EQ(w->box("txtFromHatach")->text(), QStringLiteral("0"));
    // A corrected range is not printed at once; it waits for another click.
    EXPECT_TRUE(printed().isEmpty());
}

TEST_F(Form857Test, EachSupplierWithPaymentsGetsALetterAfterTheIdentifiersAreChecked) {
    const int small = account(600, QStringLiteral("ספק קטן"), QStringLiteral("000000018"), QString());
    const int one = account(600, QStringLiteral("ספק אחד"), QStringLiteral("000000018"), QString());
    const int company = account(600, QStringLiteral("חברה בע\"מ"), QStringLiteral("123456789"), QStringLiteral("000000018"));
    gMakorKind = 2;
    OpenFileNikooiMakor();
    AppendKlk(1, small, 0.4, 0);
    AppendKlk(1, one, 1.5, 0.2);
    AppendKlk(1, company, 100, 5);
    {
        // The company is checked on its (invalid) company number: nothing prints.
        Owned w(Frm857::Show857());
        w->cmdIshur_Click();
        EXPECT_TRUE(messages().last().startsWith(QStringLiteral("בתיק ספק מספר %1").arg(company)));
        EXPECT_TRUE(messages().last().contains(QStringLiteral("שיופיעו בטופס 857")));
        // The supplier with a valid number gets no letter either, so all identifiers are checked
        // before the first letter is printed.
        EXPECT_TRUE(printed().isEmpty());
    }
    // By the Israeli check digit (weights 1 and 2 in turn, the digits of each product added)
    // 123456789 sums to 47 and fails, while 513456780 sums to 40, a multiple of ten, and passes.
    changeLkh(company, [](RecLkh& r) {
        r.idNumber.set(QStringLiteral("513456780"));
        r.withholdingType.set(QStringLiteral("02"));
    });
    Owned w(Frm857::Show857());
    w->cmdIshur_Click();
    const QStringList p = printed();
    EXPECT_FALSE(p.contains(QStringLiteral("ספק קטן")));
    EXPECT_TRUE(p.contains(QStringLiteral("ספק אחד")));
    EXPECT_TRUE(p.contains(QStringLiteral("2")));
    EXPECT_EQ(p.count(QStringLiteral("במקום טופס 0806, 0857")), 2);
    EXPECT_EQ(p.count(QStringLiteral("מקבלי עמלת ביטוח.")), 1); // the company's type; the other has none
}

TEST_F(Form857Test, TheRepresentativeConfirmationKeepsItsMarksInTheCustomerRecords) {
    const int a = account(100, QStringLiteral("לקוח א"), QString(), QString());
    // This account starts with "0": it gets a row in the grid, but its tax of 50 stays out of the
    // total of 100.
    const int b = account(100, QStringLiteral("לקוח ב"), QString(), QString(), 0, QStringLiteral("0"));
    const int idle = account(100, QStringLiteral("לקוח ללא"), QString(), QString());
    gMakorKind = 1;
    OpenFileNikooiMakor();
    AppendKlk(2, a, 1000, 100);
    AppendKlk(3, b, 500, 50);
    AppendKlk(13, idle, 500, 50); // month 13: no part
    Owned w(frmIshoorNL::ShowIshoorNL());
    // Opening the window is enough to turn the blank mark into "1" in the stored record, before
    // any click. The idle account has no record in a month that counts, so it keeps its blank.
    EXPECT_EQ(lkh(a).offsetMark.str(), QStringLiteral("1"));
    EXPECT_EQ(lkh(idle).offsetMark.str(), QStringLiteral(" "));
    EXPECT_EQ(w->grid()->Rows(), 3 + 2);
    EXPECT_DOUBLE_EQ(w->taxTotal(), 100);
    // The order matters: cancelling all after cmdSimunIshoor and before the save takes the first
    // account from "1" to "0".
    w->cmdSimunIshoor_Click();
    w->cmdBitulAll_Click();
    w->cmdShmira_Click();
    EXPECT_EQ(lkh(a).offsetMark.str(), QStringLiteral("0"));
    EXPECT_EQ(lkh(b).offsetMark.str(), QStringLiteral("0"));
    w->cmdPrint_Click();
    const QStringList p = printed();
    EXPECT_TRUE(p.join(QString()).contains(QStringLiteral("בסך 0 ש\"ח")));
    EXPECT_FALSE(p.contains(QStringLiteral("לקוח א")));
    EXPECT_TRUE(p.contains(QStringLiteral("רשימת הניכויים")));
}

TEST_F(Form857Test, TheLetterAndTheAppendixStateOneTotal) {
    const int a = account(100, QStringLiteral("לקוח א"), QString(), QString(), 0, QStringLiteral("1"));
    const int b = account(100, QStringLiteral("לקוח ב"), QString(), QString(), 0, QStringLiteral("1"));
    gMakorKind = 1;
    OpenFileNikooiMakor();
    // 1234.5 and -34.5 make 1200: the negative record is netted, not skipped. The letter writes
    // the sum without decimals and the appendix with two, so both forms are looked for.
    AppendKlk(2, a, 1000, 1234.5);
    AppendKlk(2, b, 200, -34.5); // a correction: negative tax
    Owned w(frmIshoorNL::ShowIshoorNL());
    w->cmdPrint_Click();
    // The letter's lines end between words, wherever the font breaks them.
    const QString letter = printed().join(QChar(' '));
    EXPECT_TRUE(letter.contains(QStringLiteral("בסך 1,200 ש\"ח")));
    EXPECT_TRUE(printed().contains(QStringLiteral("1,200.00")));
    EXPECT_DOUBLE_EQ(w->taxTotal(), 1200);
}

TEST_F(Form857Test, TheLetterRoundsHalfToEvenAndTheVersionChangesItsWords) {
    const QStringList one = IshoorWords(false, 1234.5);
    ASSERT_EQ(one.size(), 71);
    // A tie goes to the even neighbour: 1234.5 gives 1,234 and 1235.5 gives 1,236. Rounding ties
    // up would give 1,235 for the first. Just above the tie, 1234.51 does go up to 1,235.
    EXPECT_EQ(one[11], QStringLiteral("1,234 "));
    EXPECT_EQ(one[0], QStringLiteral("הריני "));
    const QStringList many = IshoorWords(true, 1235.5);
    EXPECT_EQ(many[11], QStringLiteral("1,236 "));
    EXPECT_EQ(many[0], QStringLiteral("הרינו "));
    EXPECT_EQ(many[27], QStringLiteral("משרדנו "));
    EXPECT_EQ(many[44], QStringLiteral("אישורנו "));
    EXPECT_EQ(IshoorWords(false, 1234.51)[11], QStringLiteral("1,235 "));
}

TEST_F(Form857Test, APartnershipsTaxIsDividedSoThatTheSharesAddUp) {
    gBusinessKind = QStringLiteral("3");
    const char* const shares[3] = {"33.33", "33.33", "33.34"};
    for (int i = 0; i < 3; ++i) {
        gRecHgdrWin.partnerName[i].set(QStringLiteral("שותף %1").arg(i + 1));
        gRecHgdrWin.partnerShare[i].set(QString::fromLatin1(shares[i]));
    }
    const int a = account(100, QStringLiteral("לקוח א"), QString(), QString(), 0, QStringLiteral("1"));
    gMakorKind = 1;
    OpenFileNikooiMakor();
    // Tax 10 at 33.33, 33.33 and 33.34 per cent gives 3.333, 3.333 and 3.334. All three round to
    // 3.33 and add up to 9.99, so one partner takes the missing 0.01: one 3.34 and two 3.33.
    AppendKlk(2, a, 100, 10);
    Owned w(frmIshoorNL::ShowIshoorNL());
    w->cmdPrint_Click();
    const QStringList p = printed();
    EXPECT_TRUE(p.contains(QStringLiteral("חלוקת מס במקור לשותפים")));
    EXPECT_TRUE(p.contains(QStringLiteral("3.34")));
    EXPECT_EQ(p.count(QStringLiteral("3.33")), 2);
}
