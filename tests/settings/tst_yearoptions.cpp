// The letterhead and VAT-dealer line, the general document options and the
// annual general settings.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "SettingsFixture.h"
#include "platform/FileSystem.h"
#include "settings/documentoptions.h"
#include "settings/documentsettings.h"
#include "settings/frmHagdarotKlaliotMismach.h"
#include "settings/frmHagdarotLogo.h"
#include "settings/frmHagdarotOsekMorshe.h"
#include "settings/frmHagdarotShnatiKlali.h"
#include "shared/optionflags.h"

using namespace kem;
using namespace kem::test;

namespace {

// Fixture for the windows that edit the year's record (gRecHgdrWin, stored in hgdr_WIN) and the
// workstation's record (gRecHagdarotKll, stored in hagdarot.kll). Tests change boxes, close the
// window and then look at the stored bytes.
class YearOptions : public SettingsTest {
protected:
    // The year's settings are prepared before the workstation file is opened. A failed ASSERT here
    // makes gtest skip the test body, so no test runs without an open file.
    void SetUp() override {
        yearSettings();
        OpenFileHagdarotKll();
        ASSERT_TRUE(gHagdarotKllFile.isOpen());
    }
    // Reads the bytes from the file and not from gRecHagdarotKll, so a window that changed only
    // the record in memory would be noticed. The result is cut to the length of one record.
    QByteArray kllRecord() const {
        return file.drive().readFile(HagdarotKllPath()).left(int(sizeof(RecHagdarotKll)));
    }
    // Qt emits activated only when the user chooses an item, not for setCurrentIndex, so the
    // signal is sent by hand to let its handlers run as well.
    static void pick(QComboBox* c, int i) {
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
};

TEST_F(YearOptions, LogoWindowOnAFreshFileStoresItsDefaults) {
    // Kept to prove later that closing the window touches only its own bytes.
    const QByteArray fresh = kllRecord();
    {
        frmHagdarotLogo w;
        EXPECT_FALSE(Child<QCheckBox>(&w, "chkSemel")->isChecked());
        EXPECT_EQ(Child<QComboBox>(&w, "cboMikumSemelV")->currentIndex(), 0);
        EXPECT_EQ(Child<QLineEdit>(&w, "txtSemelCMv")->text(), QStringLiteral("0"));
        EXPECT_EQ(Child<QLineEdit>(&w, "txtSemelCMh")->text(), QStringLiteral("0"));
        EXPECT_FALSE(Child<QCheckBox>(&w, "chkDontPrintLogo")->isChecked());
        EXPECT_EQ(Child<QLineEdit>(&w, "txtCM")->text(), QStringLiteral("0"));
        // Without the logo ticked, the distance box is disabled.
        EXPECT_FALSE(Child<QLineEdit>(&w, "txtSemelCMv")->isEnabled());
        w.reject();   // Esc
    }
    // The window's fields lie in three places: three flag characters at 6 to 8, two 8-byte doubles
    // at 600 and 608, and at 825 one flag character followed by four characters of text. The last
    // group reads "0" and then "0" padded with three blanks.
    const QByteArray rec = kllRecord();
    EXPECT_EQ(rec.mid(6, 3), QByteArray("000"));
    EXPECT_EQ(rec.mid(600, 16), QByteArray(16, '\0'));
    EXPECT_EQ(rec.mid(825, 5), QByteArray("00   "));
    // Every other byte as it was (the main window's colour among them).
    EXPECT_EQ(rec.left(6), fresh.left(6));
    // Starts just after the three flags and ends just before the doubles: 9 + 591 = 600.
    EXPECT_EQ(rec.mid(9, 591), fresh.mid(9, 591));
    EXPECT_EQ(rec.mid(830), fresh.mid(830));
    EXPECT_EQ(menus.back, 1);
}

TEST_F(YearOptions, LogoWindowEnablesAndStoresItsBoxes) {
    {
        frmHagdarotLogo w;
        auto* semel = Child<QCheckBox>(&w, "chkSemel");
        auto* v = Child<QComboBox>(&w, "cboMikumSemelV");
        auto* cmV = Child<QLineEdit>(&w, "txtSemelCMv");
        semel->click();
        EXPECT_TRUE(v->isEnabled());
        EXPECT_TRUE(cmV->isEnabled());
        pick(v, 2);
        // Choosing item 2 of the vertical position disables the distance box, though the logo
        // itself stays ticked.
        EXPECT_FALSE(cmV->isEnabled());
        // The text is set while the box is disabled, and it must still be stored.
        cmV->setText(QStringLiteral("2.5"));
        // Text that is not a number must be stored as 0.
        Child<QLineEdit>(&w, "txtSemelCMh")->setText(QStringLiteral("abc"));
        Child<QCheckBox>(&w, "chkDontPrintLogo")->setChecked(true);
        Child<QLineEdit>(&w, "txtCM")->setText(QStringLiteral("12.75"));
        w.show();
        w.close();   // the close box
    }
    const QByteArray rec = kllRecord();
    // Logo ticked, vertical position 2, horizontal position left at 0.
    EXPECT_EQ(rec.mid(6, 3), QByteArray("120"));
    // right starts at 1 so that the expected 0 can come only from the file. The values are copied
    // with memcpy because a byte array gives no guarantee of alignment for a double.
    double top = 0, right = 1;
    std::memcpy(&top, rec.constData() + 600, 8);
    std::memcpy(&right, rec.constData() + 608, 8);
    EXPECT_EQ(top, 2.5);
    EXPECT_EQ(right, 0.0);
    // The flag "1" is followed by the text in four characters, so 12.75 is cut to 12.7 and not
    // rounded to 12.8. The reopened window shows the shortened value.
    EXPECT_EQ(rec.mid(825, 5), QByteArray("112.7"));
    frmHagdarotLogo again;
    EXPECT_EQ(Child<QLineEdit>(&again, "txtSemelCMv")->text(), QStringLiteral("2.5"));
    EXPECT_EQ(Child<QLineEdit>(&again, "txtCM")->text(), QStringLiteral("12.7"));
    EXPECT_TRUE(Child<QCheckBox>(&again, "chkSemel")->isChecked());
}

TEST_F(YearOptions, VatDealerLineKeepsTenBlankLines) {
    // The blanks around the wording are dropped when the window shows it, and the stored wording
    // is compared without them too.
    gRecHgdrWin.osekCaption[0].set(QStringLiteral("  עוסק מורשה 123  "));
    {
        frmHagdarotOsekMorshe w;
        EXPECT_EQ(Child<QLineEdit>(&w, "txtOsekMorshe")->text(), QStringLiteral("עוסק מורשה 123"));
        EXPECT_EQ(Child<QComboBox>(&w, "cboAlignOsekMorshe")->currentIndex(), 0);  // never set: right
        Child<QComboBox>(&w, "cboRevahim1")->setCurrentIndex(6);
        // Ten does not fit in one decimal digit although the count occupies a single flag byte, so
        // it is checked both through OsekLinesAfter and by reopening the window.
        Child<QComboBox>(&w, "cboRevahim2")->setCurrentIndex(10);
        w.close();
    }
    const RecHgdrWin disk = storedYear();
    // The stored alignment is the list index plus one: index 0 is stored as 1, and index 2 as 3 in
    // the byte test further down.
    EXPECT_EQ(OsekAlign(disk), 1);
    EXPECT_EQ(OsekLinesBefore(disk), 6);
    EXPECT_EQ(OsekLinesAfter(disk), 10);
    EXPECT_EQ(OsekWording(disk), QStringLiteral("עוסק מורשה 123"));
    frmHagdarotOsekMorshe again;
    EXPECT_EQ(Child<QComboBox>(&again, "cboRevahim2")->currentIndex(), 10);
    again.close();
    EXPECT_EQ(menus.back, 2);
}

TEST_F(YearOptions, DocumentOptionsStoreFlagsTextsAndStartupChecks) {
    // The starting flags include values the boxes cannot show: 7 is no item of the mark list, so
    // item 0 is chosen, and x does not count as ticked.
    SetOptionFlag(gRecHgdrWin, HgdrFlag::TitleMarkingCode, QChar('7'));
    SetOptionFlag(gRecHgdrWin, HgdrFlag::PrintCustomerNumber, QChar('x'));
    SetOptionFlag(gRecHgdrWin, HgdrFlag::chkStayHafaka, QChar('1'));
    SetOptionFlag(gRecHgdrWin, HgdrFlag::CustomerIdOnOriginal, QChar('1'));
    {
        frmHagdarotKlaliotMismach w;
        EXPECT_TRUE(FileExists(BdkPath()));   // created empty
        EXPECT_EQ(Child<QComboBox>(&w, "cboSimun")->currentIndex(), 0);
        const QList<QLabel*> labels = w.findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
            return l->text() == QStringLiteral("סימון מתחת להדפסת שם המסמך");
        })) << "the caption of cboSimun";
        EXPECT_EQ(Child<QCheckBox>(&w, "chkTikHozlap")->text(),
                  QStringLiteral("בהפקת מסמך, כלול בכל מקרה מספר תיק הוצל\"פ"));
        EXPECT_FALSE(Child<QCheckBox>(&w, "chkMisparLakoha")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>(&w, "chkStayHafaka")->isChecked());
        // This box shows the flag CustomerIdOnOriginal, whose name differs from the box's own.
        EXPECT_TRUE(Child<QCheckBox>(&w, "chkMakorAndCopy")->isChecked());
        EXPECT_FALSE(Child<QGroupBox>(&w, "Frame2")->isEnabled());
        Child<QComboBox>(&w, "cboSimun")->setCurrentIndex(2);   // "*"
        Child<QComboBox>(&w, "cboRevahim3")->setCurrentIndex(3);
        Child<QCheckBox>(&w, "chkNoKatalogi")->setChecked(true);
        Child<QCheckBox>(&w, "chkStayHafaka")->setChecked(false);
        Child<QLineEdit>(&w, "txtMenahelPail")->setText(QString(25, QChar(u'מ')));  // the box takes 20
        Child<QLineEdit>(&w, "txtNameMenahelPail")->setText(QStringLiteral("דנה"));
        Child<QCheckBox>(&w, "chkBdkKupa")->setChecked(true);
        w.close();
    }
    const RecHgdrWin disk = storedYear();
    EXPECT_EQ(DocumentNameMark(disk), QStringLiteral("*"));
    EXPECT_EQ(OptionFlag(disk, HgdrFlag::TitleMarkingCode), QChar('2'));
    EXPECT_EQ(OptionFlag(disk, HgdrFlag::BlankLinesAfterAvur), QChar('3'));
    EXPECT_EQ(OptionFlag(disk, HgdrFlag::chkNoKatalogi), QChar('1'));
    EXPECT_EQ(OptionFlag(disk, HgdrFlag::chkStayHafaka), QChar('0'));
    // The x that was there before is replaced by 0 when the window is closed, so the file ends up
    // with a plain flag.
    EXPECT_EQ(OptionFlag(disk, HgdrFlag::PrintCustomerNumber), QChar('0'));
    EXPECT_EQ(disk.docTexts[0].str(), QString(20, QChar(u'מ')));
    // The texts have a fixed width of 20 characters, and a shorter one is padded with blanks on
    // the right.
    EXPECT_EQ(disk.docTexts[1].str(), QStringLiteral("דנה").leftJustified(20, QChar(' ')));
    // The file holds one character for each check, and the cash check is the second of them.
    EXPECT_EQ(file.drive().readFile(BdkPath()), QByteArray("01"));
    EXPECT_EQ(ReadBdk().checkKupa.str(), QStringLiteral("1"));
    // Code 2, the asterisk, was checked above through the window. The other codes are set
    // directly: none, the equals sign and the en dash.
    for (const auto& [index, mark] : {std::pair{0, ""}, {1, "="}, {3, "\u2013"}}) {
        SetOptionFlag(gRecHgdrWin, HgdrFlag::TitleMarkingCode, QChar(char16_t(u'0' + index)));
        EXPECT_EQ(DocumentNameMark(gRecHgdrWin), QString::fromUtf8(mark));
    }
}

