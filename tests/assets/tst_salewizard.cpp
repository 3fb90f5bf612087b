// The asset-sale wizard and the tax-year settings.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>

#include "RegisterFixture.h"
#include "assets/MadadTable.h"
#include "assets/MechiraRecord.h"
#include "assets/PhatFormPages.h"
#include "assets/PhatForms.h"
#include "assets/TaxYearSettings.h"
#include "assets/frmMechiratNeches.h"
#include "shell/MDIRashi.h"
#include "support/WindowGeometry.h"

using namespace kem;
using namespace kem::test;

namespace {

// Sets up a business file, an index table with known values and a register, then drives the wizard
// through its controls by name. The wizard takes its asset from globals and moves between frames
// numbered by step(), while the tests compare the labels with the records on disk.
class Wizard : public RegisterTest {
protected:
    explicit Wizard(int year = 2024) : RegisterTest() {
        UseBusinessFile(QStringLiteral("0001"), year);
        gHelpRoot = gRoot;
        gBusinessKind = QStringLiteral("2");
        // The table has to be open before month() can write to it.
        OpenMadadTable();
        // The tests buy on 10 March 2005 and sell on 20 June, for which the wizard uses the
        // indices of January 2005 and of May. Setting them to 100 and 110 makes the index rise
        // exactly 10%.
        month(2005, 1, 100);
        month(year, 5, 110);
    }
    ~Wizard() override { delete wiz; }
    void month(int year, int m, double v) {
        RecMadad r{};
        // The year is read first so that changing one month keeps the other months of that year.
        ReadMadadYear(year, r);
        r.month[m - 1] = v;
        WriteMadadYear(year, r);
    }
    // A register of `count` assets, the last one the asset sold.
    void assets(int count, std::vector<Asset> parts = {}) {
        std::vector<Asset> all;
        for (int i = 1; i <= count; ++i) {
            Asset a;
            a.name = QStringLiteral("נכס %1").arg(i);
            a.bought = QStringLiteral("10032005");
            a.cost = 100000;
            // With a rate of 0 the sale year adds no depreciation, so the accumulated amount stays
            // 40,000 whatever the sale date is.
            a.rate = 0;
            a.accum = 40000;
            all.push_back(a);
        }
        // Parts are numbered after the plain assets: with a count of 1 the first part is asset 2.
        for (const Asset& p : parts) all.push_back(p);
        writeRegister(all);
    }
    // A machine bought in 2005 for 100,000, depreciated at 10% a year, 40,000 of
    // it before this year.
    static Asset machine() {
        Asset a;
        a.name = QStringLiteral("מכונה");
        a.bought = QStringLiteral("10032005");
        a.cost = 100000;
        a.rate = 10;
        a.accum = 40000;
        return a;
    }
    frmMechiratNeches* openWizard(int asset) {
        // When a test has opened the register window the files are already open. Otherwise they
        // are opened here, in mode 0.
        if (!gRnpFile.isOpen()) {
            gPhatMode = 0;
            OpenFileRnp();
            OpenPhatFiles();
        }
        // The wizard reads both globals while it is being built, so they are set before the new.
        gMisparNeches = asset;
        gNechesGridRow = rowOf(asset);
        wiz = new frmMechiratNeches;
        // The fixture owns the wizard and reads it after it has closed, so it must not delete
        // itself. A test that opens a second one deletes the first, because the pointer is
        // overwritten here.
        wiz->setAttribute(Qt::WA_DeleteOnClose, false);
        wiz->show();
        return wiz;
    }
    QLineEdit* edit(const char* name) const { return qobject_cast<QLineEdit*>(wiz->control(QString::fromLatin1(name))); }
    QString text(const char* name) const {
        // Labels are tried first and edit boxes after them. The name must belong to one of the
        // two, since the result of edit() is used without a check.
        if (auto* l = qobject_cast<QLabel*>(wiz->control(QString::fromLatin1(name)))) return l->text();
        return edit(name)->text();
    }
    void frame0() {
        // The date is day and month alone, and the year comes from the tax year: 20-06 is stored
        // as 20062024.
        edit("mskDate")->setText(QStringLiteral("20-06"));
        edit("TXT_0")->setText(QStringLiteral("90000"));
        edit("TXT_1")->setText(QStringLiteral("1001"));
        edit("TXT_2")->setText(QStringLiteral("2000"));
        // The buyer's name is required, so without it Next would not leave the first frame.
        edit("TXT_3")->setText(QStringLiteral("קונה"));
    }
    frmMechiratNeches* wiz = nullptr;
};

// The amounts of the sale take whole shekels, typed or pasted: a pasted
// "1e6" is refused whole, a typed letter or point alone.
TEST_F(Wizard, TheSaleAmountsTakeWholeShekelsTypedOrPasted) {
    assets(1);
    openWizard(1);
    for (const char* name : {"TXT_0", "TXT_2", "TXTNikooiAzila"}) {
        SCOPED_TRACE(name);
        QLineEdit* b = edit(name);
        ASSERT_NE(b, nullptr);
        b->clear();
        QApplication::clipboard()->setText(QStringLiteral("1e6"));
        // Ctrl+V arrives as a key press whose text is the control character 0x16, so a filter that
        // looks at typed characters has to let the paste be handled apart.
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(b, &paste);
        EXPECT_EQ(b->text(), QString());
        for (const QChar c : QStringLiteral("12a.5")) {
            // The key code is unknown on purpose: the character travels in the event's text, and
            // that is what the box must judge.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(b, &down);
        }
        // From 12a.5 the letter and the point are dropped one by one, and the digits around them
        // stay.
        EXPECT_EQ(b->text(), QStringLiteral("125"));
    }
}

// Opened inside the main window, every frame of the wizard has room for its
// lines: the buyer's name box as high as its text, nothing over anything;
// also when it opened maximised over the maximised register and is restored.
TEST_F(Wizard, EveryFrameShowsItsControlsWholeInsideTheMainWindow) {
    assets(1);
    // The wizard is opened here through its own Open(), not through openWizard(), so the files and
    // globals are prepared by hand.
    if (!gRnpFile.isOpen()) {
        gPhatMode = 0;
        OpenFileRnp();
        OpenPhatFiles();
    }
    gMisparNeches = 1;
    gNechesGridRow = rowOf(1);
    MDIRashi main;
    main.setGeometry(0, 0, 1280, 1000);
    main.show();
    QCoreApplication::processEvents();
    // Open() leaves the wizard free to delete itself, and a QPointer turns null when that happens.
    QPointer<frmMechiratNeches> w = frmMechiratNeches::Open();
    ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    // Layout work runs from posted events that can post more, so a few rounds are needed before
    // the sizes are measured.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    auto* name = qobject_cast<QLineEdit*>(w->control(QStringLiteral("TXT_3")));
    EXPECT_GE(name->height(), name->fontMetrics().height());
    EXPECT_TRUE(LaidOutWhole(w));
    EXPECT_TRUE(main.mdiArea()->viewport()->rect().contains(w->parentWidget()->geometry()));
    delete w.data();
    QCoreApplication::processEvents();

    auto* below = new QWidget;
    // A plain widget under this object name stands in for the register window, as just its
    // maximised state matters.
    below->setObjectName(QStringLiteral("frmKlitaPhat"));
    below->setAttribute(Qt::WA_DeleteOnClose);
    below->resize(900, 600);
    main.ShowChildWindow(below);
    // A subwindow opened while the active one is maximised comes up maximised too, which is the
    // state the next part starts from.
    qobject_cast<QMdiSubWindow*>(below->parentWidget())->showMaximized();
    QCoreApplication::processEvents();
    w = frmMechiratNeches::Open();
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->isMaximized());
    // Restoring gives the frame its normal size for the first time, so this is where a size worked
    // out too early would show.
    frame->showNormal();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    name = qobject_cast<QLineEdit*>(w->control(QStringLiteral("TXT_3")));
    EXPECT_GE(name->height(), name->fontMetrics().height());
    EXPECT_TRUE(LaidOutWhole(w));
    EXPECT_TRUE(main.mdiArea()->viewport()->rect().contains(frame->geometry()));
    delete w.data();
    below->close();
}

