// Form-6111 outputs: the computation and the five printed pages, the file
// for the tax authority, the profit and loss by codes, the general details
// and the economic branch chooser.
#include <cstring>
#include <functional>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextStream>

#include "form6111/AnafTable.h"
#include "form6111/Form6111Outputs.h"
#include "form6111/Form6111Windows.h"
#include "form6111/GeneralDetails6111.h"
#include "form6111/Tofes6111Calc.h"
#include "form6111/Tofes6111File.h"
#include "form6111/Tofes6111Print.h"
#include "form6111/Tofes6111Rv.h"
#include "form6111/frmAnaf.h"
#include "form6111/frmIdkunKlali6111.h"
#include "form6111/frmKodForTofes6111.h"
#include "masterdata/frmKlitaIndex.h"
#include "platform/DriveMap.h"
#include "platform/GridTestUtil.h"
#include "platform/cp1255.h"
#include "platform/VsGrid.h"
#include "platform/WrittenFile.h"
#include "shared/runtime.h"
#include "support/CountedCalls.h"
#include "vat/frmShootafim.h"
#include "form6111/Form6111Fixture.h"
#include "support/PageTexts.h"

using namespace kem;
using namespace kem::test;

namespace {

// Puts the program's global records into a state in which a form can be produced: a year, a
// complete set of general details and fresh run flags. A test then changes the few values it is
// about, codes a journal, loads it and runs an output, and reads back the printed items, the
// file's bytes, the messages or the sums. The fixtures further down derive from this one and
// change the tax year or blank the details again, so whatever is set here is their starting point
// too.
class OutputTest : public ::testing::Test, public Form6111Fixture {
protected:
    explicit OutputTest(int year = 2012) : Form6111Fixture(year) {
        RegisterForm6111Windows();
        // The run state and the chooser flag are globals that outlive a test. Without the reset,
        // Shown or SumCheckFailed6111 left by an earlier test would decide what a later one sees.
        gTofes6111Run = Tofes6111RunState();
        gShootafimChooseMode = false;
        // The object refers to the fields of the shared record and holds no copy of them: a value
        // set through it is seen by a later Details6111(), which is how the tests change a single
        // field through a temporary.
        GeneralDetails6111 d = Details6111();
        d.TeurIsuk.set(QStringLiteral("מסחר"));
        d.MisparZehoot.set(QStringLiteral("000000000"));
        // By the usual Israeli check digit (weights 1 and 2 in turn, the digits of a product
        // added) this number sums to 1+4+3+8+5+3+7+7+2 = 40, a multiple of ten, so it passes as a
        // valid file number.
        d.MisparTik.set(QStringLiteral("123456782"));
        d.TikMam.set(QStringLiteral("000000000"));
        d.TikNikooiim.set(QStringLiteral("000000000"));
        d.SoogEsek.set(QStringLiteral("02"));
        d.ShitatDivuha.set(QStringLiteral("02"));
        d.HanhalatHeshbonot.set(QStringLiteral("02"));
        d.Shootaf.set(QStringLiteral("0"));
        d.Anaf.set(QStringLiteral("4719"));
        d.KtovetHeshbonot.set(QStringLiteral("הרצל 1 תל אביב"));
        // No VAT file, as the details hold.
        gRecHkm.OsekMorshe.set(QStringLiteral("000000000"));
    }
    // The object behind GetForm6111Outputs() lives longer than the test, so a default one is put
    // back for the next test.
    ~OutputTest() override { GetForm6111Outputs() = Form6111Outputs(); }

    // Makes the business a partnership with the given partners. Slots are counted from 1 and may
    // leave gaps, while the record's arrays start at 0, so slot 3 fills element 2.
    void partners(const std::vector<std::pair<int, QString>>& shares) {
        gBusinessKind = QStringLiteral("3");
        for (const auto& [slot, share] : shares) {
            gRecHgdrWin.partnerName[slot - 1].set(QStringLiteral("שותף %1").arg(slot));
            gRecHgdrWin.partnerShare[slot - 1].set(share);
            // This gives nine zeros whatever the slot, that is, a partner without a number. A test
            // that needs one sets partnerTikMas after this call.
            gRecHgdrWin.partnerTikMas[slot - 1].set(QStringLiteral("00000000%1").arg(0));
        }
    }
    // A year of income 1,000 (account 1 on 1010) and expenses 400 (account 2 on 3020).
    void simpleYear() {
        journal({{1, 1, 1000, 0}, {2, 2, 400, 0}});
        setCode(1, 1010);
        setCode(2, 3020);
        // The load comes last because it gathers the sums by code from the journal and the coding.
        // A code set after it would not be in the sums until the next load.
        LoadCodingData();
    }
    QByteArray fileBytes() { return book.drive().readFile(Form6111FilePath()); }

    // Answers the modal windows a test expects. Each expectation must be queued before the call
    // that opens the window, since that call returns only when the window has closed.
    ScriptedModals modals;
};

// Builds the table of sums the way the file builder reads it, with the code itself as the index.
// Its 10,000 places cover the codes of up to four digits, and a code that is not listed stays 0.
std::vector<std::int32_t> Sums(std::initializer_list<std::pair<int, std::int32_t>> codes) {
    std::vector<std::int32_t> s(10000, 0);
    for (const auto& [c, a] : codes) s[std::size_t(c)] = a;
    return s;
}

// Input for a business that is not a partnership. It keeps the address of the caller's sums, so
// these must live until the file has been built.
Form6111FileInput Input(int year, const std::vector<std::int32_t>& sums) {
    Form6111FileInput in;
    in.year = year;
    in.tikMas = QStringLiteral("123456782");
    in.zehut = QStringLiteral("000000000");
    // The builder writes the number as it is given: by the check-digit sum this one comes to 49,
    // not a multiple of ten, and the file is still built with it.
    in.tikMam = QStringLiteral("513456789");
    in.tikNikooiim = QStringLiteral("000000000");
    in.anaf = QStringLiteral("47");
    in.teurIsuk = QStringLiteral("מסחר");
    in.soogEsek = QStringLiteral("02");
    in.shitatDivuha = QStringLiteral("01");
    in.hanhalatHeshbonot = QStringLiteral("02");
    in.shootaf = QStringLiteral("1");
    in.sums = &sums;
    return in;
}

// Characters from..to (counted from 1) of the file.
QByteArray Pos(const QByteArray& f, int from, int to) { return f.mid(from - 1, to - from + 1); }

} // namespace

// ---- The file ----------------------------------------------------------------

TEST(Form6111File, AmountFieldsFollowTheCodesSignRule) {
    // A field is 13 characters wide, a place for the sign and 12 digits. Codes 1350 and 3610 keep
    // the sign of the amount, while 1010, 6666 and 5810 turn it, as their natural side is credit:
    // -1234 on 1010 is written plain, and 500 on 6666, a loss, gets the minus.
    struct Case {
        int code;
        std::int32_t amount;
        const char* field;
    } cases[] = {
        {1350, -1234, "-000000001234"}, {1350, 1234, "0000000001234"}, {1010, -1234, "0000000001234"},
        {6666, 500, "-000000000500"},   {6666, -500, "0000000000500"}, {5810, 7, "-000000000007"},
        {3610, -70, "-000000000070"},   {3610, 70, "0000000000070"},
    };
    for (const Case& c : cases) EXPECT_EQ(Kod6111AmountField(c.code, c.amount), QByteArray(c.field)) << c.code;
}