// ---- Where the option flags lie ------------------------------------------------
// The byte of the stored record that each option flag occupies, as the record
// layouts give it (flag n of the year settings is byte n - 1: flag 51 is byte
// 50), written out here as plain numbers, so that a flag numbered one place
// off in the enumeration, or a box that writes its neighbour, shows.
struct YearFlagAt {
    HgdrFlag flag;
    int byte;
};
// The tests walk this table and not the enumeration, so a new flag is checked only once it has a
// row here.
const YearFlagAt kYearFlagBytes[] = {
    {HgdrFlag::BlankLinesBeforeOsekMorshe, 10}, {HgdrFlag::OsekMorsheAlign, 11},
    {HgdrFlag::BlankLinesAfterOsekMorshe, 12},  {HgdrFlag::BlankLinesBeforeRemarks98, 13},
    {HgdrFlag::BlankLinesBeforeFixedRemarks, 14}, {HgdrFlag::BlankLinesAfterAvur, 15},
    {HgdrFlag::PrintCustomerNumber, 16},        {HgdrFlag::PrintCustomerCode, 17},
    {HgdrFlag::CustomerIdOnOriginal, 18},       {HgdrFlag::TitleMarkingCode, 19},
    {HgdrFlag::BlankLinesAfterTitle, 22},       {HgdrFlag::chkStayHafaka, 23},
    {HgdrFlag::chkDontClean, 24},               {HgdrFlag::chkBitulHiuvHK, 25},
    {HgdrFlag::chkNoKatalogi, 26},              {HgdrFlag::ReportSpacingLine, 27},
    {HgdrFlag::ComputerisedDocsOn, 28},         {HgdrFlag::chkTikHozlap, 33},
    {HgdrFlag::chkOmTz, 36},                    {HgdrFlag::chkLelomam, 37},
    {HgdrFlag::chkCopyPertitakbul, 38},         {HgdrFlag::IntakeFontCode, 39},
    {HgdrFlag::chkKartis3, 49},                 {HgdrFlag::chkHaster, 50},
    {HgdrFlag::ItrotColumns, 59},               {HgdrFlag::chkKartisMale, 69},
    {HgdrFlag::chkPerutHachnasot, 70},          {HgdrFlag::RvTitleOn, 76},
    {HgdrFlag::RvLinesToCurrency, 91},
};
// The same for the workstation's general settings (hagdarot.kll).
struct StationFlagAt {
    KllFlag flag;
    int byte;
};
// Bytes 6 to 8 are the same three that the logo window tests read straight from the file.
const StationFlagAt kStationFlagBytes[] = {
    {KllFlag::SemelOn, 6},       {KllFlag::SemelVertical, 7},  {KllFlag::SemelHorizontal, 8},
    {KllFlag::LastPrinter, 14},  {KllFlag::MotamShowRows, 15}, {KllFlag::HevrotSortFlag, 49},
};

