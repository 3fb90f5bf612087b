// The letterheads: the picture letterhead, the text letterhead of the
// letterhead record and its bottom block.
#include <QImage>

#include "docprint/DocFixture.h"
#include "docprint/Letterhead.h"
#include "platform/DriveMap.h"
#include "shared/optionflags.h"
#include "shell/globals.h"

using namespace kem;
using namespace kem::test;

namespace {

// Prints letterheads through the report engine and reads back the items it recorded. The tests
// fill shared globals (the letterhead record, the business details, the dealer wording, the
// program folder) or put picture files in the business folder, and then call the text or the
// picture letterhead directly. The height reached is read before printLastPage ends the job,
// because that height is where the document below would begin. The last test goes through a whole
// print run instead, to see which kind of letterhead the run picks.
class LetterheadTest : public DocTest {
protected:
    // The globals outlive a test, so they are put back to blank before the preview opens. The page
    // number is switched off so that the recorded items are the letterhead's own; with it on, the
    // counts of items and the test of the blank record would include it.
    LetterheadTest() {
        gRecLgo = EmptyLetterhead();
        gRecHkm = Zeroed<RecHkm>();
        gRecHgdrWin.osekCaption[0].clear();
        gDrive = QStringLiteral("C");
        gProgramFolder = QStringLiteral("kem_win");
        gPrintBlackWhite = false;
        OpenPlainPrintPreview();
        e = &ReportEngine();
        e->sDontPrintNumberPage(true);
    }
    // Undoes what single tests leave behind: the letterhead file opened for the bottom block, and
    // the program folder that the picture tests point at the business folder.
    ~LetterheadTest() override {
        gRecHgdrWin.osekCaption[0].clear();
        gLogoFile.close();
        gProgramFolder = QStringLiteral("kem_win");
    }
    // The index counts from 0 and selects the same slot in the text, font and size arrays; the
    // flag and number of the line stay as they were.
    void line(int i, const QString& text, const char* font = "David", float size = 12) {
        gRecLgo.headerLine[std::size_t(i)].set(text);
        gRecLgo.headerFont[std::size_t(i)].set(QString::fromLatin1(font));
        gRecLgo.headerSize[std::size_t(i)] = size;
    }
    // The format is given explicitly because the names used here, such as "logo_l" or
    // "picsemel.lgo", have no ending from which Qt could choose one.
    void picture(const QString& name, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkBlue);
        img.save(HostPath(TikFolder() + name), "PNG");
    }
    std::vector<RecPrintItem> pictures() const {
        std::vector<RecPrintItem> v;
        for (const RecPrintItem& r : items())
            if (r.Kind == KindPicture) v.push_back(r);
        return v;
    }
    TiloPrintEngine* e = nullptr;
};

TEST_F(LetterheadTest, BlankRecordPrintsNothing) {
    PrintLetterheadText(true, QStringLiteral("\\kem_win\\0001\\"));
    // Nothing may move the print position either: a blank letterhead that advanced it would push
    // the document down.
    EXPECT_FLOAT_EQ(e->gCurrentY(), e->gtTopMargin());
    e->printLastPage();
    EXPECT_TRUE(items().empty());
    EXPECT_TRUE(ui.shown.isEmpty());  // and no warning about the empty font slots
}

TEST_F(LetterheadTest, ALetterheadWithoutLinesPrintsTheIssuerFromTheBusinessDetails) {
    gRecHkm.ShamHevra.set(QStringLiteral("מאפיית השרון"));
    gRecHkm.OsekMorshe.set(QStringLiteral("512345678"));
    gRecHkm.Street.set(QStringLiteral("הרצל"));
    gRecHkm.MisparBait.set(QStringLiteral("12"));
    gRecHkm.Town.set(QStringLiteral("חיפה"));
    gRecHkm.Mikood.set(QStringLiteral("3303412"));
    gRecHkm.Tel1.set(QStringLiteral("04-8123456"));
    PrintLetterheadText(true, QStringLiteral("\\kem_win\\0001\\"));
    e->printLastPage();
    QStringList printed = texts();
    // The direction marks are taken out so that the comparison is about the words and their order
    // alone.
    for (QString& t : printed) t.remove(QChar(kLrm));
    EXPECT_EQ(printed, (QStringList{QStringLiteral("מאפיית השרון"), QStringLiteral("עוסק מורשה 512345678"),
                                    QStringLiteral("הרצל 12, חיפה 3303412"), QStringLiteral("טל. 04-8123456")}));
    EXPECT_GT(e->gCurrentY(), e->gtTopMargin()) << "the document header starts under the issuer";
    EXPECT_TRUE(gRecLgo.headerLine[0].isBlank()) << "the business file's own letterhead stays as it is";

    // A letterhead with a line of its own prints only that.
    OpenPlainPrintPreview();
    e = &ReportEngine();
    e->sDontPrintNumberPage(true);
    // The business details are still filled in from the first half, so the issuer's lines would
    // show up here if one filled line, even a late one such as 22, did not suppress them.
    line(22, QStringLiteral("רחוב הנביאים 5"));
    PrintLetterheadText(true, QStringLiteral("\\kem_win\\0001\\"));
    e->printLastPage();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("רחוב הנביאים 5")});
}

