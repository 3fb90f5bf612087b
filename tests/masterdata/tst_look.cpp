// How the master-data windows look: texts at the edge their boxes are
// aligned to, the business details in their Enter order from top to bottom,
// and each window's size, place and title-bar buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>

#include "LkhFixture.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmChangeSivoog.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/frmDeleteInd.h"
#include "masterdata/frmDeleteLkh.h"
#include "masterdata/frmHKM.h"
#include "masterdata/frmIL.h"
#include "masterdata/frmKlitaIndex.h"
#include "masterdata/frmTezoogatIndex.h"
#include "platform/Twips.h"
#include "shared/hkm.h"
#include "shared/kltfiles.h"
#include "support/Ink.h"

using namespace kem;
using namespace kem::test;

namespace {

// Builds the master-data windows for real and measures what comes out: where a text's ink falls,
// the order in which focus passes the boxes, window geometry and title-bar flags. Each test first
// makes a LookFixture, which sets the language, reads the business details and installs a
// QuietLink, so that windows can open with no main window around them. What a card opens on is
// passed through globals, so gLakoachKind and gLkhRecNo are set before frmIL is constructed.
// Geometry is compared in pixels, with sizes given in twips converted first.
struct QuietLink : MasterDataLink {
    void BackToMainMenu() override {}
    void HideMenusForForm() override {}
    void ShowContextHelp(int, bool) override {}
    void ShowPicRashi() override {}
    void EnablePicRashi(bool) override {}
    QString ActiveChildFormName() override { return {}; }
    void SaveFormSize(QWidget*) override {}
    void ShowChildWindow(QWidget* w) override { w->show(); }
};

// Declared first in each test, it is destroyed after the test's local windows, so the link is
// still installed while they close. The destructor's body runs before the member `link` goes, so
// the pointer is cleared while its target still exists.
struct LookFixture : LkhFixture {
    LookFixture() {
        SetMasterDataLink(&link);
        gHebrew = true;
        ReadFileHkm();
    }
    ~LookFixture() { SetMasterDataLink(nullptr); }
    QuietLink link;
};

// The text's ink stands against the box's right edge.
void ExpectInkAtRight(QWidget* window, const char* box, const QString& text) {
    SCOPED_TRACE(box);
    auto* e = window->findChild<QLineEdit*>(QString::fromLatin1(box));
    // A failed ASSERT leaves only this helper; the calling test goes on to its next box.
    ASSERT_NE(e, nullptr);
    e->setText(text);
    const QRect ink = WidgetInk(e);
    ASSERT_FALSE(ink.isEmpty());
    // In a box 200 pixels wide the last inked column must lie beyond 186.
    EXPECT_GT(ink.right(), e->width() - 14) << ink.right() << " of " << e->width();
    // Bounds the ink on the left too: with a 60 pixel text in a 200 pixel box it must start beyond
    // 122, so ink spread over the whole box does not pass for right-aligned text.
    EXPECT_GT(ink.left(), e->width() - 14 - QFontMetrics(e->font()).horizontalAdvance(text) - 4);
}

} // namespace

TEST(WindowLook, HebrewAndLatinTextsStandAtTheRightOfTheirBoxes) {
    LookFixture f;
    frmHKM details;
    details.show();
    ExpectInkAtRight(&details, "txtShamHevra", QStringLiteral("חברת הבדיקה"));
    ExpectInkAtRight(&details, "txtStreet", QStringLiteral("Herzl"));
    ExpectInkAtRight(&details, "txtTown", QStringLiteral("תל אביב"));
    ExpectInkAtRight(&details, "txtMishni", QStringLiteral("0000"));
    gLakoachKind = kKindCustomers;
    // One past the last record, so the card opens on an account that does not exist yet: with 5
    // accounts, record 6.
    gLkhRecNo = gLkhCount + 1;
    frmIL card;
    card.show();
    ExpectInkAtRight(&card, "txtShameLakoha", QStringLiteral("לקוח חדש"));
    ExpectInkAtRight(&card, "txtStreet", QStringLiteral("Herzl"));
    ExpectInkAtRight(&card, "txtTown", QStringLiteral("חיפה"));
}

