// Window layouts kept in resize.rsz: the first opening, scaling, storing and
// applying again, the change-size keys and the restore of the designed layout.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shell/frmChangeFormSize.h"
#include "shell/frmRestoreDefault.h"
#include "shell/globals.h"
#include "shell/mdlResize.h"
#include "support/TempDrive.h"
#include "masterdata/FormSupport.h"

using namespace kem;

namespace {

// A layout window with one control of each kind, placed by hand.
class LayoutWindow : public QWidget {
public:
    explicit LayoutWindow(int recordNo = 6) : recordNo_(recordNo) {
        setObjectName(QStringLiteral("frmTakTash"));
        // The designed size is the base for the expected numbers: 900 by 600 is exactly 1.5 times
        // as large, so most results are whole pixels.
        resize(600, 400);
        button = place(new QPushButton(QStringLiteral("אישור"), this), 20, 20, 100, 30);
        label = place(new QLabel(QStringLiteral("תווית"), this), 20, 60, 120, 20);
        combo = place(new QComboBox(this), 20, 90, 150, 24);
        check = place(new QCheckBox(QStringLiteral("סימון"), this), 20, 130, 150, 22);
        line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        place(line, 10, 170, 500, 3);
        fixed = place(new QPushButton(QStringLiteral("קבוע"), this), 300, 20, 80, 30);
        fixed->setProperty("tag", QStringLiteral("dontresize"));
        grid = place(new VsGrid(this), 10, 200, 400, 150);
        grid->setCols(3);
        grid->setRows(3);
        // Column widths are in twips, 15 to a pixel here, so 1500 is a column of 100 pixels.
        for (int c = 0; c < 3; ++c) grid->setColWidth(c, 1500);
        plainGrid = place(new VsGrid(this), 420, 200, 150, 150);
        // This tag exempts only the columns. The grid itself still moves and grows with the
        // window, while "dontresize" above holds the whole control in place.
        plainGrid->setProperty("tag", QStringLiteral("dontresize1"));
        plainGrid->setCols(2);
        plainGrid->setColWidth(0, 900);
    }
    // Kept apart from the constructor so that a test decides when the layout is loaded, and may
    // load it a second time.
    void load() { LayoutFormLoad(this, recordNo_); }

    template <class T> T* place(T* w, int x, int y, int wd, int ht) {
        w->setGeometry(x, y, wd, ht);
        // The widget is already a child when it is counted, so the first one becomes ctl1 and each
        // later one gets a new number. The name stays with the control when raise() changes the
        // order of the children.
        w->setObjectName(QStringLiteral("ctl%1").arg(children().size()));
        return w;
    }

protected:
    // Resize events also arrive while the window is being shown, before load() has been called, so
    // LayoutFormResize must cope with a window that has no layout loaded yet.
    void resizeEvent(QResizeEvent*) override { LayoutFormResize(this); }
    // The event is accepted by default, so the window closes after the layout has been handed over
    // for storing.
    void closeEvent(QCloseEvent*) override { LayoutFormUnload(this); }

public:
    int recordNo_;
    QPushButton* button;
    QLabel* label;
    QComboBox* combo;
    QCheckBox* check;
    QFrame* line;
    QPushButton* fixed;
    VsGrid* grid;
    VsGrid* plainGrid;
};

// The layout code keeps its current window and state in global variables. The fixture clears them
// before and after each test, so that no test meets a window left by another.
class ResizeTest : public ::testing::Test {
protected:
    ResizeTest() {
        SetInteractionHandler(&ui);
        EndFormResize();
        gMainClosing = false;
    }
    ~ResizeTest() override {
        EndFormResize();
        gMainClosing = false;
        // The runner is global and one test installs its own, which must not outlive that test.
        SetModalRunner({});
        // The handler points to a member of this fixture, so it is withdrawn before the member is
        // destroyed.
        SetInteractionHandler(nullptr);
    }
    // Opens the file anew on each call, so the tests see what has really been stored and not a
    // copy held by the layout code.
    RecResize record(int n) {
        RecordFile f;
        f.open(kResizeFileName, kResizeRecordLength, RecordFile::Access::ReadOnly);
        RecResize r;
        f.read(n, r);
        return r;
    }
    // Shows the window and lets its first events pass before loading, so that loading starts from
    // a settled geometry. If a layout is stored, load() then replaces the size set by the
    // constructor.
    std::unique_ptr<LayoutWindow> shownWindow() {
        auto w = std::make_unique<LayoutWindow>();
        w->move(100, 80);
        w->show();
        QApplication::processEvents();
        w->load();
        return w;
    }

