#pragma once
// The fixture of the picker tests: the issuing-window fixture with the
// year's income codes, the pickers registered, and transaction accounts and
// temporary receipts written as the issuing window saves them.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <QCoreApplication>
#include <QPointer>

#include "collections/CollectionsWindows.h"
#include "collections/frmPeraonIska.h"
#include "collections/frmPeraonKbz.h"
#include "issuing/HafakaFixture.h"
#include "platform/RecordFile.h"
#include "shared/records.h"

namespace kem::test {

// One line of a transaction account.
struct IskaLine {
    double gross;
    double net;
    double paid = 0;
    int code = 5;
    QString details = QStringLiteral("שעות עבודה");
    int pratimCode = 1;
    QString title = QString();
};

// One payment line of a temporary receipt.
struct KbzLine {
    int type;                 // PaymentType
    QString cheque;
    int bank, branch;
    QString account;
    QString due;              // "ddmmyyyy"
    double amount;
    const char* redeemed = "0";
    QString details = QStringLiteral("שיק דחוי");
    int customer = -1;        // the receipt's customer when -1
};

class PickerFixture : public HafakaFixture {
public:
    PickerFixture() {
        WriteKdd();
        RegisterCollectionsWindows();
        OpenFileLkh();
    }
    ~PickerFixture() override {
        for (QWidget* w : std::initializer_list<QWidget*>{frmPeraonIska::current(), frmPeraonKbz::current()})
            if (w) {
                gClosing = true;
                w->close();
                gClosing = false;
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Income codes with account keys: 5 liable to VAT ("הכנסות"), 7 free of
    // it ("פטור"); short details 1 "שיעורים".
    static void WriteKdd() {
        gKddFile.open(gMismachPath + "kdd", 1024);
        const auto put = [](int code, const QString& name, const char* vat, const QString& pratim) {
            RecKdd r;
            std::memset(static_cast<void*>(&r), ' ', sizeof r);
            r.name.set(name);
            if (!name.isEmpty()) r.indKey.set(name + QStringLiteral("1"));
            r.vatFlag.set(QString::fromLatin1(vat));
            r.shortDetails.set(pratim);
            gKddFile.write(code, r);
        };
        for (int c = 1; c <= 99; ++c) put(c, QString(), "0", QString());
        put(1, QString(), "0", QStringLiteral("שיעורים"));
        put(5, QStringLiteral("הכנסות"), "1", QString());
        put(7, QStringLiteral("פטור"), "0", QString());
    }

    // A transaction account (header in hir, lines appended to him); returns
    // its hir record. firstLine < 0 points the header at that line record
    // instead of its own lines.
    std::int32_t addIska(std::int32_t customer, std::int32_t number, const QString& forText1,
                         std::initializer_list<IskaLine> lines, const char* closed = "0",
                         const QString& forText2 = QString(), std::int32_t firstLine = 0) {
        RecordFile hir, him;
        hir.open(gMismachPath + "hir", 1024);
        him.open(gMismachPath + "him", 1024);
        RecMismachHead h{};
        h.Customer = std::int16_t(customer);
        h.Number = number;
        h.Date.set(QStringLiteral("01072024"));
        h.ForText1.set(forText1);
        h.ForText2.set(forText2);
        h.Closed.set(QString::fromLatin1(closed));
        h.FirstLine = firstLine != 0 ? firstLine : him.count() + 1;
        for (const IskaLine& l : lines) {
            RecMismachLine m{};
            m.Customer = std::int16_t(customer);
            m.Number = number;
            m.IncomeCode = std::int16_t(l.code);
            m.PratimCode = std::int16_t(l.pratimCode);
            m.PratimTitle.set(l.title);
            m.SumGross = l.gross;
            m.SumNet = l.net;
            m.PaidSoFar = l.paid;
            m.Details.set(l.details);
            m.Paid.set(QStringLiteral("0"));
            him.append(m);
        }
        return hir.append(h);
    }

    // A temporary receipt (header in kdr, payment lines appended to kdm);
    // returns its kdr record.
    std::int32_t addKbz(std::int32_t customer, std::int32_t number, std::initializer_list<KbzLine> lines,
                        const char* redeemed = "0", const QString& forText2 = QString()) {
        RecordFile kdr, kdm;
        kdr.open(gMismachPath + "kdr", 1024);
        kdm.open(gMismachPath + "kdm", 1024);
        RecKabalaHead h{};
        h.Customer = std::int16_t(customer);
        h.Number = number;
        h.Date.set(QStringLiteral("02072024"));
        h.ForText2.set(forText2);
        h.Closed.set(QString::fromLatin1(redeemed));
        h.FirstLine = kdm.count() + 1;
        for (const KbzLine& l : lines) {
            RecKabalaLine m{};
            m.Customer = std::int16_t(l.customer < 0 ? customer : l.customer);
            m.Number = number;
            m.Amount = l.amount;
            m.Details.set(l.details);
            m.PaymentType = std::int16_t(l.type);
            m.Cheque.set(l.cheque);
            m.Bank = std::int16_t(l.bank);
            m.Branch = std::int16_t(l.branch);
            m.Account.set(l.account);
            m.DueDate.set(l.due);
            m.Redeemed.set(QString::fromLatin1(l.redeemed));
            kdm.append(m);
        }
        return kdr.append(h);
    }

    // A tax invoice/receipt window with the customer chosen (the pickers
    // then open as the window offers them).
    void issueFor(std::int32_t customer) {
        open(kMismachHeshKab);
        choose(customer);
    }

    static VsGrid* grid(QWidget* w, const char* name) { return w->findChild<VsGrid*>(QString::fromLatin1(name)); }
    static int col(VsGrid* g, const char* key) { return g->ColIndex(QString::fromLatin1(key)); }
    static QString cell(VsGrid* g, int row, const char* key) { return g->TextMatrix(row, col(g, key)); }
    static bool checked(VsGrid* g, int row, const char* key) {
        return g->Cell(CellProp::Checked, row, col(g, key)).toInt() == int(CellCheck::Checked);
    }
    // A click on the check box of row.
    static void tick(VsGrid* g, int row, const char* key) {
        g->Select(row, col(g, key));
        g->EditCell();
    }
    // Types text into a cell as the user would: the editor opens, takes the
    // text and closes with Enter; false when the edit did not open or was
    // refused.
    static bool type(VsGrid* g, int row, const char* key, const QString& text) {
        g->Select(row, col(g, key));
        g->EditCell();
        if (!g->IsEditing()) return false;
        g->setEditText(text);
        return g->FinishEditing();
    }
};

} // namespace kem::test