TEST_F(Wizard, FirstNextWritesTheSaleRecordAndTheRegistersSaleDate) {
    assets(12);
    open();   // the register window
    openWizard(12);
    EXPECT_EQ(wiz->windowTitle(), QStringLiteral("מכירת נכס מספר 12 - נכס 12"));
    // LBL_3 is the cost, and LBL_6 the accumulated depreciation with a minus sign.
    EXPECT_EQ(text("LBL_3"), QStringLiteral("100000"));
    EXPECT_EQ(text("LBL_6"), QStringLiteral("-40000"));
    frame0();
    gMisparNeches = 3;            // the register may go on: the wizard keeps its own asset
    wiz->cmdNext_Click();
    ASSERT_EQ(wiz->step(), 1);
    ASSERT_EQ(gGraFile.count(), 1);
    RecGra r = readRecord<RecGra>(GraPath(0), 4096, 1);
    EXPECT_EQ(r.misparNeches, 12);
    EXPECT_EQ(r.dateMechira.str(), QStringLiteral("20062024"));
    EXPECT_EQ(r.schoomMechira, 90000);
    EXPECT_EQ(r.holdingExpenses, 1001);
    EXPECT_EQ(r.saleExpenses, 2000);
    EXPECT_EQ(r.phatNizbar, 40000);
    EXPECT_EQ(r.koneName.trimmed(), QStringLiteral("קונה"));
    EXPECT_DOUBLE_EQ(r.madadMechira, 110);
    EXPECT_DOUBLE_EQ(r.madadRechisha, 100);
    // The raw bytes are checked as well, because reading the record back through its type would
    // not show how the rest is filled. The tail from offset 2177 is 1919 spaces, which brings the
    // record to its full 4096 bytes.
    const QByteArray raw = bytes(GraPath(0));
    EXPECT_EQ(raw.mid(1, 8), QByteArray("99999999"));
    EXPECT_EQ(raw.mid(1826, 2), QByteArray("01"));
    EXPECT_EQ(raw.mid(2177), QByteArray(1919, ' '));
    EXPECT_EQ(rnp(12).datemechira.str(), QStringLiteral("20062024"));
    EXPECT_EQ(g->TextMatrix(rowOf(12), kPcMechira), QString());   // the grid waits for the end

    EXPECT_EQ(text("LblSchoom_9"), QStringLiteral("60500"));
    // The price of 90,000 less 2,000 sale expenses is 88,000, and 88,000 - 60,500 = 27,500.
    EXPECT_EQ(text("LblSchoomRvHon_0"), QStringLiteral("27500"));
    // The balance of 60,000 raised by the index: 60,000 x 110 / 100 = 66,000.
    EXPECT_EQ(text("LblItraMekoriMetoam1_11"), QStringLiteral("66000"));
    // The inflationary part is the indexed balance less the unindexed one, 66,000 - 60,500 =
    // 5,500.
    EXPECT_EQ(text("LblSchoomInf_0"), QStringLiteral("5500"));
}

