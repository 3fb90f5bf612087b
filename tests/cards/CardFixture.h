/*
 * Builds a small set of books on disk and in the program's globals, so that a customer or account
 * card can be opened on known data. Klt and Tna fill single records in memory; the fixture's add
 * methods append them and keep the shared record counts in step with the files. A test constructs
 * the fixture, adds its records, calls finishYear once the journal is complete, and then opens the
 * card. Since the state lives in globals, the constructor sets it up and the destructor takes much
 * of it down again.
 */
#pragma once
// A business file for the ledger card tests: an income and expense index
// with the built-in accounts, a customer index, the journal, the movements
// of issued documents, the customers' withholding file and the month and VAT
// control file of the tax year, and scripted message boxes.
#include <cstdint>
#include <vector>

#include <QString>

#include "cards/frmShowKartis_LK.h"
#include "issuing/records.h"
#include "masterdata/globals.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "support/BusinessFile.h"
#include "support/TempDrive.h"

namespace kem::test {

// Index accounts of the fixture, by record number.
enum FixtureAccount : int {
    // The values must follow the order of the accounts list in writeIndex, because the records are
    // appended in that order: the sixth entry is record 6. Inserting an account in the middle of
    // one list means renumbering the other.
    kAccSales = 1,   // "4000" מכירות, linked to income code 1
    kAccRent = 2,    // "6000" שכירות, linked to income code 2
    kAccIska = 3,    // "עסקה"
    kAccKupa = 4,    // "קופה"
    kAccKzmanit = 5, // "קזמנית"
    kAccHiuvHk = 6,  // "חיובחק"
    kAccPikadon = 7, // "פקדון", only in a trust fixture
    kAccHotz = 8,    // "ה.לקוח", only in a trust fixture
};

// The month is stored as given and not derived from the date: passing month 3 with the default
// date gives a record dated 15 January that is booked in month 3.
inline RecKlt Klt(int customer, const char16_t* side, double amount, int account, int month,
                  const QString& date = QStringLiteral("15012024"), const QString& details = QString(),
                  const QString& ref = QString(), int kind = 0) {
    RecKlt r{};
    r.date.set(date);
    r.soogmam.set(QStringLiteral("0"));
    r.pratim.set(details);
    r.soogmismach = std::int16_t(kind);
    r.asmachtaOld.clear();
    r.misparlk = std::int16_t(customer);
    r.dbcr.set(QString::fromUtf16(side));
    r.schoomkollelmam = amount;
    r.chodesh = std::int16_t(month);
    r.blank68.clear();
    r.misparindex = std::int16_t(account);
    r.chequeNumber.clear();
    r.chequeAccount.clear();
    r.chequeDueDate.clear();
    r.writtenDate.clear();
    r.blank119.clear();
    r.soogreshooma.clear();
    r.bruto874.clear();
    r.asmachta.set(ref);
    r.misparHakzaa.clear();
    r.filler.clear();
    return r;
}

inline RecTna Tna(int kind, int customer, double amount, int incomeCode, const QString& date,
                  const QString& due = QString(), const QString& doc = QStringLiteral("1001"),
                  const QString& details = QStringLiteral("פרטי מסמך")) {
    RecTna t{};
    // Blanks are the padding for text fields left unset. Numeric fields then need an explicit
    // value, since a 16-bit number made of two blanks would read as 8224, not 0.
    std::memset(static_cast<void*>(&t), ' ', sizeof t);
    t.SourceKind = std::int16_t(kind);
    t.Date.set(date);
    t.Customer = std::int16_t(customer);
    t.PratimCode = 0;
    t.IncomeCode = std::int16_t(incomeCode);
    t.Bank = t.Branch = 0;
    // Without a due date the document falls due on its own date.
    t.DueDate.set(due.isEmpty() ? date : due);
    t.Details.set(details);
    t.PaymentType = 0;
    t.Transferred.set(QStringLiteral("0"));
    // Net and full amount are equal, so the movement carries no VAT difference.
    t.AmountNet = amount;
    t.Amount = amount;
    t.zero105 = t.zero109 = t.zero114 = 0;
    t.BankAccount = 0;
    t.DocNumber.set(doc);
    t.PaysIska.set(QStringLiteral("0"));
    t.RedeemsKbz.set(QStringLiteral("0"));
    return t;
}

// Use one fixture at a time: a second one alive would overwrite the same globals and message
// handler.
class CardFixture {
public:
    explicit CardFixture(bool trustAccounts = false) {
        SetInteractionHandler(&ui);
        // These globals outlive a single test, so they are reset before anything is opened.
        gRecHgdrWin = RecHgdrWin{};
        gRecHgdrWin.flags.clear();
        gCallerFormName.clear();
        gHafakaOn = true;
        gChosenLakoach = 0;
        writeIndex(trustAccounts);
        OpenFileLkh();
        OpenFileKlt();
    }
    ~CardFixture() {
        // The window goes first, while the message handler and the index accounts are still in
        // place for anything that closing it triggers.
        if (frmShowKartis_LK* w = frmShowKartis_LK::current()) {
            w->close();
            delete w;
        }
        // The handler points at the member ui, which is destroyed after this body; leaving it set
        // would keep a dangling pointer.
        SetInteractionHandler(nullptr);
        ClearSystemIndexAccounts();
        gKddToInd.clear();
    }

