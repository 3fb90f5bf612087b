/*
 * Each test builds one IndexFixture, which resets the shared master-data globals, installs a
 * recording main window and opens the index of a fresh business file. A test then stores accounts,
 * drives a window's grid by typing into cells, and reads the result back as records, raw bytes or
 * logged calls. The state sits in process-wide globals, so two fixtures must not be alive at once.
 */
#pragma once
// A business file with an income and expense index for the tests of the
// index windows, scripted message boxes and a main window that records what
// the windows ask of it.
#include <cstring>
#include <vector>

#include <QStringList>

#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "support/BusinessFile.h"
#include "support/TempDrive.h"

namespace kem::test {

// The name is a fixed word plus the key, so key 100 stays recognisable in both fields. The VAT
// rate of 17 matches the gVatRate[0] that IndexFixture sets.
inline RecInd IndAccount(const QString& type, const QString& key, const QString& group = QStringLiteral("1")) {
    RecInd r{};
    r.type.set(type);
    r.key.set(key);
    r.name.set(QStringLiteral("חשבון ") + key);
    r.percent.clear();
    r.vatRate = 17;
    r.advancesFlag.set(QStringLiteral("1"));
    r.reportGroup.set(group);
    r.filler.clear();
    return r;
}

class RecordingLink : public MasterDataLink {
public:
    void BackToMainMenu() override { calls << QStringLiteral("BackToMainMenu"); }
    void HideMenusForForm() override { calls << QStringLiteral("HideMenusForForm"); }
    void ShowContextHelp(int topic, bool modal) override {
        calls << QStringLiteral("ShowContextHelp %1 %2").arg(topic).arg(modal);
    }
    void ShowPicRashi() override { calls << QStringLiteral("ShowPicRashi"); }
    void EnablePicRashi(bool) override { calls << QStringLiteral("EnablePicRashi"); }
    QString ActiveChildFormName() override { return QString(); }
    void SaveFormSize(QWidget*) override { calls << QStringLiteral("SaveFormSize"); }
    void ShowChildWindow(QWidget* w) override { w->show(); }
    // Calls in the order they came. Help calls carry their arguments, so topic 12 shown modally is
    // logged as "ShowContextHelp 12 1". Showing a child window or asking for the active form's
    // name leaves no entry.
    QStringList calls;
};

class IndexFixture {
public:
    IndexFixture() {
        // The members are already constructed here, so the business file is in place before
        // OpenFileInd runs.
        SetMasterDataLink(&link);
        gVatRate[0] = 17;
        gShnatMasNum = 2024;
        gDirty = false;
        gIndPrintMode = false;
        gIndFormMode = 0;
        GetIndexWindowHooks() = {};
        OpenFileInd();
    }
    ~IndexFixture() {
        // Detached while link still exists, since members are destroyed only after this body.
        SetMasterDataLink(nullptr);
        GetIndexWindowHooks() = {};
        gIndPrintMode = false;
        gIndFormMode = 0;
        gDirty = false;
    }

    void writeIndex(const std::vector<RecInd>& recs) {
        // Index records count from 1, so recs[0] becomes record 1.
        for (std::size_t i = 0; i < recs.size(); ++i) gIndFile.write(std::int32_t(i + 1), recs[i]);
        OpenFileInd();
    }
    RecInd account(int n) const {
        RecInd r;
        gIndFile.read(n, r);
        return r;
    }
    QByteArray indexBytes() const { return book.read(QStringLiteral("ind")); }

    BusinessFile book;
    ScriptedInteraction ui;
    RecordingLink link;
};

// Types a text into a cell as the user would: the editor opens, takes the
// text and closes in place.
inline void TypeInto(VsGrid* grid, int row, int col, const QString& text) {
    // EditCell takes no position of its own, so the cell has to be selected first.
    grid->Select(row, col);
    grid->EditCell();
    grid->setEditText(text);
    grid->FinishEditing();
}

inline bool Checked(const VsGrid* grid, int row, int col) {
    return grid->Cell(CellProp::Checked, row, col).toInt() == int(CellCheck::Checked);
}

} // namespace kem::test