TEST_F(Wizard, ASaleOf2024OfAnAssetBoughtIn2020TakesBothIndicesFromTheShippedTable) {
    Asset a;
    a.name = QStringLiteral("מכונה");
    a.bought = QStringLiteral("10032020");   // known index: January 2020
    a.cost = 100000;
    a.rate = 0;
    a.accum = 40000;
    writeRegister({a});
    openWizard(1);
    frame0();
    // This replaces the June date of frame0(). The fixture writes neither January 2020 nor July
    // 2024, so both values must come from the table as it was opened.
    edit("mskDate")->setText(QStringLiteral("20-08"));   // known index: July 2024
    wiz->cmdNext_Click();
    ASSERT_EQ(wiz->step(), 1) << ui.lastText().toStdString();
    const RecGra r = readRecord<RecGra>(GraPath(0), 4096, 1);
    EXPECT_DOUBLE_EQ(r.madadRechisha, 34074872);   // 34,074,871.95 rounded
    EXPECT_DOUBLE_EQ(r.madadMechira, 38861197);    // 38,861,197.01 rounded
}

TEST_F(Wizard, TheYearsDepreciationRunsToTheSaleDateInCalendarDays) {
    writeRegister({machine()});
    openWizard(1);
    // A full year at 10% of 100,000 is 10,000, on top of the 40,000 from before.
    EXPECT_EQ(text("LBL_6"), QStringLiteral("-50000")); // no sale date yet: the whole year
    // The depreciation follows the sale date as it is typed, before the
    // register has it: 1 January to 20 June 2024 is 172 days, over 366: 4,699.
    QLineEdit* date = edit("mskDate");
    date->setFocus();
    // Typing starts at the first place of the date mask, otherwise the digits would land wherever
    // the cursor happened to be.
    date->home(false);
    for (QChar ch : QStringLiteral("2006")) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (ch.unicode() - '0'), Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(date, &key);
        // After the first digit the date is incomplete, and the figure must stay at the whole year
        // instead of following half a date.
        if (ch == QLatin1Char('2')) EXPECT_EQ(text("LBL_6"), QStringLiteral("-50000")) << "no whole date yet";
    }
    EXPECT_EQ(date->text(), QStringLiteral("20-06"));
    EXPECT_EQ(text("LBL_6"), QStringLiteral("-44699"));
    // The label follows the box alone: the register gets its date on Next, not while the user
    // types.
    EXPECT_EQ(rnp(1).datemechira.str().trimmed(), QString());
    frame0();                                           // sold 20/06/2024
    wiz->cmdNext_Click();
    ASSERT_EQ(wiz->step(), 1);
    EXPECT_EQ(text("LBL_6"), QStringLiteral("-44699"));
    // The record stores the same sum as a positive number, 40,000 + 4,699.
    EXPECT_EQ(readRecord<RecGra>(GraPath(0), 4096, 1).phatNizbar, 44699);
}