// The byte that each flag's accessor writes, found in the record's own
// bytes, and the byte each flag's reader reads.
template <class Rec, class Table> void ExpectFlagBytes(const Table& table, const char* kind) {
    // Writer and reader are tested apart. The writer must change exactly one byte of a record full
    // of zeros, at the listed place; the reader is then given a byte set without the writer. If
    // both were off by the same distance they would agree with each other, but not with the table.
    for (const auto& f : table) {
        Rec rec;
        std::memset(static_cast<void*>(&rec), '0', sizeof rec);
        SetOptionFlag(rec, f.flag, QChar('X'));
        const QByteArray bytes(reinterpret_cast<const char*>(&rec), int(sizeof rec));
        EXPECT_EQ(bytes.count('X'), 1) << kind << " flag " << int(f.flag);
        EXPECT_EQ(bytes.indexOf('X'), f.byte) << kind << " flag " << int(f.flag);
        std::memset(static_cast<void*>(&rec), '0', sizeof rec);
        reinterpret_cast<char*>(&rec)[f.byte] = '1';
        EXPECT_TRUE(OptionOn(rec, f.flag)) << kind << " flag " << int(f.flag);
    }
}

// Works on records in memory alone, so it needs no fixture and no files.
TEST(OptionFlagPlaces, EveryNamedFlagLiesAtItsByte) {
    ExpectFlagBytes<RecHgdrWin>(kYearFlagBytes, "year");
    ExpectFlagBytes<RecHagdarotKll>(kStationFlagBytes, "station");
    // The seven column boxes of the balances run from byte 59 to byte 65.
    const YearFlagAt lastColumn[] = {{OptionFlagAfter(HgdrFlag::ItrotColumns, kItrotColumnFlags - 1), 65}};
    // With seven boxes the step from the first one is 6, and 59 + 6 = 65. The first box is already
    // in the table above.
    ExpectFlagBytes<RecHgdrWin>(lastColumn, "year");
}