    test::TempDrive drive;
    test::ScriptedInteraction ui;
};

TEST_F(ResizeTest, FirstOpeningWritesBlankRecordsAndKeepsTheDesignedLayout) {
    auto w = shownWindow();
    const QByteArray file = drive.readFile(QStringLiteral("C:\\kem_win\\resize.rsz"));
    // The first opening creates the whole file at once, 96 records of 4576 bytes, and not just the
    // record of this window.
    ASSERT_EQ(file.size(), 96 * 4576);
    const RecResize blank = BlankResizeRecord();
    EXPECT_EQ(file.left(4576), QByteArray(reinterpret_cast<const char*>(&blank), 4576));
    EXPECT_EQ(file.mid(3640, 60), QByteArray(60, ' '));
    EXPECT_EQ(w->size(), QSize(600, 400));
    EXPECT_EQ(w->button->geometry(), QRect(20, 20, 100, 30));
    // A blank record does not count as a layout, so the next opening keeps the designed one too.
    EXPECT_FALSE(ResizeRecordHoldsLayout(record(6)));
}

TEST_F(ResizeTest, ControlsScaleFromTheBaseAndTheLayoutComesBack) {
    auto w = shownWindow();
    w->resize(900, 600); // 1.5 times in both directions
    QApplication::processEvents();
    EXPECT_EQ(w->button->geometry(), QRect(30, 30, 150, 45));
    EXPECT_EQ(w->label->geometry(), QRect(30, 90, 120, 30));  // a label keeps its width
    EXPECT_EQ(w->combo->geometry(), QRect(30, 135, 225, 24)); // a combo box keeps its height
    EXPECT_EQ(w->check->geometry(), QRect(30, 195, 225, 22)); // and so does a check box
    EXPECT_EQ(w->fixed->geometry(), QRect(300, 20, 80, 30));   // "dontresize" never moves
    // The frame line scales along its length: 10 becomes 15 and 500 becomes 750.
    EXPECT_EQ(w->line->geometry().left(), 15);
    EXPECT_EQ(w->line->geometry().width(), 750);
    // Columns follow the width of the window: 1500 times 1.5 is 2250.
    EXPECT_EQ(w->grid->ColWidth(1), 2250);
    EXPECT_EQ(w->plainGrid->ColWidth(0), 900);                 // "dontresize1" keeps its columns
    EXPECT_EQ(w->plainGrid->geometry(), QRect(630, 300, 225, 225));

    // Back to the first size: no drift.
    w->resize(600, 400);
    QApplication::processEvents();
    // Sizes are worked out from the base and not from the present ones, so roundings do not add up
    // over repeated resizing.
    EXPECT_EQ(w->button->geometry(), QRect(20, 20, 100, 30));
    w->resize(900, 600);
    QApplication::processEvents();
    // Set while the window is at 1.5 times its size, so 3000 is the width to be stored as it
    // stands, not one to be scaled again.
    w->grid->setColWidth(2, 3000); // the user widens a column
    w->close();
    // Closing also lets go of the window; a pointer left here would outlive it.
    EXPECT_EQ(gResizeForm, nullptr);
    const RecResize r = record(6);
    EXPECT_TRUE(ResizeRecordHoldsLayout(r));
    // Window sizes are stored in twips: 900 pixels are 13500.
    EXPECT_FLOAT_EQ(r.formWidth, 900 * 15.0f);
    EXPECT_FLOAT_EQ(r.formHeight, 600 * 15.0f);
    // The signature is what marks a record as a layout of this program.
    EXPECT_EQ(QString::fromLatin1(r.reserved[0].bytes, 10), kResizeSignature);

    auto again = shownWindow();
    EXPECT_EQ(again->size(), QSize(900, 600));
    EXPECT_EQ(again->pos(), QPoint(100, 80));
    EXPECT_EQ(again->button->geometry(), QRect(30, 30, 150, 45));
    EXPECT_EQ(again->label->width(), 120);
    EXPECT_EQ(again->check->height(), 22);
    // The widened column comes back as 3000 beside its neighbour of 2250, so each column has a
    // stored width of its own.
    EXPECT_EQ(again->grid->ColWidth(2), 3000);
    EXPECT_EQ(again->grid->ColWidth(0), 2250);
    EXPECT_EQ(again->plainGrid->ColWidth(0), 900);
    // The stored layout is the new base.
    again->resize(450, 300);
    QApplication::processEvents();
    // Half of the stored 900 by 600: 30 becomes 15, 150 becomes 75, and the height of 45 becomes
    // 22.5, rounded up to 23.
    EXPECT_EQ(again->button->geometry(), QRect(15, 15, 75, 23)); // 337.5 twips high
    // Half of the widened 3000. Counted from the designed window it would have been three quarters
    // of 1500, that is 1125.
    EXPECT_EQ(again->grid->ColWidth(2), 1500);
}

TEST_F(ResizeTest, ARestoredLayoutPutsEveryControlWhereItWas) {
    // The journal raises its frames and lists over the grid while it works:
    // the order of a window's children is not the order of its controls.
    std::vector<QRect> stored;
    {
        auto w = shownWindow();
        w->resize(900, 600);
        QApplication::processEvents();
        // Qt moves a raised widget to the end of its parent's list of children. The layout is thus
        // stored in one order and loaded into a new window that has another.
        w->button->raise();
        w->label->raise();
        // The casts give the list one element type, which the compiler cannot deduce from
        // different widget classes.
        for (QWidget* c : {static_cast<QWidget*>(w->button), static_cast<QWidget*>(w->label),
                           static_cast<QWidget*>(w->combo), static_cast<QWidget*>(w->check),
                           static_cast<QWidget*>(w->line), static_cast<QWidget*>(w->grid),
                           static_cast<QWidget*>(w->plainGrid)})
            stored.push_back(c->geometry());
        w->close();
    }
    auto again = shownWindow();
    again->label->raise(); // raised before the layout was applied, as a window may do at load
    // Lets go of the window, so that the next load() starts afresh with the changed order of
    // children.
    EndFormResize();
    again->load();
    EXPECT_EQ(again->button->geometry(), stored[0]);
    EXPECT_EQ(again->label->geometry(), stored[1]);
    // Only position and width are compared, because a combo box keeps its own height instead of a
    // scaled one.
    EXPECT_EQ(again->combo->geometry().topLeft(), stored[2].topLeft());
    EXPECT_EQ(again->combo->width(), stored[2].width());
    EXPECT_EQ(again->check->geometry().topLeft(), stored[3].topLeft());
    EXPECT_EQ(again->line->geometry(), stored[4]);
    EXPECT_EQ(again->grid->geometry(), stored[5]);
    EXPECT_EQ(again->plainGrid->geometry(), stored[6]);
    // This control is not in the stored list: its tag holds it at the designed place throughout.
    EXPECT_EQ(again->fixed->geometry(), QRect(300, 20, 80, 30));
}

TEST_F(ResizeTest, LayoutsStoredWithTheFormerCountingAreNotApplied) {
    {
        auto w = shownWindow();
        w->resize(900, 600);
        QApplication::processEvents();
        w->close();
    }
    RecResize r = record(6);
    ASSERT_TRUE(ResizeRecordHoldsLayout(r));
    // Nothing but the signature changes in an otherwise valid record, so the signature alone must
    // cause the refusal.
    r.reserved[0].set(QStringLiteral("KEM-RSZ-01"));
    {
        RecordFile f;
        f.open(kResizeFileName, kResizeRecordLength, RecordFile::Access::Shared);
        f.write(6, r);
    }
    auto again = shownWindow();
    // The stored 900 by 600 is ignored and the window opens as designed.
    EXPECT_EQ(again->size(), QSize(600, 400));
    EXPECT_EQ(again->button->geometry(), QRect(20, 20, 100, 30));
}

TEST_F(ResizeTest, StoredSizesBeyondTheScreenOrNotFiniteAreNotApplied) {
    {
        auto w = shownWindow();
        w->resize(700, 500);
        QApplication::processEvents();
        w->close();
    }
    // Each case below starts from a copy of this valid record and spoils one field, so a refusal
    // can be traced to that field.
    const RecResize good = record(6);
    ASSERT_TRUE(ResizeRecordHoldsLayout(good));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        std::function<void(RecResize&)> spoil;
    } cases[] = {
        {"huge window", [](RecResize& r) { r.formWidth = 1e9f; }},
        {"window not a number", [nan](RecResize& r) { r.formHeight = nan; }},
        {"window far away", [](RecResize& r) { r.formLeft = -1e8f; }},
        {"control not a number", [nan](RecResize& r) { r.ctlLeft[0] = nan; }},
        {"control infinite", [inf](RecResize& r) { r.ctlWidth[1] = inf; }},
        {"huge column", [](RecResize& r) { r.colWidth[0][0] = 1e9f; }},
    };
    for (const auto& c : cases) {
        RecResize bad = good;
        c.spoil(bad);
        {
            RecordFile f;
            f.open(kResizeFileName, kResizeRecordLength);
            f.write(6, bad);
        }
        auto w = shownWindow();
        // One bad value rejects the whole record. Even with only a column or a control spoiled,
        // the window does not take the stored 700 by 500.
        EXPECT_EQ(w->size(), QSize(600, 400)) << c.what; // as designed
        EXPECT_EQ(w->button->geometry(), QRect(20, 20, 100, 30)) << c.what;
        EXPECT_EQ(w->grid->ColWidth(0), 1500) << c.what;
        // Resizing still scales from the designed layout.
        w->resize(900, 600);
        QApplication::processEvents();
        EXPECT_EQ(w->button->geometry(), QRect(30, 30, 150, 45)) << c.what;
        // The window is destroyed here without being closed, so nothing has let go of it yet.
        // Without this call the layout code would keep a pointer to a dead window into the next
        // round.
        EndFormResize();
    }
}