TEST(Form6111File, From2010TheHeaderIs512AndTheFile8615Bytes) {
    // Three codes fall in the first block (1010, 3020, 6666) and two in the second (100, 480),
    // which gives the counts 003, 002 and 000 expected at 107-115.
    const auto sums = Sums({{1010, -1000}, {3020, 400}, {6666, -600}, {100, -600}, {480, 50}});
    const QByteArray f = BuildForm6111File(Input(2012, sums), nullptr);
    // 512 bytes of header, three blocks of 150 pairs at 18 bytes (8,100) and 3 closing bytes make
    // 8,615. The size is asserted first because every position below depends on it.
    ASSERT_EQ(f.size(), 8615);
    EXPECT_EQ(Pos(f, 1, 9), "123456782");
    EXPECT_EQ(Pos(f, 10, 13), "2012");
    EXPECT_EQ(Pos(f, 14, 22), "000000000");
    EXPECT_EQ(Pos(f, 23, 31), "513456789");
    // The two-digit branch is filled with blanks on the right up to four places.
    EXPECT_EQ(Pos(f, 41, 44), "47  ");
    // The occupation is set against the right end of a field of 50, positions 45-94. Its four
    // letters leave 46 blanks in front.
    EXPECT_EQ(Pos(f, 45, 90), QByteArray(46, ' '));
    // The last digit, position 103, is 2 although the input's shootaf is "1". The 2009 file below
    // writes 1 there from the same input.
    EXPECT_EQ(Pos(f, 95, 103), "020101022");
    EXPECT_EQ(Pos(f, 104, 106), "112");
    EXPECT_EQ(Pos(f, 107, 115), "003002000");
    EXPECT_EQ(Pos(f, 116, 128), "9999900000000") << "no registration number given";
    EXPECT_EQ(Pos(f, 129, 141), "9999999990101");
    EXPECT_EQ(Pos(f, 142, 512), QByteArray(371, '0'));
    // Block 1 from 1000 to 6666, block 2 from 100 to 699, then the empty pairs.
    EXPECT_EQ(Pos(f, 513, 530), "010100000000001000");
    EXPECT_EQ(Pos(f, 531, 548), "030200000000000400");
    EXPECT_EQ(Pos(f, 549, 566), "066660000000000600") << "a profit is written without a sign";
    EXPECT_EQ(Pos(f, 567, 584), QByteArray("00000") + QByteArray(13, '0'));
    // A block keeps its full 150 places however few are used, so the second one starts 150 * 18 =
    // 2,700 bytes after the first. The 36 bytes read here are its first two pairs.
    EXPECT_EQ(Pos(f, 513 + 2700, 513 + 2700 + 35), "001000000000000600004800000000000050");
    EXPECT_EQ(f.right(3), QByteArray("\r\n\x1a"));
}

TEST(Form6111File, UpTo2009TheHeaderIs499AndTheFile8602Bytes) {
    const auto sums = Sums({{1010, -5}});
    const QByteArray f = BuildForm6111File(Input(2009, sums), nullptr);
    // The header is 13 bytes shorter than the later one: 499 + 8,100 + 3 = 8,602. The blocks
    // themselves have the same size in both layouts.
    ASSERT_EQ(f.size(), 8602);
    EXPECT_EQ(Pos(f, 103, 103), "1") << "the partnership option up to 2010";
    EXPECT_EQ(Pos(f, 107, 115), "001000000");
    // What the later layout fills with the registration and partner fields is blank here, 116 to
    // 499, and the first pair starts right after it at 500.
    EXPECT_EQ(Pos(f, 116, 499), QByteArray(384, ' '));
    EXPECT_EQ(Pos(f, 500, 504), "01010");
    // The sums are a temporary here. That is enough, because it lives to the end of the full
    // expression and the file is built within it.
    const QByteArray none = BuildForm6111File(Input(2012, Sums({})), nullptr);
    EXPECT_EQ(Pos(none, 107, 115), "000000000");
    // Builds the expected 8,100 bytes by turning each of 450 NUL bytes into the 18 zeros of an
    // empty pair. Offset 512 counts from 0, so it is position 513, the first after the header.
    EXPECT_EQ(none.mid(512, 8100), QByteArray(450, 0).replace('\0', "000000000000000000"));
}

TEST(Form6111File, A2011PartnershipCarriesItsPartnersAndShare) {
    const auto sums = Sums({}); // the input keeps a pointer to the sums
    auto in = Input(2011, sums);
    in.partnership = true;
    in.partnerCount = 3;
    // The share arrives with trailing blanks, as a fixed-width field holds it. They must not reach
    // the number in the file.
    in.partnerShare = QStringLiteral("50   ");
    const QByteArray f = BuildForm6111File(in, nullptr);
    ASSERT_EQ(f.size(), 8615);
    EXPECT_EQ(Pos(f, 103, 103), "1");
    // The first three digits are the number of partners, 003, and the six after them the share,
    // 000050.
    EXPECT_EQ(Pos(f, 129, 137), "003000050");
    EXPECT_EQ(Pos(f, 138, 512), QByteArray(375, '0'));
}

TEST(Form6111File, MoreThan150CodesInABlockAreRefused) {
    std::vector<std::int32_t> sums(10000, 0);
    // 1001 to 1151 are 151 codes, one more than a block has places for. A refusal returns an empty
    // array and puts the count in the error text.
    for (int c = 1001; c <= 1151; ++c) sums[std::size_t(c)] = 1;
    QString error;
    EXPECT_TRUE(BuildForm6111File(Input(2012, sums), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("151")));
    // With the last code removed exactly 150 remain, the highest number a block takes, and the
    // file has its usual size again.
    sums[1151] = 0;
    EXPECT_EQ(BuildForm6111File(Input(2012, sums), &error).size(), 8615);
}

TEST_F(OutputTest, TheFileButtonWritesTheFileAndBothCopies) {
    simpleYear();
    // The answer is queued before the run because the question comes inside it. No leaves the
    // upload page closed, which the last check of the test reads from ui.opened.
    ui.answer(kMsgNo);
    WriteForm6111File();
    const QByteArray f = fileBytes();
    ASSERT_EQ(f.size(), 8615);
    EXPECT_EQ(Pos(f, 1, 9), "123456782");
    EXPECT_EQ(Pos(f, 107, 112), "005004") << "1000, 1010, 3000, 3020, 6666; 100, 104, 400, 500";
    // The first pair is the group total 1000, which the run computes; the journal is coded on 1010
    // alone. 6666 is the fifth pair, at 513 + 4 * 18 = 585.
    EXPECT_EQ(Pos(f, 513, 530), "010000000000001000");
    EXPECT_EQ(Pos(f, 585, 602), "066660000000000600");
    EXPECT_EQ(book.drive().readFile(QStringLiteral("C:\\IKSP\\DKASPI.DAT")), f);
    EXPECT_EQ(book.drive().readFile(CurrentFolder() + QStringLiteral("DKASPI.DAT")), f);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("הופק קובץ בשם")));
    EXPECT_TRUE(ui.opened.isEmpty());
}

