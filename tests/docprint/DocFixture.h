/*
 * Writes records straight into the business files, runs the printing code over them and reads back
 * the spool it leaves. A test first calls hms for the kind and then customer, linesDoc, payments
 * or allocation as needed; print selects the kind through the global state, fills the boxes and
 * starts the run. The items, texts, count and pages readers then query the spool file. The same
 * first number must go to hms and to the document writers, because a header's record number is
 * counted from it. Much of the state is global, so DocTest resets it before each test and closes
 * the shared files after it.
 */
#pragma once
// Issued documents on a fresh drive for the tests of document printing: the
// kind's settings, header and line records, customers and allocation
// numbers written as issuing writes them; a print run driven through a
// window of boxes; the spool read back.
#include <cstring>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "docprint/HadpasaRun.h"
#include "docprint/globals.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "masterdata/globals.h"
#include "platform/RecordFile.h"
#include "printengine/PrintRecords.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "support/BusinessFile.h"

namespace kem::test {

// Sets each byte of the record to zero, padding included, so that fields a test leaves alone have
// a known content when the record is written. It suits plain fixed-size records; a type that owns
// memory would be broken by it.
template <class R> R Zeroed() {
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

// The files of each kind, as the selectors open them.
struct KindExts {
    const char* head;
    const char* line;
    const char* partHead = nullptr;   // kinds 2 and 12
    const char* partLine = nullptr;
};
// A number outside 1 to 11 falls to the files of kind 12. Kinds other than 2 and 12 leave the part
// names null, so payments may be asked for a part with those two alone.
inline KindExts ExtsOf(int kind) {
    switch (kind) {
    case 1: return {"hir", "him"};
    case 2: return {"hhr", "hhm", "khr", "khm"};
    case 3: return {"kbr", "kbm"};
    case 4: return {"mr1", "mm1"};
    case 5: return {"kdr", "kdm"};
    case 6: return {"thr", "thm"};
    case 7: return {"tzr", "tzm"};
    case 8: return {"hsr", "hsm"};
    case 9: return {"zsr", "zsm"};
    case 10: return {"hfr", "hfm"};
    case 11: return {"tmr", "tmm"};
    default: return {"str", "stm", "ktr", "ktm"};
    }
}

// There is no field for the VAT; it is the difference of the two sums, for example 17 for a net of
// 100 and a gross of 117.
struct Line {
    int code = 1;
    double net = 0, gross = 0;
    QString details;
    int pratim = 0;
};

// The defaults make a complete cheque, so a test sets just what it is about. Dates are eight
// digits, day first: 15032024 is 15/03/2024.
struct Payment {
    int type = kPaymentCheque;
    double amount = 0;
    QString cheque = QStringLiteral("100001");
    int bank = 12, branch = 600;
    QString account = QStringLiteral("123456");
    QString due = QStringLiteral("15032024");
    QString details;
};

// The window of a run: boxes set by the test, what the run asked recorded.
class BoxesWindow : public HadpasaWindow {
public:
    // Returned by value, so the run works on the boxes as they were at the moment it asked.
    HadpasaControls controls() const override { return boxes; }
    void runEnded() override { ++ended; }
    void unloadWindow() override { ++unloaded; }
    HadpasaControls boxes;
    int ended = 0, unloaded = 0;
};

class DocTest : public ::testing::Test {
protected:
    DocTest() {
        // The probe is replaced so that results do not depend on the printers of the machine; the
        // destructor puts an empty one back.
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        TiloPrintEngine::ResetRunWarnings();
        // The bytes are zeroed first and the text fields cleared afterwards; the other way round
        // the memset would undo the clearing.
        std::memset(static_cast<void*>(&gRecHgdrWin), 0, sizeof gRecHgdrWin);
        gRecHgdrWin.flags.clear();
        std::memset(static_cast<void*>(&gRecHagdarotKll), 0, sizeof gRecHagdarotKll);
        gRecHagdarotKll.flags.clear();
        gRecHagdarotKll.letterhead825.clear();
        gRecHagdarotKll.letterhead826.clear();
        // The mode for printing documents. A derived fixture that needs another mode sets it in
        // its own constructor, which runs after this one.
        gHadpasaMode = 1;
        gJustIssued = false;
        gReprintFromIntake = false;
        gCloseAfterPrintAsked = false;
        gMismachRemarksPresent = false;
        // The file handles are global and may still be open on the files of an earlier test. The
        // member file is already constructed here, so what is opened next belongs to this test's
        // drive.
        CloseMismachFiles();
        gHmsFile.close();
        gLkhFile.close();
        gHkzFile.close();
        gFirstNumbers.fill(0);
    }
    // The body runs before the members are destroyed, so the shared files are closed while the
    // business file still exists, and the global form pointer and handlers are reset before the
    // window and the run go.
    ~DocTest() override {
        PrintEngine().Unload();
        gPrintForm = nullptr;
        SetZevaOptionHandler({});
        SetDefaultPrinterProbe({});
        CloseMismachFiles();
        gHmsFile.close();
        gLkhFile.close();
        gHkzFile.close();
    }

    // ---- Data ----------------------------------------------------------------------
    void hms(int kind, std::int32_t first, int copies = 1) {
        RecordFile f;
        f.open(gMismachPath + QStringLiteral("hms"), 1024);
        RecHms r = Zeroed<RecHms>();
        // The record number is the kind. The stored record is read before it is changed, so its
        // other settings survive a second call for the same kind.
        f.read(kind, r);
        r.firstNumber = first;
        r.copies.set(QString::number(copies));
        for (auto& l : r.remarks)
            if (l.bytes[0] == 0) l.clear();
        f.write(kind, r);
    }
    void customer(int n, const QString& name, const QString& code = QStringLiteral("C1"), int cut = 0,
                  int group = 0) {
        // The customer number is the record number. Missing records before it are appended as new
        // ones: number 3 in an empty file appends two and then writes the third.
        RecordFile f;
        f.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
        RecLkh r = NewLkhRecord();
        r.name.set(name);
        r.code.set(code);
        r.cut = std::int16_t(cut);
        r.group = std::int16_t(group);
        r.street.set(QStringLiteral("הרצל"));
        r.houseNumber.set(QStringLiteral("12"));
        r.town.set(QStringLiteral("חיפה"));
        while (f.count() < n - 1) f.append(NewLkhRecord());
        f.write(n, r);
    }
    // A document with lines: its header (record number - first + 1) and lines.
    void linesDoc(int kind, std::int32_t first, std::int32_t number, int cust, const QString& date,
                  const std::vector<Line>& lines, const QString& avur = QStringLiteral("ייעוץ")) {
        const KindExts x = ExtsOf(kind);
        RecordFile head, line;
        head.open(gMismachPath + QLatin1String(x.head), 1024);
        line.open(gMismachPath + QLatin1String(x.line), 1024);
        RecMismachHead h = Zeroed<RecMismachHead>();
        h.Customer = std::int16_t(cust);
        h.Number = number;
        h.Date.set(date);
        // Taken before the lines are appended, so it names the record the first of them will get.
        // The lines of one document therefore stand together in the file.
        h.FirstLine = line.count() + 1;
        h.ForText1.set(avur);
        h.ForText2.clear();
        h.Structure.set(QStringLiteral("0"));
        h.PrintedOriginal.set(QStringLiteral("0"));
        h.ExecCaseNo.clear();
        for (const Line& l : lines) {
            RecMismachLine r = Zeroed<RecMismachLine>();
            r.Customer = std::int16_t(cust);
            r.Number = number;
            r.IncomeCode = std::int16_t(l.code);
            r.PratimCode = std::int16_t(l.pratim);
            r.SumNet = l.net;
            r.SumGross = l.gross;
            r.Details.set(l.details);
            line.append(r);
        }
        // With a first number of 1000, document 1002 goes to record 3. A number below first would
        // give a record number of zero or less.
        head.write(number - first + 1, h);
    }
    // A receipt-type document (kinds 3, 5, 10) or the part of kinds 2 and 12.
    void payments(int kind, std::int32_t first, std::int32_t number, int cust, const QString& date,
                  const std::vector<Payment>& pays, double cash = 0, bool part = false) {
        // Kinds 2 and 12 keep their payments in a second pair of files. With part set the records
        // go there, and the invoice side is written separately by linesDoc.
        const KindExts x = ExtsOf(kind);
        RecordFile head, line;
        head.open(gMismachPath + QLatin1String(part ? x.partHead : x.head), 1024);
        line.open(gMismachPath + QLatin1String(part ? x.partLine : x.line), 1024);
        RecKabalaHead h = Zeroed<RecKabalaHead>();
        h.Customer = std::int16_t(cust);
        h.Number = number;
        h.Date.set(date);
        h.FirstLine = line.count() + 1;
        h.ForText1.set(QStringLiteral("תקבול"));
        h.ForText2.set(QStringLiteral("תשלום חשבון"));
        h.Structure.set(QStringLiteral("0"));
        h.PrintedOriginal.set(QStringLiteral("0"));
        // Cash has a fixed mark in place of the cheque number and a fixed text in place of the
        // account. Bank, branch and due date are still copied from the payment, so the cash line
        // below carries the defaults of Payment.
        auto add = [&](const Payment& p, bool isCash) {
            RecKabalaLine r = Zeroed<RecKabalaLine>();
            r.Customer = std::int16_t(cust);
            r.Number = number;
            r.Amount = p.amount;
            r.PaymentType = std::int16_t(isCash ? kPaymentCash : p.type);
            r.Cheque.set(isCash ? QStringLiteral("*") : p.cheque);
            r.Bank = std::int16_t(p.bank);
            r.Branch = std::int16_t(p.branch);
            r.Account.set(isCash ? QStringLiteral("מזומנים") : p.account);
            r.DueDate.set(p.due);
            r.Details.set(p.details);
            line.append(r);
        };
        for (const Payment& p : pays) add(p, false);
        // Cash comes as the last line of the document; an amount of 0 adds no line.
        if (cash != 0) {
            Payment c;
            c.amount = cash;
            add(c, true);
        }
        head.write(number - first + 1, h);
    }
    void allocation(const QString& invoice, const QString& number) {
        RecordFile f;
        // Records are appended and carry the invoice number as text, so unlike the headers their
        // place in the file says nothing about the document.
        f.open(gIndPath + QStringLiteral("hkz"), 384);
        RecHkz r = Zeroed<RecHkz>();
        r.invoiceNumber.set(invoice);
        r.totalText.clear();
        r.vatText.clear();
        r.allocation.set(number);
        r.kind.clear();  // as an earlier version wrote it: of either kind
        r.blank59.clear();
        f.append(r);
    }

    // ---- A run -----------------------------------------------------------------------
    // Selects the kind and prints from..to (the window's boxes besides).
    void print(int kind, std::int32_t from, std::int32_t to, int copies = 1) {
        // Sets up by hand the state a run expects from the choice of a kind: the kind, its
        // settings record and first number, then its files and remarks. hms must have been called
        // for the kind, as the first number is read from its record.
        gMismachKind = kind;
        OpenFileHms();
        gHmsFile.read(kind, gRecHms);
        gFirstMismachNumber = gRecHms.firstNumber;
        SelectMismachKind(kind);
        LoadMismachRemarks();
        // These three boxes are overwritten on each call; other boxes keep what the test put into
        // w.boxes beforehand.
        w.boxes.txtFromNumber = QString::number(from);
        w.boxes.txtToNumber = QString::number(to);
        w.boxes.txtOtek = QString::number(copies);
        run.cmdIshur_Click();
    }

    // ---- The spool ---------------------------------------------------------------------
    std::vector<RecPrintItem> items() const {
        // The spool is opened read-only and read afresh on each call, so the result reflects the
        // latest run. Records without a kind, kinds from KindSheetSkip up and the fillers at the
        // page end are dropped, which leaves what is placed on a page.
        RecordFile f;
        f.open(SpoolItemFile(), int(sizeof(RecPrintItem)), RecordFile::Access::ReadOnly);
        std::vector<RecPrintItem> v;
        for (std::int32_t i = 1; i <= f.count(); ++i) {
            RecPrintItem r;
            f.read(i, r);
            if (r.Kind != KindNone && r.Kind < KindSheetSkip && r.Y != kPageEndFillerY) v.push_back(r);
        }
        return v;
    }
    // The texts of the job in order (pictures give their file name).
    QStringList texts() const {
        QStringList t;
        for (const RecPrintItem& r : items())
            if (r.Kind >= KindText && r.Kind <= KindTextBetweenNewLine) t.append(r.Text.trimmed());
        return t;
    }
    // Items whose text is exactly `text` (markers of pages and sheets left out).
    std::vector<RecPrintItem> itemsWith(const QString& text) const {
        std::vector<RecPrintItem> v;
        for (const RecPrintItem& r : items())
            if (r.Text.trimmed() == text) v.push_back(r);
        return v;
    }
    int count(const QString& text) const { return int(itemsWith(text).size()); }
    // The highest page number among the items, or 0 for an empty spool.
    int pages() const {
        int p = 0;
        for (const RecPrintItem& r : items()) p = std::max<int>(p, r.Page);
        return p;
    }

    // The order of the members matters: file comes first, so it exists before the others and
    // outlives them, and run keeps a reference to w, which must be declared before it.
    BusinessFile file;
    ScriptedInteraction ui;
    BoxesWindow w;
    HadpasaRun run{w};
};

} // namespace kem::test