TEST_F(ResizeTest, NothingIsStoredOrScaledWhenItMustNotBe) {
    // A minimised window does not scale its controls.
    auto w = shownWindow();
    w->showMinimized();
    // Called directly, so the check does not depend on whether the platform sends a resize event
    // when a window is minimised.
    ResizeControls();
    EXPECT_EQ(w->button->geometry(), QRect(20, 20, 100, 30));
    w->showNormal();

    // Closing the program with a layout window open stores nothing.
    gMainClosing = true;
    // The flag has to be set before close(), because closing is the moment when the layout would
    // be stored.
    w->close();
    EXPECT_FALSE(ResizeRecordHoldsLayout(record(6)));
    gMainClosing = false;

    // A record another program wrote is not applied, and the next save replaces it.
    RecResize foreign = BlankResizeRecord();
    // These sizes look usable, but the record carries no signature and is therefore not taken for
    // a layout.
    foreign.formWidth = 3000;
    foreign.formHeight = 3000;
    foreign.ctlWidth[0] = 15;
    {
        RecordFile f;
        f.open(kResizeFileName, kResizeRecordLength);
        f.write(6, foreign);
    }
    auto again = shownWindow();
    EXPECT_EQ(again->size(), QSize(600, 400));
    EXPECT_EQ(again->button->width(), 100);
    again->close();
    const RecResize r = record(6);
    EXPECT_TRUE(ResizeRecordHoldsLayout(r));
    // The button's 100 pixels have replaced the foreign value of 15, and the window's 600 pixels,
    // or 9000 twips, the foreign 3000.
    EXPECT_FLOAT_EQ(r.ctlWidth[0], 1500);
    EXPECT_FLOAT_EQ(r.formWidth, 9000);
}