TEST(WindowLook, BusinessDetailsReadTopToBottomInTheirEnterOrder) {
    LookFixture f;
    frmHKM w;
    w.show();
    QStringList order;
    QList<int> tops;
    QWidget* at = w.nextInFocusChain();
    // The focus chain is a ring through all kinds of widgets, labels included, and is walked until
    // it comes back to the window; the guard ends the loop if it never does.
    for (int guard = 0; at != &w && guard < 200; ++guard, at = at->nextInFocusChain()) {
        if (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(&w)) continue;
        if (!qobject_cast<QLineEdit*>(at) && !qobject_cast<QComboBox*>(at) && !qobject_cast<QRadioButton*>(at)) continue;
        order << at->objectName();
        // Taken in window coordinates, since y() is relative to the parent and boxes in different
        // containers could not be compared by it.
        tops << at->mapTo(&w, QPoint(0, 0)).y();
    }
    const QStringList expected = {
        "txtShamHevra", "txtStreet", "txtTown", "txtTikMasHachnasa", "txtTikNikoiim", "cboPshooma", "txtHoolia",
        "txtMisparBait", "txtMikood", "txtTeudatZehoot", "txtOsekMorshe", "txtMisradMam", "txtTel1", "txtTel2",
        "txtFax", "txtEmail", "optKodSoogEseq(0)", "optKodSoogEseq(1)", "optKodSoogEseq(2)", "optKodSoogEseq(3)",
        "optKodSoogEseq(4)", "optKodSoogEseq(5)", "cboShitatRishoom", "cboSnifim", "txtRashi", "txtMishni"};
    EXPECT_EQ(order, expected);
    // Equal tops are allowed, for boxes sharing a row: 40, 40, 70 passes, while 40, 70, 65 fails.
    for (int i = 1; i < tops.size(); ++i) EXPECT_GE(tops[i], tops[i - 1]) << order.value(i).toStdString();
}

// The business details open whole, down to the line that tells that closing
// the window saves them (it has no save button).
TEST(WindowLook, BusinessDetailsOpenWholeAndSayThatClosingSaves) {
    LookFixture f;
    frmHKM w;
    w.show();
    // Lets pending layout and resize events run before any geometry is read.
    QApplication::processEvents();
    auto* saves = w.findChild<QLabel*>(QStringLiteral("lblSaveOnClose"));
    ASSERT_NE(saves, nullptr);
    EXPECT_TRUE(saves->text().startsWith(QStringLiteral("הפרטים נשמרים עם סגירת החלון")));
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (!c->isVisibleTo(&w) || !(qobject_cast<QLabel*>(c) || qobject_cast<QLineEdit*>(c) ||
                                     qobject_cast<QComboBox*>(c) || qobject_cast<QRadioButton*>(c)))
            continue;
        const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
        // The whole rectangle must fit: a label at 385 with height 20 fails in a window 400 high.
        EXPECT_TRUE(w.rect().contains(r)) << c->objectName().toStdString() << " at " << r.y() << "+" << r.height()
                                          << " of " << w.height();
        // A wrapped label can lie inside the window and still cut off its last line, so its height
        // is also checked against what the text needs at its present width.
        if (auto* l = qobject_cast<QLabel*>(c); l && l->wordWrap())
            EXPECT_GE(l->height(), l->heightForWidth(l->width()) - 1) << l->objectName().toStdString();
    }
    // Below the last of the boxes.
    EXPECT_GT(saves->mapTo(&w, QPoint(0, 0)).y(), w.findChild<QLineEdit*>(QStringLiteral("txtMishni"))->mapTo(&w, QPoint(0, 0)).y());
}

