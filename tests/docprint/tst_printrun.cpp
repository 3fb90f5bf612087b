// The print run of issued documents: the range checks, the selection, the
// original and its copies, the header, body, totals, payments and pages.
#include "docprint/DocFixture.h"
#include "printengine/PdfOutput.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "masterdata/FormSupport.h"
#include "shared/optionflags.h"

using namespace kem;
using namespace kem::test;

namespace {

// Prints issued documents through the print run and checks what came out: the recorded items, the
// list of printed numbers, the messages shown and the marks left in the header file. A test first
// sets up the kind and its first number with hms, then the customer, then the documents, and
// finally calls print with kind, range and, where it matters, the number of copies. State carries
// over between jobs: printing an original marks its header, so the same document comes out as a
// copy next time, and the selection boxes and option records stay set until changed.
const QChar Q('"');
// Both captions are printed with a blank between the letters, and the searches compare with the
// text as printed, so the blanks belong here too.
const QString kOriginal = QStringLiteral("מ ק ו ר");
const QString kCopy = QStringLiteral("ה ע ת ק");

class PrintRun : public DocTest {
protected:
    // Tax invoices 1001.. of customer 1 with one line of 100 + 17 each.
    void invoices(int n, std::int32_t first = 1001) {
        // The documents fill the header file from record 1 on: invoices(3) gives numbers 1001,
        // 1002 and 1003 in records 1, 2 and 3.
        hms(4, first, 1);
        customer(1, QStringLiteral("לקוח ראשון"));
        for (int i = 0; i < n; ++i)
            linesDoc(4, first, first + i, 1, QStringLiteral("15032024"),
                     {{5, 100, 117, QStringLiteral("שירות")}});
    }
    // Takes the record number in the header file, not the document number: invoice 1003 of a
    // series that starts at 1001 is record 3. It opens the file for itself, so it shows what was
    // written to disk and not what the run holds in memory.
    RecMismachHead header(int kind, std::int32_t record) {
        RecordFile f;
        f.open(gMismachPath + QLatin1String(ExtsOf(kind).head), 1024);
        RecMismachHead h;
        f.read(record, h);
        return h;
    }
    QString headerMark(int kind, std::int32_t record) { return header(kind, record).PrintedOriginal.str(); }
    // Rewrites a header as another station (or the user of another window) would.
    template <class Change> void changeHeader(int kind, std::int32_t record, Change change) {
        // The record is read just before the change and written back whole, so the fields that the
        // callback leaves alone keep their stored values.
        RecordFile f;
        f.open(gMismachPath + QLatin1String(ExtsOf(kind).head), 1024);
        RecMismachHead h;
        f.read(record, h);
        change(h);
        f.write(record, h);
    }
};

TEST_F(PrintRun, FirstNumberOutsideTheIssuedRangeNamesTheRange) {
    invoices(20);
    // Twenty invoices fill 1001 to 1020, so the two numbers lie one step outside at either end.
    // Each must give exactly one message and print nothing.
    for (const char* from : {"1000", "1021"}) {
        ui.shown.clear();
        print(4, QString::fromLatin1(from).toInt(), 1030);
        ASSERT_EQ(ui.shown.size(), 1) << from;
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("ממספר 1001 עד מספר 1020"))) << ui.lastText().toStdString();
        EXPECT_TRUE(run.mPrintedNumbers.isEmpty());
    }
    ui.shown.clear();
    // Only the first number is held to the issued range. A last number that is too high is no
    // error: the run from 1015 to 1100 stops at 1020 after six documents.
    print(4, 1015, 1100);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(run.mPrintedNumbers, (QList<std::int32_t>{1015, 1016, 1017, 1018, 1019, 1020}));
    EXPECT_EQ(count(QStringLiteral("חשבונית מס מספר 1020")), 1);
    EXPECT_EQ(count(QStringLiteral("חשבונית מס מספר 1021")), 0);
}

TEST_F(PrintRun, TheWalkEndsAtTheKindsLastDocument) {
    invoices(3);
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        gHadpasaMode = mode;
        // The upper bound is the largest 32-bit number, so a walk that tried every number up to it
        // would not finish in reasonable time, and a counter stepping past it would overflow. The
        // run has to stop at the last document, 1003, in both modes.
        print(4, 1002, 2147483647);
        EXPECT_TRUE(ui.shown.isEmpty());
        EXPECT_EQ(run.mPrintedNumbers, (QList<std::int32_t>{1002, 1003}));
    }
}

TEST_F(PrintRun, ReversedRangesAreRefusedWithTheirMessage) {
    invoices(3);
    print(4, 1003, 1001);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("ממספר מסמך עד מספר מסמך")));
    EXPECT_EQ(ui.beeps, 1);
    ui.shown.clear();
    w.boxes.txtFromNumberCust = QStringLiteral("50");
    w.boxes.txtToNumberCust = QStringLiteral("10");
    // The document range is in order this time, so the one message can only be about the
    // customers, 50 to 10.
    print(4, 1001, 1003);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("ממספר לקוח עד מספר לקוח")));
    EXPECT_TRUE(run.mPrintedNumbers.isEmpty());
}

