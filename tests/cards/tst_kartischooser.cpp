// The single card chooser window frmHdpKartisLK.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

#include "CardFixture.h"
#include "cards/frmHdpKartisLK.h"
#include "issuing/globals.h"
#include "masterdata/FormSupport.h"
#include "platform/Controls.h"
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
        window->close();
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

} // namespace
