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
#include "shell/globals.h"
#include "support/ScriptedDialogs.h"

namespace kem::test {

// A date `days` from today as "ddmmyyyy".
inline QString DaysFromToday(int days) { return QDate::currentDate().addDays(days).toString(QStringLiteral("ddMMyyyy")); }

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
};

class CollectionsFixture : public HafakaFixture {
public:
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
        t.BankAccount = 0;
        t.KupaClosed.bytes[0] = m.mark;
        t.DocNumber.set(m.doc);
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

    ScriptedDialogs dialogs;
};

template <class T> T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace kem::test