// Each box of the settings windows, set and the window closed, writes its
// own byte of the stored record and no other: the byte as the record layout
// gives it, and the flag its readers read by name.
TEST_F(YearOptions, EachBoxWritesItsOwnByte) {
    enum Window { Documents, Annual, VatLine, Logo };
    struct Box {
        Window window;
        const char* name;
        int index;   // a list's index chosen; -1 a check box ticked
        int byte;    // of hgdr_WIN, or of hagdarot.kll for the logo window
        char value;
    };
    // For most lists the stored character is the index itself, but cboAlignOsekMorshe stores index
    // plus one, so index 2 gives '3'. Every value differs from the '0' that the records are filled
    // with, so a box that writes nothing fails. The annual window also has fields beyond the
    // flags, such as bytes 8232 and 9023.
    const Box boxes[] = {
        {Documents, "cboRevahim1", 3, 13, '3'},        {Documents, "cboRevahim2", 3, 14, '3'},
        {Documents, "cboRevahim3", 3, 15, '3'},        {Documents, "chkMisparLakoha", -1, 16, '1'},
        {Documents, "chkKodLakoha", -1, 17, '1'},      {Documents, "chkMakorAndCopy", -1, 18, '1'},
        {Documents, "cboSimun", 3, 19, '3'},           {Documents, "cboRevahim4", 3, 22, '3'},
        {Documents, "chkStayHafaka", -1, 23, '1'},     {Documents, "chkDontClean", -1, 24, '1'},
        {Documents, "chkBitulHiuvHK", -1, 25, '1'},    {Documents, "chkNoKatalogi", -1, 26, '1'},
        {Documents, "chkMismachMemuhshav", -1, 28, '1'}, {Documents, "chkTikHozlap", -1, 33, '1'},
        {Documents, "chkLelomam", -1, 37, '1'},        {Documents, "chkCopyPertitakbul", -1, 38, '1'},
        {Annual, "chkOmTz", -1, 36, '1'},              {Annual, "chkKartis3", -1, 49, '1'},
        {Annual, "chkHaster", -1, 50, '1'},            {Annual, "chkNoHatach99", -1, 9023, '1'},
        {Annual, "cboMam", 1, 99, '1'},                {Annual, "cboMasHachnasa", 1, 100, '1'},
        {Annual, "cboNikooim", 1, 8232, '1'},
        {VatLine, "cboRevahim1", 6, 10, '6'},          {VatLine, "cboAlignOsekMorshe", 2, 11, '3'},
        {VatLine, "cboRevahim2", 4, 12, '4'},
        {Logo, "chkSemel", -1, 6, '1'},                {Logo, "cboMikumSemelV", 2, 7, '2'},
        {Logo, "cboMikumSemelH", 3, 8, '3'},
    };
    gShnatMasNum = 2011; // the year chkOmTz is still kept
    const QString yearFile = gMismachPath + QStringLiteral("hgdr_WIN");
    // Each box gets a fresh start: the records are reset and saved, one box is changed, the window
    // is closed, and the file is compared with its earlier state.
    for (const Box& b : boxes) {
        const bool station = b.window == Logo;
        // Every flag "0" but the one the window sets to "1" of its own accord.
        gRecHgdrWin.flags.fill('0');
        // If the alignment were left at '0', closing the VAT line window would change byte 11 by
        // itself, and the neighbour check would fail for its other two boxes.
        SetOptionFlag(gRecHgdrWin, HgdrFlag::OsekMorsheAlign, QChar('1'));
        // These four are fields of their own and not part of flags, so the fill above does not
        // reach them.
        gRecHgdrWin.vatPeriod.set(QStringLiteral("0"));
        gRecHgdrWin.advancesPeriod.set(QStringLiteral("0"));
        gRecHgdrWin.withholding.set(QStringLiteral("0"));
        gRecHgdrWin.noHatach99.set(QStringLiteral("0"));
        gRecHagdarotKll.flags.fill('0');
        SaveHagdarotRecord();
        SaveHagdarotKllRecord();
        // Taken from the file after saving, so that both sides of the comparison come from the
        // disk.
        const QByteArray before = station ? kllRecord() : recordBytes(yearFile, int(sizeof(RecHgdrWin)), 1);
        {
            // The windows are of different classes, so they are held as QWidget and their boxes
            // are found by object name. The window is destroyed at the end of this block, before
            // the file is read again.
            std::unique_ptr<QWidget> w;
            switch (b.window) {
            case Documents: w = std::make_unique<frmHagdarotKlaliotMismach>(); break;
            case Annual: w = std::make_unique<frmHagdarotShnatiKlali>(); break;
            case VatLine: w = std::make_unique<frmHagdarotOsekMorshe>(); break;
            case Logo: w = std::make_unique<frmHagdarotLogo>(); break;
            }
            const QString name = QString::fromLatin1(b.name);
            if (b.index < 0) {
                auto* c = w->findChild<QCheckBox*>(name);
                ASSERT_NE(c, nullptr) << b.name;
                c->setChecked(true);
            } else {
                auto* c = w->findChild<QComboBox*>(name);
                ASSERT_NE(c, nullptr) << b.name;
                pick(c, b.index);
            }
            w->show();
            w->close();
        }
        const QByteArray after = station ? kllRecord() : recordBytes(yearFile, int(sizeof(RecHgdrWin)), 1);
        // The loop below uses the same index in both arrays, so a difference in length has to stop
        // the test first.
        ASSERT_EQ(after.size(), before.size()) << b.name;
        EXPECT_EQ(after.at(b.byte), b.value) << b.name << " at byte " << b.byte;
        // No byte of the option flags but its own changed.
        for (int i = 0; i < 99; ++i)
            if (i != b.byte) EXPECT_EQ(after.at(i), before.at(i)) << b.name << " changed byte " << i;
    }
    // The readers find them by name where the windows wrote them.
    for (const YearFlagAt& f : kYearFlagBytes) {
        // Looks for the box that writes this flag's byte. Logo rows are excluded because their
        // byte numbers refer to hagdarot.kll, where the same number means another flag.
        const auto written = std::find_if(std::begin(boxes), std::end(boxes),
                                          [&f](const Box& b) { return b.window != Logo && b.byte == f.byte; });
        // Some flags have no box in these windows, for example ReportSpacingLine at byte 27, and
        // are passed over.
        if (written == std::end(boxes)) continue;
        RecHgdrWin rec;
        std::memset(static_cast<void*>(&rec), '0', sizeof rec);
        // The character the window stored is put at its byte, and the reader must return it by
        // name: '3' at byte 11 has to come back for OsekMorsheAlign.
        reinterpret_cast<char*>(&rec)[f.byte] = written->value;
        EXPECT_EQ(OptionFlag(rec, f.flag), QChar(written->value)) << written->name;
    }
}