TEST_F(Wizard, AStoredSaleShowsTheDepreciationToItsDate) {
    writeRegister({machine()});
    {
        // The block ends the life of f before the wizard opens the same file.
        RecordFile f;
        f.open(GraPath(0), 4096);
        RecGra r = BlankRecGra();
        r.misparNeches = 1;
        r.schoomMechira = 90000;
        // The date stands in the sale record but not in the register, so the depreciation shown
        // can only have come from the record.
        r.dateMechira.set(QStringLiteral("20062024"));
        r.koneName.set(QStringLiteral("קונה"));
        f.write(1, r);
    }
    openWizard(1); // the register holds no sale date
    EXPECT_EQ(text("mskDate"), QStringLiteral("20-06"));
    EXPECT_EQ(text("LBL_6"), QStringLiteral("-44699"));
}

TEST_F(Wizard, InputsAreCheckedOnEveryNext) {
    assets(1);
    openWizard(1);
    // The checks run in a fixed order: date, then price, then buyer. Each stage below mends one
    // input to reach the next message.
    edit("mskDate")->setText(QStringLiteral("31-02"));
    wiz->cmdNext_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("התאריך לא חוקי"));
    EXPECT_EQ(wiz->step(), 0);
    edit("mskDate")->setText(QStringLiteral("20-06"));
    // The price box was never filled, so it counts as 0. A zero price is allowed, but must be
    // confirmed, and a no stops the step without writing a record.
    ui.answer(kMsgNo);
    wiz->cmdNext_Click();
    EXPECT_TRUE(ui.lastText().endsWith(QStringLiteral("ביקשת לבצע מכירה במחיר 0 האם להמשיך")));
    EXPECT_EQ(gGraFile.count(), 0);
    ui.answer(kMsgYes);
    wiz->cmdNext_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("נא רשום את שם הרוכש"));
    EXPECT_EQ(gGraFile.count(), 0);
}

TEST_F(Wizard, WalkToTheEndMarksTheAssetAndItsPartsSold) {
    Asset part;
    part.name = QStringLiteral("שיפור");
    part.bought = QStringLiteral("10032005");
    // The part has no accumulated depreciation and a rate of 0, so its balance is its full cost of
    // 5,000.
    part.cost = 5000;
    part.rate = 0;
    part.mainAsset = 1;
    assets(1, {part});
    open();
    openWizard(1);
    frame0();
    wiz->cmdNext_Click();
    ASSERT_EQ(wiz->step(), 1);
    EXPECT_EQ(text("LblSchoom_4"), QStringLiteral("5000"));   // the improvement's balance
    wiz->cmdNext_Click();
    ASSERT_EQ(wiz->step(), 4);                                   // an individual in 2024
    EXPECT_EQ(text("LblSchoom21"), QString::number(wiz->components().four21));
    // An offset far above the gain is refused and the wizard stays on the frame, so the amount can
    // be corrected.
    edit("TxtKizuz22_2")->setText(QStringLiteral("100000000"));
    wiz->cmdNext_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצעו קיזוזים מעל לרווח הנתון\r\nנא בדוק את הקיזוזים בטורים ותקן בהתאם"));
    EXPECT_EQ(wiz->step(), 4);
    edit("TxtKizuz22_2")->setText(QStringLiteral("10"));
    wiz->cmdNext_Click();
    ASSERT_EQ(wiz->step(), 3);
    RecGra r = readRecord<RecGra>(GraPath(0), 4096, 1);
    // The offsets lie in one flat array in blocks of five: box 2 of column 22 is the second entry
    // of the second block, index 6.
    EXPECT_EQ(r.kizuzText[1 * 5 + 1].trimmed(), QStringLiteral("10"));
    EXPECT_EQ(r.line16, wiz->lines().line16);
    EXPECT_EQ(r.line22Text.trimmed(), QString::number(wiz->components().four22));

    edit("TxtRemark_1")->setText(QStringLiteral("הערה"));
    // A no at the last frame goes back to the first one. The sale of the main asset shows in the
    // grid by then, but its part is not marked sold until the answer is yes.
    ui.answer(kMsgNo);
    wiz->cmdNext_Click();
    EXPECT_EQ(wiz->step(), 0);
    EXPECT_EQ(g->TextMatrix(rowOf(1), kPcMechira), QStringLiteral("20/06/2024"));
    EXPECT_FALSE(DateIsSet(rnp(2).datemechira));
    EXPECT_EQ(readRecord<RecGra>(GraPath(0), 4096, 1).remark[0].trimmed(), QStringLiteral("הערה"));

    // Three steps lead from frame 0 to the last one, by way of 1 and 4.
    for (int i = 0; i < 3; ++i) wiz->cmdNext_Click();
    ASSERT_EQ(wiz->step(), 3);
    ui.answer(kMsgYes);
    wiz->cmdNext_Click();
    EXPECT_FALSE(wiz->isVisible());
    // The part gets the sale date of its main asset.
    EXPECT_EQ(rnp(2).datemechira.str(), QStringLiteral("20062024"));
    EXPECT_EQ(g->TextMatrix(rowOf(2), kPcMechira), QStringLiteral("20/06/2024"));
    // The second walk rewrote the record of the first instead of adding another.
    EXPECT_EQ(gGraFile.count(), 1);
}

