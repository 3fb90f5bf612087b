#pragma once
// The fixture of the asset tests: a business file and tax year on a fresh
// drive, scripted message boxes, a main window that counts what it is
// asked, no printer, the asset files closed before and after; registers and
// yearly records written as the asset window writes them; the print spool
// read back.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <QWidget>

#include "assets/PhatFiles.h"
#include "assets/globals.h"
#include "assets/records.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/RecordFile.h"
#include "printengine/PrintRecords.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shell/globals.h"
#include "support/BusinessFile.h"
#include "support/ScriptedModals.h"
#include "support/Spool.h"
#include "support/TempDrive.h"
#include "support/TikTestSupport.h"

namespace kem::test {

struct AssetMenuSpy : MasterDataLink {
    int back = 0, hide = 0, help = 0;
    QList<QWidget*> shownChildren;
    void BackToMainMenu() override { ++back; }
    void HideMenusForForm() override { ++hide; }
    void ShowContextHelp(int, bool) override { ++help; }
    void ShowPicRashi() override {}
    void EnablePicRashi(bool) override {}
    QString ActiveChildFormName() override { return {}; }
    void SaveFormSize(QWidget*) override {}
    void ShowChildWindow(QWidget* w) override {
        shownChildren.append(w);
        w->show();
    }
};

// One asset as a test writes it.
struct Asset {
    QString name = QStringLiteral("נכס");
    QString bought = QStringLiteral("01012020");   // ddmmyyyy
    std::int32_t cost = 1000;
    float rate = 10;
    std::int16_t group = 1;
    QString sold;                                  // ddmmyyyy or empty
    QString used;                                  // first use
    QString split;
    QString endOfUse;
    std::int32_t mainAsset = 0;
    std::int32_t firstYear = 0;
    QString vehicle = QStringLiteral("0");
    std::int32_t accum = 0;                        // yearly record
    std::int32_t forced = 0;
};

inline RecRnp ToRnp(const Asset& a) {
    RecRnp r = NewRecRnp();
    r.shamneches.set(a.name);
    r.daterechisha.set(a.bought);
    r.datehafala.set(a.used);
    r.mehirmekori = a.cost;
    r.ahoozphat = a.rate;
    r.kodkvuza = a.group;
    r.datemechira.set(a.sold);
    r.datepizul.set(a.split);
    r.datesiyum.set(a.endOfUse);
    r.misparnechesrashi = a.mainAsset;
    r.shanathatchala = a.firstYear;
    r.soogrechev.set(a.vehicle);
    return r;
}

inline RecPht ToPht(const Asset& a) {
    RecPht p = NewRecPht();
    p.phatnizbarkodem = a.accum;
    p.ahoozphat = a.rate;
    p.iluzphat = a.forced;
    return p;
}

class AssetTest : public ::testing::Test {
protected:
    explicit AssetTest(int year = 2024) : file(QStringLiteral("0001"), year) {
        ResetTikState();
        gHelpRoot = gRoot;
        gTikFolderNumber = QStringLiteral("0001");
        SetMasterDataLink(&menus);
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        TiloPrintEngine::ResetRunWarnings();
        CloseAssetFiles();
        gMadadFile.close();
        gPhatMode = 0;
        gAccumFromLastYear = false;
        gAccumLockOn = true;
        gCallerFormName.clear();
        gPhatPreviewReturn = false;
        gDirty = false;
        gPreparedBy.clear();
        gFiscalYearEnd = QStringLiteral("31/12/") + QString::number(year);
    }
    ~AssetTest() override {
        PrintEngine().Unload();
        gPrintForm = nullptr;
        CloseAssetFiles();
        gMadadFile.close();
        SetDefaultPrinterProbe({});
        SetMasterDataLink(nullptr);
        ResetTikState();
    }

    // The register of a kind and this year's yearly file of a mode, written
    // from the assets (record n is asset n), then closed.
    void writeRegister(const std::vector<Asset>& assets, int kind = 0) {
        RecordFile rnp, pht;
        rnp.open(RnpPath(kind), 1024);
        pht.open(PhtPath(kind, gShnatMasNum), 512);
        for (std::size_t i = 0; i < assets.size(); ++i) {
            rnp.write(std::int32_t(i + 1), ToRnp(assets[i]));
            pht.write(std::int32_t(i + 1), ToPht(assets[i]));
        }
    }
    template <class R> R readRecord(const QString& path, int length, std::int32_t n) const {
        R r{};
        RecordFile f;
        f.open(path, length, RecordFile::Access::ReadOnly);
        f.read(n, r);
        return r;
    }
    QByteArray bytes(const QString& winPath) const { return file.drive().readFile(winPath); }
    qint64 size(const QString& winPath) const { return bytes(winPath).size(); }

    // The print spool of the last job.
    static std::vector<RecPrintItem> spool() { return test::SpoolItems(); }
    static bool isText(const RecPrintItem& it) { return it.Kind == KindText || it.Kind == KindTextNewLine; }
    static QStringList spoolTexts(int page = 0) {
        QStringList out;
        for (const RecPrintItem& it : spool())
            if (isText(it) && (page == 0 || it.Page == page)) out << it.Text.trimmed();
        return out;
    }
    // The first text item equal to the text, or nullptr.
    static const RecPrintItem* findText(const std::vector<RecPrintItem>& items, const QString& text) {
        for (const RecPrintItem& it : items)
            if (isText(it) && it.Text.trimmed() == text) return &it;
        return nullptr;
    }
    static int pages() {
        int n = 0;
        for (const RecPrintItem& it : spool()) n = std::max<int>(n, it.Page);
        return n;
    }

    mutable BusinessFile file;
    ScriptedInteraction ui;
    AssetMenuSpy menus;
};

} // namespace kem::test
