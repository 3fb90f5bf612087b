#pragma once
// A business file with an income and expense index, a customer index, a
// journal and its month and VAT control file, for the tests of the journal
// window; scripted message boxes and a main window that records what the
// window asks of it.
#include <cstring>
#include <vector>

#include <QStringList>

#include "journal/JournalHooks.h"
#include "journal/frmTakTash.h"
#include "journal/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/DriveMap.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shell/globals.h"
#include "support/BusinessFile.h"
#include "support/TempDrive.h"

namespace kem::test {

inline RecInd IndAccount(const QString& type, const QString& key, float vatRate = 17) {
    RecInd r{};
    r.type.set(type);
    r.key.set(key);
    r.name.set(QStringLiteral("חשבון ") + key);
    r.percent.clear();
    r.vatRate = vatRate;
    r.advancesFlag.set(QStringLiteral("1"));
    r.reportGroup.set(QStringLiteral("1"));
    r.filler.clear();
    return r;
}

// A journal movement of entry month `month` on `account`.
inline RecKlt Klt(const QString& ddmmyyyy, int month, int account, double amount, double vat = 0,
                  int customer = 0, const QString& mark = QStringLiteral(" "), const QString& ref = QString()) {
    RecKlt r{};
    r.date.set(ddmmyyyy);
    r.soogmam.set(QStringLiteral("0"));
    r.pratim.set(QStringLiteral("תנועה"));
    r.asmachtaOld.clear();
    r.misparlk = std::int16_t(customer);
    r.dbcr.set(mark);
    r.schoomkollelmam = amount;
    r.schoommam = vat;
    r.chodesh = std::int16_t(month);
    r.misparindex = std::int16_t(account);
    r.blank119.clear();
    r.soogreshooma.clear();
    r.bruto874.clear();
    r.asmachta.set(ref);
    r.misparHakzaa.fill('0');
    r.filler.clear();
    return r;
}

class JournalLinkSpy : public MasterDataLink {
public:
    void BackToMainMenu() override { calls << QStringLiteral("BackToMainMenu"); }
    void HideMenusForForm() override { calls << QStringLiteral("HideMenusForForm"); }
    void ShowContextHelp(int topic, bool) override { calls << QStringLiteral("ShowContextHelp %1").arg(topic); }
    void ShowPicRashi() override {}
    void EnablePicRashi(bool) override { calls << QStringLiteral("EnablePicRashi"); }
    QString ActiveChildFormName() override { return QString(); }
    void SaveFormSize(QWidget*) override {}
    void ShowChildWindow(QWidget* w) override { w->show(); }
    QStringList calls;
};

// The run's globals as the journal window expects them, for the business
// file and year in use, with `link` as the main window.
inline void SetUpJournalGlobals(MasterDataLink* link) {
    SetMasterDataLink(link);
    gHafakaOn = true;
    gDirty = false;
    gClosing = false;
    gEnding = false;
    gVatRate[0] = gVatRate[1] = 17;
    gTizkorotMonths.fill(false);
    gRecHgdrWin = RecHgdrWin{};
    gRecHgdrWin.maxForTaktash.set(QStringLiteral("9999"));
    GetJournalHooks() = JournalHooks{};
    ClearSystemIndexAccounts();
}

// A station in a child process of a test: the business file on the
// parent's drive `root`, the journal's globals, the index, the journal, the
// month file and the customers open, and scripted boxes.
struct JournalStation {
    explicit JournalStation(const QString& root) {
        DriveMap::useRootForTests(root);
        UseBusinessFile(QStringLiteral("0001"), 2024);
        SetUpJournalGlobals(&link);
        OpenFileInd();
        OpenFileKlt();
        OpenFileMam();
        OpenFileLkh();
    }
    ~JournalStation() { SetMasterDataLink(nullptr); }
    JournalLinkSpy link;
    ScriptedInteraction ui;
};

// The index of the tests: 1 income "100" (17%), 2 expense "200", 3 fixed
// asset "300", 4 income "1055", 5 the cash box "קופה" (type 6), 6 the
// deposit account "פקדון" (type 6), 7 expense "10", 8 private "800" (type 7),
// 9 sundry receipts "שונות" (type 4), 10 exempt income "פטור" (type 5).
class JournalFixture {
public:
    explicit JournalFixture(int year = 2024) : book(QStringLiteral("0001"), year) {
        SetUpJournalGlobals(&link);
        writeIndex({IndAccount("1", "100"), IndAccount("2", "200"), IndAccount("3", "300"), IndAccount("1", "1055"),
                    IndAccount("6", "קופה", 0), IndAccount("6", "פקדון", 0), IndAccount("2", "10"),
                    IndAccount("7", "800"), IndAccount("4", "שונות"), IndAccount("5", "פטור", 0)});
        OpenFileKlt();
        OpenFileMam();
        OpenFileLkh();
    }
    ~JournalFixture() {
        SetMasterDataLink(nullptr);
        SetModalRunner(nullptr);
        GetJournalHooks() = JournalHooks{};
        gDirty = false;
    }