// Nine zeros or nines in the business details are no number: a business
// without a dealer number is not called a licensed dealer, and the year's
// own wording of the dealer line, printed under the letterhead, stands alone.
TEST_F(LetterheadTest, TheIssuersNumberLineNeverCallsAnExemptDealerALicensedOne) {
    // The second line depends on all three fields. Dealer number 999999999 with identity number
    // 058123456 and no wording gives the identity line; with zeros in both numbers the name stands
    // alone; and once there is a wording, neither number is printed here, even where the dealer
    // number is a real one.
    const struct {
        const char *dealer, *id, *wording;
        QStringList printed;
    } cases[] = {
        {"000000000", "058123456", "", {QStringLiteral("המספרה של דנה"), QStringLiteral("ת.ז. 058123456")}},
        {"999999999", "058123456", "", {QStringLiteral("המספרה של דנה"), QStringLiteral("ת.ז. 058123456")}},
        {"000000000", "000000000", "", {QStringLiteral("המספרה של דנה")}},
        {"058123456", "058123456", "עוסק פטור 058123456", {QStringLiteral("המספרה של דנה")}},
        {"000000000", "058123456", "עוסק פטור 058123456", {QStringLiteral("המספרה של דנה")}},
        {"512345678", "", "", {QStringLiteral("המספרה של דנה"), QStringLiteral("עוסק מורשה 512345678")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dealer) + " / " + c.id + " / " + QString::fromUtf8(c.wording).toStdString());
        // A new preview for each case, so that texts() holds the lines of this case alone; the
        // engine is fetched again and its page number switched off again.
        OpenPlainPrintPreview();
        e = &ReportEngine();
        e->sDontPrintNumberPage(true);
        // Clearing the whole record keeps address and telephone lines out, so the expected list is
        // complete.
        gRecHkm = Zeroed<RecHkm>();
        gRecHkm.ShamHevra.set(QStringLiteral("המספרה של דנה"));
        gRecHkm.OsekMorshe.set(QString::fromLatin1(c.dealer));
        gRecHkm.TeudatZehoot.set(QString::fromLatin1(c.id));
        gRecHgdrWin.osekCaption[0].set(QString::fromUtf8(c.wording));
        PrintLetterheadText(true, QStringLiteral("\\kem_win\\0001\\"));
        e->printLastPage();
        QStringList printed = texts();
        for (QString& t : printed) t.remove(QChar(kLrm));
        EXPECT_EQ(printed, c.printed);
    }
}

TEST_F(LetterheadTest, PictureLetterheadWithBothPictures) {
    picture(QStringLiteral("logo_l"), 400, 60);
    picture(QStringLiteral("logo_t"), 400, 30);
    gProgramFolder = QStringLiteral("kem_win\\0001");
    PrintLetterheadPicture();
    const float y = e->gCurrentY();
    e->printLastPage();
    ASSERT_EQ(pictures().size(), 2u);
    EXPECT_EQ(items().size(), 2u);
    // The 60 pixels of the upper picture move the position by 60 * 15 = 900 units. The second
    // picture must not count: its 30 pixels would add another 450.
    EXPECT_FLOAT_EQ(y, e->gtTopMargin() + 60 * 15);
}

