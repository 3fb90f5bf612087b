// The letterhead and VAT-dealer line, the general document options and the
// annual general settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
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

class YearOptions : public SettingsTest {
protected:
    void SetUp() override {
        yearSettings();
        OpenFileHagdarotKll();
        ASSERT_TRUE(gHagdarotKllFile.isOpen());
    }
    QByteArray kllRecord() const {
        return file.drive().readFile(HagdarotKllPath()).left(int(sizeof(RecHagdarotKll)));
    }
    static void pick(QComboBox* c, int i) {
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
};

TEST_F(YearOptions, LogoWindowOnAFreshFileStoresItsDefaults) {
    const QByteArray fresh = kllRecord();
    {
        frmHagdarotLogo w;
        EXPECT_FALSE(Child<QCheckBox>(&w, "chkSemel")->isChecked());
        EXPECT_EQ(Child<QComboBox>(&w, "cboMikumSemelV")->currentIndex(), 0);
        EXPECT_EQ(Child<QLineEdit>(&w, "txtSemelCMv")->text(), QStringLiteral("0"));
        EXPECT_EQ(Child<QLineEdit>(&w, "txtSemelCMh")->text(), QStringLiteral("0"));
        EXPECT_FALSE(Child<QCheckBox>(&w, "chkDontPrintLogo")->isChecked());
        EXPECT_EQ(Child<QLineEdit>(&w, "txtCM")->text(), QStringLiteral("0"));
        EXPECT_FALSE(Child<QLineEdit>(&w, "txtSemelCMv")->isEnabled());
        w.reject();   // Esc
    }
    const QByteArray rec = kllRecord();
    EXPECT_EQ(rec.mid(6, 3), QByteArray("000"));
    EXPECT_EQ(rec.mid(600, 16), QByteArray(16, '\0'));
    EXPECT_EQ(rec.mid(825, 5), QByteArray("00   "));
    // Every other byte as it was (the main window's colour among them).
    EXPECT_EQ(rec.left(6), fresh.left(6));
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
        EXPECT_FALSE(cmV->isEnabled());
        cmV->setText(QStringLiteral("2.5"));
        Child<QLineEdit>(&w, "txtSemelCMh")->setText(QStringLiteral("abc"));
        Child<QCheckBox>(&w, "chkDontPrintLogo")->setChecked(true);
        Child<QLineEdit>(&w, "txtCM")->setText(QStringLiteral("12.75"));
        w.show();
        w.close();   // the close box
    }
    const QByteArray rec = kllRecord();
    EXPECT_EQ(rec.mid(6, 3), QByteArray("120"));
    double top = 0, right = 1;
    std::memcpy(&top, rec.constData() + 600, 8);
    std::memcpy(&right, rec.constData() + 608, 8);
    EXPECT_EQ(top, 2.5);
    EXPECT_EQ(right, 0.0);
    EXPECT_EQ(rec.mid(825, 5), QByteArray("112.7"));
    frmHagdarotLogo again;
    EXPECT_EQ(Child<QLineEdit>(&again, "txtSemelCMv")->text(), QStringLiteral("2.5"));
    EXPECT_EQ(Child<QLineEdit>(&again, "txtCM")->text(), QStringLiteral("12.7"));
    EXPECT_TRUE(Child<QCheckBox>(&again, "chkSemel")->isChecked());
}