    void writeIndex(const std::vector<RecInd>& recs) {
        OpenFileInd();
        for (std::size_t i = 0; i < recs.size(); ++i) gIndFile.write(std::int32_t(i + 1), recs[i]);
        OpenFileInd();
    }
    void addCustomers(int n) {
        for (int i = 1; i <= n; ++i) {
            RecLkh c = NewLkhRecord();
            c.code.set(QString::number(i));
            c.name.set(QStringLiteral("לקוח %1").arg(i));
            gLkhFile.write(gLkhFile.count() + 1, c);
        }
        OpenFileLkh();
    }
    // Appends movements and sets the month pointers and the first draft
    // record as the program keeps them.
    void addMovements(const std::vector<RecKlt>& recs) {
        for (const RecKlt& r : recs) gKltFile.write(gKltFile.count() + 1, r);
        OpenFileKlt();
    }
    void setMonthFirst(int month, std::int32_t record) {
        gMamFile.read(month, gRecMam);
        gRecMam.monthFirstRecord() = record;
        gMamFile.write(month, gRecMam);
    }
    void setFirstDraft(std::int32_t record) {
        gMamFile.read(1, gRecMam);
        gRecMam.special44() = record;
        gMamFile.write(1, gRecMam);
        gFirstDraftRecord = record;
    }
    RecKlt klt(std::int32_t n) const {
        RecKlt r;
        gKltFile.read(n, r);
        return r;
    }
    RecMam mam(int n) const {
        RecMam r;
        gMamFile.read(n, r);
        return r;
    }

    BusinessFile book;
    ScriptedInteraction ui;
    JournalLinkSpy link;
};

// Types a text into a cell as the user would: the editor opens, takes the
// text and closes in place.
inline void TypeInto(VsGrid* grid, int row, int col, const QString& text) {
    grid->Select(row, col);
    grid->EditCell();
    grid->setEditText(text);
    grid->FinishEditing();
}

// Row `row` of the window as a typed sale: the 15th, forced VAT, income
// account 1 ("100"), details "מכירה", reference 123, customer 5 debited,
// 1,170 with VAT 170.
inline JournalLine TypedLine(frmTakTash& w, int row) {
    JournalLine l = w.lineAt(row);
    l[kJcYom] = QStringLiteral("15");
    l[kJcSoogmam] = QStringLiteral("1");
    l[kJcKod] = QStringLiteral("100");
    l[kJcMisparIndex] = QStringLiteral("1");
    l[kJcMisparSoogPeula] = QStringLiteral("1");
    l[kJcPratim] = QStringLiteral("מכירה");
    l[kJcAsmachta] = QStringLiteral("123");
    l[kJcMisparlk] = QStringLiteral("5");
    l[kJcDbcr] = QStringLiteral("1");
    l[kJcSchoomKollelMam] = QStringLiteral("1170");
    l[kJcSchoomMam] = QStringLiteral("170");
    return l;
}

} // namespace kem::test
