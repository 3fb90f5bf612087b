/*
 * Writes the open items that the follow-up lists work on: cash movements in tna, temporary
 * receipts as a kdr header with kdm lines, and transaction accounts as a hir header with him
 * lines. A header finds its lines through FirstLine, which is taken from the line file's count
 * before the lines are appended. The writers return a record number, which a test hands to the
 * reading methods to see what a window has left on file. Dates are counted from ComputerDate, so
 * an item's due date moves with the day the test runs.
 */
#pragma once
// The fixture of the open-amount windows: the issuing window's fixture (a
// business file with a customer index, the main window's link recorded),
// scripted dialogs, and movements, receipts and transaction accounts written
// as document issuing writes them.
#include <cstdint>
#include <cstring>

#include <QDate>

#include "issuing/HafakaFixture.h"
#include "issuing/globals.h"
#include "issuing/records.h"
#include "masterdata/indexglobals.h"
#include "platform/RecordFile.h"
#include "platform/VsGrid.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/ComputerDate.h"
#include "shell/globals.h"
#include "support/ScriptedDialogs.h"

namespace kem::test {

// A date `days` from today (the date the windows read) as "ddmmyyyy".
inline QString DaysFromToday(int days) { return ComputerDate().addDays(days).toString(QStringLiteral("ddMMyyyy")); }

// The defaults describe an open cheque of 100 from customer 1, due today. In mark, '0' is an
// amount still open in the cash box and '1' one marked deposited.
struct Movement {
    std::int16_t kind = kTnaKabala;
    char mark = '0';
    double amount = 100;
    int dueInDays = 0;
    std::int16_t paymentType = kPaymentCheque;
    QString cheque = QStringLiteral("123456");
    std::int16_t customer = 1;
    std::int16_t bank = 12;
    QString refNumber;  // the redeemed temporary receipt of a tax invoice/receipt payment
    QString doc = QStringLiteral("500");
    std::int16_t bankAccount = 0;  // the business's bank a transfer received went into
};

class CollectionsFixture : public HafakaFixture {
public:
    // The modes and flags are globals that outlive a test, so each test starts them from zero. The
    // probe reports no default printer, whatever the machine has, and the destructor removes it
    // again.
    CollectionsFixture() {
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        gKupaMode = gKbzMode = gIskaMode = 0;
        gStartupCheck = false;
        gKupaCheckNext = false;
        gGridPrintCount = 0;
    }
    ~CollectionsFixture() { SetDefaultPrinterProbe({}); }

    std::int32_t movement(const Movement& m) {
        RecTna t;
        // Blanks suit the text fields, but a numeric field left blank would hold the bytes 0x20
        // and not zero. A number field added to the record therefore needs its own assignment
        // below.
        std::memset(static_cast<void*>(&t), ' ', sizeof t);
        t.SourceKind = m.kind;
        t.Date.set(DaysFromToday(-10));
        t.Customer = m.customer;
        t.PratimCode = t.IncomeCode = 0;
        t.Cheque.set(m.cheque);
        t.Bank = m.bank;
        t.Branch = 600;
        t.Account.set(QStringLiteral("778899"));
        t.DueDate.set(DaysFromToday(m.dueInDays));
        t.Details.set(QStringLiteral("תקבול"));
        t.PaymentType = m.paymentType;
        t.AmountNet = t.Amount = m.amount;
        t.zero105 = t.zero109 = t.zero114 = 0;
        t.BankAccount = m.bankAccount;
        t.KupaClosed.bytes[0] = m.mark;
        t.DocNumber.set(m.doc);
        // A null string leaves six zero bytes, meaning no redeemed receipt; an empty but non-null
        // string goes through set() instead.
        if (m.refNumber.isNull())
            std::memset(t.RefNumber.bytes, 0, 6);
        else
            t.RefNumber.set(m.refNumber);
        OpenFileTna();
        return gTnaFile.append(t);
    }
    RecTna tna(std::int32_t n) const {
        RecTna t{};
        gTnaFile.read(n, t);
        return t;
    }
    char mark(std::int32_t n) const { return tna(n).KupaClosed.bytes[0]; }