// The copies the upload takes are of the file as it was written: another
// station user's file renamed over the business file's 6111 file the moment
// it lands, or written into it, is copied nowhere, and the user is told.
TEST_F(OutputTest, TheCopiesAreOfTheFileWrittenNeverOfAnotherUsersPutInItsPlace) {
    simpleYear();
    const QString his = book.drive().host(QStringLiteral("C:\\his.6111"));
    const QStringList copies = {QStringLiteral("C:\\IKSP\\DKASPI.DAT"), CurrentFolder() + QStringLiteral("DKASPI.DAT")};
    // Both ways the name can come to hold other bytes are tried: a different file taking the name,
    // and the same file with its contents changed.
    for (const HisTurn how : {HisTurn::RenamedOver, HisTurn::WrittenInto}) {
        SCOPED_TRACE(how == HisTurn::RenamedOver ? "renamed over" : "written into");
        QFile f(his);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("his form 6111");
        f.close();
        // The copies of the turn before are removed, so that a copy found afterwards can only come
        // from this run.
        for (const QString& copy : copies) QFile::remove(book.drive().host(copy));
        ui.shown.clear();
        ui.answer(kMsgNo);
        {
            KeptCountedCalls kept;
            // The written file is recognised by its folder and by the end of its name, which is
            // the file number, the tax year and .6111.
            WhenItLands(QFile::encodeName(book.drive().host(QStringLiteral("C:\\kem_win"))) + '/',
                        QFile::encodeName(QChar('/') + gTikNumber + gShnatMas + QStringLiteral(".6111")),
                        QFile::encodeName(his), how);
            WriteForm6111File();
        }
        // Without this the checks below would also pass when the swap had not taken place and
        // nothing had been tested.
        ASSERT_EQ(gHisTurns, 1) << "his file was put under the name as it landed";
        for (const QString& copy : copies) {
            SCOPED_TRACE(copy.toStdString());
            EXPECT_FALSE(book.drive().readFile(copy).contains("his form")) << "his file copied";
            // A copy that does not match is not left behind empty or in part: the name does not
            // exist at all.
            EXPECT_FALSE(QFile::exists(book.drive().host(copy)));
        }
        EXPECT_FALSE(messages().filter(NotAsWrittenText(Form6111FilePath())).isEmpty()) << messages().join(u'|').toStdString();
        QFile::remove(his);
    }
}

TEST_F(OutputTest, TheSoftwaresRegistrationIsTheInstallationsOrNone) {
    // A null field stands for a setting that cannot be written as digits. The details window and
    // the printed form still show it as it stands, but no file may be made from it.
    struct Case {
        const char* ini;        // publisher.ini's line, or none
        const char* field;      // positions 116-128 of the file, or none made
        const char* shown;      // the general details' box
        const char* printed;    // the form's words
    } cases[] = {
        {"", "9999900000000", "", "מספר תעודת רישום"},
        {"RegistrationCertificateNumber=2468\n", "9999900002468", "2468", "מספר תעודת רישום 2468"},
        {"RegistrationCertificateNumber=24A8\n", nullptr, "24A8", "מספר תעודת רישום 24A8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        book.drive().writeFile(gRoot + QStringLiteral("publisher.ini"), QByteArray("[General]\n") + c.ini);
        // The file of the turn before would otherwise be taken for this turn's, above all in the
        // case where none may be made.
        QFile::remove(book.drive().host(Form6111FilePath()));
        {
            frmIdkunKlali6111 details;
            EXPECT_EQ(details.txtMisparRishumTochna->text(), QString::fromUtf8(c.shown));
            EXPECT_TRUE(details.txtMisparRishumTochna->isReadOnly());
        }
        simpleYear();
        Owned w(frmKodForTofes6111::Open());
        ASSERT_TRUE(w.w);
        ui.answer(kMsgNo);
        // One press does both, printing the form and writing the file, so the printed words and
        // the field in the file are checked from the same run.
        w->cmdKovez6111_Click();
        const QStringList items = printed();
        EXPECT_EQ(items.filter(QStringLiteral("מספר תעודת רישום")), QStringList{QString::fromUtf8(c.printed)})
            << items.filter(QStringLiteral("רישום")).join(u'|').toStdString();
        EXPECT_TRUE(items.filter(QStringLiteral("208637")).isEmpty());
        if (c.field) {
            const QByteArray f = fileBytes();
            ASSERT_EQ(f.size(), 8615);
            // The field is 99999 followed by the number in eight digits: 2468 gives 9999900002468,
            // and no number gives eight zeros.
            EXPECT_EQ(Pos(f, 116, 128), c.field);
        } else {
            EXPECT_FALSE(QFile::exists(book.drive().host(Form6111FilePath())));
            // The message names the setting itself, so that the user knows which line of
            // publisher.ini to correct.
            EXPECT_TRUE(ui.lastText().contains(QStringLiteral("RegistrationCertificateNumber"))) << ui.lastText().toStdString();
        }
    }
}

TEST_F(OutputTest, NumbersNeverTypedInTheDetailsAreTheOnesItsWindowOffers) {
    // The general details were never saved: their window offers the business
    // details' numbers, and the file takes the same at the first press.
    simpleYear();
    GeneralDetails6111 d = Details6111();
    // A blank field means never entered, which is different from the nine zeros the fixture puts
    // there.
    for (FixedText<9>* number : {&d.MisparZehoot, &d.MisparTik, &d.TikMam, &d.TikNikooiim}) number->clear();
    gRecHkm.TeudatZehoot.set(QStringLiteral("123456782"));
    gRecHkm.TikMasHachnasa.clear();   // no income-tax file: the identity number
    gRecHkm.OsekMorshe.set(QStringLiteral("123456782"));
    gRecHkm.TikNikoiim.set(QStringLiteral("000000000"));
    {
        // The window is only built and destroyed, not closed by the user, so it saves nothing and
        // the details are still blank when the file is written.
        frmIdkunKlali6111 w;
        EXPECT_EQ(w.txtMisparZehoot->text(), QStringLiteral("123456782"));
        EXPECT_EQ(w.txtMisparTik->text(), QStringLiteral("123456782"));
    }
    ui.answer(kMsgNo);
    WriteForm6111File();
    EXPECT_TRUE(messages().filter(QStringLiteral("בן 9 ספרות")).isEmpty()) << messages().join(u'|').toStdString();
    const QByteArray f = fileBytes();
    ASSERT_EQ(f.size(), 8615);
    // The business has no income-tax file number, so its identity number stands in that place.
    EXPECT_EQ(Pos(f, 1, 9), "123456782");
    EXPECT_TRUE(Details6111().MisparZehoot.trimmed().isEmpty()) << "nothing is stored for the user";
}

TEST_F(OutputTest, YesOpensOnlyAWebAddressOfTheSettings) {
    simpleYear();
    book.drive().writeFile(gRoot + QStringLiteral("publisher.ini"),
                           "[General]\nForm6111UploadPage=https://upload.example/6111\n");
    // Yes to the question after the file is written opens the page set in publisher.ini.
    ui.answer(kMsgYes);
    WriteForm6111File();
    ASSERT_EQ(ui.opened.size(), 1);
    EXPECT_EQ(ui.opened[0], QStringLiteral("https://upload.example/6111"));
    EXPECT_TRUE(messages().filter(QStringLiteral("קליטה מתוך קובץ")).size() == 1);

    // The address comes from a text file that can be edited by hand, and opening a path to a
    // program would run it. The run still asks and is answered Yes, but the count of opened
    // addresses stays at the 1 of the first run.
    book.drive().writeFile(gRoot + QStringLiteral("publisher.ini"), "[General]\nForm6111UploadPage=C:/evil.exe\n");
    LoadCodingData();
    ui.answer(kMsgYes);
    WriteForm6111File();
    EXPECT_EQ(ui.opened.size(), 1) << "a program or file is never opened";
}

TEST_F(OutputTest, AVoidCodeOnTwoRowsMarksBothWithOneMessageAndNoFile) {
    // The fixture was built for 2012, so the rules of the codes have to be read again once the
    // year has changed. Otherwise 3510 would be judged by the rules of 2012.
    gShnatMasNum = 2013;
    ReloadKod6111YearRules();
    journal({{1, 1, 1000, 0}, {1, 2, 300, 0}, {2, 5, 200, 0}});
    setCode(1, 1010);
    setCode(2, 3510);
    setCode(5, 3510);
    Owned w(frmKodForTofes6111::Open());
    ASSERT_TRUE(w.w);
    // Opening the window may already have shown messages, so the test counts only those the click
    // adds.
    const int before = int(ui.shown.size());
    w->cmdKovez6111_Click();
    int marked = 0;
    // Row 0 is the heading. Accounts 2 and 5 both stand on 3510, so two rows are marked while the
    // user gets a single message.
    for (int r = 1; r < w->grid()->Rows(); ++r) marked += w->TitleMarked(r) ? 1 : 0;
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(int(ui.shown.size()) - before, 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("שאינם רלוונטיים יותר משנת 2013 ואילך.")));
    EXPECT_TRUE(w.w) << "the window stays open";
    EXPECT_FALSE(QFile::exists(book.drive().host(Form6111FilePath())));
}

