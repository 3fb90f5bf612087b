// An exempt dealer kept as the README leads him, typed through the windows:
// the business details without a dealer number, an income row of no VAT in
// the index, cash receipts (one of them taken back by a receipt of its
// negative amount), their income typed in the journal, the first month's
// income book read, and the uniform export named by his identity number.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "cards/takbook.h"
#include "exports/frmOpenFormat.h"
#include "issuing/HafakaFixture.h"
#include "issuing/PaymentTyping.h"
#include "journal/TransferFixture.h"
#include "journal/frmTakTash.h"
#include "masterdata/IndexGrid.h"
#include "masterdata/frmHKM.h"
#include "masterdata/frmKlitaIndex.h"
#include "platform/FileSystem.h"
#include "platform/GridTestUtil.h"
#include "platform/cp1255.h"
#include "platform/VsGrid.h"
#include "shared/custbalance.h"
#include "shared/hkm.h"
#include "shared/settingsfiles.h"
#include "support/Spool.h"
#include "vat/Pcn874.h"
#include "vat/frmHdpMam.h"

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
        TypeInto(g, r, kIndColKod6111, QStringLiteral("1030"));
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
    void typeIncomeLine(frmTakTash& w, const QString& receipt, std::int32_t customer, const QString& amount,
                        const QString& mark = QStringLiteral("ח")) {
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
        cell(kJcDbcr, mark);
        cell(kJcSchoomKollelMam, amount);
        ASSERT_GT(w.lastRow(), r) << ui.lastText().toStdString();
    }

    JournalLinkSpy journalLink;
};