// The replaced asset's real gain (line 17, typed with the sale) and the
// depletion deduction (line 19, typed on the offsets frame) come back in line
// 21, the deduction as it is typed: the components shown and stored add up
// to the real gain.
TEST_F(Wizard, LineTwentyOneTakesBackLinesSeventeenAndNineteen) {
    assets(1);
    open();
    openWizard(1);
    frame0();
    edit("TXT_4")->setText(QStringLiteral("5000"));
    wiz->cmdNext_Click();
    wiz->cmdNext_Click();
    ASSERT_EQ(wiz->step(), 4);
    EXPECT_EQ(text("LblSchoom_0"), QStringLiteral("22000"));   // 27,500 - 66,000 + 60,500
    EXPECT_EQ(text("LblSchoom20a_1"), QStringLiteral("17000"));
    EXPECT_EQ(text("LblSchoom21"), QStringLiteral("5000"));    // bought in 2005: no share of line 20a
    QLineEdit* line19 = edit("TXTNikooiAzila_1");
    line19->setFocus();
    // With the old text selected, the first digit replaces it instead of being added to it.
    line19->selectAll();
    for (const QChar ch : QStringLiteral("2000")) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (ch.unicode() - '0'), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(line19, &key);
    }
    EXPECT_EQ(line19->text(), QStringLiteral("2000"));
    EXPECT_EQ(text("LblSchoom20a_1"), QStringLiteral("15000"));
    EXPECT_EQ(text("LblSchoom21"), QStringLiteral("7000"));
    EXPECT_EQ(text("LblSchoom21").toInt() + text("LblSchoom22").toInt() + text("LblSchoom23").toInt(), 22000);
    EXPECT_EQ(text("LblSachRevah21"), QStringLiteral("7000"));
    wiz->cmdNext_Click();
    ASSERT_EQ(wiz->step(), 3) << ui.lastText().toStdString();
    const RecGra r = readRecord<RecGra>(GraPath(0), 4096, 1);
    EXPECT_EQ(std::int32_t(r.values695[1]), 5000);
    EXPECT_EQ(std::int32_t(r.values695[3]), 2000);
    EXPECT_EQ(std::int32_t(r.line21), 7000);
    EXPECT_EQ(r.line21 + r.line22Text.trimmed().toInt() + r.line23Text.trimmed().toInt(), 22000);

    // Opened again, the stored deduction shows and counts as it did.
    delete wiz;
    openWizard(1);
    frame0();
    wiz->cmdNext_Click();
    wiz->cmdNext_Click();
    ASSERT_EQ(wiz->step(), 4);
    EXPECT_EQ(text("TXTNikooiAzila_1"), QStringLiteral("2000"));
    EXPECT_EQ(text("LblSchoom21"), QStringLiteral("7000"));
}

