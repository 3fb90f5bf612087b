#pragma once
// The fixture of the issuing-window tests: a business file with a customer
// index on a temporary drive, the main window's link recorded, modal windows
// scripted, and a window opened for a kind as the main menu opens it.
#include <cstdint>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "issuing/frmHafaka.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/LkhFixture.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/optionflags.h"
#include "shared/sysaccounts.h"
#include "shared/windowregistry.h"
#include "support/ScriptedModals.h"

namespace kem::test {

struct MainLinkSpy : MasterDataLink {
    int back = 0, hide = 0, disabled = 0, enabled = 0, pictureHidden = 0;
    bool sizeMenu = true;
    bool menusShown = true;   // the main menus as the last of the two calls left them
    void BackToMainMenu() override {
        ++back;
        menusShown = true;
    }
    void HideMenusForForm() override {
        ++hide;
        menusShown = false;
    }
    void ShowContextHelp(int, bool) override {}
    void ShowPicRashi() override {}
    void EnablePicRashi(bool) override {}
    QString ActiveChildFormName() override { return QStringLiteral("frmHafaka"); }
    void SaveFormSize(QWidget*) override {}
    void ShowChildWindow(QWidget* w) override { w->show(); }
    void DisableMainMenus() override { ++disabled; }
    void EnableMainMenus() override { ++enabled; }
    void SetSizeMenuEnabled(bool on) override { sizeMenu = on; }
    void HidePicRashi() override { ++pictureHidden; }
};

// The year option flag n of the settings in memory.
inline void SetOption(HgdrFlag f, bool on) { SetOptionFlag(gRecHgdrWin, f, OptionTick(on)); }

class HafakaFixture : public ::testing::Test, public LkhFixture {
public:
    HafakaFixture() {
        SetMasterDataLink(&link);
        gRecHgdrWin.flags.fill('0');
        gToday = QStringLiteral("15072024");
        gShnatMas = QStringLiteral("2024");
        gFirstNumbers.fill(0);
        gFirstNumbers[std::size_t(kMismachHeshKab - 1)] = 1000;
        for (int k = 1; k <= 12; ++k)
            if (gFirstNumbers[std::size_t(k - 1)] == 0) gFirstNumbers[std::size_t(k - 1)] = 100 * k;
        gMismachKind = 0;
        gHafkadaKind = 0;
        gShovarKind = 0;
        gDocLakoach = 0;
        gFirstDraftRecord = 0;
        gKltCount = 0;
        gKddToInd.assign(kIncomeCodeCount + 1, 0);
        gSysAccPikadon = gSysAccHotzLakoach = 0;
        gCallerFormName.clear();
        ClearWindowRegistry();
        OpenFileTna();
    }
    ~HafakaFixture() {
        if (window) {
            window->close();
            delete window.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowRegistry();
        SetMenuItemRunner({});
        SetMasterDataLink(nullptr);
    }

    // Selects the kind as its menu item does and opens the window for it.
    frmHafaka* open(int kind, int subKind = 0) {
        static void (*const selectors[])() = {
            OpenMismachIska, OpenMismachHeshKab, OpenMismachKabala, OpenMismachHesh, OpenMismachKbz,
            OpenMismachThIska, OpenMismachTzIska, OpenMismachThMas, OpenMismachTzMas, OpenMismachHafkada,
            OpenMismachTM, OpenMismachShovarPkHz};
        if (kind == kMismachHafkada) gHafkadaKind = subKind;
        if (kind == kMismachShovar) gShovarKind = subKind;
        selectors[kind - 1]();
        NextMismachNumber();
        window = frmHafaka::Open();
        return window;
    }

    template <class T> T* child(const char* name) const {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QString text(const char* label) const { return child<QLabel>(label)->text(); }
    bool shown(const char* name) const { return !child<QWidget>(name)->isHidden(); }

    // A customer with a valid dealer number.
    std::int32_t addCustomer(const QString& name = QStringLiteral("כהן"), double balance = 0) {
        RecLkh r = Account(QStringLiteral("K1"), name, 5);
        r.dealerNumber.set(WithCheckDigit(QStringLiteral("51234567")));
        r.balance = balance;
        return add(r);
    }

    // The next customer chooser picks account n.
    void chooseNext(std::int32_t n) {
        modals.expect(QStringLiteral("frmChooseCust"), [n](QDialog* d) {
            gChosenLakoach = n;
            d->accept();
        });
    }
    // Clicks a customer caption with the chooser picking account n.
    void choose(std::int32_t n, int sortColumn = 0) {
        chooseNext(n);
        window->CustomerCaption_Click(sortColumn);
    }

    MainLinkSpy link;
    ScriptedModals modals;
    QPointer<frmHafaka> window;
};

} // namespace kem::test