TEST_F(ExemptDealer, TheReadmesWalkFromTheBusinessDetailsToTheUniformExport) {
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
    // A receipt issued in error, taken back by a receipt of its negative amount.
    issueReceipt(customer, 500);
    if (HasFatalFailure()) return;
    issueReceipt(customer, -500);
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
    ASSERT_EQ(gKltFile.count(), 4) << "the receipts' cash-box lines";
    const std::int32_t firstNumber = gFirstNumbers[std::size_t(kMismachKabala - 1)];
    // The negative receipt's income is a credit note's line: "ז" and the amount in minus.
    const struct {
        int receipt;
        const char* amount;
        const char16_t* mark;
    } incomes[] = {{0, "800", u"ח"}, {1, "400", u"ח"}, {2, "500", u"ח"}, {3, "-500", u"ז"}};
    for (const auto& i : incomes) {
        typeIncomeLine(w, QString::number(firstNumber + i.receipt), customer, QString::fromLatin1(i.amount),
                       QString::fromUtf16(i.mark));
        if (HasFatalFailure()) return;
    }
    w.close();
    ASSERT_EQ(gKltFile.count(), 8);
    RecKlt line{};
    gKltFile.read(5, line);
    EXPECT_EQ(line.misparlk, customer);
    EXPECT_DOUBLE_EQ(line.schoomkollelmam, 800);
    EXPECT_DOUBLE_EQ(line.schoommam, 0);
    gKltFile.read(8, line);
    EXPECT_DOUBLE_EQ(line.schoomkollelmam, -500);
    EXPECT_DOUBLE_EQ(CustomerBalance(customer), 0) << "the receipts' credit charged back";

    // The first month's income book: the receipts' income on the line of
    // income outside VAT, their money apart as the cash box's.
    IncomeBook book;
    book.build(7, false);
    std::map<QString, QStringList> rows;
    for (int r = kBookFixedRows; r < book.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < kBookCols; ++c) cells << book.text(r, c);
        rows[book.text(r, 5)] = cells;
    }
    const QString exempt = QStringLiteral("הכנסות רגילות שאינן חייבות במע\"מ");
    const QString cashBox = QStringLiteral("הכנסות פרטיות - חש עסקה,קבלות זמניות,קופה ועוד");
    ASSERT_TRUE(rows.count(exempt));
    EXPECT_EQ(rows[exempt].value(9), QStringLiteral("1,200.00"));
    EXPECT_EQ(rows[exempt].value(10), QStringLiteral("0.00"));
    ASSERT_TRUE(rows.count(cashBox));
    EXPECT_EQ(rows[cashBox].value(9), QStringLiteral("1,200.00"));
    // The month's total adds the two: each receipt counted twice.
    bool monthTotal = false;
    for (const auto& [label, cells] : rows)
        if (label.startsWith(QStringLiteral("סה\"כ לחודש יולי"))) {
            monthTotal = true;
            EXPECT_EQ(cells.value(9), QStringLiteral("2,400.00"));
        }
    EXPECT_TRUE(monthTotal);
    // The annual book reads the year so too.
    IncomeBook year;
    year.build(0, false);
    QStringList yearExempt;
    for (int r = kBookFixedRows; r < year.rows(); ++r)
        if (year.text(r, 5) == exempt) yearExempt << year.text(r, 9);
    EXPECT_EQ(yearExempt.value(yearExempt.size() - 1), QStringLiteral("1,200.00")) << yearExempt.join(u' ').toStdString();

    // The VAT report is made for his file as for any: a dealer number of
    // zeros, his income as sales exempt from VAT, and a PCN874 file.
    {
        QPointer<frmHdpMam> v = frmHdpMam::ShowHdpMam();
        ASSERT_TRUE(v);
        auto* period = v->findChild<QComboBox*>(QStringLiteral("cboTkoofatMam"));
        ASSERT_NE(period, nullptr);
        int july = -1;
        for (int i = 1; i < period->count(); ++i)
            if (period->itemText(i).startsWith(QStringLiteral("07"))) july = i;
        ASSERT_GT(july, 0);
        ui.answering = [](const MsgBoxRequest&) { return kMsgYes; };
        v->choosePeriod(july);
        v->cmdPrint_Click();
        if (v) v->cmdPrint_Click();
        ui.answering = nullptr;
        QStringList texts;
        for (const RecPrintItem& item : SpoolItems()) texts << item.Text.trimmed();
        EXPECT_TRUE(texts.contains(QStringLiteral("מספר עוסק במע\"מ 000000000"))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("1,200"))) << texts.join(u'|').toStdString();
        const QByteArray pcn = file.drive().readFile(Pcn874Path(gTikNumber));
        EXPECT_EQ(pcn.left(10), QByteArray("O000000000")) << pcn.left(40).toStdString();
        if (v) delete v.data();
    }

    // The uniform export, as the year's end runs it: every record and the
    // folder carry his identity number, no record the nine zeros.
    file.drive().writeFile(gRoot + QStringLiteral("publisher.ini"),
                           "[General]\r\nSoftwareRegistrationNumber=2468\r\nManufacturerVatNumber=512345679\r\n"
                           "ManufacturerName=Maker\r\n");
    {
        frmOpenFormat* u = new frmOpenFormat;
        u->cmdPrint_Click();
        QString folder;
        for (const auto& shown : ui.shown) {
            const int at = int(shown.text.indexOf(QStringLiteral("2 הקבצים נמצאים בספריה ")));
            if (at >= 0) folder = shown.text.mid(at + 23).section(QStringLiteral("\r\n"), 0, 0);
        }
        ASSERT_TRUE(folder.startsWith(QStringLiteral("C:\\OPENFRMT\\05812345."))) << ui.lastText().toStdString();
        const QStringList data = FromCp1255(file.drive().readFile(folder + QStringLiteral("\\BKMVDATA.TXT")))
                                     .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QStringList codes;
        for (const QString& record : data) {
            codes << record.left(4);
            EXPECT_EQ(record.mid(13, 9), QStringLiteral("058123456")) << record.left(13).toStdString();
        }
        EXPECT_TRUE(codes.contains(QStringLiteral("C100")) && codes.contains(QStringLiteral("D120"))) << codes.join(u' ').toStdString();
        const QString ini = FromCp1255(file.drive().readFile(folder + QStringLiteral("\\INI.TXT")));
        EXPECT_EQ(ini.mid(24, 9), QStringLiteral("058123456"));
        // The negative receipt stands as issued: a receipt's payment of -500.
        bool negative = false;
        for (const QString& record : data)
            if (record.startsWith(QStringLiteral("D120")) && record.contains(QStringLiteral("-00000000050000")))
                negative = true;
        EXPECT_TRUE(negative);
        // The summary page names him so.
        QStringList texts;
        for (const RecPrintItem& item : SpoolItems())
            if (IsSpoolText(item)) texts << item.Text.trimmed();
        const int label = int(texts.indexOf(QStringLiteral("מספר עוסק מורשה:")));
        ASSERT_GE(label, 0);
        EXPECT_EQ(texts.value(label + 1), QStringLiteral("058123456"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    gDirty = false;
}

} // namespace
