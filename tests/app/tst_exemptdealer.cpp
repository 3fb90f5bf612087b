// An exempt dealer kept as the README leads him, typed through the windows:
// the business details without a dealer number, an income row of no VAT in
// the index, two cash receipts, their income typed in the journal, and the
// first month's income book read.
#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include "cards/takbook.h"
#include "issuing/HafakaFixture.h"
#include "issuing/PaymentTyping.h"
#include "journal/TransferFixture.h"
#include "journal/frmTakTash.h"
#include "masterdata/IndexGrid.h"
#include "masterdata/frmHKM.h"
#include "masterdata/frmKlitaIndex.h"
#include "platform/GridTestUtil.h"
#include "platform/VsGrid.h"
#include "shared/custbalance.h"
#include "shared/hkm.h"
#include "shared/settingsfiles.h"

using namespace kem;
using namespace kem::test;

namespace {

struct ExemptDealer : HafakaFixture {
    // The business details as the window takes them, closed with what was typed.
    void typeBusinessDetails() {
        RecHkm stored;
        std::memset(static_cast<void*>(&stored), 0, sizeof stored);
        for (auto* n : {&stored.OsekMorshe, &stored.TikMasHachnasa, &stored.TeudatZehoot, &stored.TikNikoiim})
            n->set(QStringLiteral("000000000"));
        file.drive().writeFile(TikFolder() + gTikNumber + QStringLiteral(".hkm"),
                               QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored));
        ReadFileHkm();
        frmHKM w;
        w.show();
        const auto box = [&w](const char* name, const QString& text) {
            auto* e = w.findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_NE(e, nullptr) << name;
            e->setText(text);
        };
        box("txtShamHevra", QStringLiteral("המספרה של דנה"));
        box("txtStreet", QStringLiteral("הרצל"));
        box("txtTown", QStringLiteral("חיפה"));
        box("txtOsekMorshe", QStringLiteral("000000000"));
        box("txtTeudatZehoot", QStringLiteral("058123456"));
        w.close();
        ASSERT_FALSE(w.isVisible()) << ui.lastText().toStdString();
    }

    // Row 1 of the index: an income row of kind 1 with no VAT.
    void typeIncomeRow() {
        OpenFileInd();
        QPointer<frmKlitaIndex> w = frmKlitaIndex::Open();
        ASSERT_TRUE(w);
        VsGrid* g = w->grid();
        const int r = kIndFixedRows;
        TypeInto(g, r, kIndColType, QStringLiteral("1"));
        TypeInto(g, r, kIndColCode, QStringLiteral("הכנסות"));
        TypeInto(g, r, kIndColName, QStringLiteral("הכנסות מהעסק"));
        TypeInto(g, r, kIndColVat, QStringLiteral("0"));
        EXPECT_EQ(g->TextMatrix(r, kIndColVat), QStringLiteral(".00"));
        g->Select(r, kIndColName);
        w->close();
        QApplication::processEvents();
        OpenFileInd();
        ASSERT_GE(gIndCount, 1) << ui.lastText().toStdString();
    }

    // A cash receipt of `amount` to `customer`, saved, its print declined.
    void issueReceipt(std::int32_t customer, double amount) {
        open(kMismachKabala);
        choose(customer);
        child<QLineEdit>("txtAvur1")->setText(QStringLiteral("תספורת"));
        TypePaymentRow(*window, modals, 3, PaymentOf{kPaymentCash, amount}, QStringLiteral("15072024"));
        if (HasFatalFailure()) return;
        const std::int32_t movements = gTnaFile.count();
        ui.answer(kMsgNo);
        window->cmdShmor_Click();
        ASSERT_GT(gTnaFile.count(), movements) << ui.lastText().toStdString();
        window->close();
        delete window.data();
    }

    // The income line of a receipt, typed on the journal's new line, Enter
    // after each cell as the user goes.
    void typeIncomeLine(frmTakTash& w, const QString& receipt, std::int32_t customer, const QString& amount) {
        VsGrid* g = w.grid();
        const int r = w.lastRow();
        const auto cell = [&](JournalCol c, const QString& text) {
            g->Select(r, w.col(c));
            test::type(*g, text);
            if (g->IsEditing()) test::press(*g, Qt::Key_Return, QStringLiteral("\r"));
        };
        cell(kJcYom, QStringLiteral("15"));
        cell(kJcKod, QStringLiteral("הכנסות"));
        cell(kJcPratim, QStringLiteral("קבלה ") + receipt);
        cell(kJcAsmachta, receipt);
        cell(kJcMisparlk, QString::number(customer));
        cell(kJcDbcr, QStringLiteral("ח"));
        cell(kJcSchoomKollelMam, amount);
        ASSERT_GT(w.lastRow(), r) << ui.lastText().toStdString();
    }

    JournalLinkSpy journalLink;
};

TEST_F(ExemptDealer, TheReadmesWalkFromTheBusinessDetailsToTheFirstMonthsIncomeBook) {
    typeBusinessDetails();
    if (HasFatalFailure()) return;
    EXPECT_EQ(gRecHkm.OsekMorshe.str(), QStringLiteral("000000000"));
    EXPECT_EQ(gRecHkm.TeudatZehoot.str(), QStringLiteral("058123456"));

    typeIncomeRow();
    if (HasFatalFailure()) return;

    // A private customer, and two cash receipts of July.
    RecLkh c = Account(QStringLiteral("K1"), QStringLiteral("לקוחה"), 5);
    c.idNumber.set(QStringLiteral("058123456"));
    const std::int32_t customer = add(c);
    issueReceipt(customer, 800);
    if (HasFatalFailure()) return;
    issueReceipt(customer, 400);
    if (HasFatalFailure()) return;

    // July opened in the journal: the receipts come in as cash-box lines;
    // the income is typed, a line for each.
    SetUpJournalGlobals(&journalLink);
    OpenTransferFiles();
    LinkKodimToIndex();
    ui.answering = [](const MsgBoxRequest&) { return kMsgYes; };
    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
    w.lstHodeshKlitaClick(6);
    ui.answering = nullptr;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_EQ(gKltFile.count(), 2) << "the receipts' cash-box lines";
    const QString first = QString::number(gFirstNumbers[std::size_t(kMismachKabala - 1)]);
    const QString second = QString::number(gFirstNumbers[std::size_t(kMismachKabala - 1)] + 1);
    typeIncomeLine(w, first, customer, QStringLiteral("800"));
    if (HasFatalFailure()) return;
    typeIncomeLine(w, second, customer, QStringLiteral("400"));
    if (HasFatalFailure()) return;
    w.close();
    ASSERT_EQ(gKltFile.count(), 4);
    RecKlt line{};
    gKltFile.read(3, line);
    EXPECT_EQ(line.misparlk, customer);
    EXPECT_DOUBLE_EQ(line.schoomkollelmam, 800);
    EXPECT_DOUBLE_EQ(line.schoommam, 0);
    EXPECT_DOUBLE_EQ(CustomerBalance(customer), 0) << "the receipts' credit charged back";

    // The first month's income book.
    IncomeBook book;
    book.build(7, false);
    int exempt = -1;
    for (int r = kBookFixedRows; r < book.rows(); ++r)
        if (book.text(r, 5) == QStringLiteral("הכנסות רגילות שאינן חייבות במע\"מ")) exempt = r;
    ASSERT_GT(exempt, 0);
    EXPECT_EQ(book.text(exempt, 9), QStringLiteral("1,200.00"));
    EXPECT_EQ(book.text(exempt, 10), QStringLiteral("0.00"));
    gDirty = false;
}

} // namespace
