#pragma once
// Movements of issued documents for the tests of their transfer into the
// journal, and a business file whose income codes lead to its accounts.
#include <memory>
#include <vector>

#include <QHash>

#include "JournalFixture.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"

namespace kem::test {

inline RecTna Tna(int kind, double amount, const QString& date = QStringLiteral("10032024"), int customer = 3,
                  int code = 5) {
    RecTna m{};
    m.SourceKind = std::int16_t(kind);
    m.Date.set(date);
    m.Customer = std::int16_t(customer);
    m.IncomeCode = std::int16_t(code);
    m.Cheque.clear();
    m.Account.clear();
    m.DueDate.set(QStringLiteral("15042024"));
    m.Details.set(QStringLiteral("פרטי התנועה"));
    m.Transferred.set(QStringLiteral("0"));
    m.zero87.set(QStringLiteral("0"));
    m.AmountNet = amount;
    m.Amount = amount;
    m.KupaClosed.set(QStringLiteral("0"));
    m.ShovarKind.clear();
    m.DocNumber.set(QStringLiteral("1001"));
    m.PratimTitle.set(QStringLiteral("מכירת סחורה"));
    m.PaysIska.set(QStringLiteral("0"));
    m.RedeemsKbz.set(QStringLiteral("0"));
    m.RefNumber.clear();
    m.blank150.clear();
    return m;
}

// The files the journal window and its transfer use, opened as a station
// opens them (the income codes of the document year too).
inline void OpenTransferFiles() {
    OpenFileInd();
    OpenFileKlt();
    OpenFileMam();
    OpenFileLkh();
    gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
    OpenFileTna();
}

// The journal lines of each reference.
inline QHash<QString, int> JournalLinesByReference() {
    QHash<QString, int> n;
    RecordScanner scan(gKltFile, 1, gKltFile.count());
    while (const RecKlt* r = scan.nextAs<RecKlt>()) ++n[r->asmachta.trimmed()];
    return n;
}

// A business file with five customers, the income codes 5 (account "100")
// and 6 ("פקדון") and the movements file of the document year.
struct TransferFixture : JournalFixture {
    TransferFixture() {
        addCustomers(5);
        gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
        for (int c = 1; c <= kIncomeCodeCount; ++c) {
            RecKdd k{};
            k.name.set(QStringLiteral("קוד %1").arg(c));
            k.indKey.clear();
            if (c == 5) k.indKey.set(QStringLiteral("100"));
            if (c == 6) k.indKey.set(QStringLiteral("פקדון"));
            k.vatFlag.set(QStringLiteral("1"));
            gKddFile.write(c, k);
        }
        OpenFileTna();
    }
    ~TransferFixture() { gKddFile.close(); }
    void add(const std::vector<RecTna>& ms) {
        for (const RecTna& m : ms) gTnaFile.write(gTnaFile.count() + 1, m);
    }
    RecTna tna(int n) const {
        RecTna m;
        gTnaFile.read(n, m);
        return m;
    }
    // The window on entry month `month` of the empty journal: the transfer
    // runs as the month is chosen.
    void openMonth(int month) {
        w = std::make_unique<frmTakTash>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Load();
        w->lstHodeshKlitaClick(month - 1);
    }
    std::unique_ptr<frmTakTash> w;
};

} // namespace kem::test