// Each window at the size its form gives (twips at 96 dpi), at its place
// (the top left of the main window's client area, or centred across the
// screen with its top at (screen height - 1100 twips - height) / 2), and
// without minimise and maximise buttons.
TEST(WindowLook, WindowsOpenAtTheirSizeAndPlaceWithoutMinimiseOrMaximise) {
    LookFixture f;
    OpenFileInd();
    OpenFileKlt();
    enum class Place { TopLeft, Centred };
    struct Case {
        const char* form;
        std::function<QWidget*()> open;
        int width, height;
        Place place;
    };
    // Sizes are in twips, 15 to a pixel at 96 dpi, so 11790 x 5340 is 786 x 356. Each entry holds
    // a function, not a window, so a window is built only in its own turn, after the one before it
    // was deleted.
    const Case cases[] = {
        {"frmKlitaIndex", [] { return new frmKlitaIndex; }, 11790, 5340, Place::TopLeft},
        {"frmTezoogatIndex", [] { return new frmTezoogatIndex; }, 11025, 4980, Place::Centred},
        {"frmChangeSivoog", [] { return new frmChangeSivoog; }, 9000, 5670, Place::Centred},
        {"frmDeleteLkh", [] { return new frmDeleteLkh; }, 10905, 7065, Place::Centred},
        {"frmDeleteInd", [] { return new frmDeleteInd; }, 11400, 5400, Place::Centred},
        {"frmChooseCust", [] { return new frmChooseCust; }, 10605, 7590, Place::Centred},
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // The test does not call show(), so construction alone must give the size, place and
        // flags. QPointer turns null if the window is destroyed early.
        QPointer<QWidget> w = c.open();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(c.form));
        EXPECT_NEAR(w->width(), TwipsToPixels(c.width), 1);
        EXPECT_NEAR(w->height(), TwipsToPixels(c.height), 1);
        QPoint expected(0, 0);
        // On a 1920 x 1080 screen a 707 x 506 window belongs at about (606, 250): 1213 / 2 across,
        // and (1080 - 73 - 506) / 2 down. On a screen too small for it the negative result becomes
        // 0, keeping the title bar reachable.
        if (c.place == Place::Centred)
            expected = QPoint(std::max(0, (screen.width() - w->width()) / 2),
                              std::max(0, (screen.height() - TwipsToPixels(1100) - w->height()) / 2));
        // Position (0, 0) is also the default, so only this attribute tells a window placed at the
        // top left from one never placed at all.
        EXPECT_TRUE(w->testAttribute(Qt::WA_Moved));
        EXPECT_EQ(w->pos(), expected);
        const Qt::WindowFlags flags = w->windowFlags();
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint) || flags.testFlag(Qt::WindowTitleHint));
        gDirty = false;
        delete w;
    }
}

// Captions show whole: each label is at least as wide as its text needs on
// one line, or as high as its broken lines need.
TEST(WindowLook, CaptionsOfTheSupplierCardAndTheClassChangeShowWhole) {
    LookFixture f;
    gLakoachKind = kKindSuppliers;
    gLkhRecNo = gLkhCount + 1;
    frmIL card;
    card.show();
    auto* sivoog = new frmChangeSivoog;
    sivoog->show();
    // Wrapped text is judged by height, because its size hint does not give a one-line width. If
    // three lines need 48 pixels, a height of 47 passes and 40 fails.
    const auto whole = [](QLabel* l) {
        if (!l->wordWrap()) return l->width() >= l->sizeHint().width() - 1;
        return l->height() >= l->heightForWidth(l->width()) - 1;
    };
    for (const char* name : {"lblSoogNikooi", "lblAhoozNikooi", "lblEmailSherutShnati"}) {
        auto* l = card.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(l, nullptr) << name;
        EXPECT_TRUE(whole(l)) << name << " " << l->width() << "x" << l->height();
    }
    // The name box holds its 40 characters.
    auto* name = card.findChild<QLineEdit*>(QStringLiteral("txtShameLakoha"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("אבגדהוזחטי").repeated(4));
    // Ten letters repeated four times make the 40; the 8 spare pixels leave room for the frame and
    // margins.
    EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(name->text()) + 8) << name->width();
    for (const char* name : {"Label1", "Label2", "Label3"}) {
        auto* l = sivoog->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(l, nullptr) << name;
        // An empty caption would pass the size check without showing anything.
        EXPECT_FALSE(l->text().isEmpty());
        EXPECT_TRUE(whole(l)) << name << " " << l->width() << "x" << l->height();
    }
    // The value boxes beside them are one line high, not tall empty boxes.
    for (const char* name : {"lblSiduri", "lblKod", "lblSham"}) {
        auto* v = sivoog->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(v, nullptr) << name;
        // With a font 16 pixels high the limit is 40, so one line and its frame fit below it.
        EXPECT_LT(v->height(), 2 * v->fontMetrics().height() + 8) << name;
    }
    delete sivoog;
}