TEST_F(PrintRun, FirstPrintIsTheOriginalAndMarksTheHeader) {
    invoices(1);
    // Three copies of a one-page invoice make three pages: the original first and two copies after
    // it. The mark read from the header afterwards is what makes the second job print three copies
    // and no original.
    print(4, 1001, 1001, 3);
    EXPECT_EQ(count(kOriginal), 1);
    EXPECT_EQ(count(kCopy), 2);
    EXPECT_EQ(headerMark(4, 1), QStringLiteral("1"));
    // The original comes first, on page 1; every copy has its own page.
    EXPECT_EQ(itemsWith(kOriginal).front().Page, 1);
    EXPECT_EQ(pages(), 3);
    // Printed again: copies only.
    print(4, 1001, 1001, 3);
    EXPECT_EQ(count(kOriginal), 0);
    EXPECT_EQ(count(kCopy), 3);
}

TEST_F(PrintRun, TheOriginalMarkKeepsWhatAnotherStationWroteMeanwhile) {
    hms(1, 501);
    customer(1, QStringLiteral("לקוח ראשון"));
    linesDoc(1, 501, 501, 1, QStringLiteral("15032024"), {{5, 100, 117, QStringLiteral("שירות")}});
    // The steps of a print are taken one by one here, instead of through print(), to make room for
    // a change between reading the header and marking it. The kind, the first number and the
    // document number must be set before the header is read, since the read depends on them.
    gMismachKind = 1;
    gFirstMismachNumber = 501;
    SelectMismachKind(1);
    run.mMismachNumber = 501;
    run.ReadMismachHeadForPrint();
    ASSERT_TRUE(gPrintingOriginal);
    // A tax invoice/receipt saved on another station repays the transaction
    // account in full while it is being printed here.
    changeHeader(1, 1, [](RecMismachHead& h) { h.Closed.set(QStringLiteral("1")); });
    // The header in memory was read before the other station's change. Writing it back as it is
    // would put the old Closed value over the "1", so the mark has to be added to the record as it
    // now stands on disk.
    run.WriteOriginalMark();
    const RecMismachHead h = header(1, 1);
    EXPECT_EQ(h.PrintedOriginal.str(), QStringLiteral("1"));
    EXPECT_EQ(h.Closed.str(), QStringLiteral("1")) << "the other station's change stays";
}

TEST_F(PrintRun, DocumentsOfOtherCustomersKeepTheirMark) {
    invoices(2);
    customer(2, QStringLiteral("לקוח שני"));
    linesDoc(4, 1001, 1003, 2, QStringLiteral("15032024"), {{5, 100, 117, QStringLiteral("x")}});
    w.boxes.txtFromNumberCust = QStringLiteral("2");
    w.boxes.txtToNumberCust = QStringLiteral("2");
    print(4, 1001, 1003);
    EXPECT_EQ(run.mPrintedNumbers, QList<std::int32_t>{1003});
    // Record 1 belongs to a document inside the number range that the customer filter passed over.
    // It must stay unmarked, or its original could no longer be printed later.
    EXPECT_EQ(headerMark(4, 1), QStringLiteral("0"));
    EXPECT_EQ(headerMark(4, 3), QStringLiteral("1"));
}

TEST_F(PrintRun, ColourOptionTurnsCopiesBlack) {
    invoices(1);
    gRecHgdrWin.fontName[5].set(QStringLiteral("David"));
    gRecHgdrWin.fontSize[5] = 14;
    gRecHgdrWin.fontColor[5] = 0x0000FF;  // the title style in red
    const QString title = QStringLiteral("חשבונית מס מספר 1001");
    struct Case {
        int zeva;
        std::int32_t originalColour, copyColour;
    } cases[] = {{0, 0x0000FF, 0}, {1, 0x0000FF, 0x0000FF}, {2, 0, 0}};
    // Option 0 keeps the colour on the original and prints the copy black, 1 keeps it on both, and
    // 2 prints both black.
    for (const Case& c : cases) {
        // The job of the case before has marked the invoice as printed. Without this reset both
        // pages would be copies, and t[0] would no longer be the original.
        changeHeader(4, 1, [](RecMismachHead& h) { h.PrintedOriginal.set(QStringLiteral("0")); });
        w.boxes.optZeva = c.zeva;
        print(4, 1001, 1001, 2);
        const auto t = itemsWith(title);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0].ForeColor, c.originalColour) << c.zeva;
        EXPECT_EQ(t[1].ForeColor, c.copyColour) << c.zeva;
    }
}

TEST_F(PrintRun, TenBlankLinesAfterTheDealerLineAreKeptAsTheCharacterAfterNine) {
    invoices(1);
    const QString title = QStringLiteral("חשבונית מס מספר 1001");
    // Gives the height of the title for one value of the option, or -1 when the title is missing,
    // so that the ASSERT_GE below stops the test instead of comparing meaningless heights.
    auto titleY = [&](char flag) {
        SetOptionFlag(gRecHgdrWin, HgdrFlag::BlankLinesAfterOsekMorshe, QChar(flag));
        print(4, 1001, 1001);
        const auto t = itemsWith(title);
        return t.empty() ? -1.0f : t.front().Y;
    };
    const float none = titleY('0'), nine = titleY('9'), ten = titleY(':');
    ASSERT_GE(none, 0.0f);
    EXPECT_GT(nine, none);
    // One blank line is a ninth of the distance between '0' and '9'. The character ':' follows '9'
    // in the character table, so '0' + 10 gives it, and it must add exactly one more such line.
    EXPECT_NEAR(ten - nine, (nine - none) / 9, 0.5f);
}