TEST_F(OutputTest, AnInvalidIdentifierSendsToTheGeneralDetailsAndWritesNothing) {
    simpleYear();
    // The last digit is wrong: by the check-digit sum this number comes to 47, not a multiple of
    // ten.
    Details6111().MisparTik.set(QStringLiteral("123456789"));
    modals.expect(QStringLiteral("frmIdkunKlali6111"), [](QDialog* d) {
        // Nine zeros read as no number: the window offers the business details' numbers.
        for (const char* box : {"txtMisparZehoot", "txtTikMam", "txtTikNikooiim"})
            d->findChild<QLineEdit*>(QString::fromLatin1(box))->setText(QStringLiteral("000000000"));
        d->findChild<QLineEdit*>(QStringLiteral("txtMisparTik"))->setText(QStringLiteral("123456782"));
        // Closing the window is what saves it, also by reject(). That it is no longer visible
        // shows its checks let it close.
        d->reject();
        EXPECT_FALSE(d->isVisible());
    });
    WriteForm6111File();
    // Correcting the number does not carry the run on. It stays cancelled and writes no file, and
    // the user has to press the button again.
    EXPECT_TRUE(gCancelAction);
    EXPECT_TRUE(messages().join(QString()).contains(QStringLiteral("ספרת הביקורת של")));
    EXPECT_FALSE(QFile::exists(book.drive().host(Form6111FilePath())));
    EXPECT_EQ(Details6111().MisparTik.trimmed(), QStringLiteral("123456782")) << "the details window saved";
}

// ---- The computation and the pages -----------------------------------------------

TEST_F(OutputTest, TheComputationSignsTotalsAndPrintsFivePages) {
    journal({{1, 1, 1000, 0}, {2, 2, 400, 0}, {3, 5, 300, 0}});
    setCode(1, 1010);
    setCode(2, 3020);
    setCode(5, 5110);   // income on a finance code
    // The capital gain and the closing stock are not in the journal but in record 1 of this file.
    // They are written before the load, so that the run finds them.
    OpenFileRhn();
    gRecRhn.amount[0] = 50;    // capital gain 5210
    gRecRhn.amount[11] = 70;   // closing stock 1450
    gRhnFile.write(1, gRecRhn);
    gRecHgdrWin.motamSettings[4] = 90;   // carried losses
    LoadCodingData();
    EXPECT_EQ(sum(5110), -300) << "income stands on the credit side";
    PrintTofes6111Form();
    ASSERT_FALSE(gCancelAction);
    EXPECT_TRUE(gTofes6111Run.Shown);
    // Income stands as a negative sum and costs as a positive one. The closing stock lowers the
    // cost and so is negative too.
    EXPECT_EQ(sum(1010), -1000);
    EXPECT_EQ(sum(1000), -1000);
    EXPECT_EQ(sum(1450), -70);
    EXPECT_EQ(sum(5210), -50);
    EXPECT_EQ(sum(5100), -300);
    EXPECT_EQ(sum(480), 90);
    // The result is -1000 - 70 + 400 - 300 - 50 = -1020, a profit of 1,020. The carried losses on
    // 480 do not enter it, and code 100 starts from the same figure.
    EXPECT_EQ(sum(6666), -1000 - 70 + 400 - 300 - 50);
    EXPECT_EQ(sum(100), sum(6666));
    const QStringList items = printed();
    // A centred text's item carries its interval after the text.
    const auto placed = [&items](const QString& text) {
        return items.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(text) +
                                               QStringLiteral("( |$)")));
    };
    // The header with the page number starts at page 2. Page 1 has a layout of its own and names
    // the file number once more, hence five places in all.
    for (int page = 2; page <= 5; ++page) {
        const QString header = QStringLiteral("דף %1 מתוך 5 - 6111").arg(page);
        ASSERT_EQ(placed(header).size(), 1) << page;
        EXPECT_EQ(pageOf(placed(header)[0]), page);
    }
    EXPECT_TRUE(items.contains(QStringLiteral("1,000")));
    EXPECT_TRUE(items.contains(QStringLiteral("(70)"))) << "a lowered cost prints in parentheses";
    EXPECT_EQ(placed(QStringLiteral("123456782")).size(), 5) << "page 1 and the four headers";
    EXPECT_EQ(placed(QStringLiteral("חלק  ב:")).size(), 1);
}

// The year goes through the constructor so that the whole fixture is built for 2024. Changing the
// global later would also need the rules of the year read again.
class Output2024 : public OutputTest {
protected:
    Output2024() : OutputTest(2024) {}
};

TEST_F(Output2024, AYearCodedOnTheShippedTableWithTheCodesOfTheYearPassesItsChecks) {
    // Sales, salaries and their related costs, rent, car expenses, bank
    // charges and interest received, each account on a code of 2024.
    index({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"),
           QStringLiteral("2"), QStringLiteral("5")});
    journal({{1, 1, 90000, 0}, {2, 2, 30000, 0}, {2, 3, 6000, 0}, {3, 4, 12000, 0}, {4, 5, 4000, 0}, {5, 6, 500, 0},
             {6, 7, 200, 0}});
    const std::pair<int, int> codes[] = {{1, 1010}, {2, 3511}, {3, 3512}, {4, 3570}, {5, 3566}, {6, 5010}, {7, 5110}};
    for (const auto& [account, code] : codes) setCode(account, code);
    LoadCodingData();
    PrintTofes6111Form();
    ASSERT_FALSE(gCancelAction);
    EXPECT_FALSE(gTofes6111Run.SumCheckFailed6111) << ui.lastText().toStdString();
    EXPECT_TRUE(gTofes6111Run.Shown);
    EXPECT_EQ(sum(1000), -90000);
    // The salaries, their related costs, the rent and the car add up to 52,000 in one group. The
    // result is then -90000 + 52000 + 500 - 200 = -37700, a profit.
    EXPECT_EQ(sum(3500), 30000 + 6000 + 12000 + 4000);
    EXPECT_EQ(sum(5000), 500);
    EXPECT_EQ(sum(5100), -200);
    EXPECT_EQ(sum(6666), -90000 + 52000 + 500 - 200);
    EXPECT_EQ(sum(100), sum(6666));
}

