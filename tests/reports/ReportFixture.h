#pragma once
// A business file and tax year for the report tests: the year's journal,
// income and expense index, customer index, month control, document
// movements and settings written record by record; scripted message boxes;
// the print spool read back as lines of text.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/RecordFile.h"
#include "printengine/PrintRecords.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/prevyear.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/windowregistry.h"
#include "support/BusinessFile.h"
#include "support/TempDrive.h"

namespace kem::test {

inline const QString kDebitMark = QStringLiteral("ח");
inline const QString kCreditMark = QStringLiteral("ז");

inline RecInd IndRecord(const QString& type, const QString& key, const QString& name, const QString& group = {}) {
    RecInd r{};
    std::memset(&r, 0, sizeof r);
    r.type.set(type);
    r.key.set(key);
    r.name.set(name);
    r.percent.clear();
    r.advancesFlag.set(QStringLiteral("0"));
    r.reportGroup.set(group);
    r.filler.clear();
    return r;
}

struct Movement {
    int month = 1;
    std::int32_t account = 0;
    double amount = 0;   // including VAT
    double vat = 0;
    QString mark = QStringLiteral("ח");
    std::int32_t customer = 0;
    QString date{};      // "ddmmyyyy"; empty: the 15th of the month
    QString reference{};
};

inline RecKlt KltRecord(const Movement& m, int year) {
    RecKlt r{};
    std::memset(&r, 0, sizeof r);
    r.date.set(m.date.isEmpty() ? QStringLiteral("15%1%2").arg(m.month, 2, 10, QChar('0')).arg(year) : m.date);
    r.soogmam.set(QStringLiteral("0"));
    r.pratim.set(QStringLiteral("תנועה"));
    r.asmachtaOld.clear();
    r.misparlk = std::int16_t(m.customer);
    r.dbcr.set(m.mark);
    r.schoomkollelmam = m.amount;
    r.schoommam = m.vat;
    r.chodesh = std::int16_t(m.month);
    r.blank68.clear();
    r.misparindex = std::int16_t(m.account);
    r.chequeNumber.clear();
    r.chequeAccount.clear();
    r.chequeDueDate.clear();
    r.writtenDate.clear();
    r.blank119.clear();
    r.soogreshooma.clear();
    r.bruto874.clear();
    r.asmachta.set(m.reference);
    r.misparHakzaa.clear();
    r.filler.clear();
    return r;
}

inline RecLkh LkhRecord(const QString& code, const QString& name, int group, int cut = 0) {
    RecLkh r = NewLkhRecord();
    r.code.set(code);
    r.name.set(name);
    r.group = std::int16_t(group);
    r.cut = std::int16_t(cut);
    return r;
}

// One text of the spool.
struct SpoolText {
    QString text;
    float x = 0, y = 0;
    int page = 0;
};

class ReportTest : public ::testing::Test {
protected:
    ReportTest() {
        SetInteractionHandler(&ui);
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        TiloPrintEngine::ResetRunWarnings();
        std::memset(&gRecHagdarotKll, 0, sizeof gRecHagdarotKll);
        gRecHagdarotKll.flags.clear();
        gHadpasaMode = 0;
        gTikName = QStringLiteral("עסק לבדיקה");
        gBusinessKind = QStringLiteral("2");
        gWordIncome = QStringLiteral("הכנסות");
        gWordExpense = QStringLiteral("הוצאות");
        gShekelSign = QStringLiteral("ש\"ח");
        gHafakaOn = true;
        gRvPreviewKind = 0;
        gKartisYearKind = 0;
        ClearSavedYearContext();
        ClearSystemIndexAccounts();
        ClearWindowRegistry();
        GetKartisPreviewHooks() = {};
        OpenFileHagdarot();
        OpenFileInd();
        OpenFileKlt();
        OpenFileLkh();
        OpenFileMam();
        OpenFileTna();
        // The income codes of the document year (none written).
        gKddFile.open(gMismachPath + QStringLiteral("kdd"), int(sizeof(RecKdd)));
    }
    ~ReportTest() override {
        PrintEngine().Unload();
        gPrintForm = nullptr;
        SetDefaultPrinterProbe({});
        ClearWindowRegistry();
        GetKartisPreviewHooks() = {};
        ClearSavedYearContext();
        SetInteractionHandler(nullptr);
    }