TEST_F(ResizeTest, AttachedWindowFollowsTheProtocolByItself) {
    // The empty resizeEvent cuts off the scaling inherited from LayoutWindow, so the controls can
    // only follow through AttachFormLayout.
    class Attached : public LayoutWindow {
    public:
        Attached() { AttachFormLayout(this, 7); }

    protected:
        void resizeEvent(QResizeEvent*) override {}
    };
    auto w = std::make_unique<Attached>();
    w->show(); // loads at the first show
    QApplication::processEvents();
    EXPECT_EQ(gResizeForm, w.get());
    EXPECT_EQ(gResizeFormNo, 7);
    EXPECT_TRUE(gResizeReady);
    w->resize(1200, 800);
    QApplication::processEvents();
    // Twice the designed window in both directions, so each number of the button doubles.
    EXPECT_EQ(w->button->geometry(), QRect(40, 40, 200, 60));

    // Another layout window becomes current; activating the first takes it back.
    auto other = shownWindow();
    EXPECT_EQ(gResizeForm, other.get());
    // The event is sent by hand because real activation depends on the window system and may not
    // come during a test.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w.get(), &activate);
    EXPECT_EQ(gResizeForm, w.get());
    EXPECT_EQ(gResizeFormNo, 7);
    w->close();
    // The layout goes into record 7, the number given when attaching, and not into the 6 that the
    // base class holds.
    EXPECT_FLOAT_EQ(record(7).formWidth, 1200 * 15.0f);
}