TEST_F(OutputTest, AGroupThatDoesNotAddUpStopsThePrintout) {
    simpleYear();
    // The 400 of account 2 is divided in two halves. The half on 1080 lies in the range of group
    // 1000, so the message gives -1000 and -200, together -1200, for the amounts inside the group.
    split(2, 1080, 200);   // a code the table does not hold
    split(2, 3020, 200);
    LoadCodingData();
    PrintTofes6111Form();
    EXPECT_TRUE(gTofes6111Run.SumCheckFailed6111);
    EXPECT_FALSE(gTofes6111Run.Shown);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("בעוד שסיכום הסכומים בתוך הקבוצה מגיע לסך -1200")))
        << ui.lastText().toStdString();
    // The sums are gathered afresh, so that the file is refused for what the coding holds and not
    // for what the printing run left behind.
    LoadCodingData();
    WriteForm6111File();
    EXPECT_FALSE(QFile::exists(book.drive().host(Form6111FilePath())));
}

// Parentheses mark an amount on the side opposite to the code's own. Income codes and 6666 are at
// home on the credit side, so -1000 prints plain and 200 in parentheses; expense codes are the
// reverse. Zero gives an empty text, not a 0.
TEST(Form6111Print, AmountsTakeParenthesesByTheCodesSide) {
    EXPECT_EQ(Amount6111Text(1010, -1000), QStringLiteral("1,000"));
    EXPECT_EQ(Amount6111Text(1010, 200), QStringLiteral("(200)"));
    EXPECT_EQ(Amount6111Text(3010, 500), QStringLiteral("500"));
    EXPECT_EQ(Amount6111Text(3010, -500), QStringLiteral("(500)"));
    EXPECT_EQ(Amount6111Text(6666, -10), QStringLiteral("10"));
    EXPECT_EQ(Amount6111Text(6666, 10), QStringLiteral("(10)"));
    EXPECT_EQ(Amount6111Text(1010, 0), QString());
}

TEST_F(OutputTest, ACancelledPartnerPickStopsTheRun) {
    partners({{1, QStringLiteral("50")}, {3, QStringLiteral("50")}});
    simpleYear();
    // The load chooses partner 1 by itself, yet the run must still ask. A cancelled choice must
    // not fall back on that default.
    EXPECT_EQ(gChosenPartner, 1) << "the load's default";
    modals.expect(QStringLiteral("frmShootafim"), [](QDialog* d) { d->reject(); });
    PrintTofes6111Form();
    EXPECT_TRUE(gCancelAction);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא בחרת שותף"));
    EXPECT_FALSE(gTofes6111Run.Shown);
}

TEST_F(OutputTest, APartnersFormCountsThePartnersNotTheLastSlot) {
    partners({{1, QStringLiteral("50")}, {3, QStringLiteral("50")}});
    // Element 2 is the partner of slot 3, the one chosen below. The other partner keeps nine
    // zeros.
    gRecHgdrWin.partnerTikMas[2].set(QStringLiteral("123456782"));
    simpleYear();
    modals.expect(QStringLiteral("frmShootafim"), [](QDialog* d) {
        auto* w = static_cast<frmShootafim*>(d);
        // The row number in the chooser is the partner's slot, so the empty slot 2 keeps its row.
        w->grid()->Select(3, 0);
        w->vsS_Click();
    });
    ui.answer(kMsgNo);
    WriteForm6111File();
    EXPECT_EQ(gChosenPartner, 3);
    const QByteArray f = fileBytes();
    ASSERT_EQ(f.size(), 8615);
    EXPECT_EQ(Pos(f, 1, 9), "123456782") << "the partner's number is the file number";
    EXPECT_EQ(Pos(f, 14, 22), "123456782");
    // Two partners, 002, although the chosen one sits in slot 3, and then his share of 50.
    EXPECT_EQ(Pos(f, 129, 137), "002000050");
}

// ---- The profit and loss by codes -----------------------------------------------

TEST_F(OutputTest, ThePartnersShareTheNetResultAndTheTotalIsTheResult) {
    partners({{1, QStringLiteral("50")}, {2, QStringLiteral("50")}});
    gRecHgdrWin.partnerTikMas[0].set(QStringLiteral("111111118"));
    // 1401 - 400 leaves 1001, an odd number on purpose: half of it is 500.5 and cannot be shown in
    // whole shekels.
    journal({{1, 1, 1401, 0}, {12, 2, 400, 0}});
    setCode(1, 1010);
    setCode(2, 3020);
    // The mode and the months are set before the load because the sums are gathered there. The
    // mode is a global, so it is switched off again after the run.
    gRv6111Mode = true;
    gFromMonth = 1;
    gToMonth = 12;
    LoadCodingData();
    EXPECT_EQ(PrintRv6111(), 1001);
    gRv6111Mode = false;
    EXPECT_EQ(PartnerPart6111(1001, 50), 500);
    const QStringList items = printed();
    EXPECT_EQ(items.filter(QStringLiteral("500")).size() >= 2, true);
    // Each partner gets 500, together 1,000, while the total line must show the result 1,001 and
    // not the sum of the rounded parts.
    EXPECT_EQ(items.count(QStringLiteral("500")), 2) << items.join(QChar('|')).toStdString();
    EXPECT_GE(items.count(QStringLiteral("1,001")), 2) << "the net result and the total";
    EXPECT_TRUE(items.contains(QStringLiteral("חלוקת הרווח הנקי לשותפים")));
    EXPECT_TRUE(items.filter(QStringLiteral("ת.ז. 111111118")).size() == 1);
    EXPECT_TRUE(items.contains(QStringLiteral("לשנה שהסתיימה ביום 31 בדצמבר 2012")));
    EXPECT_EQ(gRecHgdrWin.netProfit, 1001) << "a run over the whole journal stores the profit";
}