TEST_F(Wizard, ReopeningShowsTheStoredSaleAndFreesDuplicates) {
    assets(7);
    {
        RecordFile f;
        f.open(GraPath(0), 4096);
        RecGra r = BlankRecGra();
        // Record 1 is an empty slot, and 2 and 4 are never written, so the wizard has to search by
        // asset number and cannot take the first record.
        f.write(1, r);
        r.misparNeches = 7;
        r.schoomMechira = 1234;
        r.dateMechira.set(QStringLiteral("05082024"));
        r.koneName.set(QStringLiteral("רוכש"));
        r.values695[1] = 77;
        r.prisa.set(QStringLiteral("0"));
        f.write(3, r);
        // The duplicate has a different amount, which shows whether record 3 or record 5 was
        // loaded.
        r.schoomMechira = 999;
        f.write(5, r);
    }
    openWizard(7);
    EXPECT_EQ(wiz->saleRecord(), 3);
    EXPECT_EQ(text("TXT_0"), QStringLiteral("1234"));
    EXPECT_EQ(text("TXT_4"), QStringLiteral("77"));
    EXPECT_EQ(text("mskDate"), QStringLiteral("05-08"));
    EXPECT_FALSE(qobject_cast<QRadioButton*>(wiz->control(QStringLiteral("optPrisa_0")))->isEnabled());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(wiz->control(QStringLiteral("optMenayot102_1")))->isChecked());
    // The first match is kept, and a later record of the same asset is freed by setting its number
    // to 0.
    EXPECT_EQ(readRecord<RecGra>(GraPath(0), 4096, 5).misparNeches, 0);
}

TEST_F(Wizard, CompanyGoesToTheThreeColumnFrame) {
    // The business kind chooses the frame after step 1: 0 leads to step 2, where the kind 2 of the
    // fixture leads an individual to step 4.
    gBusinessKind = QStringLiteral("0");
    assets(1);
    openWizard(1);
    frame0();
    wiz->cmdNext_Click();
    wiz->cmdNext_Click();
    EXPECT_EQ(wiz->step(), 2);
    EXPECT_EQ(text("LblSchoom_21"), QString::number(wiz->components().line21));
    EXPECT_TRUE(wiz->control(QStringLiteral("TXTKizuz96_2"))->isHidden());
    wiz->cmdPrevious_Click();
    EXPECT_EQ(wiz->step(), 1);
}

class Wizard2025 : public Wizard {
protected:
    // The base has set May, which serves the sale of 30 June. The sale of 31 December needs the
    // index of November.
    Wizard2025() : Wizard(2025) { month(2025, 11, 112); }
    // The sale of an asset typed in the wizard and walked to its end.
    void sell(int asset, const char* date, const char* depreciation) {
        // Deleting a null pointer does nothing, so the first sale needs no special case.
        delete wiz;
        openWizard(asset);
        frame0();
        // The date is set after frame0(), which would otherwise put 20-06 back.
        edit("mskDate")->setText(QString::fromLatin1(date));
        wiz->cmdNext_Click();
        ASSERT_EQ(wiz->step(), 1) << ui.lastText().toStdString();
        EXPECT_EQ(text("LBL_6"), QString::fromLatin1(depreciation)) << date;
        wiz->cmdNext_Click();
        wiz->cmdNext_Click();
        ASSERT_EQ(wiz->step(), 3) << ui.lastText().toStdString();
        ui.answer(kMsgYes);
        wiz->cmdNext_Click();
        EXPECT_FALSE(wiz->isVisible()) << date;
    }
};