TEST_F(ResizeTest, KeysOfTheChangeSizeWindowStepBy50TwipsAndStoreAtOnce) {
    auto w = shownWindow();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const TwipsRect before = FormTwips(w.get());
    const struct {
        int key;
        // Keys 1 and 2 widen and narrow, 3 and 4 heighten and lower, and 7 changes nothing. From
        // 9000 by 6000 twips the steps end at 9050 by 5950.
        float dw, dh;
    } steps[] = {{'1', 50, 0}, {'1', 50, 0}, {'2', -50, 0}, {'3', 0, 50}, {'4', 0, -50}, {'4', 0, -50}, {'7', 0, 0}};
    // The expected size is summed in twips. A step of 50 is three and a third pixels, so a sum
    // kept in whole pixels would soon be off.
    float width = before.width, height = before.height;
    for (const auto& s : steps) {
        StepFormSize(s.key);
        width += s.dw;
        height += s.dh;
        const TwipsRect now = FormTwips(w.get());
        EXPECT_FLOAT_EQ(now.width, width) << char(s.key);
        EXPECT_FLOAT_EQ(now.height, height) << char(s.key);
    }
    const TwipsRect now = FormTwips(w.get());
    // The window is centred again after a step. On a screen 800 pixels wide, a window of 9050
    // twips would start at (12000 - 9050) / 2 = 1475. Vertically, 1100 twips are taken off the
    // screen height first.
    EXPECT_FLOAT_EQ(now.left, (screen.width() * 15.0f - now.width) / 2);
    EXPECT_FLOAT_EQ(now.top, (screen.height() * 15.0f - 1100 - now.height) / 2);

    // Through the window: a key on its button, then a click ends it and stores.
    SetModalRunner([](QDialog* d) {
        auto* button = d->findChild<QPushButton*>(QStringLiteral("cmdChangeFormSize"));
        // The key goes to the button and not to the dialog, so the window has to react to keys
        // that reach its button.
        QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        QApplication::sendEvent(button, &one);
        button->click();
        return d->result();
    });
    frmChangeFormSize::ShowChangeFormSize();
    EXPECT_TRUE(gFormSizeStored);
    // The one key pressed in the window adds a last 50 twips, and the click has stored the result
    // before the layout window closes.
    EXPECT_FLOAT_EQ(record(6).formWidth, width + 50);
    EXPECT_FLOAT_EQ(record(6).formHeight, height);
    // The layout window's own closing then stores nothing more.
    w->resize(800, 500);
    w->close();
    // A second store would have written the 800 pixels, that is 12000 twips.
    EXPECT_FLOAT_EQ(record(6).formWidth, width + 50);
}

TEST_F(ResizeTest, RestoreThrowsTheStoredLayoutAwayAndClosesTheWindow) {
    {
        auto w = shownWindow();
        w->resize(900, 600);
        QApplication::processEvents();
        w->close();
    }
    auto w = shownWindow();
    ASSERT_EQ(w->size(), QSize(900, 600));

    // No: nothing changes.
    ui.answer(kMsgNo);
    RestoreFormDefaults();
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ResizeRecordHoldsLayout(record(6)));
    EXPECT_TRUE(w->isVisible());

    ui.answer(kMsgYes);
    RestoreFormDefaults();
    // Declining showed the question alone. Agreeing adds two messages, the question again and then
    // a notice, which makes three.
    ASSERT_EQ(ui.shown.size(), 3);
    EXPECT_EQ(ui.shown[1].text, QStringLiteral("?\u200Eהאם לשחזר ברירת מחדל של עיצוב החלון הנוכחי"));
    EXPECT_EQ(ui.shown[2].text, QStringLiteral("!\u200Eנא שים לב\r\n.\u200Eלאחר שיבוצע השיחזור, ייעלם החלון הנוכחי "
                                               "הפעיל\r\n.\u200Eכאשר תחזור אליו תקבל את העיצוב של ברירת המחדל"));
    EXPECT_FALSE(w->isVisible());
    const RecResize r = record(6);
    // The window was open at its stored size when it was closed. The record stays without a
    // layout, so this closing did not write the old one back.
    EXPECT_FALSE(ResizeRecordHoldsLayout(r));
    EXPECT_EQ(r.formWidth, 0);
    EXPECT_EQ(r.ctlWidth[0], 0);
    EXPECT_EQ(r.colWidth[2][0], 0);

    auto designed = shownWindow();
    // A new window finds nothing to apply and opens as designed, columns included.
    EXPECT_EQ(designed->size(), QSize(600, 400));
    EXPECT_EQ(designed->grid->ColWidth(2), 1500);
}

} // namespace