TEST_F(LetterheadTest, PictureLetterheadWithoutBottomPictureGetsTheBottomBlock) {
    picture(QStringLiteral("logo_l"), 400, 60);
    gLogoFile.open(gRoot + QStringLiteral("lgokem.lgo"), 8192);
    // The record goes to the file while still blank, and the lines are set afterwards in memory.
    // The texts expected below therefore come from gRecLgo as it stands, not from a fresh read of
    // the file.
    gLogoFile.write(1, gRecLgo);
    line(27, QStringLiteral("רחוב הרצל 1 תל אביב"));
    gRecLgo.printTexts[0].set(QStringLiteral("טל. 03-5555555"));
    gProgramFolder = QStringLiteral("kem_win\\0001");
    PrintLetterheadPicture();
    e->printLastPage();
    EXPECT_EQ(pictures().size(), 1u);
    const auto street = itemsWith(QStringLiteral("רחוב הרצל 1 תל אביב"));
    ASSERT_EQ(street.size(), 1u);
    // Line 26 is empty, so line 27 is printed where the letterhead left off.
    EXPECT_LT(street[0].Y, e->gCurrentYofPageNumber());
    const auto phone = itemsWith(QStringLiteral("טל. 03-5555555"));
    ASSERT_EQ(phone.size(), 1u);
    EXPECT_FLOAT_EQ(phone[0].Y, e->gCurrentYofPageNumber() + 280);
}

TEST_F(LetterheadTest, TextLetterheadLinesRulesAndSpacing) {
    line(0, QStringLiteral("טילו שירותים בע\"מ"), "David", 20);
    // The flag byte with the line's own index asks for a rule, and its character is what the rule
    // is drawn with. The two flags used here come out differently: "=" as one special item under
    // the text, "-" as separate text lines, which is why the loop below counts them in two ways.
    gRecLgo.headerFlag.bytes[0] = '=';
    line(2, QStringLiteral("  רחוב הרצל 1"));
    line(3, QStringLiteral("טל. 03-5555555"));
    line(4, QStringLiteral("תל אביב"));
    line(5, QStringLiteral("info@tilo"));
    gRecLgo.headerNumber[5] = 3;   // three blank lines
    line(22, QStringLiteral("עוסק מורשה"));
    gRecLgo.headerNumber[22] = 1440;
    gRecLgo.headerFlag.bytes[22] = '-';
    PrintLetterheadText(false, QStringLiteral("\\kem_win\\0001\\"));
    const float headerY = e->gCurrentY();
    e->printLastPage();
    const QStringList t = texts();
    EXPECT_TRUE(t.contains(QStringLiteral("טילו שירותים בע\"מ")));
    bool indented = false;  // the right-hand line keeps its indentation
    // Looks at the untrimmed text, since trimming would remove the two leading blanks this check
    // is about.
    for (const RecPrintItem& r : items()) indented = indented || r.Text.str().startsWith(QStringLiteral("  רחוב הרצל 1"));
    EXPECT_TRUE(indented);
    EXPECT_TRUE(t.contains(QChar(kLrm) + QStringLiteral("טל. 03-5555555")));  // ends in a digit: the mark before
    EXPECT_TRUE(t.contains(QStringLiteral("info@tilo") + QChar(kLrm)));
    int underName = 0, centred = 0;
    for (const RecPrintItem& r : items()) {
        if (r.Special == SpecialRuleUnderText && r.Text.str().startsWith(QChar('='))) ++underName;
        if (r.Kind == KindTextNewLine && r.Text.trimmed().startsWith(QStringLiteral("----"))) ++centred;
    }
    EXPECT_EQ(underName, 1);
    EXPECT_EQ(centred, 2);  // line 22's rule after its text and once more after the line
    // The three blank lines after line 5: the next row starts three Miriam 8 lines lower.
    const auto l5 = itemsWith(QStringLiteral("info@tilo") + QChar(kLrm));
    const auto l22 = itemsWith(QStringLiteral("עוסק מורשה"));
    ASSERT_EQ(l5.size(), 1u);
    ASSERT_EQ(l22.size(), 1u);
    // Three blank lines of at least 150 units each put the next row more than 450 units lower.
    EXPECT_GT(l22[0].Y - l5[0].Y, 3 * 150.0f);
    EXPECT_GT(headerY, l22[0].Y);
}

