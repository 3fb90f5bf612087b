#pragma once
// A business file with a journal, an income and expense index, a customer
// index and the month and VAT control file, for the tests of the VAT and
// advances reports; scripted message boxes, a main-window link that records
// the menus asked for, and a print engine without a printer whose spool the
// tests read back.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "journal/Hakzaa.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/RecordFile.h"
#include "printengine/PrintRecords.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/windowregistry.h"
#include "support/BusinessFile.h"
#include "support/Spool.h"
#include "support/TempDrive.h"

namespace kem::test {

class MenuLinkSpy : public MasterDataLink {
public:
    void BackToMainMenu() override { ++back; }
    void HideMenusForForm() override { ++hide; }
    void ShowContextHelp(int, bool) override {}
    void ShowPicRashi() override {}
    void EnablePicRashi(bool) override {}
    QString ActiveChildFormName() override { return {}; }
    void SaveFormSize(QWidget*) override {}
    void ShowChildWindow(QWidget* w) override { w->show(); }
    int back = 0, hide = 0;
};

// One journal line.
struct Line {
    Line(int month_, int account_, double amount_, double vat_, int customer_ = 0,
         QString reference_ = QStringLiteral("1001"), QString entry_ = {}, QString typed_ = {}, QString date_ = {},
         QString allocation_ = {})
        : month(month_), account(account_), amount(amount_), vat(vat_), customer(customer_),
          reference(std::move(reference_)), entry(std::move(entry_)), typed(std::move(typed_)),
          date(std::move(date_)), allocation(std::move(allocation_)) {}
    int month = 1;
    int account = 1;              // index account
    double amount = 0;            // including VAT
    double vat = 0;
    int customer = 0;
    QString reference = QStringLiteral("1001");
    QString entry;                // Pcn874EntryType
    QString typed;                // amount typed for PCN874
    QString date;                 // ddmmyyyy; empty: the 10th of the month
    QString allocation;           // allocation number
    int kind = 0;                 // document kind of a transferred line (RecKlt byte 39)
};

// A line as the transfer writes it for a document of this kind.
inline Line OfDocument(Line l, int kind) {
    l.kind = kind;
    return l;
}

// A window the test owns: deleted at the end unless it closed itself.
template <class W> struct Owned {
    explicit Owned(W* p) : w(p) {}
    ~Owned() {
        if (w) {
            gDirty = false;
            delete w.data();
        }
    }
    W* operator->() const { return w.data(); }
    QPointer<W> w;
};

// Appends a record to the open withholding file (gMakorFile) and reopens it.
inline void AppendKlk(int month, int lakoach, double gross, double tax,
                      const QString& date = QStringLiteral("10032024")) {
    RecKlk k{};
    std::memset(&k, ' ', sizeof k);
    k.lakoach = std::int16_t(lakoach);
    k.bank = k.branch = 0;
    k.month = std::int16_t(month);
    k.gross = gross;
    k.tax = tax;
    k.vat = 0;
    k.deductionDate.set(date);
    k.ownNumber = std::int16_t(gMakorFile.count() + 1);
    gMakorFile.append(k);
    OpenFileNikooiMakor();
}

class VatFixture {
public:
    explicit VatFixture(int year = 2024) : book(QStringLiteral("0001"), year) {
        SetMasterDataLink(&link);
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        TiloPrintEngine::ResetRunWarnings();
        std::memset(&gRecHagdarotKll, 0, sizeof gRecHagdarotKll);
        gRecHagdarotKll.flags.clear();
        std::memset(&gRecHgdrWin, 0, sizeof gRecHgdrWin);
        gRecHgdrWin.flags.clear();
        gRecHgdrWin.vatPeriod.set(QStringLiteral("0"));
        gRecHgdrWin.advancesPeriod.set(QStringLiteral("0"));
        gRecHgdrWin.advanceRate.clear();
        gRecHgdrWin.withholding.set(QStringLiteral("0"));
        for (auto& t : gRecHgdrWin.partnerName) t.clear();
        for (auto& t : gRecHgdrWin.partnerShare) t.clear();
        for (auto& t : gRecHgdrWin.partnerTikMas) t.clear();
        for (auto& t : gRecHgdrWin.partnerAdvance) t.clear();
        for (auto& t : gRecHgdrWin.partnerPeriod) t.clear();
        std::memset(&gRecHkm, 0, sizeof gRecHkm);
        gRecHkm.OsekMorshe.set(QStringLiteral("513456789"));
        gRecHkm.TikMishni.set(QStringLiteral("0000"));
        gRecHkm.TikRashi.set(QStringLiteral("0000"));
        gRecHkm.KodSoogEsek.set(QStringLiteral("2"));
        gRecHkm.TikMasHachnasa.set(QStringLiteral("912345678"));
        gBusinessKind = QStringLiteral("2");
        gTikName = QStringLiteral("עסק לדוגמה");
        gHafakaOn = false;
        gFirstDraftRecord = 0;
        gDirty = false;
        gToday = QStringLiteral("15042024");
        gVatRate[0] = gVatRate[1] = 17;
        ClearWindowRegistry();
        // Index: 1 income, 2 expenses, 3 fixed assets, 4 sundry receipts,
        // 5 income without VAT.
        index({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    }
    ~VatFixture() {
        PrintEngine().Unload();
        gPrintForm = nullptr;
        SetDefaultPrinterProbe({});
        SetMasterDataLink(nullptr);
        ClearWindowRegistry();
        gToday.clear();
    }

    void index(const QStringList& types) {
        gWorkPath = gIndPath + QStringLiteral("ind");
        gIndFile.close();
        gIndFile.open(gWorkPath, 1024);
        for (int i = 0; i < types.size(); ++i) {
            RecInd r{};
            r.type.set(types[i]);
            r.key.set(QStringLiteral("K%1").arg(i + 1));
            r.name.set(QStringLiteral("חשבון %1").arg(i + 1));
            r.percent.clear();
            r.advancesFlag.set(types[i] == QStringLiteral("1") || types[i] == QStringLiteral("5") ? QStringLiteral("1")
                                                                                                  : QStringLiteral("0"));
            r.reportGroup.clear();
            r.filler.clear();
            gIndFile.write(i + 1, r);
        }
        OpenFileInd();
    }

    // A customer-index account; its number.
    int customer(int group, const QString& dealer, const QString& resident = QStringLiteral("0"),
                 const QString& status = QStringLiteral("3"), const QString& name = QStringLiteral("ספק")) {
        RecLkh r = NewLkhRecord();
        r.name.set(name);
        r.group = std::int16_t(group);
        r.dealerNumber.set(dealer);
        r.residentStatus.set(resident);
        r.taxStatus.set(status);
        OpenFileLkh();
        const int n = gLkhCount + 1;
        gLkhFile.write(n, r);
        OpenFileLkh();
        return n;
    }

    // Writes the journal lines (in the order given) and builds the month
    // and VAT control file from them.
    void journal(const std::vector<Line>& lines) {
        gKltFile.close();
        gMamFile.close();
        book.drive().writeFile(gIndPath + QStringLiteral("klt"), {});
        book.drive().writeFile(gIndPath + QStringLiteral("mam"), {});
        OpenFileKlt();
        for (const Line& l : lines) append(l);
        OpenFileKlt();
        OpenFileLkh();
        OpenFileMam(); // a new file: the months' first records from the journal
        // No draft lines.
        gMamFile.read(1, gRecMam);
        gRecMam.special44() = gKltCount + 1;
        gMamFile.write(1, gRecMam);
    }
    void append(const Line& l) {
        RecKlt r{};
        std::memset(&r, ' ', sizeof r);
        const QString date = l.date.isEmpty() ? QStringLiteral("10%1%2").arg(l.month, 2, 10, QChar('0')).arg(gShnatMas)
                                              : l.date;
        r.date.set(date);
        r.pratim.set(QStringLiteral("תנועה"));
        r.soogmismach = std::int16_t(l.kind);
        r.misparlk = std::int16_t(l.customer);
        r.dbcr.set(l.customer ? QStringLiteral("ח") : QString());
        r.schoomkollelmam = l.amount;
        r.schoommam = l.vat;
        r.chodesh = std::int16_t(l.month);
        r.misparindex = std::int16_t(l.account);
        r.nextInd = r.zero75 = r.nextLkh = 0;
        r.chequeBank = r.chequeBranch = 0;
        r.soogreshooma.set(l.entry);
        r.bruto874.set(l.typed);
        r.asmachta.set(l.reference);
        r.asmachtaOld.clear();
        r.misparHakzaa.set(l.allocation.isEmpty() ? QString(30, QChar('0')) : l.allocation);
        gKltFile.append(r);
        gKltCount = gKltFile.count();
    }

    RecLkh lkh(int n) {
        RecLkh r;
        gLkhFile.read(n, r);
        return r;
    }
    // Reads customer n, lets change alter it and writes it back.
    template <class Change>
    void changeLkh(int n, Change change) {
        RecLkh r = lkh(n);
        change(r);
        gLkhFile.write(n, r);
    }

    RecMam mam(int month) {
        RecMam r;
        gMamFile.read(month, r);
        return r;
    }

    // Every text item of the last print job, in order.
    QStringList printed() const {
        QStringList texts;
        for (const RecPrintItem& item : test::SpoolItems()) {
            const QString t = item.Text.trimmed();
            if (!t.isEmpty()) texts << t;
        }
        return texts;
    }
    // The page of the first item with this text; 0 when none.
    int pageOf(const QString& text) const {
        for (const RecPrintItem& item : test::SpoolItems())
            if (item.Text.trimmed() == text) return item.Page;
        return 0;
    }
    QStringList messages() const {
        QStringList m;
        for (const MsgBoxRequest& r : ui.shown) m << r.text;
        return m;
    }

    BusinessFile book;
    ScriptedInteraction ui;
    MenuLinkSpy link;
};

} // namespace kem::test