TEST_F(OutputTest, SectionsPrintByTheirCountersAndTheStockIsSubtracted) {
    index({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1")});
    // Income is 1000 + 500 = 1,500 on two codes. The expenses of 300 and -300 cancel, so that
    // section has codes but no amount.
    journal({{2, 1, 1000, 0}, {2, 4, 500, 0}, {3, 2, 300, 0}, {3, 3, -300, 0}});
    setCode(1, 1010);
    setCode(4, 1020);
    setCode(2, 3010);
    setCode(3, 3020);   // the two expenses cancel
    OpenFileRhn();
    gRecRhn.amount[11] = 200;
    gRhnFile.write(1, gRecRhn);
    gRv6111Mode = true;
    gFromMonth = 2;
    gToMonth = 3;
    LoadCodingData();
    const std::int32_t r = PrintRv6111();
    gRv6111Mode = false;
    // In this report the closing stock stands on 1300, where the computation of the yearly form
    // puts it on 1450. Being negative it lowers the costs, so the result is 1500 + 200 = 1,700.
    EXPECT_EQ(sum(1300), -200);
    EXPECT_EQ(r, 1500 + 200);
    const QStringList items = printed();
    EXPECT_TRUE(items.contains(QStringLiteral("1,500"))) << "two income codes: the subtotal";
    EXPECT_TRUE(items.contains(QStringLiteral("(200)")));
    EXPECT_FALSE(items.contains(QStringLiteral("הוצאות מכירה"))) << "a section that cancels prints nothing";
    // Months 2 to 3 are only part of the year, so the heading gives the months instead of the
    // year's end.
    EXPECT_EQ(items.filter(QStringLiteral("עד חודש ")).size(), 1);
}

// ---- The general details and the branch chooser -----------------------------

namespace {

// A business whose general details were never saved. The base fixture has just filled them, so
// they are blanked here, and the business details get values of their own for the window to offer.
class DetailsTest : public OutputTest {
protected:
    DetailsTest() {
        // Fills 8051 - 7862 = 189 bytes with blanks, from f6111Text1 on. It reaches past that one
        // field on purpose and relies on the details lying next to each other in the record; a
        // field moved out of that stretch would keep the value of the base fixture.
        std::memset(&gRecHgdrWin.f6111Text1, ' ', 8051 - 7862);
        gRecHkm.TeurIsuk.set(QStringLiteral("חנות"));
        gRecHkm.Street.set(QStringLiteral("הרצל 1"));
        gRecHkm.Town.set(QStringLiteral("חיפה"));
        gRecHkm.Mikood5.set(QStringLiteral("31000"));
        gRecHkm.TeudatZehoot.set(QStringLiteral("123456782"));
        gRecHkm.TikMasHachnasa.clear();
        gRecHkm.OsekMorshe.set(QStringLiteral("000000000"));
        gRecHkm.TikNikoiim.set(QStringLiteral("000000000"));
        gRecHkm.SoogEsek6111.set(QStringLiteral("3"));
        // The branch table may still be open from an earlier test. Closed and with an empty index,
        // it is filled again from the short list written below.
        gAnafFile.close();
        gAnafIndex.clear();
        book.drive().writeFile(gRoot + QStringLiteral("anafKalkali11.txt"),
                               QStringLiteral("0111 | ענף ראשון לבדיקה\n0123 | ענף שני לבדיקה\n0150 | ענף אחרון\n")
                                   .toUtf8());
    }
};

} // namespace

TEST_F(OutputTest, WithoutAnInstalledBranchListATypedBranchIsNotRefused) {
    // Without a list nothing can be said about a branch, so 4719 must be accepted. The last check
    // confirms that the table really was empty; with a list the same call would compare the
    // number.
    gAnafFile.close();
    frmIdkunKlali6111 w;
    EXPECT_EQ(w.txtAnaf->text(), QStringLiteral("4719"));
    w.CheckAnaf();
    EXPECT_TRUE(messages().filter(QStringLiteral("רשמת מספר ענף כלכלי שאינו קיים")).isEmpty());
    ASSERT_TRUE(AnafTableEmpty());
}

TEST_F(DetailsTest, TheWindowOpensWithTheDefaultsOfTheBusinessDetails) {
    Details6111().HanhalatHeshbonot.set(QStringLiteral("03"));
    frmIdkunKlali6111 w;
    EXPECT_EQ(w.txtTeurIsuk->text(), QStringLiteral("חנות"));
    // The town and the five-digit postal code are offered together in one box.
    EXPECT_EQ(w.txtTown->text(), QStringLiteral("חיפה 31000"));
    EXPECT_EQ(w.txtMisparTik->text(), QStringLiteral("123456782")) << "the identity number, the business has no file number";
    // The method was never saved, so the window chooses one itself. It is the one stored as 02, as
    // the test after this shows.
    EXPECT_EQ(w.cboShitatDivuha->currentText(), QStringLiteral("מצטבר")) << "a blank method";
    EXPECT_EQ(w.cboHanhalatHeshbonot->currentText(), QStringLiteral("מעורב"));
    EXPECT_EQ(w.cboSoogEsek->currentIndex(), 3) << "the business details' type";
    EXPECT_TRUE(w.txtMisparRishumTochna->text().isEmpty()) << "the installation names no registration";
}

TEST_F(DetailsTest, ClosingChecksAndSavesWhatWasTyped) {
    frmIdkunKlali6111 w;
    w.txtTikMam->setText(QStringLiteral("000000000"));
    w.txtTikNikooiim->setText(QStringLiteral("000000000"));
    w.txtMisparZehoot->setText(QStringLiteral("000000000"));
    w.txtKtovetHeshbonot->clear();
    // The address is missing, so this attempt to close gives a message and leaves the window open
    // for the steps that follow.
    w.reject();
    EXPECT_EQ(ui.lastText(), QStringLiteral("נא למלא את הכתובת בה מוחזקת מערכת החשבונות"));
    w.txtKtovetHeshbonot->setText(QStringLiteral("כתובת"));
    // 9901 is not among the three branches of the list. The user is told, but the number is not
    // taken away: it is saved with the rest at the end.
    w.txtAnaf->setText(QStringLiteral("9901"));
    w.CheckAnaf();
    EXPECT_EQ(ui.lastText(), QStringLiteral("רשמת מספר ענף כלכלי שאינו קיים"));
    // Entry 0 means that no type was chosen. The window asks about it: No goes back to the window
    // with nothing saved, Yes closes it and stores the type as 99.
    w.cboSoogEsek->setCurrentIndex(0);
    ui.answer(kMsgNo);
    w.reject();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא בחרת סוג עסק מדווח")));
    EXPECT_EQ(Details6111().Anaf.trimmed(), QString()) << "No keeps the window open, nothing saved";
    ui.answer(kMsgYes);
    w.reject();
    GeneralDetails6111 d = Details6111();
    EXPECT_EQ(d.Anaf.trimmed(), QStringLiteral("9901"));
    EXPECT_EQ(d.SoogEsek.str(), QStringLiteral("99"));
    EXPECT_EQ(d.ShitatDivuha.str(), QStringLiteral("02"));
    EXPECT_EQ(d.Town.trimmed(), QStringLiteral("חיפה 31000"));
}

TEST_F(DetailsTest, TheBranchChooserPicksAndSearchesTheSubBranchColumn) {
    frmIdkunKlali6111 w;
    // The handler is given before the double click, which opens the chooser and waits for it. An
    // ASSERT that fails inside leaves the handler only, not the test.
    modals.expect(QStringLiteral("frmAnaf"), [](QDialog* d) {
        auto* a = static_cast<frmAnaf*>(d);
        VsGrid* g = a->grid();
        // One heading row and the three branches of the list.
        ASSERT_EQ(g->Rows(), 4);
        g->Select(1, 2);
        a->vsAnaf_Click();
        EXPECT_TRUE(a->isVisible()) << "another column picks nothing";
        a->cmdHipus_Click();
        a->txtHipus->setText(QStringLiteral("לבדיקה"));
        a->txtHipus_Enter();
        // Rows 1 and 2 hold the searched word and row 3 does not. The first search marks 1 and the
        // next 2; the one after that finds no more, clears the mark to 0 and says so.
        EXPECT_EQ(a->markedRow(), 1);
        a->cmdHemshechHipus_Click();
        EXPECT_EQ(a->markedRow(), 2);
        a->cmdHemshechHipus_Click();
        EXPECT_EQ(a->markedRow(), 0);
        g->Select(2, kAnafColSubBranch);
        a->vsAnaf_Click();
    });
    w.txtAnaf_DblClick();
    EXPECT_EQ(gChosenKod6111, 123);
    // The chosen code is the number 123, and the box shows it in the four digits the list uses.
    EXPECT_EQ(w.txtAnaf->text(), QStringLiteral("0123"));
    EXPECT_EQ(w.lblShamAnaf->text(), QStringLiteral("ענף שני לבדיקה"));
    EXPECT_TRUE(messages().contains(QStringLiteral("לא נמצא יותר הטקסט שביקשת")));
}

// The file and the printed form name the business as its details window
// shows it: the income-tax file number of the business details, the
// identity number where they hold none, a partner's number for a
// partnership; also where the details were saved by an earlier window with
// the nine zeros it offered then.
TEST_F(DetailsTest, TheFileNamesTheBusinessByTheNumbersItsDetailsOffer) {
    struct Case {
        const char* name;
        const char* zehut;      // business details
        const char* tikMas;
        const char* savedZehut; // the general details as saved, blank: never saved
        const char* savedTik;
        int partner;            // the partner chosen, 0 not a partnership
        const char* file;       // positions 1-9
        const char* identity;   // positions 14-22
    } cases[] = {
        {"company", "000000000", "514771237", "", "", 0, "514771237", "000000000"},
        {"individual", "123456782", "", "", "", 0, "123456782", "123456782"},
        {"individual, file of zeros", "123456782", "000000000", "", "", 0, "123456782", "123456782"},
        {"partnership", "000000000", "514771237", "", "", 2, "111111118", "111111118"},
        {"company, saved with zeros", "000000000", "514771237", "000000000", "000000000", 0, "514771237",
         "000000000"},
        {"company without an identity number, saved with zeros", "", "514771237", "000000000", "000000000", 0,
         "514771237", "000000000"},
    };
    simpleYear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(&gRecHgdrWin.f6111Text1, ' ', 8051 - 7862);
        // The address and the branch are the two details the business details cannot supply, so
        // each case sets them. The rest is left for the window's defaults.
        GeneralDetails6111 d = Details6111();
        d.KtovetHeshbonot.set(QStringLiteral("הרצל 1 חיפה"));
        d.Anaf.set(QStringLiteral("0111"));
        d.MisparZehoot.set(QString::fromLatin1(c.savedZehut));
        d.MisparTik.set(QString::fromLatin1(c.savedTik));
        gRecHkm.TeudatZehoot.set(QString::fromLatin1(c.zehut));
        gRecHkm.TikMasHachnasa.set(QString::fromLatin1(c.tikMas));
        // The partnership case leaves its kind and its chosen partner in the globals, and the
        // cases after it are companies again.
        gBusinessKind = QStringLiteral("1");
        gChosenPartner = 0;
        if (c.partner) {
            partners({{1, QStringLiteral("50")}, {2, QStringLiteral("50")}});
            gRecHgdrWin.partnerTikMas[1].set(QStringLiteral("111111118"));
            modals.expect(QStringLiteral("frmShootafim"), [&c](QDialog* w) {
                auto* s = static_cast<frmShootafim*>(w);
                s->grid()->Select(c.partner, 0);
                s->vsS_Click();
            });
        } else {
            // Where no partner is involved, the window and the file must agree. Saved zeros count
            // as no number, so the company gets 514771237 from its business details in both.
            frmIdkunKlali6111 w;
            EXPECT_EQ(w.txtMisparTik->text(), QString::fromLatin1(c.file)) << "the window offers what the file takes";
            EXPECT_EQ(w.txtMisparZehoot->text(), QString::fromLatin1(c.identity));
        }
        QFile::remove(book.drive().host(Form6111FilePath()));
        LoadCodingData();
        // Messages of earlier cases are dropped, so that the check for the nine-zeros message
        // speaks of this run.
        ui.shown.clear();
        ui.answer(kMsgNo);
        WriteForm6111File();
        const QByteArray f = fileBytes();
        ASSERT_EQ(f.size(), 8615) << messages().join(u'|').toStdString();
        EXPECT_EQ(Pos(f, 1, 9), c.file);
        EXPECT_EQ(Pos(f, 14, 22), c.identity);
        // The printed form: its first page and the heads of the four others
        // (the first page names the identity number too).
        const bool same = QByteArray(c.file) == c.identity;
        EXPECT_EQ(printed().filter(QRegularExpression(QStringLiteral("^") + QString::fromLatin1(c.file) +
                                                      QStringLiteral("( |$)")))
                      .size(),
                  same ? 6 : 5);
        EXPECT_TRUE(messages().filter(QStringLiteral("9 אפסים")).isEmpty()) << messages().join(u'|').toStdString();
        EXPECT_EQ(Pos(f, 41, 44), "0111");
        // The comparison is made in code page 1255, where a Hebrew letter is one byte: 46 blanks
        // and four letters fill the 50 places.
        EXPECT_EQ(Pos(f, 45, 94), ToCp1255(QString(46, QChar(' ')) + QStringLiteral("חנות")))
            << "the business details' occupation that the window offers";
    }
}

// A company types nine zeros over the income-tax file number the window
// offers: the window does not close and saves nothing; corrected, it closes
// with the number typed.
TEST_F(DetailsTest, ACompanysIncomeTaxFileOfNineZerosKeepsTheWindowOpen) {
    gBusinessKind = QStringLiteral("0");
    gRecHkm.TeudatZehoot.set(QStringLiteral("000000000"));
    gRecHkm.TikMasHachnasa.set(QStringLiteral("514771237"));
    frmIdkunKlali6111 w;
    // The window has to be shown first, as the test then checks that the refused close leaves it
    // visible. close() returns false when the window refuses.
    w.show();
    EXPECT_EQ(w.txtMisparTik->text(), QStringLiteral("514771237"));
    w.txtMisparTik->setText(QStringLiteral("000000000"));
    w.txtKtovetHeshbonot->setText(QStringLiteral("הרצל 1 חיפה"));
    w.txtAnaf->setText(QStringLiteral("0111"));
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ui.lastText(), QStringLiteral("נא רשום מספר תיק מס הכנסה ולא 9 אפסים"));
    EXPECT_TRUE(Details6111().MisparTik.trimmed().isEmpty()) << "nothing saved";
    w.txtMisparTik->setText(QStringLiteral("514771237"));
    EXPECT_TRUE(w.close());
    EXPECT_EQ(Details6111().MisparTik.trimmed(), QStringLiteral("514771237"));
    // Nine zeros are accepted as the identity number of a company. It is the income-tax file
    // number that may not be zeros.
    EXPECT_EQ(Details6111().MisparZehoot.trimmed(), QStringLiteral("000000000"));
}