// An asset is depreciated for the days it served, the first and the last
// both counted: a whole year whether it was kept or sold on 31 December.
TEST_F(Wizard2025, EachAssetIsDepreciatedForTheDaysItServed) {
    OpenFileRkp();
    RecRkp group = NewRecRkp();
    group.shamkvuza.set(QStringLiteral("ציוד"));
    // The rows below name group 1, so its record is written before the register opens.
    gRkpFile.write(1, group);
    open();
    const char* rows[][6] = {
        {"1", "מחרטה", "10/03/2005", "36500", "10", "0"},        // kept all year
        {"1", "מכונה", "10/03/2005", "100000", "10", "40000"},   // sold on 30/06/2025
        {"1", "רכב", "01/03/2025", "36500", "15", "0"},          // bought on 01/03/2025
        {"1", "מסור", "10/03/2005", "36500", "10", "0"},         // sold on 31/12/2025
    };
    const int cols[] = {kPcKvuza, kPcShem, kPcRechisha, kPcMehir, kPcAhooz, kPcNizbar};
    for (int i = 0; i < 4; ++i) {
        // The call is qualified because the edit() of Wizard, which finds a box by name, hides the
        // grid edit of the base class.
        for (int c = 0; c < 6; ++c) RegisterTest::edit(rowOf(i + 1), cols[c], QString::fromUtf8(rows[i][c]));
        g->Select(rowOf(i + 1), kPcIluz);
        w->MoveToNextCell();   // Enter at the row's end: the next row
    }
    ASSERT_EQ(gRnpFile.count(), 4);
    EXPECT_EQ(rnp(3).daterechisha.str(), QStringLiteral("01032025"));

    // 181 days of 365 to 30 June: 4,959 (not 180 days, 4,932); to 31 December
    // the whole year, 3,650 (not 364 days, 3,640).
    sell(2, "30-06", "-44959");
    EXPECT_EQ(readRecord<RecGra>(GraPath(0), 4096, 1).phatNizbar, 44959);
    sell(4, "31-12", "-3650");
    EXPECT_EQ(rnp(2).datemechira.str(), QStringLiteral("30062025"));
    EXPECT_EQ(rnp(4).datemechira.str(), QStringLiteral("31122025"));

    // Form 1342: the year's depreciation and its rate on each asset's line;
    // the car's 306 days, 01/03 to 31/12, give 4,590 (not 305 days, 4,575).
    gPhatMode = 0;
    ASSERT_EQ(RunPhatForms({}), PhatRunResult::Printed) << ui.lastText().toStdString();
    PhatFormPages p(0);
    QStringList phat, rate;
    for (const RecPrintItem& it : spool()) {
        if (!isText(it)) continue;
        // The printed items have no column number, so the column is found by position, with half a
        // unit of play for float coordinates.
        if (qAbs(it.X - p.PhatColX[9]) < 0.5f) phat << it.Text.trimmed();
        if (qAbs(it.X - p.PhatColX[8]) < 0.5f) rate << it.Text.trimmed();
    }
    // Two lines show the full year's 3,650: the asset kept all year and the one sold on its last
    // day.
    EXPECT_EQ(phat.count(QStringLiteral("3,650")), 2) << phat.join(u'|').toStdString();
    EXPECT_TRUE(phat.contains(QStringLiteral("4,959"))) << phat.join(u'|').toStdString();
    EXPECT_TRUE(phat.contains(QStringLiteral("4,590"))) << phat.join(u'|').toStdString();
    // 3,650 + 4,959 + 4,590 + 3,650 = 16,849.
    EXPECT_TRUE(phat.contains(QStringLiteral("16,849"))) << "the group's total";
    // The printed rate is the year's depreciation over the cost, not the yearly rate that was
    // typed: 4,959 / 100,000 is 4.96% and 4,590 / 36,500 is 12.58%.
    for (const char* v : {"10.00", "4.96", "12.58"})
        EXPECT_TRUE(rate.contains(QString::fromLatin1(v))) << v << " " << rate.join(u'|').toStdString();
    // The balances carried into 2026: accumulated and the year's.
    const auto carried = [this](int n) { return readRecord<RecPht>(PhtPath(0, 2026), 512, n).phatnizbarkodem; };
    EXPECT_EQ(carried(1), 3650);
    // The earlier 40,000 and this year's 4,959 are carried as one sum, although the asset was sold
    // during the year.
    EXPECT_EQ(carried(2), 44959);
    EXPECT_EQ(carried(3), 4590);
    EXPECT_EQ(carried(4), 3650);
}

// Keeps one settings window per test for a given tax year. open() overwrites the pointer, so a
// test that opens twice has to delete the first window itself.
class Settings : public AssetTest {
protected:
    explicit Settings(int year) : AssetTest(year) {}
    ~Settings() override { delete w; }
    frmHagdarotShnatMas* open() {
        w = new frmHagdarotShnatMas;
        // The tests close the window to store the choice and the destructor deletes it, so it must
        // outlive its closing.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }
    frmHagdarotShnatMas* w = nullptr;
};
// TEST_F builds its fixture without arguments, so a small class for each year passes the year on.
class Settings2009 : public Settings {
protected:
    Settings2009() : Settings(2009) {}
};
class Settings2014 : public Settings {
protected:
    Settings2014() : Settings(2014) {}
};
class Settings2024 : public Settings {
protected:
    Settings2024() : Settings(2024) {}
};
class Settings2027 : public Settings {
protected:
    Settings2027() : Settings(2027) {}
};

TEST_F(Settings2009, FirstOpeningWritesTheDefaultRate) {
    gBusinessKind = QStringLiteral("2");
    open();
    // The file already has its full eight records once the window has opened, before any choice is
    // made.
    EXPECT_EQ(size(NshPath()), 8 * 4096);
    EXPECT_EQ(bytes(NshPath()).left(2), QByteArray("23"));
    EXPECT_EQ(w->list()->count(), 6);
    EXPECT_TRUE(w->list()->isEnabled());
    // The last of the six rates. It reaches both the global and the first two bytes of the file
    // when the window closes.
    w->list()->setCurrentIndex(5);
    w->close();
    EXPECT_EQ(gMasShuli, 46);
    EXPECT_EQ(bytes(NshPath()).left(2), QByteArray("46"));
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(Settings2027, LaterYearsBorrowWithAWarningAndCompaniesCannotChoose) {
    gBusinessKind = QStringLiteral("0");
    open();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), NoRatesWarning(2027, 2026));
    EXPECT_FALSE(w->list()->isEnabled());
    // The 20 comes from the list of 2026, which serves 2027 as long as that year has none of its
    // own.
    EXPECT_EQ(w->list()->currentText(), QStringLiteral("20"));
    delete w;
    // The pointer is cleared at once, so that the destructor cannot delete the same window twice
    // should the next open() fail.
    w = nullptr;
    gBusinessKind = QStringLiteral("3");           // a partnership keeps a rate of its own
    open();
    EXPECT_TRUE(w->list()->isEnabled());