TEST_F(YearOptions, PrintModesAreStoredAsTheyAreChosen) {
    // Kind 4 starts with a mode that does not exist and kind 2 with a valid one, so the window
    // must correct the first and leave the second alone.
    ZevaPrintMode(gRecHgdrWin, 4) = 7;
    ZevaPrintMode(gRecHgdrWin, 2) = 1;
    SaveHagdarotRecord();
    frmHagdarotKlaliotMismach w;
    auto* kinds = Child<QComboBox>(&w, "cboMismach");
    kinds->setCurrentIndex(2);
    // Setting the index from code is not a click, so the handler that loads the modes of the
    // chosen kind is called directly.
    w.cboMismachClick();
    EXPECT_TRUE(Child<QRadioButton>(&w, "optZeva(1)")->isChecked());
    EXPECT_EQ(ZevaPrintMode(gRecHgdrWin, 2), 1);
    kinds->setCurrentIndex(4);
    w.cboMismachClick();
    RecHgdrWin disk = storedYear();
    EXPECT_EQ(ZevaPrintMode(disk, 4), 0);   // 7 is no mode: 0 at once
    EXPECT_TRUE(Child<QGroupBox>(&w, "Frame3")->isEnabled());
    // The window stays open here: the choices must be in the file as soon as the buttons are
    // clicked.
    Child<QRadioButton>(&w, "optSemel(1)")->click();
    Child<QRadioButton>(&w, "optZeva(2)")->click();
    disk = storedYear();
    EXPECT_EQ(SemelPrintMode(disk, 4), 1);
    EXPECT_EQ(ZevaPrintMode(disk, 4), 2);
    // Kinds count from 1 and the array from 0, so the mode of kind 4 is element 3.
    EXPECT_EQ(disk.printSettings[3], 1);   // offset 500 + 2 * 3
}

