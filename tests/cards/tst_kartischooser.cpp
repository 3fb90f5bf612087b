// The single card chooser window frmHdpKartisLK.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "CardFixture.h"
#include "cards/frmHdpKartisLK.h"
#include "issuing/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/VsGrid.h"
#include "shell/ChildProgress.h"

using namespace kem;
using namespace kem::test;

namespace {

class KartisChooser : public ::testing::Test, public CardFixture {
protected:
    void SetUp() override {
        window = new frmHdpKartisLK;
        window->show();
    }
    void TearDown() override {
        SetModalRunner(nullptr);
        if (window) window->close();
    }
    // Presses the choose button; the account chooser picks `pick` (0: closed
    // without a pick). Returns the kind the chooser was asked for.
    int choose(std::int32_t pick) {
        int kind = -1;
        SetModalRunner([&](QDialog* d) {
            kind = gLakoachKind;
            EXPECT_EQ(gChoosePickMode, 1);
            gChosenLakoach = pick;
            return d->result();
        });
        window->cmdChooseClick();
        return kind;
    }

    frmHdpKartisLK* window = nullptr;
};

TEST_F(KartisChooser, AnOptionRenamesAndRecoloursTheButtonOnly) {
    EXPECT_EQ(window->chooseButton()->text(), QStringLiteral("בחר לקוח מטבלת הלקוחות"));
    window->option(3)->click();
    EXPECT_EQ(window->chooseButton()->text(), QStringLiteral("בחר חברת כרטיסי אשראי מטבלת ח.כ.א."));
    EXPECT_TRUE(window->chooseButton()->styleSheet().contains(QStringLiteral("#c0ffff")));
    window->option(4)->click();
    EXPECT_EQ(choose(0), kKindBalanceSheet); // balance-sheet items, not the whole index
    EXPECT_EQ(gLakoachKindText, QStringLiteral("סעיף מאזן"));
    EXPECT_FALSE(gChooseForKfula);
}

TEST_F(KartisChooser, APickOpensTheCardOverTheWindowAndNoPickOpensNothing) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    addKlt(Klt(c1, u"ח", 10, kAccSales, 1));
    finishYear();
    EXPECT_EQ(choose(0), kKindCustomers);
    EXPECT_EQ(frmShowKartis_LK::current(), nullptr);
    EXPECT_EQ(choose(c1 + 5), kKindCustomers); // not an account of the index
    EXPECT_EQ(frmShowKartis_LK::current(), nullptr);
    // The card drives the chooser's progress bar while it loads and hides it.
    WindowProgress progress;
    progress.setWindow(window);
    SetActiveWindowProgressProvider([&]() -> ChainProgress* { return &progress; });
    choose(c1);
    SetActiveWindowProgressProvider(nullptr);
    EXPECT_FALSE(window->progress()->isVisible());
    EXPECT_EQ(window->progress()->Max(), 1);
    ASSERT_NE(frmShowKartis_LK::current(), nullptr);
    EXPECT_EQ(frmShowKartis_LK::current()->account(), c1);
    EXPECT_EQ(gDocLakoach, c1);
    EXPECT_TRUE(window->isVisible());
}

// Esc and F10 close the chooser, which gives the menus back; F1 in the
// chooser and in the card over it asks for the book at the active window.
TEST_F(KartisChooser, EscClosesTheChooserAndF1AsksForHelpInItAndInTheCard) {
    struct Link : MasterDataLink {
        int back = 0, help = 0;
        void BackToMainMenu() override { ++back; }
        void HideMenusForForm() override {}
        void ShowContextHelp(int topic, bool) override {
            EXPECT_EQ(topic, 0);
            ++help;
        }
        void ShowPicRashi() override {}
        void EnablePicRashi(bool) override {}
        QString ActiveChildFormName() override { return {}; }
        void SaveFormSize(QWidget*) override {}
        void ShowChildWindow(QWidget* w) override { w->show(); }
    } link;
    SetMasterDataLink(&link);
    auto key = [](QWidget* to, int qtKey) {
        QKeyEvent e(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &e);
    };
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    addKlt(Klt(c1, u"ח", 10, kAccSales, 1));
    finishYear();
    choose(c1);
    frmShowKartis_LK* card = frmShowKartis_LK::current();
    ASSERT_NE(card, nullptr);
    key(card->grid(), Qt::Key_F1);
    EXPECT_EQ(link.help, 1);
    card->close();

    key(window->chooseButton(), Qt::Key_F1);
    EXPECT_EQ(link.help, 2);
    EXPECT_TRUE(window->isVisible());
    QPointer<frmHdpKartisLK> chooser = window;
    key(window->option(2), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chooser.isNull());
    EXPECT_GE(link.back, 1);
    window = nullptr;
    SetMasterDataLink(nullptr);
}

} // namespace
