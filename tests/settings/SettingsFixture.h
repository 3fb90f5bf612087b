#pragma once
// The fixture of the settings tests: a business file and year on a fresh
// drive, scripted message boxes and dialogs, a main window that counts what
// it is asked, and the year's income codes kdd with 97 blank records.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <QWidget>

#include "issuing/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/RecordFile.h"
#include "printengine/PrintRecords.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/frmTiloPP1RTL.h"
#include "printengine/printglobals.h"
#include "settings/globals.h"
#include "shared/globals.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "support/BusinessFile.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModals.h"
#include "support/Spool.h"
#include "support/TikTestSupport.h"

namespace kem::test {

struct MenuSpy : MasterDataLink {
    int back = 0, hide = 0, pic = 0, help = 0, saved = 0;
    QList<QWidget*> shownChildren;
    void BackToMainMenu() override { ++back; }
    void HideMenusForForm() override { ++hide; }
    void ShowContextHelp(int, bool) override { ++help; }
    void ShowPicRashi() override { ++pic; }
    void EnablePicRashi(bool) override {}
    QString ActiveChildFormName() override { return {}; }
    void SaveFormSize(QWidget*) override { ++saved; }
    void ShowChildWindow(QWidget* w) override {
        shownChildren.append(w);
        w->show();
    }
};

template <class R> R BlankRecord() {
    R rec;
    std::memset(static_cast<void*>(&rec), ' ', sizeof(R));
    return rec;
}

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        ResetTikState();
        SetMasterDataLink(&menus);
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        TiloPrintEngine::ResetRunWarnings();
        gFirstNumbers.fill(0);
        gDirty = false;
        gChooseForKfula = gHachnasotFromHafaka = gPratimFromHafaka = gKtlFromHafaka = false;
        gCurKod = gPratimCode = gPickedKtlNumber = 0;
        gPickedText.clear();
        gPickedPratimText.clear();
        gPickedKtlAmount = 0;
        gNoReturnAfterPreview = false;
        gGridFileGh = gIndPath + QStringLiteral("gh");
        gGridFileGp = gIndPath + QStringLiteral("gp");
        gGridFileGktl = gIndPath + QStringLiteral("gktl");
    }
    ~SettingsTest() override {
        PrintEngine().Unload();
        gPrintForm = nullptr;
        SetDefaultPrinterProbe({});
        SetMasterDataLink(nullptr);
        SetModalRunner(nullptr);
        ResetTikState();
    }

    // kdd open with 97 blank records, as a new year has it.
    void blankKdd() {
        gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
        for (int n = 1; n <= 97; ++n) gKddFile.write(n, BlankRecord<RecKdd>());
    }
    // The year settings hgdr_WIN opened as a new year without a template has them.
    void yearSettings() {
        OpenFileHagdarot();
        ASSERT_TRUE(gHagdarotFile.isOpen());
    }
    RecHgdrWin storedYear() const {
        RecHgdrWin r{};
        RecordFile f;
        f.open(gMismachPath + QStringLiteral("hgdr_WIN"), int(sizeof(RecHgdrWin)), RecordFile::Access::ReadOnly);
        f.read(1, r);
        return r;
    }
    RecKdd kdd(int n) const {
        RecKdd r{};
        gKddFile.read(n, r);
        return r;
    }
    // Raw bytes of record n of one of the year's files.
    QByteArray recordBytes(const QString& path, int length, int n) const {
        return file.drive().readFile(path).mid((n - 1) * length, length);
    }

    // The print spool of the last job.
    static std::vector<RecPrintItem> spool() { return test::SpoolItems(); }
    // The texts of the spool, each with its page.
    static QStringList spoolTexts(int page = 0) {
        QStringList out;
        for (const RecPrintItem& it : spool())
            if ((it.Kind == KindText || it.Kind == KindTextNewLine) && (page == 0 || it.Page == page))
                out << it.Text.trimmed();
        return out;
    }

    mutable BusinessFile file{QStringLiteral("0001"), 2024};
    ScriptedInteraction ui;
    ScriptedDialogs dialogs;
    MenuSpy menus;
};

template <class T> T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace kem::test