// The file button writes nothing that the details window would not close
// with: the refusal names what is missing, the details open for it.
TEST_F(DetailsTest, AFileWithoutWhatItsDetailsRequireIsRefusedByName) {
    // Each case leaves out one thing, apart from the first. That one lacks both the address and
    // the branch, and so fixes that the address is asked for first.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* refusal;
    } cases[] = {
        {"details never opened", [] {}, "נא למלא את הכתובת בה מוחזקת מערכת החשבונות"},
        {"no occupation",
         [] {
             gRecHkm.TeurIsuk.clear();
             Details6111().KtovetHeshbonot.set(QStringLiteral("הרצל 1 חיפה"));
             Details6111().Anaf.set(QStringLiteral("0111"));
         },
         "נא למלא את הפרטים בתיאור העיסוק המדווח"},
        {"no branch", [] { Details6111().KtovetHeshbonot.set(QStringLiteral("הרצל 1 חיפה")); },
         "נא לציין מספר ענף כלכלי"},
        {"a company without its income-tax file",
         [] {
             gRecHkm.TeudatZehoot.set(QStringLiteral("000000000"));
             Details6111().KtovetHeshbonot.set(QStringLiteral("הרצל 1 חיפה"));
             Details6111().Anaf.set(QStringLiteral("0111"));
         },
         "נא רשום מספר תיק מס הכנסה ולא 9 אפסים"},
    };
    simpleYear();
    // A case clears fields of the business details, so the record is put back before the next one.
    // Otherwise the missing occupation would still be refused in the cases that follow.
    const RecHkm hkm = gRecHkm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gRecHkm = hkm;
        std::memset(&gRecHgdrWin.f6111Text1, ' ', 8051 - 7862);
        c.setUp();
        const QString refusal = QString::fromUtf8(c.refusal);
        bool namedFirst = false;
        // The handler runs when the details window opens. Comparing the last message at that
        // moment proves that the refusal was shown before the window and not after it.
        modals.expect(QStringLiteral("frmIdkunKlali6111"), [&](QDialog*) { namedFirst = ui.lastText() == refusal; });
        LoadCodingData();
        WriteForm6111File();
        EXPECT_TRUE(namedFirst) << "shown before the details: " << messages().join(u'|').toStdString();
        EXPECT_FALSE(QFile::exists(book.drive().host(Form6111FilePath())));
        EXPECT_FALSE(QFile::exists(book.drive().host(QStringLiteral("C:\\IKSP\\DKASPI.DAT"))));
    }
}