TEST_F(LetterheadTest, EmblemOnlyWhenAskedFor) {
    picture(QStringLiteral("picsemel.lgo"), 50, 50);
    SetOptionFlag(gRecHagdarotKll, KllFlag::SemelOn, QChar('1'));
    SetOptionFlag(gRecHagdarotKll, KllFlag::SemelVertical, QChar('1'));
    SetOptionFlag(gRecHagdarotKll, KllFlag::SemelHorizontal, QChar('3'));
    PrintLetterheadText(false, QStringLiteral("\\kem_win\\0001\\"));
    // The options are already on at this point, so it is the false argument alone that keeps the
    // emblem away. The second call prints into the same job, and the single picture at the end is
    // its own.
    EXPECT_TRUE(pictures().empty());
    PrintLetterheadText(true, QStringLiteral("\\kem_win\\0001\\"));
    EXPECT_FLOAT_EQ(e->gCurrentY(), e->gtTopMargin());  // the emblem does not push the text down
    e->printLastPage();
    ASSERT_EQ(pictures().size(), 1u);
}

TEST_F(LetterheadTest, BottomBlockFollowingTheLetterhead) {
    // With this flag the bottom block belongs to the letterhead: it prints right after the upper
    // lines, above the page number, and the document starts below it, as the last check shows.
    gRecLgo.printFlags.bytes[0] = '1';
    line(0, QStringLiteral("שם העסק"));
    line(26, QStringLiteral("שורה תחתונה"));
    for (int k = 0; k < 3; ++k) gRecLgo.printTexts[std::size_t(k)].set(QStringLiteral("תא %1").arg(k));
    // The three cells are set directly rather than through line(), which would fill a font slot
    // too, so slots 32 to 34 get their font here.
    for (int k = 32; k <= 34; ++k) gRecLgo.headerFont[std::size_t(k)].set(QStringLiteral("David"));
    PrintLetterheadText(false, QStringLiteral("\\kem_win\\0001\\"));
    const float headerY = e->gCurrentY();
    e->printLastPage();
    const auto bottom = itemsWith(QStringLiteral("שורה תחתונה"));
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_LT(bottom[0].Y, e->gCurrentYofPageNumber());
    const auto c0 = itemsWith(QStringLiteral("תא 0")), c2 = itemsWith(QStringLiteral("תא 2"));
    ASSERT_EQ(c0.size(), 1u);
    ASSERT_EQ(c2.size(), 1u);
    EXPECT_FLOAT_EQ(c0[0].Y, c2[0].Y);
    EXPECT_GT(headerY, c0[0].Y);
}

TEST_F(LetterheadTest, PrintRunChoosesTheLetterheadByThePicture) {
    hms(4, 1, 1);
    customer(1, QStringLiteral("לקוח"));
    linesDoc(4, 1, 1, 1, QStringLiteral("01022024"), {{5, 100, 117, QStringLiteral("x")}});
    line(0, QStringLiteral("שם העסק בטקסט"));
    // The first job finds no picture file and falls back to the text. Creating logo_l between two
    // jobs is enough to change the choice, so the run must look for the file anew each time.
    print(4, 1, 1);
    EXPECT_EQ(count(QStringLiteral("שם העסק בטקסט")), 1);
    picture(QStringLiteral("logo_l"), 300, 40);
    print(4, 1, 1);
    EXPECT_EQ(count(QStringLiteral("שם העסק בטקסט")), 0);
    EXPECT_EQ(pictures().size(), 1u);
    // The picture letterhead works with another program folder in the tests above; after a run the
    // global must be back at its former value.
    EXPECT_EQ(gProgramFolder, QStringLiteral("kem_win"));
    // A letterhead printed on the paper: none, and the document starts lower.
    gRecHagdarotKll.letterhead825.set(QStringLiteral("1"));
    gRecHagdarotKll.letterhead826.set(QStringLiteral("4.5"));
    print(4, 1, 1);
    EXPECT_TRUE(pictures().empty());
    const auto caption = itemsWith(QStringLiteral("ה ע ת ק"));
    ASSERT_EQ(caption.size(), 1u);
    // 4.5 centimetres at 567 twips each are 2551.5 units. The caption searched for is that of a
    // copy, because the first job has already used up the original.
    EXPECT_GE(caption[0].Y, 2551.5f);
}

} // namespace