TEST_F(PrintRun, TitleMarkingPrintsTheChosenCharacter) {
    invoices(1);
    // A null rule means that no rule is expected: both '0' and a blank option switch the marking
    // off.
    const struct {
        char flag;
        const char16_t* rule;
    } cases[] = {{'1', u"="}, {'2', u"*"}, {'3', u"\u2013"}, {'0', nullptr}, {' ', nullptr}};
    for (const auto& c : cases) {
        SetOptionFlag(gRecHgdrWin, HgdrFlag::TitleMarkingCode, QChar(c.flag));
        print(4, 1001, 1001);
        std::vector<RecPrintItem> rules;
        // The rules are found by their Special value and not by their text, so a rule of an
        // unexpected character is caught as well.
        for (const RecPrintItem& r : items())
            if (r.Special == SpecialRuleUnderText) rules.push_back(r);
        if (!c.rule) {
            EXPECT_TRUE(rules.empty()) << c.flag;
            continue;
        }
        ASSERT_EQ(rules.size(), 1u) << c.flag;
        EXPECT_EQ(rules[0].Text.str().left(1), QString::fromUtf16(c.rule)) << c.flag;  // the character, then its packed ends
    }
}

TEST_F(PrintRun, InvoiceTotalsShowTheRate) {
    invoices(1);
    print(4, 1001, 1001);
    const QStringList t = texts();
    EXPECT_TRUE(t.contains(QStringLiteral("100.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("17.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("117.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("17.0% ") + QChar(kLrm) + QStringLiteral("מע") + Q + QStringLiteral("מ")));
    EXPECT_TRUE(t.contains(QStringLiteral("סה") + Q + QStringLiteral("כ ללא מע") + Q + QStringLiteral("מ")));
    EXPECT_TRUE(t.contains(QStringLiteral("סה") + Q + QStringLiteral("כ כולל מע") + Q + QStringLiteral("מ")));
    // The invoice has no line without VAT, so the caption of the exempt part must not appear.
    EXPECT_FALSE(t.contains(QStringLiteral("סכומים פטורים ממע") + Q + QStringLiteral("מ:")));
}

TEST_F(PrintRun, ExemptOnlyInvoicePrintsTheExemptPart) {
    hms(4, 1, 1);
    customer(1, QStringLiteral("פטור"));
    // Lines of code 7 have the same net and gross amount, so they carry no VAT; code 888 is a
    // remark without amounts. The total is 50 + 30 = 80, under the caption of the invoice total,
    // and the caption for a sum without VAT is left out.
    linesDoc(4, 1, 1, 1, QStringLiteral("01022024"),
             {{7, 50, 50, QStringLiteral("ספר")}, {888, 0, 0, QStringLiteral("הערה לפטורים")},
              {7, 30, 30, QStringLiteral("חוברת")}});
    print(4, 1, 1);
    const QStringList t = texts();
    EXPECT_TRUE(t.contains(QStringLiteral("סכומים פטורים ממע") + Q + QStringLiteral("מ:")));
    EXPECT_TRUE(t.contains(QStringLiteral("הערה לפטורים")));
    EXPECT_TRUE(t.contains(QStringLiteral("סה") + Q + QStringLiteral("כ החשבונית")));
    EXPECT_TRUE(t.contains(QStringLiteral("80.00")));
    EXPECT_FALSE(t.contains(QStringLiteral("סה") + Q + QStringLiteral("כ ללא מע") + Q + QStringLiteral("מ")));
    // The exempt lines keep their order, the remark in its place.
    const int book = int(t.indexOf(QStringLiteral("ספר"))), remark = int(t.indexOf(QStringLiteral("הערה לפטורים"))),
              booklet = int(t.indexOf(QStringLiteral("חוברת")));
    EXPECT_LT(book, remark);
    EXPECT_LT(remark, booklet);
}

TEST_F(PrintRun, ReceiptPrintsEveryPaymentAndAllItsCash) {
    hms(3, 1, 1);
    customer(1, QStringLiteral("משלם"));
    // The first receipt holds two cheques of 50 and 100 in cash, 200 in all. The amount 50.00 must
    // appear twice, so equal cheques are not merged.
    Payment cheque;
    cheque.amount = 50;
    payments(3, 1, 1, 1, QStringLiteral("01022024"), {cheque, cheque}, 100);
    // A second receipt whose cash came in two lines.
    payments(3, 1, 2, 1, QStringLiteral("01022024"), {cheque}, 60);
    {
        // The payments helper writes the cash of a receipt as one line, so the second one is
        // appended by hand, with the cash type and the "*" mark. Receipt 2 then has 60 + 40 = 100
        // in cash and, with its cheque of 50, a total of 150.
        RecordFile line;
        line.open(gMismachPath + QStringLiteral("kbm"), 1024);
        RecKabalaLine r = Zeroed<RecKabalaLine>();
        r.Number = 2;
        r.Amount = 40;
        r.Cheque.set(QStringLiteral("*"));
        r.PaymentType = kPaymentCash;
        line.append(r);
    }
    print(3, 1, 1);
    QStringList t = texts();
    EXPECT_EQ(t.count(QStringLiteral("50.00")), 2);
    EXPECT_TRUE(t.contains(QStringLiteral("נתקבל במזומן")));
    EXPECT_EQ(t.count(QStringLiteral("100.00")), 1);
    EXPECT_TRUE(t.contains(QStringLiteral("200.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("סה") + Q + QStringLiteral("כ נתקבל")));
    // The word stands twice within a single set of headings, so a count of 2 means that the
    // headings were printed once; 4 would mean a second table.
    EXPECT_EQ(t.count(QStringLiteral("השיק")), 2);  // one set of headings

    print(3, 2, 2);
    t = texts();
    EXPECT_TRUE(t.contains(QStringLiteral("100.00")));  // 60 + 40 in cash
    EXPECT_TRUE(t.contains(QStringLiteral("150.00")));
}

TEST_F(PrintRun, ReceiptWithOnlyCashPrintsTheCashLineAlone) {
    hms(3, 1, 1);
    customer(1, QStringLiteral("משלם"));
    payments(3, 1, 1, 1, QStringLiteral("01022024"), {}, 75);
    print(3, 1, 1);
    const QStringList t = texts();
    EXPECT_TRUE(t.contains(QStringLiteral("נתקבל במזומן")));
    EXPECT_TRUE(t.contains(QStringLiteral("75.00")));
    // With no cheque there is no table, so both its headings and the total under it must be
    // missing; the cash line already gives the whole sum.
    EXPECT_FALSE(t.contains(QStringLiteral("השיק")));
    EXPECT_FALSE(t.contains(QStringLiteral("סה") + Q + QStringLiteral("כ נתקבל")));
}

// The line of the tax withheld, as the save writes it (cheque "@", bank and
// branch 0, no account), prints its details and amount only: no "@" in the
// cheque column and no zeros of a bank and branch; the cheque beside it keeps
// its columns.
TEST_F(PrintRun, TheTaxWithheldPrintsNoChequeBankOrBranch) {
    hms(3, 1, 1);
    customer(1, QStringLiteral("משלם"));
    Payment withheld;
    withheld.type = 0;
    withheld.amount = 17;
    // The padding matters: the mark is followed by blanks and the account is ten blanks, so the
    // print has to recognise the line by its trimmed content.
    withheld.cheque = QStringLiteral("@     ");
    withheld.bank = withheld.branch = 0;
    withheld.account = QString(10, QChar(' '));
    withheld.due = QStringLiteral("01022024");
    withheld.details = QStringLiteral("מס במקור");
    Payment cheque;
    cheque.amount = 100;
    cheque.details = QStringLiteral("דוד לוי");
    payments(3, 1, 1, 1, QStringLiteral("01022024"), {withheld, cheque});
    print(3, 1, 1);
    const QStringList t = texts();
    EXPECT_TRUE(t.contains(QStringLiteral("מס במקור")));
    EXPECT_TRUE(t.contains(QStringLiteral("17.00")));
    for (const QString& s : t) EXPECT_FALSE(s.trimmed() == QStringLiteral("@")) << "the withholding shown as a cheque";
    // contains() on a string list compares whole texts, so this finds a lone "0" in a column and
    // is not disturbed by the zeros in "17.00" or "100001".
    EXPECT_FALSE(t.contains(QStringLiteral("0"))) << "no zero of a bank or branch";
    // The number is not set above: it comes from the defaults of Payment, which the cheque keeps
    // for the fields it does not name.
    EXPECT_TRUE(t.contains(QStringLiteral("100001"))) << "the cheque keeps its columns";
}

// A cash payment as the issuing window saves it (type 1, no "*" mark) names
// its means in its row: no cheque and bank zeros and no account "מזומנים".
// The details of a row stand clear of its due date, and the credit line
// leaves the telephone out when the installation gives none.
TEST_F(PrintRun, ACashRowNamesItsMeansAndTheCreditLineTheInstallationsMaker) {
    hms(3, 1, 1);
    customer(1, QStringLiteral("משלם"));
    Payment cash;
    cash.type = kPaymentCash;
    cash.amount = 80;
    cash.cheque = QStringLiteral("0");
    cash.bank = cash.branch = 0;
    cash.account = QStringLiteral("מזומנים");
    cash.details = QStringLiteral("משה כהן");
    Payment cheque;
    cheque.amount = 20;
    cheque.details = QStringLiteral("דוד לוי");
    payments(3, 1, 1, 1, QStringLiteral("01022024"), {cash, cheque});
    print(3, 1, 1);
    QStringList t = texts();
    EXPECT_EQ(t.count(QStringLiteral("אמצעי תשלום-מזומן")), 1);
    EXPECT_FALSE(t.contains(QStringLiteral("מזומנים")));
    EXPECT_FALSE(t.contains(QStringLiteral("0"))) << "no zero of a cheque, bank or branch";
    EXPECT_TRUE(t.contains(QStringLiteral("100001"))) << "the cheque keeps its columns";
    EXPECT_TRUE(t.contains(QStringLiteral("100.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("*מסמך זה הופק באמצעות תוכנת תבלית*")))
        << "no maker named by the installation, none printed";

    // Neither payment sets a due date, so both rows show the default one. The cash payment was
    // given first, so due[0] is the date in its row, the same row as the details found next.
    const auto due = itemsWith(QStringLiteral("15/03/2024"));
    const auto details = itemsWith(QStringLiteral("משה כהן"));
    ASSERT_EQ(due.size(), 2u);
    ASSERT_EQ(details.size(), 1u);
    // The width depends on the current font, so the style is selected before measuring. The check
    // then asks for the width of the date plus a gap of 150 units between the two positions.
    SetPrintStyle(33);
    const float width = PrintEngine().gTextWidth(QStringLiteral("15/03/2024"));
    EXPECT_GE(details[0].X - due[0].X, width + 150) << "the details begin clear of the due date";

    // The maker's name and telephone come from the installation's publisher.ini.
    const struct {
        const char* ini;
        const char* line;
    } makers[] = {
        {"[General]\r\nPhone=03-5551234\r\n", "*מסמך זה הופק באמצעות תוכנת תבלית, טל. 03-5551234*"},
        {"[General]\r\nName=תוכנות לדוגמה\r\n", "*מסמך זה הופק באמצעות תוכנת תבלית של חברת תוכנות לדוגמה*"},
        {"[General]\r\nName=תוכנות לדוגמה\r\nPhone=03-5551234\r\n",
         "*מסמך זה הופק באמצעות תוכנת תבלית של חברת תוכנות לדוגמה, טל. 03-5551234*"},
    };
    // The file is overwritten before each job within the same process. The second case has a name
    // but no telephone, so its line would be wrong if the run still held the number read for the
    // first.
    for (const auto& m : makers) {
        SCOPED_TRACE(m.line);
        file.drive().writeFile(gRoot + QStringLiteral("publisher.ini"), m.ini);
        print(3, 1, 1);
        t = texts();
        EXPECT_TRUE(t.contains(QString::fromUtf8(m.line))) << t.filter(QStringLiteral("*")).join(QChar('|')).toStdString();
        EXPECT_FALSE(t.filter(QStringLiteral("טילו")).size()) << "no maker but the installation's";
    }
}

// A card, a transfer and the other named means print their name in the
// first column and no cheque's bank, branch or account; the table keeps the
// cheque's headings whatever its rows are.
TEST_F(PrintRun, APaymentTableIsHeadedByTheChequesColumnsWhateverItsMeans) {
    hms(2, 1001, 1);
    customer(1, QStringLiteral("משלם"));
    Payment card;
    card.type = kPaymentCreditCard;
    card.amount = 117;
    card.cheque = QStringLiteral("4580");
    card.bank = 1;     // ישראכרט
    card.branch = 1;   // a regular deal
    card.account = QString();
    // The transfer is copied while the card still stands at 117 and keeps that amount; the card is
    // lowered to 100 afterwards so that, together with the cheque of 17, it makes up the 117 of
    // the third invoice. The copy also takes over bank 1 and branch 1, which must not show as a
    // cheque's bank and branch.
    Payment transfer = card;
    transfer.type = kPaymentBankTransfer;
    Payment cheque;
    cheque.amount = 17;
    card.amount = 100;
    const std::vector<Payment> sections[] = {{card}, {transfer}, {card, cheque}};
    std::int32_t number = 1001;
    for (const auto& pays : sections) {
        linesDoc(2, 1001, number, 1, QStringLiteral("15032024"), {{5, 100, 117, QStringLiteral("ייעוץ")}});
        payments(2, 1001, number, 1, QStringLiteral("15032024"), pays, 0, true);
        ++number;
    }
    // One text for each invoice, in the order of the sections. The third table begins with the
    // card because the payments are printed in the order in which they were saved.
    const char* firstRow[] = {"כ.אשראי - ישראכרט - רגיל", "אמצעי תשלום-העברה בנקאית", "כ.אשראי - ישראכרט - רגיל"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        print(2, 1001 + i, 1001 + i);
        const QStringList t = texts();
        EXPECT_EQ(t.count(QString::fromUtf8(firstRow[i])), 1);
        // The counts are the same in all three rounds, so they hold for a table without any cheque
        // as well as for a mixed one.
        EXPECT_EQ(t.count(QStringLiteral("מספר")), 4);
        EXPECT_EQ(t.count(QStringLiteral("ז.פ.")), 1);
        for (const char* word : {"הבנק", "סניף", "החשבון"}) EXPECT_EQ(t.count(QString::fromUtf8(word)), 1) << word;
        EXPECT_EQ(t.count(QStringLiteral("השיק")), 2);
        // Whole texts are compared here too, so the row "אמצעי תשלום-העברה בנקאית" does not count
        // as the heading "אמצעי".
        EXPECT_FALSE(t.contains(QStringLiteral("אמצעי")));
        EXPECT_FALSE(t.contains(QStringLiteral("התשלום")));
        EXPECT_EQ(t.count(QStringLiteral("פרטי התקבול")), 1);
    }
}

TEST_F(PrintRun, ADocumentsPdfIsProposedUnderItsCustomerKindAndNumber) {
    invoices(3);
    const struct {
        std::int32_t from, to;
        // A single document is proposed as 0001_4_1001.pdf, with the kind and its number at the
        // end. For a range the leading 0001 falls away and both ends are given: 4_1001-1003.pdf.
        const char* name;
    } cases[] = {{1001, 1001, "0001_4_1001.pdf"}, {1003, 1003, "0001_4_1003.pdf"}, {1001, 1003, "4_1001-1003.pdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        print(4, c.from, c.to);
        ProposePdfFile();
        EXPECT_EQ(gPdfFolder, QStringLiteral("C:\\kem_win\\0001\\PDF"));
        EXPECT_EQ(gPdfName, QString::fromLatin1(c.name));
    }
    // A report printed afterwards keeps the business file's name.
    QString path = QStringLiteral("C:\\kem_win\\tilotochnot");
    // Starting another preview must drop the name of the document printed before it; otherwise the
    // report would be offered under the name of the last invoices.
    PrintEngine().StartTiloPrintPreview(path, false);
    ProposePdfFile();
    EXPECT_EQ(gPdfName, QStringLiteral("0001.pdf"));
}

TEST_F(PrintRun, LongInvoiceNumbersItsPages) {
    hms(4, 1, 1);
    customer(1, QStringLiteral("ארוך"));
    std::vector<Line> lines;
    // Eighty lines are enough to fill three pages, which the checks on page numbers and repeated
    // headings below rely on.
    for (int i = 1; i <= 80; ++i) lines.push_back({5, 10, 11.7, QStringLiteral("שורה %1").arg(i)});
    linesDoc(4, 1, 1, 1, QStringLiteral("01022024"), lines);
    print(4, 1, 1);
    const QStringList t = texts();
    EXPECT_EQ(pages(), 3);
    for (const char* n : {"-1-", "-2-", "-3-"}) EXPECT_TRUE(t.contains(QString::fromLatin1(n))) << n;
    EXPECT_FALSE(t.contains(QStringLiteral("-4-")));
    EXPECT_TRUE(t.contains(QChar(kLrm) + QStringLiteral("../2")));
    EXPECT_TRUE(t.contains(QChar(kLrm) + QStringLiteral("../3")));
    // The marks run one behind the pages: three pages have "../2" and "../3", and the last one
    // points to no further page.
    EXPECT_FALSE(t.contains(QChar(kLrm) + QStringLiteral("../4")));
    // Every page repeats the title and the headings.
    EXPECT_EQ(count(QStringLiteral("חשבונית מס מספר 1")), 3);
    EXPECT_EQ(count(QStringLiteral("פ ר ט י ם")), 3);
}

TEST_F(PrintRun, OnePageCopyHasNoPageNumber) {
    invoices(1);
    print(4, 1001, 1001, 2);
    // The job has two pages, but they are an original and a copy of one page each. Numbering
    // depends on the length of the document, not on that of the job.
    EXPECT_EQ(count(QStringLiteral("-1-")), 0);
}

TEST_F(PrintRun, AllocationNumberPrintsOnInvoicesOnly) {
    invoices(6);
    // An entry without a number comes first for 1005 and must not hide the later one that has it.
    // The entry for 1003 stays empty and gives no line, and an invoice text that is no number,
    // "abc", matches nothing.
    allocation(QStringLiteral("1005"), QString());
    allocation(QStringLiteral("1005"), QStringLiteral("A-778899"));
    allocation(QStringLiteral("1003"), QString());
    allocation(QStringLiteral("abc"), QStringLiteral("X"));
    print(4, 1001, 1006);
    const QString line = QStringLiteral("מספר הקצאה שנתקבל מרשות המיסים לחשבונית - ");
    EXPECT_EQ(count(line + QStringLiteral("A-778899")), 1);
    EXPECT_EQ(count(line + QStringLiteral("X")), 0);
    const auto alloc = itemsWith(line + QStringLiteral("A-778899"));
    ASSERT_EQ(alloc.size(), 1u);
    EXPECT_EQ(alloc[0].Page, 5);  // document 1005 on the fifth page
    // A receipt of the same number gets no allocation line.
    hms(3, 1005, 1);
    payments(3, 1005, 1005, 1, QStringLiteral("01022024"), {}, 10);
    print(3, 1005, 1005);
    for (const QString& t : texts()) EXPECT_FALSE(t.startsWith(line)) << t.toStdString();
}

// The original of an invoice above the threshold of its date, with no
// allocation number registered, says so first and offers the register: Yes
// opens it for that invoice and the original prints what was registered;
// No prints as before. Nothing is asked below the threshold, without VAT,
// of a copy, or of an invoice whose number is registered.
TEST_F(PrintRun, AnOriginalAboveTheThresholdOffersItsAllocationNumberFirst) {
    const QString line = QStringLiteral("מספר הקצאה שנתקבל מרשות המיסים לחשבונית - ");
    // The net amount decides: 25000 in June 2024 is not asked about although its gross of 29250 is
    // higher. The limit goes by the date of the document, since 12000 is enough in February 2026,
    // while 30000 in April 2024 raises no question.
    struct Case {
        const char* what;
        double net, gross;
        const char* date;
        bool copy, registered;
        int answer;
        bool asked;
        QString printed;
    } cases[] = {
        {"yes: registered in the window", 30000, 35100, "15062024", false, false, kMsgYes, true, "123456789"},
        {"no: printed without", 30000, 35100, "15062024", false, false, kMsgNo, true, {}},
        {"the threshold of 2026", 12000, 14160, "15022026", false, false, kMsgNo, true, {}},
        {"at the threshold", 25000, 29250, "15062024", false, false, kMsgYes, false, {}},
        {"before the rule began", 30000, 35100, "15042024", false, false, kMsgYes, false, {}},
        {"zero-rated", 30000, 30000, "15062024", false, false, kMsgYes, false, {}},
        {"a copy", 30000, 35100, "15062024", true, false, kMsgYes, false, {}},
        {"registered already", 30000, 35100, "15062024", false, true, kMsgYes, false, "555555555"},
    };
    hms(4, 1001, 1);
    customer(1, QStringLiteral("לקוח ראשון"));
    std::int32_t number = 1000;
    for (const Case& c : cases) {
        // Each case its own invoice, the next number.
        const QString n = QString::number(++number);
        linesDoc(4, 1001, number, 1, QString::fromLatin1(c.date), {{5, c.net, c.gross, QStringLiteral("שירות")}});
        // The series begins at 1001, so the record of an invoice is its number less 1000. The mark
        // is set before printing and turns the first print into a copy.
        if (c.copy) changeHeader(4, number - 1000, [](RecMismachHead& h) { h.PrintedOriginal.set(QStringLiteral("1")); });
        if (c.registered) allocation(n, QStringLiteral("555555555"));
        ui.shown.clear();
        // An answer is put in only where the question is expected, so that an unused one does not
        // wait for a later case.
        if (c.asked) ui.answer(c.answer);
        QStringList windows;
        // Takes the place of the user in the window: it notes the invoice and the total already
        // filled in, enters a number and confirms. The runner is removed after the print, so that
        // it does not outlive the local list it writes to.
        SetModalRunner([&](QDialog* d) {
            const auto* invoice = d->findChild<QLineEdit*>(QStringLiteral("txtMismach"));
            const auto* total = d->findChild<QLineEdit*>(QStringLiteral("txtSchoomKollelMam"));
            windows << invoice->text() + QChar('|') + total->text();
            d->findChild<QLineEdit*>(QStringLiteral("txtMisparHakzaa"))->setText(QStringLiteral("123456789"));
            d->findChild<QPushButton*>(QStringLiteral("cmdIshur"))->click();
            return d->result();
        });
        print(4, number, number);
        SetModalRunner({});
        // Only a first message that starts with this invoice's number counts as the question; some
        // other message would not pass for it.
        const bool asked = !ui.shown.isEmpty() && ui.shown.front().text.startsWith(QStringLiteral("לחשבונית מספר ") + n);
        EXPECT_EQ(asked, c.asked) << c.what;
        // The window may open once, and only after a Yes to the question. In the other cases the
        // list must stay empty, even where the table gives Yes as the answer, since nobody asked.
        EXPECT_EQ(windows, c.asked && c.answer == kMsgYes ? QStringList{n + QStringLiteral("|35100.00")} : QStringList())
            << c.what;
        EXPECT_EQ(count(line + c.printed), c.printed.isEmpty() ? 0 : 1) << c.what;
        for (const QString& t : texts()) {
            // Guards against a wrong number as well as a missing one: an allocation line that
            // belongs to another case would differ from the expected text.
            if (t.startsWith(line)) EXPECT_EQ(t, line + c.printed) << c.what;
        }
    }
}

TEST_F(PrintRun, JustIssuedDocumentAlwaysPrints) {
    invoices(1);
    // Each of the three filters would keep this invoice out on its own: the details do not match,
    // customer 1 is not in 5 to 9, and 15/03/2024 is after January. The first job therefore prints
    // nothing, and the flag for a document just issued has to overrule them all.
    w.boxes.txtPratiMismach = QStringLiteral("ללא קשר");
    w.boxes.txtFromNumberCust = QStringLiteral("5");
    w.boxes.txtToNumberCust = QStringLiteral("9");
    w.boxes.mskFromDate = QStringLiteral("01/01/2024");
    w.boxes.mskToDate = QStringLiteral("31/01/2024");
    print(4, 1001, 1001);
    EXPECT_TRUE(run.mPrintedNumbers.isEmpty());
    gJustIssued = true;
    print(4, 1001, 1001);
    // The flag is global, so it is cleared again as soon as the job is done.
    gJustIssued = false;
    EXPECT_EQ(run.mPrintedNumbers, QList<std::int32_t>{1001});
}

TEST_F(PrintRun, SelectionByDateCutNameAndDetails) {
    hms(4, 1, 1);
    customer(1, QStringLiteral("אבג בע\"מ"), QStringLiteral("A"), 5);
    customer(2, QStringLiteral("אב"), QStringLiteral("B"), 7);
    customer(3, QStringLiteral("דלת"), QStringLiteral("C"), 9);
    linesDoc(4, 1, 1, 1, QStringLiteral("10012024"), {{5, 1, 1, QStringLiteral("a")}}, QStringLiteral("ייעוץ מס"));
    linesDoc(4, 1, 2, 2, QStringLiteral("10022024"), {{5, 1, 1, QStringLiteral("a")}}, QStringLiteral("שירות"));
    linesDoc(4, 1, 3, 3, QStringLiteral("10032024"), {{5, 1, 1, QStringLiteral("a")}}, QStringLiteral("ייעוץ"));
    // Customer 9 was never created, so this document has no customer record and no cut, name or
    // number to compare. The cases below show which filters let it through.
    linesDoc(4, 1, 4, 9, QStringLiteral("10032024"), {{5, 1, 1, QStringLiteral("a")}}, QStringLiteral("ללא לקוח"));
    struct Case {
        const char* name;
        HadpasaControls boxes;
        QList<std::int32_t> printed;
    };
    // Starts from boxes with their default values, so a case names just the fields it fills.
    auto boxes = [](auto set) {
        HadpasaControls c;
        set(c);
        return c;
    };
    // A filter of one date alone does not select: document 1 of 10/01/2024 still prints from
    // 01/02/2024. The cuts 6 to 9 take 7 and 9, hence documents 2 and 3, and leave out document 4,
    // while 0 to 99 keeps it. In the case of names, the shorter name "אב" and the missing one pass
    // as well, but "דלת" does not.
    const Case cases[] = {
        {"nothing", boxes([](HadpasaControls&) {}), {1, 2, 3, 4}},
        {"dates", boxes([](HadpasaControls& c) {
             c.mskFromDate = QStringLiteral("01/02/2024");
             c.mskToDate = QStringLiteral("29/02/2024");
         }),
         {2}},
        {"one date", boxes([](HadpasaControls& c) { c.mskFromDate = QStringLiteral("01/02/2024"); }), {1, 2, 3, 4}},
        {"cuts", boxes([](HadpasaControls& c) {
             c.txtFromHatach = QStringLiteral("6");
             c.txtToHatach = QStringLiteral("9");
         }),
         {2, 3}},
        {"cuts 0 to 99", boxes([](HadpasaControls& c) {
             c.txtFromHatach = QStringLiteral("0");
             c.txtToHatach = QStringLiteral("99");
         }),
         {1, 2, 3, 4}},
        {"customers 0 to 50", boxes([](HadpasaControls& c) {
             c.txtFromNumberCust = QStringLiteral("0");
             c.txtToNumberCust = QStringLiteral("50");
         }),
         {1, 2, 3, 4}},
        {"names", boxes([](HadpasaControls& c) {
             c.txtFromNameCust = QStringLiteral("אבג");
             c.txtToNameCust = QStringLiteral("אבג");
         }),
         {1, 2, 4}},
        {"details", boxes([](HadpasaControls& c) { c.txtPratiMismach = QStringLiteral("ייעוץ"); }), {1, 3}},
    };
    for (const Case& c : cases) {
        // The boxes are replaced as a whole, so no filter of the case before stays in force.
        w.boxes = c.boxes;
        print(4, 1, 4);
        EXPECT_EQ(run.mPrintedNumbers, c.printed) << c.name;
    }
    // A customer outside the index prints with an empty customer block.
    w.boxes = {};
    print(4, 4, 4);
    EXPECT_EQ(run.mPrintedNumbers, QList<std::int32_t>{4});
}

TEST_F(PrintRun, ReceiptDetailsAreSearchedInTheSecondForLine) {
    hms(3, 1, 1);
    customer(1, QStringLiteral("משלם"));
    payments(3, 1, 1, 1, QStringLiteral("01022024"), {}, 10);  // "תקבול" / "תשלום חשבון"
    // This word stands in the first of the receipt's two lines of details, which is not searched.
    // The next word is found inside the second line, so part of the text is enough.
    w.boxes.txtPratiMismach = QStringLiteral("תקבול");
    print(3, 1, 1);
    EXPECT_TRUE(run.mPrintedNumbers.isEmpty());
    w.boxes.txtPratiMismach = QStringLiteral("חשבון");
    print(3, 1, 1);
    EXPECT_EQ(run.mPrintedNumbers, QList<std::int32_t>{1});
}

TEST_F(PrintRun, HeaderCustomerBlockAndTrueCopy) {
    invoices(1);
    SetOptionFlag(gRecHgdrWin, HgdrFlag::PrintCustomerNumber, QChar('1'));  // customer number on copies
    customer(1, QStringLiteral("לקוח ראשון"));
    {
        RecordFile f;
        f.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
        RecLkh r;
        f.read(1, r);
        // Nine nines stand for no dealer number, so the line of the identity number is expected
        // and the dealer line is not.
        r.dealerNumber.set(QStringLiteral("999999999"));
        r.idNumber.set(QStringLiteral("012345678"));
        f.write(1, r);
    }
    // Makes the second page a true copy. The option for the customer number applies to plain
    // copies, and since a true copy is treated as an original there, the number appears on neither
    // page.
    w.boxes.chkNeemanMakor = true;
    print(4, 1001, 1001, 2);
    const QStringList t = texts();
    EXPECT_TRUE(t.contains(QStringLiteral("מספר זהות  012345678")));
    EXPECT_FALSE(t.contains(QStringLiteral("מספר עוסק מורשה  999999999")));
    EXPECT_EQ(t.count(QStringLiteral("נאמן למקור")), 1);     // on the copy only
    EXPECT_EQ(t.count(QStringLiteral("מספר לקוח: 1")), 0);  // a true copy counts as an original here
    EXPECT_TRUE(t.contains(QStringLiteral("תאריך: 15/03/2024")));
    EXPECT_TRUE(t.contains(QStringLiteral("לקוח ראשון")));
}

TEST_F(PrintRun, DepositVoucherTitlesAndChequeCount) {
    hms(10, 1, 2);
    customer(1, QStringLiteral("בנק לאומי"), QStringLiteral("B"), 0, 910);
    Payment p;
    p.amount = 100;
    payments(10, 1, 1, 1, QStringLiteral("01022024"), {p, p, p});
    print(10, 1, 1, 2);
    const QStringList t = texts();
    // Two copies of one voucher are printed, so the title, the count of cheques and the heading
    // each appear twice. The three equal payments count as 3 cheques and add up to 300.00.
    EXPECT_EQ(t.count(QStringLiteral("שובר הפקדת שיקים מספר 1")), 2);
    EXPECT_EQ(t.count(QStringLiteral("סה") + Q + QStringLiteral("כ 3 שיקים")), 2);
    EXPECT_EQ(t.count(QStringLiteral("שם מושך השיק")), 2);  // the headings head both copies
    EXPECT_TRUE(t.contains(QStringLiteral("300.00")));
}

} // namespace