// A code the form-6111 file refuses in the tax year is refused where it is
// typed in the index, by the same rule; the codes that replace it are taken.
class IndexCodeTest : public OutputTest {
protected:
    IndexCodeTest() : OutputTest(2025) {}
    // Types the code into the account's form-6111 cell, key by key, and Enter.
    void typeCode(frmKlitaIndex* w, int account, const QString& code) {
        // The accounts stand one to a row in order below the fixed rows, so the row follows from
        // the account number. Keys are computed from Key_0, which means the code may hold digits
        // only.
        VsGrid& g = *w->grid();
        const int r = kIndFixedRows + account - 1;
        g.Select(r, kIndColKod6111);
        for (QChar ch : code) press(g, Qt::Key_0 + (ch.unicode() - '0'), QString(ch));
        press(g, Qt::Key_Return, QStringLiteral("\r"));
    }
};

TEST_F(IndexCodeTest, AVoidCodeIsRefusedInTheIndexCellForTheYearsItDoesNotServe) {
    setCode(2, 3511);
    const int account = 2;
    const int r = kIndFixedRows + account - 1;
    // 3565 appears twice, refused for 2025 and taken for 2012, so it is the year and not the code
    // alone that decides.
    struct Case {
        int year;
        const char* typed;
        bool refused;
    } cases[] = {{2025, "3565", true}, {2013, "3510", true}, {2025, "3566", false}, {2012, "3565", false}};
    for (const Case& c : cases) {
        // The rules are read again after each change of year, before the window opens, because the
        // cell and the file both judge by them.
        gShnatMasNum = c.year;
        ReloadKod6111YearRules();
        OpenFileInd();
        // The pointer turns null when the window is destroyed, which is how the test sees below
        // that the close really ended it.
        QPointer<frmKlitaIndex> w = frmKlitaIndex::Open();
        ASSERT_TRUE(w);
        const QString before = w->grid()->TextMatrix(r, kIndColKod6111);
        const int shown = int(ui.shown.size());
        typeCode(w, account, QString::fromLatin1(c.typed));
        QApplication::processEvents();
        if (c.refused) {
            ASSERT_EQ(int(ui.shown.size()), shown + 1) << c.year << " " << c.typed;
            EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("קוד %1 בטופס 6111 אינו רלוונטי לשנת המס %2")
                                                     .arg(QString::fromLatin1(c.typed))
                                                     .arg(c.year)))
                << ui.lastText().toStdString();
            EXPECT_EQ(IsKod6111Void(QString::fromLatin1(c.typed).toInt()), true) << "the file's rule";
            // A refusal puts back the text the cell had, and the cursor does not move on as it
            // would after Enter on an accepted code.
            EXPECT_EQ(w->grid()->TextMatrix(r, kIndColKod6111), before);
            EXPECT_EQ(w->grid()->Row(), r);
            EXPECT_EQ(w->grid()->Col(), kIndColKod6111) << "the cell stays the current one";
        } else {
            EXPECT_EQ(int(ui.shown.size()), shown) << c.year << " " << c.typed;
            EXPECT_EQ(w->grid()->TextMatrix(r, kIndColKod6111), QString::fromLatin1(c.typed));
        }
        w->close(); // the row is written as it stands
        QApplication::processEvents();
        EXPECT_FALSE(w);
        // Closing writes the row to the index, so a refused code must not slip in at that point.
        // The account goes back to 3511 for the next turn.
        EXPECT_EQ(code(account), c.refused ? before.toInt() : QString::fromLatin1(c.typed).toInt());
        setCode(account, 3511);
    }
}

// The branch code of page 1 stands after its two-line label, clear of both
// lines whichever is the longer, on the page as the preview draws it at its
// zooms and as the printer gets it.
TEST_F(IndexCodeTest, TheBranchCodeStandsClearOfItsLabel) {
    Details6111().Anaf.set(QStringLiteral("2511"));
    journal({{1, 1, 1000, 0}, {2, 2, 400, 0}});
    setCode(1, 1010);
    setCode(2, 3020);
    LoadCodingData();
    PrintTofes6111Form();
    ASSERT_TRUE(gTofes6111Run.Shown) << ui.lastText().toStdString();
    // Three zooms for the preview and three for the printer, since text widths may round
    // differently in each and the label could then reach the code.
    for (const bool printer : {false, true}) {
        for (const double zoom : {0.5, 1.0, 2.0}) {
            SCOPED_TRACE(std::string(printer ? "printer" : "preview") + " at zoom " + std::to_string(zoom));
            QImage page;
            const std::vector<DrawOp> texts = DrawnTexts(1, &page, printer, zoom);
            // Pictures of the page are saved only when this variable names a folder; an ordinary
            // run writes none.
            if (!qEnvironmentVariableIsEmpty("KEM_PAGE_PICTURES"))
                page.save(qEnvironmentVariable("KEM_PAGE_PICTURES") + (printer ? "/form6111p.png" : "/form6111.png"));
            const DrawOp* code = DrawnText(texts, QStringLiteral("2511"));
            const DrawOp* top = DrawnText(texts, QStringLiteral("מספר ענף כלכלי"));
            const DrawOp* bottom = DrawnText(texts, QStringLiteral("של העסק המדווח"));
            ASSERT_TRUE(code && top && bottom);
            EXPECT_FALSE(RunInto(*code, *top));
            EXPECT_FALSE(RunInto(*code, *bottom));
            // Hebrew runs from right to left, so "after the label" means to the left of it. The
            // code has to end before the left edge of the line that reaches further.
            EXPECT_LT(code->rect.right(), std::min(top->rect.left(), bottom->rect.left())) << "after the label";
            EXPECT_NEAR(code->rect.top(), bottom->rect.top(), 1) << "on the label's second line";
        }
    }
}

TEST_F(IndexCodeTest, AVoidCodeTypedInTheCodingWindowIsRefusedAndNotWritten) {
    journal({{1, 2, 800, 0}, {1, 1, 100, 0}});
    setCode(2, 3566);
    Owned w(frmKodForTofes6111::Open());
    ASSERT_TRUE(w.w);
    VsGrid& g = *w->grid();
    int r = -1;
    // The rows of this window do not follow the account numbers, so the row is looked up by the
    // number in its account column.
    for (int i = 1; i < g.Rows(); ++i)
        if (int(Val(g.TextMatrix(i, kKodColAccount))) == 2) r = i;
    ASSERT_GT(r, 0);
    g.Select(r, kKodColCode);
    for (QChar ch : QStringLiteral("3565")) press(g, Qt::Key_0 + (ch.unicode() - '0'), QString(ch));
    press(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("קוד 3565 בטופס 6111 אינו רלוונטי לשנת המס 2025")))
        << ui.lastText().toStdString();
    EXPECT_EQ(g.TextMatrix(r, kKodColCode), QStringLiteral("3566"));
    // The refusal is checked in the cell and in the stored index, and the index once more after
    // the close, as closing writes the row again.
    EXPECT_EQ(code(2), 3566);
    w.w->close();
    QApplication::processEvents();
    EXPECT_EQ(code(2), 3566) << "the close writes the code the row holds";
}