    int year() const { return gShnatMasNum; }
    // Windows closed with Qt::WA_DeleteOnClose go now.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::int32_t addInd(const QString& type, const QString& key, const QString& name, const QString& group = {}) {
        const std::int32_t n = gIndFile.append(IndRecord(type, key, name, group));
        OpenFileInd();
        return n;
    }
    std::int32_t addKlt(const Movement& m) {
        const std::int32_t n = gKltFile.append(KltRecord(m, year()));
        OpenFileKlt();
        return n;
    }
    std::int32_t addLkh(const RecLkh& r) {
        const std::int32_t n = gLkhFile.append(r);
        OpenFileLkh();
        return n;
    }
    std::int32_t addTna(const RecTna& r) { return gTnaFile.append(r); }
    // The first draft record of the journal (RecMam record 1), with the first
    // record of every entry month noted as the journal has them.
    void setFirstDraft(std::int32_t record) {
        FillMonthFirstRecords();
        RecMam m{};
        gMamFile.read(1, m);
        m.special44() = record;
        gMamFile.write(1, m);
        gFirstDraftRecord = record;
    }

    // Last year's files of the same business file, written as this year's.
    template <class R> void writePrevYear(const QString& ext, const std::vector<R>& recs) {
        RecordFile f;
        f.open(gIndPathPrev + ext, int(sizeof(R)));
        for (std::size_t i = 0; i < recs.size(); ++i) f.write(std::int32_t(i + 1), recs[i]);
    }

    // ---- The print spool ------------------------------------------------------
    std::vector<RecPrintItem> items() const {
        RecordFile f;
        f.open(SpoolItemFile(), int(sizeof(RecPrintItem)), RecordFile::Access::ReadOnly);
        std::vector<RecPrintItem> v(std::size_t(f.count()));
        for (std::size_t i = 0; i < v.size(); ++i) f.read(std::int32_t(i + 1), v[i]);
        return v;
    }
    std::vector<SpoolText> texts() const {
        std::vector<SpoolText> out;
        for (const RecPrintItem& r : items())
            if ((r.Kind == KindText || r.Kind == KindTextNewLine) && r.Special == SpecialNone && r.FooterMark == 0)
                out.push_back({r.Text.str().trimmed(), r.X, r.Y, r.Page});
        return out;
    }
    std::vector<SpoolText> find(const QString& text) const {
        std::vector<SpoolText> out;
        for (const SpoolText& t : texts())
            if (t.text == text) out.push_back(t);
        return out;
    }
    bool has(const QString& text) const { return !find(text).empty(); }
    // The texts on the line of the first text equal to `text`, by X.
    std::map<float, QString> lineOf(const QString& text) const {
        std::map<float, QString> line;
        const auto hits = find(text);
        if (hits.empty()) return line;
        for (const SpoolText& t : texts())
            if (t.page == hits.front().page && t.y == hits.front().y) line[t.x] = t.text;
        return line;
    }
    // The text at column X on the line of `text`; empty when none.
    QString at(const QString& text, float x) const {
        const auto line = lineOf(text);
        const auto it = line.find(x);
        return it == line.end() ? QString() : it->second;
    }
    // The character rules of the spool, as their character, in order.
    QString rules() const {
        QString s;
        for (const RecPrintItem& r : items())
            if (r.Kind == KindCharRule || r.Kind == KindCharRuleNewLine) s += r.Text.str().trimmed().left(1);
        return s;
    }
    int pages() const {
        int p = 0;
        for (const RecPrintItem& r : items()) p = std::max<int>(p, r.Page);
        return p;
    }

    BusinessFile book;
    ScriptedInteraction ui;
};

} // namespace kem::test