    // ---- Temporary receipts ------------------------------------------------
    struct KbzLine {
        double amount = 100;
        int dueInDays = 0;
        std::int16_t paymentType = kPaymentCheque;
        QString cheque = QStringLiteral("111");
        char closed = '0';
        std::int16_t customer = 1;
    };
    // A temporary receipt numbered `number` (first number 1000) with its lines;
    // the header record.
    std::int32_t receipt(std::int32_t number, const QList<KbzLine>& lines) {
        // The first number is set both in the global and in the hms record, because a receipt's
        // header record follows from it: number 1000 is record 1 and 1030 is record 31.
        gFirstNumbers[kMismachKbz - 1] = 1000;
        OpenFileHms();
        RecHms hms{};
        gHmsFile.read(kMismachKbz, hms);
        hms.firstNumber = 1000;
        gHmsFile.write(kMismachKbz, hms);
        OpenFileKdr();
        OpenFileKdm();
        RecKabalaHead h;
        std::memset(static_cast<void*>(&h), ' ', sizeof h);
        h.Customer = lines.isEmpty() ? 1 : lines.front().customer;
        h.Number = number;
        h.Date.set(DaysFromToday(-20));
        // This is the record the first append below will take, so it must be read before the lines
        // are written.
        h.FirstLine = gKdmFile.count() + 1;
        // The header is written open even when its lines are marked closed; a test that needs a
        // closed receipt rewrites the header itself.
        h.Closed.set(QStringLiteral("0"));
        const std::int32_t head = number - 1000 + 1;
        gKdrFile.write(head, h);
        for (const KbzLine& k : lines) {
            RecKabalaLine l;
            std::memset(static_cast<void*>(&l), ' ', sizeof l);
            l.Customer = k.customer;
            l.Number = number;
            l.LineKind = 0;
            l.Amount = k.amount;
            l.Details.set(QStringLiteral("שיק דחוי"));
            l.PaymentType = k.paymentType;
            l.Cheque.set(k.cheque);
            l.Bank = 12;
            l.Branch = 600;
            l.Account.set(QStringLiteral("555"));
            l.DueDate.set(DaysFromToday(k.dueInDays));
            l.Redeemed.bytes[0] = k.closed;
            l.KbzNumber = l.KbzLine = 0;
            l.BankAccount = 0;
            gKdmFile.append(l);
        }
        OpenFileKdr();
        OpenFileKdm();
        return head;
    }
    RecKabalaLine kdm(std::int32_t n) const {
        RecKabalaLine l{};
        gKdmFile.read(n, l);
        return l;
    }
    RecKabalaHead kdr(std::int32_t n) const {
        RecKabalaHead h{};
        gKdrFile.read(n, h);
        return h;
    }

    // ---- Transaction accounts -----------------------------------------------
    struct IskaLine {
        // The paid sum and the paid mark are written as given, not derived from each other: a line
        // paid whole is {100, 100, '1'}.
        double amount = 100;
        double paidSoFar = 0;
        char paid = '0';
    };
    // A transaction account with its lines; the header record.
    std::int32_t account(std::int32_t number, const QList<IskaLine>& lines, char closed = '0',
                         std::int16_t customer = 1, int daysAgo = 10) {
        OpenFileHir();
        OpenFileHim();
        RecMismachHead h;
        std::memset(static_cast<void*>(&h), ' ', sizeof h);
        h.Customer = customer;
        h.Number = number;
        h.Date.set(DaysFromToday(-daysAgo));
        // An account without lines points to record 0, since the next free record would belong to
        // whichever account is written next.
        h.FirstLine = lines.isEmpty() ? 0 : gHimFile.count() + 1;
        h.ForText1.set(QStringLiteral("עבור %1").arg(number));
        h.Closed.bytes[0] = closed;
        h.TaxWithheld = 0;
        h.Total = 0;
        // Unlike a receipt, an account is appended, so its record number does not depend on its
        // document number.
        const std::int32_t head = gHirFile.append(h);
        for (const IskaLine& k : lines) {
            RecMismachLine l;
            std::memset(static_cast<void*>(&l), ' ', sizeof l);
            l.Customer = customer;
            l.Number = number;
            l.IncomeCode = 1;
            l.PratimCode = 1;
            l.SumNet = l.SumGross = k.amount;
            l.Details.set(QStringLiteral("שורה"));
            l.PaidSoFar = k.paidSoFar;
            l.PaidIskaLine = l.zero93 = 0;
            l.zero97[0] = l.zero97[1] = l.zero97[2] = 0;
            l.Paid.bytes[0] = k.paid;
            gHimFile.append(l);
        }
        OpenFileHir();
        OpenFileHim();
        return head;
    }
    RecMismachLine him(std::int32_t n) const {
        RecMismachLine l{};
        gHimFile.read(n, l);
        return l;
    }
    RecMismachHead hir(std::int32_t n) const {
        RecMismachHead h{};
        gHirFile.read(n, h);
        return h;
    }

    ScriptedDialogs dialogs;
};

// EXPECT_NE notes the missing name and goes on, so the caller still gets null; ASSERT_NE cannot be
// used in a function that returns a value.
template <class T> T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace kem::test