    // A list added by the user for the year serves it without a warning.
    file.drive().writeFile(gRoot + QStringLiteral("MadregotMas.txt"), "2027 10 14 21 31 34 48\n");
    const MarginalRates m = MarginalRatesOf(2027);
    EXPECT_FALSE(m.borrowed);
    EXPECT_EQ(m.rates[2], 21);
    EXPECT_FALSE(MarginalRatesOf(2000).borrowed);
    // A year before the lists takes that of 2004 without counting as borrowed, so no warning is
    // due.
    EXPECT_EQ(MarginalRatesOf(2000).listYear, 2004);
}

TEST_F(Settings2024, TheYearsOwnBracketsAreOfferedWithoutAWarning) {
    gBusinessKind = QStringLiteral("2");
    open();
    EXPECT_TRUE(ui.shown.isEmpty());
    QStringList items;
    for (int i = 0; i < w->list()->count(); ++i) items << w->list()->itemText(i);
    // Compared whole and in order, since the tests and the stored choice go by the position in
    // this list.
    EXPECT_EQ(items, QString::fromLatin1("10 14 20 31 35 47 50").split(QChar(' ')));
    EXPECT_EQ(w->list()->currentText(), QStringLiteral("20"));
    w->list()->setCurrentIndex(6);
    w->close();
    EXPECT_EQ(gMasShuli, 50);
    EXPECT_EQ(bytes(NshPath()).left(2), QByteArray("50"));
}

TEST_F(Settings2014, TheShippedListsServeEveryYearFrom2012To2026) {
    const std::vector<int> y2012{10, 14, 21, 30, 33, 48}, y2013{10, 14, 21, 31, 34, 48, 50},
        y2017{10, 14, 20, 31, 35, 47, 50};
    for (int year = 2012; year <= 2026; ++year) {
        const MarginalRates m = MarginalRatesOf(year);
        EXPECT_FALSE(m.borrowed) << year;
        // Each of these years must report itself as the source, even where its rates equal those
        // of the year before.
        EXPECT_EQ(m.listYear, year);
        // Three lists cover the range: 2012 alone, 2013 to 2016, and 2017 to 2026.
        EXPECT_EQ(m.rates, year == 2012 ? y2012 : year <= 2016 ? y2013 : y2017) << year;
    }
    // The year just before the range has rates of its own, which guards the lower edge.
    EXPECT_EQ(MarginalRatesOf(2011).rates, (std::vector<int>{10, 14, 23, 30, 33, 45}));
}

TEST_F(Settings2014, CompanyTaxRateOfTheYear) {
    // Cleared first, so that the 26.5 must come from the call and not from an earlier test.
    gMasHevra = 0;
    SetMasHevra();
    EXPECT_FLOAT_EQ(gMasHevra, 26.5f);
    for (const auto& [year, rate] : std::initializer_list<std::pair<int, float>>{{2013, 25}, {2030, 23}, {1995, 37}}) {
        // SetMasHevra() takes no argument and goes by the year of the business file in use, so the
        // file is switched before each call.
        UseBusinessFile(QStringLiteral("0001"), year);
        SetMasHevra();
        EXPECT_FLOAT_EQ(gMasHevra, rate) << year;
    }
    UseBusinessFile(QStringLiteral("0001"), 1991);
    SetMasHevra();
    EXPECT_FLOAT_EQ(gMasHevra, 37);
}

} // namespace
