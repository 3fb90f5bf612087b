#pragma once
// Tests of opening a business file: a main window that records what it is
// asked to do, and the flags of the opening reset as at start-up.
#include <QString>
#include <QStringList>

#include "shared/globals.h"
#include "shared/tikhooks.h"

namespace kem::test {

class RecordingMainWindow : public MainWindowLink {
public:
    RecordingMainWindow() { SetMainWindowLink(this); }
    ~RecordingMainWindow() override { SetMainWindowLink(nullptr); }
    void SetCaption(const QString& caption) override { captions.append(caption); }
    void ShowMavar() override { ++mavarShown; }
    void HideMenusForForm() override { ++menusHidden; }
    void SetMenusByModules() override { ++menusSet; }
    void EndProgram() override { ++programEnded; }

    QStringList captions;
    int mavarShown = 0;
    int menusHidden = 0;
    int menusSet = 0;
    int programEnded = 0;
};

// The flags of the opening as the program starts with them; no service of a
// later folder registered.
inline void ResetTikState() {
    gClosing = false;
    gEnding = false;
    gShanaOpening = false;
    gNewTaxYear = false;
    gCancelAction = false;
    gMustChooseTik = false;
    gPartnersCheckedTik = 0;
    gHachnasotSetup = gPratimSetup = gKtlSetup = false;
    gCaptionFolder = QStringLiteral("C:\\kem_win");
    gDrive = QStringLiteral("C");
    gRoot = QStringLiteral("C:\\kem_win\\");
    GetTikHooks() = TikHooks{};
}

} // namespace kem::test