TEST_F(YearOptions, VatDealerLineKeepsTenBlankLines) {
    gRecHgdrWin.osekCaption[0].set(QStringLiteral("  עוסק מורשה 123  "));
    {
        frmHagdarotOsekMorshe w;
        EXPECT_EQ(Child<QLineEdit>(&w, "txtOsekMorshe")->text(), QStringLiteral("עוסק מורשה 123"));
        EXPECT_EQ(Child<QComboBox>(&w, "cboAlignOsekMorshe")->currentIndex(), 0);  // never set: right
        Child<QComboBox>(&w, "cboRevahim1")->setCurrentIndex(6);
        Child<QComboBox>(&w, "cboRevahim2")->setCurrentIndex(10);
        w.close();
    }
    const RecHgdrWin disk = storedYear();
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
    SetOptionFlag(gRecHgdrWin, HgdrFlag::TitleMarkingCode, QChar('7'));
    SetOptionFlag(gRecHgdrWin, HgdrFlag::PrintCustomerNumber, QChar('x'));
    SetOptionFlag(gRecHgdrWin, HgdrFlag::chkStayHafaka, QChar('1'));
    SetOptionFlag(gRecHgdrWin, HgdrFlag::CustomerIdOnOriginal, QChar('1'));
    {
        frmHagdarotKlaliotMismach w;
        EXPECT_TRUE(FileExists(BdkPath()));   // created empty
        EXPECT_EQ(Child<QComboBox>(&w, "cboSimun")->currentIndex(), 0);
        EXPECT_FALSE(Child<QCheckBox>(&w, "chkMisparLakoha")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>(&w, "chkStayHafaka")->isChecked());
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
    EXPECT_EQ(OptionFlag(disk, HgdrFlag::PrintCustomerNumber), QChar('0'));
    EXPECT_EQ(disk.docTexts[0].str(), QString(20, QChar(u'מ')));
    EXPECT_EQ(disk.docTexts[1].str(), QStringLiteral("דנה").leftJustified(20, QChar(' ')));
    EXPECT_EQ(file.drive().readFile(BdkPath()), QByteArray("01"));
    EXPECT_EQ(ReadBdk().checkKupa.str(), QStringLiteral("1"));
    for (const auto& [index, mark] : {std::pair{0, ""}, {1, "="}, {3, "\u2013"}}) {
        SetOptionFlag(gRecHgdrWin, HgdrFlag::TitleMarkingCode, QChar(char16_t(u'0' + index)));
        EXPECT_EQ(DocumentNameMark(gRecHgdrWin), QString::fromUtf8(mark));
    }
}

// Each box of the two option windows writes the one flag that its readers
// read by name, at offset n - 1 of the stored record.
TEST_F(YearOptions, EachBoxWritesTheFlagItsReadersRead) {
    struct Case {
        const char* box;
        HgdrFlag flag;
    };
    const auto check = [](const Case& c, const RecHgdrWin& disk) {
        EXPECT_TRUE(OptionOn(disk, c.flag)) << c.box;
        EXPECT_EQ(disk.flags.bytes[int(c.flag) - 1], '1') << c.box;
        EXPECT_EQ(disk.flags.str().count(QChar('1')), 1) << c.box;   // that flag alone
    };
    const Case document[] = {
        {"chkMisparLakoha", HgdrFlag::PrintCustomerNumber},  {"chkKodLakoha", HgdrFlag::PrintCustomerCode},
        {"chkMakorAndCopy", HgdrFlag::CustomerIdOnOriginal}, {"chkStayHafaka", HgdrFlag::chkStayHafaka},
        {"chkDontClean", HgdrFlag::chkDontClean},            {"chkBitulHiuvHK", HgdrFlag::chkBitulHiuvHK},
        {"chkNoKatalogi", HgdrFlag::chkNoKatalogi},          {"chkLelomam", HgdrFlag::chkLelomam},
        {"chkTikHozlap", HgdrFlag::chkTikHozlap},            {"chkCopyPertitakbul", HgdrFlag::chkCopyPertitakbul},
        {"chkMismachMemuhshav", HgdrFlag::ComputerisedDocsOn},
    };
    for (const Case& c : document) {
        gRecHgdrWin.flags.fill('0');
        {
            frmHagdarotKlaliotMismach w;
            Child<QCheckBox>(&w, c.box)->setChecked(true);
            w.close();
        }
        check(c, storedYear());
    }
    gShnatMasNum = 2011;   // the year chkOmTz is still kept
    const Case annual[] = {
        {"chkKartis3", HgdrFlag::chkKartis3}, {"chkHaster", HgdrFlag::chkHaster}, {"chkOmTz", HgdrFlag::chkOmTz}};
    for (const Case& c : annual) {
        gRecHgdrWin.flags.fill('0');
        {
            frmHagdarotShnatiKlali w;
            Child<QCheckBox>(&w, c.box)->setChecked(true);
            w.close();
        }
        check(c, storedYear());
    }
    // The lists store their index as a digit in their own flag.
    const struct {
        const char* list;
        HgdrFlag flag;
    } lists[] = {{"cboRevahim1", HgdrFlag::BlankLinesBeforeRemarks98},
                 {"cboRevahim2", HgdrFlag::BlankLinesBeforeFixedRemarks},
                 {"cboRevahim3", HgdrFlag::BlankLinesAfterAvur},
                 {"cboRevahim4", HgdrFlag::BlankLinesAfterTitle},
                 {"cboSimun", HgdrFlag::TitleMarkingCode}};
    for (const auto& l : lists) {
        gRecHgdrWin.flags.fill('0');
        {
            frmHagdarotKlaliotMismach w;
            Child<QComboBox>(&w, l.list)->setCurrentIndex(3);
            w.close();
        }
        const RecHgdrWin disk = storedYear();
        EXPECT_EQ(OptionFlag(disk, l.flag), QChar('3')) << l.list;
        EXPECT_EQ(disk.flags.str().count(QChar('3')), 1) << l.list;
    }
}

TEST_F(YearOptions, PrintModesAreStoredAsTheyAreChosen) {
    ZevaPrintMode(gRecHgdrWin, 4) = 7;
    ZevaPrintMode(gRecHgdrWin, 2) = 1;
    SaveHagdarotRecord();
    frmHagdarotKlaliotMismach w;
    auto* kinds = Child<QComboBox>(&w, "cboMismach");
    kinds->setCurrentIndex(2);
    w.cboMismachClick();
    EXPECT_TRUE(Child<QRadioButton>(&w, "optZeva(1)")->isChecked());
    EXPECT_EQ(ZevaPrintMode(gRecHgdrWin, 2), 1);
    kinds->setCurrentIndex(4);
    w.cboMismachClick();
    RecHgdrWin disk = storedYear();
    EXPECT_EQ(ZevaPrintMode(disk, 4), 0);   // 7 is no mode: 0 at once
    EXPECT_TRUE(Child<QGroupBox>(&w, "Frame3")->isEnabled());
    Child<QRadioButton>(&w, "optSemel(1)")->click();
    Child<QRadioButton>(&w, "optZeva(2)")->click();
    disk = storedYear();
    EXPECT_EQ(SemelPrintMode(disk, 4), 1);
    EXPECT_EQ(ZevaPrintMode(disk, 4), 2);
    EXPECT_EQ(disk.printSettings[3], 1);   // offset 500 + 2 * 3
}

TEST_F(YearOptions, AnnualSettingsStoreTheirFields) {
    struct Case { int year; bool omTzKept; };
    for (const Case c : {Case{2012, false}, Case{2011, true}}) {
        gShnatMasNum = c.year;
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
        EXPECT_EQ(disk.advancesPeriod.str(), QStringLiteral("0"));
        EXPECT_EQ(disk.withholding.str(), QStringLiteral("1"));
        EXPECT_EQ(disk.txtBL, 12346);
        EXPECT_EQ(disk.advanceRate.str(), QStringLiteral("17.5 "));
        EXPECT_EQ(disk.maxForTaktash.str(), QStringLiteral("9999"));
        EXPECT_EQ(OptionFlag(disk, HgdrFlag::chkHaster), QChar('1'));
        EXPECT_EQ(OptionFlag(disk, HgdrFlag::chkOmTz), c.omTzKept ? QChar('1') : QChar('0')) << c.year;
    }
    // The rate box takes digits, the point and the backspace only.
    frmHagdarotShnatiKlali w;
    auto* rate = Child<QLineEdit>(&w, "txtMikdamotMH");
    rate->clear();
    for (const auto& [key, text] : {std::pair{int(Qt::Key_1), "1"}, {int(Qt::Key_A), "a"}, {int(Qt::Key_Period), "."}}) {
        QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(rate, &k);
    }
    EXPECT_EQ(rate->text(), QStringLiteral("1."));
    EXPECT_EQ(ui.beeps, 1);
    gRecHgdrWin.txtBL = 0;
}

} // namespace