TEST_F(YearOptions, AnnualSettingsStoreTheirFields) {
    struct Case { int year; bool omTzKept; };
    // The same box is ticked in both years, but chkOmTz is stored as '1' for 2011 and as '0' for
    // 2012.
    for (const Case c : {Case{2012, false}, Case{2011, true}}) {
        gShnatMasNum = c.year;
        // The stored 50 must not survive: the window shows 9999 instead and stores that on
        // closing.
        gRecHgdrWin.maxForTaktash.set(QStringLiteral("50"));
        {
            frmHagdarotShnatiKlali w;
            EXPECT_EQ(Child<QLineEdit>(&w, "txtMaxForTaktash")->text(), QStringLiteral("9999"));
            Child<QComboBox>(&w, "cboMam")->setCurrentIndex(1);
            Child<QComboBox>(&w, "cboNikooim")->setCurrentIndex(1);
            Child<QLineEdit>(&w, "txtBL")->setText(QStringLiteral("12345.6"));
            Child<QLineEdit>(&w, "txtMikdamotMH")->setText(QStringLiteral(" 17.5 "));
            Child<QCheckBox>(&w, "chkOmTz")->setChecked(true);
            Child<QCheckBox>(&w, "chkHaster")->setChecked(true);
            w.close();
        }
        const RecHgdrWin disk = storedYear();
        EXPECT_EQ(disk.vatPeriod.str(), QStringLiteral("1"));
        // The list for this field was not touched, so it keeps "0" while the fields on either side
        // of it become "1".
        EXPECT_EQ(disk.advancesPeriod.str(), QStringLiteral("0"));
        EXPECT_EQ(disk.withholding.str(), QStringLiteral("1"));
        // The amount is stored as a whole number, rounded and not cut: 12345.6 becomes 12346.
        EXPECT_EQ(disk.txtBL, 12346);
        // The blanks around the typed rate are dropped, and the rest is padded to the five
        // characters of the field.
        EXPECT_EQ(disk.advanceRate.str(), QStringLiteral("17.5 "));
        EXPECT_EQ(disk.maxForTaktash.str(), QStringLiteral("9999"));
        EXPECT_EQ(OptionFlag(disk, HgdrFlag::chkHaster), QChar('1'));
        EXPECT_EQ(OptionFlag(disk, HgdrFlag::chkOmTz), c.omTzKept ? QChar('1') : QChar('0')) << c.year;
    }
    // The rate box takes digits, the point and the backspace only.
    frmHagdarotShnatiKlali w;
    auto* rate = Child<QLineEdit>(&w, "txtMikdamotMH");
    // The box opens with the stored rate, so it is emptied first to leave only what the keys below
    // enter.
    rate->clear();
    for (const auto& [key, text] : {std::pair{int(Qt::Key_1), "1"}, {int(Qt::Key_A), "a"}, {int(Qt::Key_Period), "."}}) {
        QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(rate, &k);
    }
    // The letter is refused with a beep and the other two keys are taken. The count covers the
    // whole test, so nothing before this may have beeped either.
    EXPECT_EQ(rate->text(), QStringLiteral("1."));
    EXPECT_EQ(ui.beeps, 1);
    // The year's record is global and outlives this test, so the amount is taken out of it again.
    gRecHgdrWin.txtBL = 0;
}

} // namespace