    // The index, its built-in accounts and the links of income codes 1 and 2
    // (and 3 to the deposits account in a trust fixture).
    void writeIndex(bool trust) {
        struct A { const char16_t* key; const char16_t* name; };
        std::vector<A> accounts = {{u"4000", u"מכירות"}, {u"6000", u"שכירות"}, {u"עסקה", u"חשבוניות עסקה"},
                                   {u"קופה", u"חשבון קופה"}, {u"קזמנית", u"רכוז קבלות זמניות"},
                                   {u"חיובחק", u"חיוב מחש'/קבלות"}};
        // The trust accounts come last so that records 1 to 6 are the same in both kinds of
        // fixture.
        if (trust) {
            accounts.push_back({u"פקדון", u"פקדונות"});
            accounts.push_back({u"ה.לקוח", u"הוצאות לקוח"});
        }
        OpenFileInd();
        for (const A& a : accounts) {
            RecInd r{};
            std::memset(static_cast<void*>(&r), ' ', sizeof r);
            r.type.set(QStringLiteral("1"));
            r.key.set(QString::fromUtf16(a.key));
            r.name.set(QString::fromUtf16(a.name));
            r.vatRate = 0;
            r.chainFirst = r.chainLast = 0;
            gIndFile.append(r);
        }
        gIndCount = gIndFile.count();
        // The search needs the accounts in the file, so it follows the appends.
        FindSystemIndexAccounts();
        // Income codes serve directly as subscripts, hence the extra slot for 0. A code left at 0
        // points to no fixture account, as their numbers start at 1.
        gKddToInd.assign(kIncomeCodeCount + 1, 0);
        gKddToInd[1] = kAccSales;
        gKddToInd[2] = kAccRent;
        if (trust) gKddToInd[3] = kAccPikadon;
    }

    std::int32_t addCustomer(const QString& code, const QString& name, int group = 0) {
        RecLkh r = NewLkhRecord();
        r.code.set(code);
        r.name.set(name);
        r.group = std::int16_t(group);
        r.street.set(QStringLiteral("הרצל"));
        r.houseNumber.set(QStringLiteral("5"));
        r.town.set(QStringLiteral("חיפה"));
        r.zip.set(QStringLiteral("3100000"));
        const std::int32_t n = gLkhFile.append(r);
        gLkhCount = gLkhFile.count();
        return n;
    }

    // Call this before finishYear, which works from the journal count updated here.
    std::int32_t addKlt(const RecKlt& r) {
        const std::int32_t n = gKltFile.append(r);
        gKltCount = gKltFile.count();
        return n;
    }
    std::int32_t addTna(const RecTna& t) {
        if (!tna_.isOpen()) tna_.open(gMismachPath + QStringLiteral("tna"), 512);
        return tna_.append(t);
    }
    void addKlk(int customer, double gross, double tax, int month, const QString& date) {
        if (!klk_.isOpen()) {
            klk_.open(gIndPath + QStringLiteral("klk"), 512);
            RecKlk header{};
            std::memset(static_cast<void*>(&header), ' ', sizeof header);
            // The first record is a header with customer 0, written once when the file is opened;
            // customer records start at 2.
            header.lakoach = 0;
            header.ownNumber = 1;
            klk_.append(header);
        }
        RecKlk k{};
        std::memset(static_cast<void*>(&k), ' ', sizeof k);
        k.lakoach = std::int16_t(customer);
        k.deductionDate.set(date);
        k.month = std::int16_t(month);
        k.gross = gross;
        k.tax = tax;
        k.vat = 0;
        // The count is taken before the append, so adding 1 gives this record's own position: with
        // only the header present it is 2.
        k.ownNumber = std::int16_t(klk_.count() + 1);
        klk_.append(k);
    }

    // The month and VAT control file from the journal, with the first draft
    // record F (0: every record permanent).
    void finishYear(std::int32_t firstDraft = 0) {
        OpenFileMam();
        gMamFile.read(1, gRecMam);
        // With 5 journal records and firstDraft 0 the value is 6, past the end, so none is a
        // draft; with firstDraft 4, records 4 and 5 are drafts. Record 1 is read first and written
        // back whole to keep its other fields.
        gRecMam.special44() = firstDraft > 0 ? firstDraft : gKltCount + 1;
        gMamFile.write(1, gRecMam);
        UpdateFirstDraftRecord();
    }

    frmShowKartis_LK* openCard(std::int32_t account) {
        // ShowKartis takes no argument, so the account to show is handed over through this global
        // and must be set first.
        gChosenLakoach = account;
        return frmShowKartis_LK::ShowKartis();
    }

    // Declared first, so it is constructed before the other members and destroyed after them,
    // outlasting the record files opened below.
    BusinessFile file;
    ScriptedInteraction ui;

private:
    RecordFile tna_, klk_;
};

} // namespace kem::test
