// Automatic document runs and the opening of a new year of documents.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "HafakaFixture.h"
#include "issuing/frmAutoMismach.h"
#include "issuing/frmHafaka.h"
#include "platform/VsGrid.h"
#include "issuing/frmPtihatShanaH.h"
#include "issuing/mdlAutoMismach.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlPtihatShana.h"
#include "issuing/mdlTnua.h"
#include "settings/documentsettings.h"
#include "shared/chains.h"
#include "shared/custbalance.h"
#include "shared/docprintlink.h"
#include "shared/indexvat.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/sysaccounts.h"
#include "shared/runmark.h"
#include "shared/settingsfiles.h"
#include "support/CountedCalls.h"
#include "support/TikTestSupport.h"

using namespace kem;
using namespace kem::test;

namespace {

void WriteIncomeCodes(const QString& prefix) {
    RecordFile kdd;
    kdd.open(prefix + "kdd", 1024);
    for (int c = 1; c <= 97; ++c) {
        RecKdd r;
        std::memset(static_cast<void*>(&r), ' ', sizeof r);
        if (c == 5) {
            r.name.set(QStringLiteral("הכנסות"));
            r.indKey.set("KEY5");
            r.vatFlag.set("1");
        }
        if (c == 3) r.shortDetails.set(QStringLiteral("דמי ניהול"));
        kdd.write(c, r);
    }
}

struct Auto : HafakaFixture {
    Auto() {
        WriteIncomeCodes(gMismachPath);
        gKddFile.open(gMismachPath + "kdd", 1024);
        // The first numbers of the two kinds in the year's document settings.
        RecordFile hms;
        hms.open(gMismachPath + "hms", 1024);
        for (int kind : {kMismachIska, kMismachHeshKab}) {
            RecHms r{};
            r.firstNumber = gFirstNumbers[std::size_t(kind - 1)];
            hms.write(kind, r);
        }
        gVatRate[0] = gVatRate[1] = 17;
        SetMismachPrintHandler([this](const MismachPrintRequest& r) {
            printed << r.txtFromNumber + "-" + r.txtToNumber;
            printedKind << gMismachKind;
        });
    }
    ~Auto() override { SetMismachPrintHandler({}); }

    std::int32_t customer(int tariff, const QString& town = QStringLiteral("חיפה"), int cut = 0) {
        RecLkh r = Account("K", QStringLiteral("לקוח"), 5, cut);
        r.tariff = tariff;
        r.town.set(town);
        return add(r);
    }
    AutoRunInput input() const {
        AutoRunInput in;
        in.forText = QStringLiteral("דמי ניהול");
        in.incomeCode = 5;
        in.pratimCode = 3;
        in.pratimTitle = QStringLiteral("דמי ניהול");
        in.details = QStringLiteral("חודש מאי");
        return in;
    }
    QStringList printed;
    QList<int> printedKind;
};

// ---- Run 1 -----------------------------------------------------------------------------

TEST_F(Auto, TariffsMakeTransactionAccountsWithTheirVat) {
    const std::int32_t a = customer(117);
    customer(0);
    const std::int32_t eilat = customer(117, QStringLiteral("אילת"));
    customer(50, QStringLiteral("חיפה"), 5);  // outside the cuts
    AutoRunInput in = input();
    in.toCut = 3;
    const AutoRunResult r = RunIskaByTariff(in);
    ASSERT_EQ(r.outcome, AutoRunResult::Made);
    EXPECT_EQ(r.first, 100);
    EXPECT_EQ(r.last, 101);
    EXPECT_EQ(r.count(), 2);
    ASSERT_EQ(gMismachHeadFile.count(), 2);
    RecMismachHead h;
    gMismachHeadFile.read(1, h);
    EXPECT_EQ(h.Customer, a);
    EXPECT_EQ(h.Number, 100);
    EXPECT_EQ(h.ForText1.trimmed(), QStringLiteral("דמי ניהול"));
    EXPECT_EQ(h.ExecOffice.str(), "00");
    EXPECT_EQ(h.blank104.str(), "0");
    RecMismachLine l;
    gMismachLineFile.read(1, l);
    EXPECT_DOUBLE_EQ(l.SumGross, 117);
    EXPECT_NEAR(l.SumNet, 100, 1e-9);
    EXPECT_EQ(l.IncomeCode, 5);
    EXPECT_EQ(l.PratimTitle.trimmed(), QStringLiteral("דמי ניהול"));
    gMismachLineFile.read(2, l);
    EXPECT_DOUBLE_EQ(l.SumNet, 117) << "no VAT in Eilat";
    RecTna t;
    gTnaFile.read(2, t);
    EXPECT_EQ(t.Customer, eilat);
    EXPECT_EQ(t.SourceKind, 1);
    EXPECT_DOUBLE_EQ(t.AmountNet, 117);
    EXPECT_EQ(t.DebitCredit.str(), QStringLiteral("ח"));

    PrintAutoMismachim(r.first, r.last);
    EXPECT_EQ(printed, QStringList{"100-101"});
}

TEST_F(Auto, NoTariffMakesNothing) {
    customer(0);
    EXPECT_EQ(RunIskaByTariff(input()).outcome, AutoRunResult::NothingFound);
    EXPECT_EQ(gMismachHeadFile.count(), 0);
}

// ---- Run 2 -----------------------------------------------------------------------------

struct Cheques {
    // Temporary receipt 50 of customer c with cheques due on the dates given.
    static void receipt(std::int32_t c, std::int32_t number, const QStringList& dues) {
        RecordFile kdr, kdm;
        kdr.open(gMismachPath + "kdr", 1024);
        kdm.open(gMismachPath + "kdm", 1024);
        RecKabalaHead h{};
        h.Customer = std::int16_t(c);
        h.Number = number;
        h.FirstLine = kdm.count() + 1;
        h.Closed.set("0");
        kdr.append(h);
        for (const QString& due : dues) {
            RecKabalaLine l{};
            l.Customer = std::int16_t(c);
            l.Number = number;
            l.Amount = 200;
            l.PaymentType = 2;
            l.Cheque.set("123");
            l.Bank = 12;
            l.Branch = 345;
            l.DueDate.set(due);
            kdm.append(l);
        }
    }
};

TEST_F(Auto, OpenChequesOfTheMonthBecomeTaxInvoiceReceipts) {
    gToday = QStringLiteral("20052024");
    const std::int32_t c = customer(0);
    AutoRunInput in = input();
    in.upTo = QDate(2024, 5, 15);

    Cheques::receipt(c, 50, {"30042024"});
    EXPECT_EQ(RunHeshKabFromKbz(in).outcome, AutoRunResult::EarlierCheques);
    EXPECT_EQ(gMismachHeadFile.count(), 0);

    // The earlier cheque taken: the run goes on.
    RecordFile kdm;
    kdm.open(gMismachPath + "kdm", 1024);
    RecKabalaLine first;
    kdm.read(1, first);
    first.Redeemed.set("1");
    kdm.write(1, first);
    Cheques::receipt(c, 51, {"10052024", "18052024"});
    Cheques::receipt(c, 52, {"10062024"});
    const AutoRunResult r = RunHeshKabFromKbz(in);
    ASSERT_EQ(r.outcome, AutoRunResult::Made);
    EXPECT_EQ(r.count(), 1);
    EXPECT_EQ(r.first, 1000);
    RecKabalaLine redeemed, later, june;
    kdm.read(2, redeemed);
    kdm.read(3, later);
    kdm.read(4, june);
    EXPECT_EQ(redeemed.Redeemed.str(), "1");
    EXPECT_EQ(redeemed.KbzNumber, 1000);
    EXPECT_EQ(redeemed.KbzLine, 1);
    EXPECT_NE(later.Redeemed.str(), "1") << "due after the chosen day";
    EXPECT_NE(june.Redeemed.str(), "1");

    ASSERT_EQ(gMismachLineFile.count(), 2);
    RecMismachLine remark;
    gMismachLineFile.read(2, remark);
    EXPECT_EQ(remark.IncomeCode, 98);
    EXPECT_EQ(remark.Details.trimmed(), QStringLiteral("פרעון קב' זמנית 51"));
    RecKabalaHead part;
    gKabalaHeadFile.read(1, part);
    EXPECT_EQ(part.Number, 1000);
    RecKabalaLine pay;
    gKabalaLineFile.read(1, pay);
    EXPECT_EQ(pay.KbzNumber, 51);
    EXPECT_EQ(pay.KbzLine, 2);
    EXPECT_EQ(pay.DueDate.str(), "10052024");
    ASSERT_EQ(gTnaFile.count(), 2);
    RecTna line, payment;
    gTnaFile.read(1, line);
    gTnaFile.read(2, payment);
    EXPECT_EQ(line.SourceKind, 2);
    EXPECT_EQ(payment.SourceKind, 10);
    EXPECT_EQ(payment.RedeemsKbz.str(), "1");
    EXPECT_EQ(payment.IncomeCode, 0);

    RecordFile kdr;
    kdr.open(gMismachPath + "kdr", 1024);
    RecKabalaHead h;
    kdr.read(1, h);
    EXPECT_EQ(h.Closed.str(), "1") << "its only cheque was redeemed before";
    kdr.read(2, h);
    EXPECT_EQ(h.Closed.str(), "0") << "one cheque still open";
}

// Run 2 with no open cheque due in this month at all says so in the words of
// its pre-check; cheques of the month that the run's choice leaves out end
// with the words of the production.
TEST_F(Auto, RunTwoTellsWhyItMadeNothing) {
    gAutoMismachMode = 2;
    gToday = QStringLiteral("20052024");
    const std::int32_t near = customer(0);
    const std::int32_t far = customer(0, QStringLiteral("חיפה"), 5);
    const struct {
        std::int32_t customer;
        const char* due;
        const char* why;
    } cases[] = {
        {near, "10062024", "מאחר ולא נמצאו שיקים פתוחים עד התאריך המוגדר בחודש זה"},
        {far, "10052024", "מאחר ולא נמצאו שיקים פתוחים עד סוף חודש זה"},
    };
    std::int32_t number = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.due);
        Cheques::receipt(c.customer, number++, {QString::fromLatin1(c.due)});
        auto* w = new frmAutoMismach;
        w->findChild<QLineEdit*>("txtAvur")->setText(QStringLiteral("דמי ניהול"));
        w->findChild<QLineEdit*>("txtToHatach")->setText("3");
        w->findChild<QComboBox*>("cboHeshbonHachnasa")->setCurrentIndex(1);
        w->findChild<QComboBox*>("cboPratimMekuzarim")->setCurrentIndex(1);
        w->cmdIshoor_Click();
        EXPECT_EQ(ui.lastText(), QStringLiteral("לא הופקו חשבוניות/מס קבלה אוטומטיות מקבלות זמניות פתוחות\r\n") +
                                     QString::fromUtf8(c.why));
        EXPECT_EQ(gMismachHeadFile.count(), 0);
        w->close();
    }
}

// ---- The window -------------------------------------------------------------------------

TEST_F(Auto, TheRunWindowChecksItsFieldsAndTheYear) {
    gAutoMismachMode = 1;
    auto* w = new frmAutoMismach;
    const auto field = [w](const char* name) { return w->findChild<QLineEdit*>(name); };
    field("txtAvur")->setText(QStringLiteral("דמי ניהול"));
    field("txtFromHatach")->setText("5");
    field("txtToHatach")->setText("3");
    w->cmdIshoor_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("נא לרשום חתך הגיוני"));
    field("txtFromHatach")->setText("0");
    w->cmdIshoor_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("נא בחר קוד הכנסה"));
    auto* income = w->findChild<QComboBox*>("cboHeshbonHachnasa");
    ASSERT_EQ(income->count(), 2);
    EXPECT_EQ(income->itemText(1), QStringLiteral("05 הכנסות"));
    income->setCurrentIndex(1);
    w->findChild<QComboBox*>("cboPratimMekuzarim")->setCurrentIndex(1);
    customer(117);
    gToday = QStringLiteral("15072025");
    w->cmdIshoor_Click();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אולם השנה של תאריך המסמך היא 2025")));
    EXPECT_EQ(gMismachHeadFile.count(), 0);
    gToday = QStringLiteral("15072024");
    w->cmdIshoor_Click();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("הופקו 1 חשבונות עסקה")));
    EXPECT_EQ(field("txtPratimMekuzarim")->text(), QStringLiteral("דמי ניהול"));
    EXPECT_EQ(printed, QStringList{"100-100"});
    EXPECT_FALSE(w->findChild<QPushButton*>("cmdIshoor")->isEnabled());
    w->close();
}

// A run typed into the window as a user types it.
frmAutoMismach* TypedRun(int mode) {
    gAutoMismachMode = mode;
    auto* w = new frmAutoMismach;
    w->show();
    w->findChild<QLineEdit*>("txtAvur")->setText(QStringLiteral("דמי ניהול"));
    w->findChild<QComboBox*>("cboHeshbonHachnasa")->setCurrentIndex(1);
    w->findChild<QComboBox*>("cboPratimMekuzarim")->setCurrentIndex(1);
    w->findChild<QLineEdit*>("txtShoora")->setText(QStringLiteral("חודש יולי"));
    return w;
}

// The documents of the kind's header file for each customer.
std::map<int, int> DocumentsByCustomer() {
    std::map<int, int> by;
    for (std::int32_t n = 1; n <= gMismachHeadFile.count(); ++n) {
        RecMismachHead h;
        gMismachHeadFile.read(n, h);
        ++by[h.Customer];
    }
    return by;
}

// The numbers printed, each range "first-last" taken apart.
std::map<std::int32_t, int> PrintedNumbers(const QStringList& printed) {
    std::map<std::int32_t, int> numbers;
    for (const QString& range : printed) {
        const QStringList ends = range.split('-');
        for (std::int32_t n = ends[0].toInt(); n <= ends[1].toInt(); ++n) ++numbers[n];
    }
    return numbers;
}

// Each call that changes the files a run writes (a write, a flush, an
// opening, a cut) failing once, as an I/O error and as a full disk, for both runs: the window
// tells the numbers of the documents it made and that the rest were not made,
// prints what it made, and its second click makes only the rest. Every
// customer gets one document, and each is printed once.
TEST_F(Auto, ARunStoppedByAFailedCallTellsWhatItMadeAndTheNextClickMakesTheRest) {
    gToday = QStringLiteral("15072024");
    const std::int32_t customers[] = {customer(117), customer(117), customer(117)};
    const struct {
        int mode;
        const char* kindWords;
        QList<QByteArray> files;  // the files the run writes
    } runs[] = {
        {1, "חשבונות עסקה", {".hir", ".him", ".tna", ".sav", ".run"}},
        {2, "חשבוניות מס/קבלה", {".hhr", ".hhm", ".khr", ".khm", ".kdm", ".kdr", ".tna", ".sav"}},
    };
    const CountedCallHooks kept = CountedCalls();
    KeptCountedCalls keep;
    const QByteArray folder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    for (const auto& run : runs) {
        int stops = 0;
        std::int32_t receipt = 70;
        for (const int error : {EIO, ENOSPC}) {
            for (long k = 1;; ++k) {
                ASSERT_LT(k, 500) << "the run's calls do not end";
                SCOPED_TRACE("run " + std::to_string(run.mode) + ", error " + std::to_string(error) + ", call " +
                             std::to_string(k));
                if (run.mode == 2)
                    for (std::int32_t c : customers) Cheques::receipt(c, receipt++, {"10072024"});
                run.mode == 1 ? OpenMismachIska() : OpenMismachHeshKab();
                const std::int32_t before = gMismachHeadFile.count();
                const std::map<int, int> had = DocumentsByCustomer();
                printed.clear();
                ui.shown.clear();
                frmAutoMismach* w = TypedRun(run.mode);
                auto* ishoor = w->findChild<QPushButton*>("cmdIshoor");

                gTnaFile.close();
                gWatchedFolder = folder;
                OpenFileTna();
                const QList<QByteArray> files = run.files;
                CountedCalls().mayFail = [files](const char* path) {
                    const QByteArray p(path);
                    return std::any_of(files.begin(), files.end(), [&p](const QByteArray& f) { return p.endsWith(f); });
                };
                gFailErrno = error;
                gReadsMayFail = false;
                gFailSteps = 0;
                gFailed = false;
                gFailAt = k;
                ishoor->click();
                gFailAt = 0;
                const bool failed = gFailed;
                CountedCalls() = kept;
                gWatchedFolder.clear();

                const std::int32_t made = gMismachHeadFile.count() - before;
                if (ishoor->isEnabled()) {
                    ASSERT_TRUE(failed) << ui.lastText().toStdString();
                    ++stops;
                    const QString told = ui.shown.front().text;
                    EXPECT_TRUE(told.contains(QStringLiteral("ולכן ההפקה נעצרה")) ||
                                told.contains(QStringLiteral("בסימון הקבלות הזמניות")))
                        << told.toStdString();
                    if (made > 0) {
                        EXPECT_TRUE(told.contains(QStringLiteral("הופקו ") + QString::number(made) + " " +
                                                  QString::fromUtf8(run.kindWords) + "\r\n" + "ממספר " +
                                                  QString::number(gMismachHeadFile.count() - made + (run.mode == 1 ? 100 : 1000) ) +
                                                  " עד מספר " +
                                                  QString::number(gMismachHeadFile.count() - 1 + (run.mode == 1 ? 100 : 1000))))
                            << told.toStdString();
                        EXPECT_EQ(PrintedNumbers(printed).size(), std::size_t(made)) << "what was made is printed";
                    } else {
                        EXPECT_TRUE(printed.isEmpty());
                    }
                    if (made < 3) {
                        EXPECT_TRUE(told.contains(QStringLiteral("לא הופקו"))) << told.toStdString();
                    }
                    ui.shown.clear();
                    ishoor->click();
                    EXPECT_FALSE(ishoor->isEnabled()) << "the run is whole: " << ui.lastText().toStdString();
                } else if (!failed) {
                    w->close();
                    break;
                }
                EXPECT_EQ(gMismachHeadFile.count(), before + 3) << ui.lastText().toStdString();
                std::map<int, int> now = DocumentsByCustomer();
                for (std::int32_t c : customers) EXPECT_EQ(now[c], had.count(c) ? had.at(c) + 1 : 1) << "customer " << c;
                const std::map<std::int32_t, int> numbers = PrintedNumbers(printed);
                EXPECT_EQ(numbers.size(), 3u) << printed.join(", ").toStdString();
                for (const auto& [n, times] : numbers) EXPECT_EQ(times, 1) << "document " << n << " printed again";
                if (run.mode == 2) {
                    RecordFile kdm, kdr;
                    kdm.open(gMismachPath + "kdm", 1024);
                    kdr.open(gMismachPath + "kdr", 1024);
                    for (std::int32_t n = 1; n <= kdm.count(); ++n) {
                        RecKabalaLine l;
                        kdm.read(n, l);
                        EXPECT_EQ(l.Redeemed.str(), "1") << "cheque " << n;
                    }
                    for (std::int32_t n = 1; n <= kdr.count(); ++n) {
                        RecKabalaHead h;
                        kdr.read(n, h);
                        EXPECT_EQ(h.Closed.str(), "1") << "temporary receipt " << n;
                    }
                }
                w->close();
                if (HasFailure()) return;
            }
        }
        EXPECT_GE(stops, 10) << "run " << run.mode;
    }
}

// The kind's files as before a run (its mark and save journal gone), closed
// with the files the run writes, for a station of its own to open.
void FreshIskaFiles() {
    OpenMismachIska();
    gMismachHeadFile.truncate(0);
    gMismachLineFile.truncate(0);
    gTnaFile.truncate(0);
    for (const QString& f : {IskaRunMarkPath(), gMismachPath + QStringLiteral("hir.sav")}) QFile::remove(HostPath(f));
}

// A station of its own (a child process) opens the window of run 1, types
// the run and clicks it, and is killed at its call `at` (0: none) in the
// business file's folder; true when it was killed. The files are opened
// again after it.
bool IskaRunKilledAt(long at) {
    CloseMismachFiles();
    gTnaFile.close();
    gLkhFile.close();
    gHmsFile.close();
    const pid_t pid = fork();
    if (pid == 0) {
        gWatchedFolder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
        gSteps = 0;
        OpenFileLkh();
        OpenFileTna();
        gKillAtStep = at > 0 ? gSteps + at : 0;
        frmAutoMismach* w = TypedRun(1);
        w->findChild<QPushButton*>("cmdIshoor")->click();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    OpenFileLkh();
    OpenFileTna();
    OpenMismachIska();
    EXPECT_TRUE(WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return WIFSIGNALED(status);
}

// A station killed at each call of a run of transaction accounts (the
// second document's save among them): the window opened again tells the run
// that stopped, which customers got which numbers and which did not, and
// its click makes only the rest, in the run's choices; every customer is
// billed once, nothing is written twice, and the window then closes
// without a question.
TEST_F(Auto, ARunKilledInTheMiddleIsToldWhenTheWindowOpensAndItsClickBillsEachCustomerOnce) {
    gToday = QStringLiteral("15072024");
    const std::int32_t customers[] = {customer(117), customer(117), customer(117)};
    const QString mark = IskaRunMarkPath();
    int told = 0, killedAfterOne = 0;
    for (long at = 1;; ++at) {
        ASSERT_LT(at, 1000) << "the run's calls do not end";
        SCOPED_TRACE("killed at call " + std::to_string(at));
        FreshIskaFiles();
        if (!IskaRunKilledAt(at)) {
            EXPECT_EQ(DocumentsByCustomer(), (std::map<int, int>{{customers[0], 1}, {customers[1], 1}, {customers[2], 1}}));
            break;
        }

        // The window opened again, as the user opens it.
        ui.shown.clear();
        printed.clear();
        gAutoMismachMode = 1;
        QPointer<frmAutoMismach> w = new frmAutoMismach;
        w->show();
        if (!ui.shown.isEmpty()) {
            ++told;
            const QString text = ui.shown.front().text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("הפקת חשבונות עסקה אוטומטיות מיום 15/07/2024 נעצרה לפני שהושלמה")))
                << text.toStdString();
            // What it tells is what the files hold.
            OpenMismachIska();
            int made = 0;
            for (std::int32_t n = 1; n <= gMismachHeadFile.count(); ++n) {
                RecMismachHead h;
                gMismachHeadFile.read(n, h);
                ++made;
                EXPECT_TRUE(text.contains(QStringLiteral("לקוח ") + QString::number(h.Customer) +
                                          QStringLiteral(" לקוח - חשבון עסקה מספר ") + QString::number(h.Number)))
                    << text.toStdString();
            }
            killedAfterOne += made == 1;
            EXPECT_EQ(text.contains(QStringLiteral("לא הופקו חשבונות עסקה ללקוחות:")), made < 3) << text.toStdString();
            EXPECT_FALSE(w->findChild<QLineEdit*>("txtAvur")->isEnabled()) << "the run's choices are kept";
            EXPECT_EQ(w->findChild<QLineEdit*>("txtShoora")->text(), QStringLiteral("חודש יולי"));
            ui.shown.clear();
            w->findChild<QPushButton*>("cmdIshoor")->click();
        } else if (gMismachHeadFile.count() == 0) {
            // The run never came to be recorded: nothing of it was made,
            // and it is typed again.
            delete w.data();
            w = TypedRun(1);
            w->findChild<QPushButton*>("cmdIshoor")->click();
        } else {
            EXPECT_EQ(gMismachHeadFile.count(), 3) << "the run was whole, its mark settled";
        }
        if (!ui.shown.isEmpty()) {
            EXPECT_FALSE(w->findChild<QPushButton*>("cmdIshoor")->isEnabled()) << ui.lastText().toStdString();
        }
        OpenMismachIska();
        EXPECT_EQ(DocumentsByCustomer(), (std::map<int, int>{{customers[0], 1}, {customers[1], 1}, {customers[2], 1}}));
        EXPECT_EQ(gMismachLineFile.count(), 3) << "no line written twice";
        for (std::int32_t n = 1; n <= gMismachHeadFile.count(); ++n) {
            RecMismachHead h;
            gMismachHeadFile.read(n, h);
            EXPECT_EQ(h.Number, 99 + n);
            EXPECT_EQ(h.Date.str(), QStringLiteral("15072024"));
            EXPECT_EQ(h.ForText1.trimmed(), QStringLiteral("דמי ניהול"));
        }
        std::map<int, int> movements;
        for (std::int32_t n = 1; n <= gTnaFile.count(); ++n) {
            RecTna t;
            gTnaFile.read(n, t);
            if (!IsEmptyMovement(t)) ++movements[t.Customer];
        }
        EXPECT_EQ(movements, (std::map<int, int>{{customers[0], 1}, {customers[1], 1}, {customers[2], 1}}));
        EXPECT_FALSE(RunMark::HasUnfinished(mark));
        ui.shown.clear();
        w->close();
        EXPECT_TRUE(ui.shown.isEmpty()) << "a whole run closes without a question";
        delete w.data();
        if (HasFailure()) return;
    }
    EXPECT_GE(told, 5);
    EXPECT_GE(killedAfterOne, 1) << "no kill came in the second document's save";
}

// The station that finishes a stopped run killed at each of its calls too:
// the window opened once more still finishes it, each customer billed once.
TEST_F(Auto, AStoppedRunWhoseFinishIsKilledToIsFinishedOnceByTheNextClick) {
    gToday = QStringLiteral("15072024");
    const std::map<int, int> once = {{customer(117), 1}, {customer(117), 1}, {customer(117), 1}};
    // The first call at which the run is killed with one document made.
    long first = 1;
    for (;; ++first) {
        ASSERT_LT(first, 1000);
        FreshIskaFiles();
        ASSERT_TRUE(IskaRunKilledAt(first));
        if (gMismachHeadFile.count() == 1 && RunMark::HasUnfinished(IskaRunMarkPath())) break;
    }
    int killed = 0;
    for (long at = 1;; ++at) {
        ASSERT_LT(at, 1000) << "the finish's calls do not end";
        SCOPED_TRACE("the finish killed at call " + std::to_string(at));
        FreshIskaFiles();
        ASSERT_TRUE(IskaRunKilledAt(first));
        if (!IskaRunKilledAt(at)) {
            EXPECT_EQ(DocumentsByCustomer(), once);
            break;
        }
        ++killed;
        ui.shown.clear();
        gAutoMismachMode = 1;
        QPointer<frmAutoMismach> w = new frmAutoMismach;
        w->show();
        if (!ui.shown.isEmpty()) {
            EXPECT_TRUE(ui.shown.front().text.contains(QStringLiteral("נעצרה לפני שהושלמה")));
            w->findChild<QPushButton*>("cmdIshoor")->click();
            EXPECT_FALSE(w->findChild<QPushButton*>("cmdIshoor")->isEnabled()) << ui.lastText().toStdString();
        }
        OpenMismachIska();
        EXPECT_EQ(DocumentsByCustomer(), once);
        EXPECT_EQ(gMismachLineFile.count(), 3);
        EXPECT_FALSE(RunMark::HasUnfinished(IskaRunMarkPath()));
        delete w.data();
        if (HasFailure()) return;
    }
    EXPECT_GE(killed, 10);
}

// Types a text into a field key by key, as a user does: the field keeps
// what its length lets in.
void TypeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
    }
}

// The run's mark records the second document's number as item 1's place.
bool SecondDocumentBegun() {
    RunMark mark(IskaRunMarkPath());
    const std::optional<RunState> s = mark.unfinished();
    return s && s->segments.back().item == 1 && s->segments.back().place == 101;
}

// The window of run 1 typed by `typed` and clicked with one call on the
// files its documents are written to (headers, lines, movements, the save
// journal) failing once, as the first call at which the click stops with one
// document made (with `secondBegun`, once the run recorded the second
// document's number); nullptr when none does. The kind's files are fresh
// before each click.
frmAutoMismach* StoppedAfterOneDocument(const std::function<frmAutoMismach*()>& typed, bool secondBegun = false) {
    const CountedCallHooks kept = CountedCalls();
    KeptCountedCalls keep;
    const QByteArray folder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    for (long k = 1; k < 500; ++k) {
        FreshIskaFiles();
        frmAutoMismach* w = typed();
        gTnaFile.close();
        gWatchedFolder = folder;
        OpenFileTna();
        CountedCalls().mayFail = [](const char* path) {
            const QByteArray p(path);
            return p.endsWith(".hir") || p.endsWith(".him") || p.endsWith(".tna") || p.endsWith(".sav");
        };
        gFailErrno = EIO;
        gReadsMayFail = false;
        gFailSteps = 0;
        gFailed = false;
        gFailAt = k;
        w->findChild<QPushButton*>("cmdIshoor")->click();
        gFailAt = 0;
        CountedCalls() = kept;
        gWatchedFolder.clear();
        OpenMismachIska();
        if (w->findChild<QPushButton*>("cmdIshoor")->isEnabled() && gMismachHeadFile.count() == 1 &&
            (!secondBegun || SecondDocumentBegun()))
            return w;
        w->close();
        delete w;
    }
    return nullptr;
}

// The movements of tna for each customer, and their dates.
std::map<int, int> MovementsByCustomer(QStringList* dates = nullptr) {
    std::map<int, int> by;
    for (std::int32_t n = 1; n <= gTnaFile.count(); ++n) {
        RecTna t;
        gTnaFile.read(n, t);
        if (IsEmptyMovement(t)) continue;
        ++by[t.Customer];
        if (dates) *dates << t.Date.str();
    }
    return by;
}

// A run stopped after its first document, whose 'for' text the header does
// not hold as typed (40 of the 46 characters typed, one of them outside the
// documents' code page): the document is made by the number the run took
// for it, and the second click, or the window opened again, bills each
// customer once.
TEST_F(Auto, AStoppedRunsDocumentIsMadeByItsNumberWhateverItsHeaderHolds) {
    gToday = QStringLiteral("15072024");
    const std::map<int, int> once = {{customer(117), 1}, {customer(117), 1}, {customer(117), 1}};
    const QString typedFor = QStringLiteral("דמי ניהול ★ לחודש יולי 2024 לפי התעריף המוסכם לכולם");
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "the window opened again" : "the same window");
        QPointer<frmAutoMismach> w = StoppedAfterOneDocument([&typedFor] {
            frmAutoMismach* t = TypedRun(1);
            TypeInto(t->findChild<QLineEdit*>("txtAvur"), typedFor);
            return t;
        });
        ASSERT_NE(w, nullptr);
        const QString kept = w->findChild<QLineEdit*>("txtAvur")->text();
        EXPECT_EQ(kept, typedFor.left(40));
        RecMismachHead h;
        gMismachHeadFile.read(1, h);
        ASSERT_NE(h.ForText1.trimmed(), kept.trimmed()) << "the header holds the text in its code page";
        if (reopened) {
            w->close();
            delete w.data();
            ui.shown.clear();
            gAutoMismachMode = 1;
            w = new frmAutoMismach;
            w->show();
            ASSERT_FALSE(ui.shown.isEmpty());
            const QString told = ui.shown.front().text;
            EXPECT_TRUE(told.contains(QStringLiteral("הופקו 1 חשבונות עסקה:\r\nלקוח ") + QString::number(h.Customer) +
                                      QStringLiteral(" לקוח - חשבון עסקה מספר 100")))
                << told.toStdString();
            EXPECT_EQ(w->findChild<QLineEdit*>("txtAvur")->text(), kept) << "the run's own choices";
        }
        ui.shown.clear();
        w->findChild<QPushButton*>("cmdIshoor")->click();
        EXPECT_FALSE(w->findChild<QPushButton*>("cmdIshoor")->isEnabled()) << ui.lastText().toStdString();
        EXPECT_EQ(DocumentsByCustomer(), once);
        EXPECT_EQ(gMismachLineFile.count(), 3);
        EXPECT_EQ(MovementsByCustomer(), once);
        EXPECT_FALSE(RunMark::HasUnfinished(IskaRunMarkPath()));
        w->close();
        delete w.data();
    }
}

// A run stopped before its second document was made (a call failing once in
// its save, or its station killed there), and a transaction account typed in
// the issuing window in between, which takes the number the run had taken
// for that document: the run's click (in its window, or in the window
// opened again) still bills the customer whose document was not made, and
// no other twice.
TEST_F(Auto, ANumberTheStoppedRunTookAndAnotherSaveTookAfterItIsNoDocumentOfTheRun) {
    gToday = QStringLiteral("15072024");
    const std::int32_t a = customer(117), b = customer(117), c = customer(117);
    RecLkh withNumber = record(a);
    withNumber.dealerNumber.set(WithCheckDigit(QStringLiteral("51234567")));
    gLkhFile.write(a, withNumber);
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "its station killed" : "a call failing");
        QPointer<frmAutoMismach> w;
        if (!killed) {
            w = StoppedAfterOneDocument([] { return TypedRun(1); }, true);
            ASSERT_NE(w, nullptr);
        } else {
            long at = 1;
            for (;; ++at) {
                ASSERT_LT(at, 1000) << "no kill in the second document's save";
                FreshIskaFiles();
                ASSERT_TRUE(IskaRunKilledAt(at));
                if (gMismachHeadFile.count() == 1 && SecondDocumentBegun()) break;
            }
        }

        // Customer a, billed once more by hand for something else.
        open(kMismachIska);
        choose(a);
        child<QLineEdit>("txtAvur1")->setText(QStringLiteral("תיקון"));
        VsGrid* g = window->linesGrid();
        const auto cell = [g](const char* key, const QString& text) {
            g->setTextMatrix(2, g->ColIndex(QString::fromLatin1(key)), text);
        };
        cell("kodhachnasa", QStringLiteral("5"));
        cell("kodpm", QStringLiteral("3"));
        cell("koteretpm", QStringLiteral("דמי ניהול"));
        cell("pratim", QStringLiteral("תיקון"));
        cell("schoomlelomam", QStringLiteral("100"));
        cell("schoomkollelmam", QStringLiteral("117"));
        ui.answer(kMsgNo);  // no print
        window->cmdShmor_Click();
        ASSERT_EQ(window->savedNumber(), 101) << ui.lastText().toStdString();
        window->close();

        ui.shown.clear();
        if (killed) {
            gAutoMismachMode = 1;
            w = new frmAutoMismach;
            w->show();
            ASSERT_FALSE(ui.shown.isEmpty());
            const QString told = ui.shown.front().text;
            EXPECT_TRUE(told.contains(QStringLiteral("לא הופקו חשבונות עסקה ללקוחות:\r\nלקוח ") + QString::number(b)))
                << told.toStdString();
            ui.shown.clear();
        }
        w->findChild<QPushButton*>("cmdIshoor")->click();
        EXPECT_FALSE(w->findChild<QPushButton*>("cmdIshoor")->isEnabled()) << ui.lastText().toStdString();
        OpenMismachIska();
        EXPECT_EQ(DocumentsByCustomer(), (std::map<int, int>{{a, 2}, {b, 1}, {c, 1}}));
        EXPECT_EQ(gMismachHeadFile.count(), 4);
        EXPECT_FALSE(RunMark::HasUnfinished(IskaRunMarkPath()));
        w->close();
        delete w.data();
    }
}

// Two windows told the same stopped run, the second's click finishing it:
// the first's click makes no new run with the stopped run's choices, and
// says that the run's documents were all made.
TEST_F(Auto, AStoppedRunFinishedInAnotherWindowIsNotMadeAgain) {
    gToday = QStringLiteral("15072024");
    const std::map<int, int> once = {{customer(117), 1}, {customer(117), 1}, {customer(117), 1}};
    QPointer<frmAutoMismach> stopped = StoppedAfterOneDocument([] { return TypedRun(1); });
    ASSERT_NE(stopped, nullptr);
    stopped->close();
    delete stopped.data();
    ui.shown.clear();
    gAutoMismachMode = 1;
    QPointer<frmAutoMismach> first = new frmAutoMismach;
    first->show();
    QPointer<frmAutoMismach> second = new frmAutoMismach;
    second->show();
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_TRUE(ui.shown.back().text.contains(QStringLiteral("נעצרה לפני שהושלמה")));
    second->findChild<QPushButton*>("cmdIshoor")->click();
    EXPECT_EQ(DocumentsByCustomer(), once);

    ui.shown.clear();
    first->findChild<QPushButton*>("cmdIshoor")->click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא נותרו חשבונות עסקה להפקה\r\nכל חשבונות העסקה של ההפקה הופקו"));
    EXPECT_FALSE(first->findChild<QPushButton*>("cmdIshoor")->isEnabled());
    OpenMismachIska();
    EXPECT_EQ(DocumentsByCustomer(), once);
    for (frmAutoMismach* w : {first.data(), second.data()}) {
        w->close();
        delete w;
    }
}

// A run stopped on one day and finished by the window opened on a later day
// (the next morning, and over the year's end into the next tax year's first
// day while the file is still in the run's year): its documents and their
// movements take the run's day, and each customer is billed once.
TEST_F(Auto, AStoppedRunFinishedOnALaterDayTakesTheRunsDay) {
    const struct {
        const char* stopped;
        const char* finished;
        const char* year;
    } days[] = {{"15072024", "16072024", "2024"}, {"31122024", "01012025", "2024"}};
    const std::map<int, int> once = {{customer(117), 1}, {customer(117), 1}, {customer(117), 1}};
    for (const auto& d : days) {
        SCOPED_TRACE(d.finished);
        gToday = QString::fromLatin1(d.stopped);
        gShnatMas = QString::fromLatin1(d.year);
        QPointer<frmAutoMismach> w = StoppedAfterOneDocument([] { return TypedRun(1); });
        ASSERT_NE(w, nullptr);
        w->close();
        delete w.data();

        // The program started on the next day, the window opened as the user opens it.
        gToday = QString::fromLatin1(d.finished);
        ui.shown.clear();
        gAutoMismachMode = 1;
        w = new frmAutoMismach;
        w->show();
        ASSERT_FALSE(ui.shown.isEmpty());
        EXPECT_TRUE(ui.shown.front().text.contains(QStringLiteral("נעצרה לפני שהושלמה")));
        ui.shown.clear();
        w->findChild<QPushButton*>("cmdIshoor")->click();
        EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("הופקו 2 חשבונות עסקה"))) << ui.lastText().toStdString();
        EXPECT_FALSE(w->findChild<QPushButton*>("cmdIshoor")->isEnabled());
        OpenMismachIska();
        EXPECT_EQ(DocumentsByCustomer(), once);
        for (std::int32_t n = 1; n <= gMismachHeadFile.count(); ++n) {
            RecMismachHead h;
            gMismachHeadFile.read(n, h);
            EXPECT_EQ(h.Date.str(), QString::fromLatin1(d.stopped)) << "document " << h.Number;
        }
        QStringList dates;
        EXPECT_EQ(MovementsByCustomer(&dates), once);
        EXPECT_EQ(dates, QStringList(3, QString::fromLatin1(d.stopped)));
        w->close();
        delete w.data();
    }
}

// Only the last write of the run's mark failing, the one that closes it (its
// record, or its flush): every document was made and the run is told so;
// the window opened again is free, and its run of the next month is made.
TEST_F(Auto, ARunWhoseMarkAloneWasNotClosedIsWhole) {
    const std::map<int, int> once = {{customer(117), 1}, {customer(117), 1}, {customer(117), 1}};
    const CountedCallHooks kept = CountedCalls();
    KeptCountedCalls keep;
    const QByteArray folder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    for (const bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "its flush" : "its record");
        gToday = QStringLiteral("15072024");
        // The writes (or flushes) of the mark in a whole run, counted; the last of them fails.
        long calls = 0;
        for (const long failAt : {0L, -1L}) {
            FreshIskaFiles();
            ui.shown.clear();
            printed.clear();
            frmAutoMismach* w = TypedRun(1);
            gTnaFile.close();
            gWatchedFolder = folder;
            OpenFileTna();
            static bool gMarkCall = false;
            static long gMarkCalls = 0;
            gMarkCalls = 0;
            const long at = failAt == 0 ? 0 : calls;
            CountedCalls().seen = [flush](const char* call, const char* path, const char*) {
                const bool isFlush = std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0;
                gMarkCall = flush && isFlush && QByteArray(path).endsWith(".run");
                gMarkCalls += gMarkCall;
            };
            CountedCalls().written = [flush](const char* path) {
                gMarkCall = !flush && QByteArray(path).endsWith(".run");
                gMarkCalls += gMarkCall;
            };
            CountedCalls().mayFail = [at](const char*) { return std::exchange(gMarkCall, false) && gMarkCalls == at; };
            gFailErrno = EIO;
            gReadsMayFail = false;
            gFailSteps = 0;
            gFailed = false;
            gFailAt = at > 0 ? 1 : 0;
            w->findChild<QPushButton*>("cmdIshoor")->click();
            gFailAt = 0;
            const bool failed = gFailed;
            CountedCalls() = kept;
            gWatchedFolder.clear();
            if (failAt == 0) {
                calls = gMarkCalls;
                ASSERT_GT(calls, 3);
                w->close();
                delete w;
                continue;
            }
            ASSERT_TRUE(failed);
            EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("הופקו 3 חשבונות עסקה"))) << ui.lastText().toStdString();
            EXPECT_FALSE(w->findChild<QPushButton*>("cmdIshoor")->isEnabled());
            OpenMismachIska();
            EXPECT_EQ(DocumentsByCustomer(), once);
            w->close();
            delete w;
        }

        // The window opened again tells nothing and takes the next month's run.
        ui.shown.clear();
        gAutoMismachMode = 1;
        QPointer<frmAutoMismach> w = new frmAutoMismach;
        w->show();
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
        EXPECT_TRUE(w->findChild<QLineEdit*>("txtAvur")->isEnabled());
        EXPECT_FALSE(RunMark::HasUnfinished(IskaRunMarkPath()));
        w->close();
        delete w.data();
        gToday = QStringLiteral("15082024");
        w = TypedRun(1);
        w->findChild<QPushButton*>("cmdIshoor")->click();
        EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("הופקו 3 חשבונות עסקה\r\nממספר 103 עד מספר 105")))
            << ui.lastText().toStdString();
        OpenMismachIska();
        EXPECT_EQ(gMismachHeadFile.count(), 6);
        w->close();
        delete w.data();
    }
}

// Run 2's marks on the temporary receipts whose cheques it redeemed are
// flushed before the run is told done: their flush failing once is told as
// the marking not finished, and the next click finishes it.
TEST_F(Auto, TheTemporaryReceiptsClosedByRunTwoAreOnTheDiskBeforeItIsToldDone) {
    gToday = QStringLiteral("15072024");
    const std::int32_t c = customer(0);
    Cheques::receipt(c, 70, {"10072024"});
    Cheques::receipt(c, 71, {"12072024"});
    frmAutoMismach* w = TypedRun(2);
    auto* ishoor = w->findChild<QPushButton*>("cmdIshoor");
    const CountedCallHooks kept = CountedCalls();
    KeptCountedCalls keep;
    gKdrFile.close();
    gWatchedFolder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    static bool gKdrFlush = false;
    CountedCalls().seen = [](const char* call, const char* path, const char*) {
        gKdrFlush = (std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0) &&
                    QByteArray(path).endsWith(".kdr");
    };
    CountedCalls().mayFail = [](const char*) { return std::exchange(gKdrFlush, false); };
    gFailErrno = EIO;
    gReadsMayFail = false;
    gFailSteps = 0;
    gFailed = false;
    gFailAt = 1;
    ui.shown.clear();
    ishoor->click();
    gFailAt = 0;
    const bool failed = gFailed;
    CountedCalls() = kept;
    gWatchedFolder.clear();
    ASSERT_TRUE(failed) << "the marks are flushed";
    ASSERT_FALSE(ui.shown.isEmpty());
    const QString told = ui.shown.front().text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("ארעה שגיאה בסימון הקבלות הזמניות שנפרעו"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("הופקו 2 חשבוניות מס/קבלה"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("סימון הקבלות הזמניות שכל שיקיהן נפרעו לא הושלם")));
    EXPECT_TRUE(ishoor->isEnabled());

    // The next click writes the marks again and flushes them.
    static int gKdrWrites = 0, gKdrFlushes = 0;
    gKdrWrites = gKdrFlushes = 0;
    gKdrFile.close();
    gWatchedFolder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    CountedCalls().written = [](const char* path) { gKdrWrites += QByteArray(path).endsWith(".kdr"); };
    CountedCalls().seen = [](const char* call, const char* path, const char*) {
        gKdrFlushes += (std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0) &&
                       QByteArray(path).endsWith(".kdr");
    };
    ui.shown.clear();
    ishoor->click();
    CountedCalls() = kept;
    gWatchedFolder.clear();
    EXPECT_FALSE(ishoor->isEnabled()) << ui.lastText().toStdString();
    EXPECT_GE(gKdrWrites, 2);
    EXPECT_GE(gKdrFlushes, 1);
    EXPECT_EQ(gMismachHeadFile.count(), 2) << "no cheque redeemed twice";
    RecordFile kdr;
    kdr.open(gMismachPath + "kdr", 1024);
    for (std::int32_t n = 1; n <= kdr.count(); ++n) {
        RecKabalaHead h;
        kdr.read(n, h);
        EXPECT_EQ(h.Closed.str(), "1") << "temporary receipt " << n;
    }
    w->close();
}

// A run mark that cannot be read is named with its repair at the click: No
// makes nothing; Yes gives the mark up and makes the run typed.
TEST_F(Auto, ARunMarkThatCannotBeReadIsNamedWithItsRepair) {
    gToday = QStringLiteral("15072024");
    const std::int32_t c = customer(117);
    {
        QFile f(HostPath(IskaRunMarkPath()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
    }
    frmAutoMismach* w = TypedRun(1);
    ui.shown.clear();
    auto* ishoor = w->findChild<QPushButton*>("cmdIshoor");
    ishoor->click();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אינו קריא"))) << ui.lastText().toStdString();
    EXPECT_EQ(gMismachHeadFile.count(), 0);
    ui.answer(kMsgYes);
    ishoor->click();
    EXPECT_EQ(DocumentsByCustomer(), (std::map<int, int>{{c, 1}}));
    EXPECT_FALSE(RunMark::HasUnfinished(IskaRunMarkPath()));
    w->close();
}

// The short-details list opened by a click shows its items, at each click;
// only leaving it for another field without a choice asks for one.
TEST_F(Auto, TheShortDetailsListOpensAndIsCheckedOnlyWhenLeft) {
    gAutoMismachMode = 1;
    auto* w = new frmAutoMismach;
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    auto* pratim = w->findChild<QComboBox*>("cboPratimMekuzarim");
    pratim->setFocus();
    QApplication::processEvents();
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        pratim->showPopup();
        QApplication::processEvents();
        EXPECT_TRUE(pratim->view()->isVisible());
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
        pratim->hidePopup();
        QApplication::processEvents();
    }
    pratim->setFocus();
    QApplication::processEvents();
    w->findChild<QLineEdit*>("txtShoora")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("נא בחר קוד פרטים מקוצרים"));
    w->close();
}

// The run checks at its click that the business file and year are those it
// was opened in, and that the kind has its first number.
TEST_F(Auto, TheRunWritesOnlyIntoTheFileAndYearItWasOpenedIn) {
    customer(117);
    frmAutoMismach* w = TypedRun(1);
    const QString a = gMismachPath;
    UseBusinessFile(QStringLiteral("0002"), 2024);
    CloseSharedFiles();
    w->findChild<QPushButton*>("cmdIshoor")->click();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("חלון זה נפתח בתיק או בשנת מס אחרים"))) << ui.lastText().toStdString();
    EXPECT_FALSE(FileHasData(gMismachPath + "hir")) << "nothing made in the other file";
    UseBusinessFile(QStringLiteral("0001"), 2023);
    w->findChild<QPushButton*>("cmdIshoor")->click();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("חלון זה נפתח בתיק או בשנת מס אחרים")));
    EXPECT_TRUE(printed.isEmpty());

    // Back in the file and year of the window, whose first number was taken away meanwhile.
    UseBusinessFile(QStringLiteral("0001"), 2024);
    ASSERT_EQ(gMismachPath, a);
    {
        RecordFile hms;
        hms.open(gMismachPath + "hms", 1024);
        RecHms none{};
        hms.write(1, none);
    }
    w->findChild<QPushButton*>("cmdIshoor")->click();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא קבעת מספר ראשון למסמך מסוג חשבון עסקה")));
    OpenMismachIska();
    EXPECT_EQ(gMismachHeadFile.count(), 0);
    w->close();
}

// ---- The year opening --------------------------------------------------------------------

// The message before the opening names the change of the rate by the table
// of the years' rates, in the years of a change only.
TEST(VatConversion, TheMessageNamesTheYearsChange) {
    const struct {
        int year;
        const char* lines;  // the two lines of the rates; empty: no message
    } years[] = {
        {2013, "אם התוכנה תזהה מע'מ בשיעור 16% אזי תהפוך אותו ל 17%\r\n"
               "אם התוכנה תזהה מע'מ בשיעור 10.67% או 10.66% אזי תהפוך אותו ל 11.33%"},
        {2014, "אם התוכנה תזהה מע'מ בשיעור 17% אזי תהפוך אותו ל 18%\r\n"
               "אם התוכנה תזהה מע'מ בשיעור 11.33% אזי תהפוך אותו ל 12%"},
        {2016, "אם התוכנה תזהה מע'מ בשיעור 18% אזי תהפוך אותו ל 17%\r\n"
               "אם התוכנה תזהה מע'מ בשיעור 12% אזי תהפוך אותו ל 11.33%"},
        {2025, "אם התוכנה תזהה מע'מ בשיעור 17% אזי תהפוך אותו ל 18%\r\n"
               "אם התוכנה תזהה מע'מ בשיעור 11.33% אזי תהפוך אותו ל 12%"},
        {2015, ""}, {2024, ""}, {2026, ""},
    };
    for (const auto& y : years) {
        SCOPED_TRACE(y.year);
        const QString message = VatConversionMessage(y.year);
        if (!*y.lines) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
            continue;
        }
        EXPECT_TRUE(message.contains(QStringLiteral("משנת ") + QString::number(y.year - 1) + QStringLiteral(" לשנת ") +
                                     QString::number(y.year)));
        EXPECT_TRUE(message.contains(QString::fromUtf8(y.lines))) << message.toStdString();
    }
}

class YearOpening : public ::testing::Test {
protected:
    YearOpening() : file(QStringLiteral("0001"), 2025) {
        SetInteractionHandler(&ui);
        gShnatMasNum = 2025;
        gShnatMas = "2025";
        gShnatMasPrev = "2024";
        BuildPathPrefixes();
        gHafakaOn = true;
        gFirstNumbers.fill(0);
        gRecKll = RecKll{};
    }
    ~YearOpening() override {
        SetInteractionHandler(nullptr);
    }

    // Last year: 60 transaction accounts numbered from 1, two lines each,
    // closed but for number 40 and later ones; an index with VAT rates;
    // a customer with debits of 1,000 and credits of 400.
    void lastYear() {
        WriteIncomeCodes(gMismachPathPrev);
        RecordFile hms;
        hms.open(gMismachPathPrev + "hms", 1024);
        RecHms one{};
        one.firstNumber = 1;
        hms.write(1, one);
        RecordFile hir, him;
        hir.open(gMismachPathPrev + "hir", 1024);
        him.open(gMismachPathPrev + "him", 1024);
        for (int n = 1; n <= 60; ++n) {
            RecMismachHead h{};
            h.Customer = 1;
            h.Number = n;
            h.FirstLine = him.count() + 1;
            h.Closed.set(n == 40 || n > 45 ? "0" : "1");
            hir.append(h);
            for (int i = 0; i < 2; ++i) {
                RecMismachLine l{};
                l.Number = n;
                l.SumGross = n;
                him.append(l);
            }
        }
        RecordFile ind;
        ind.open(gIndPathPrev + "ind", int(sizeof(RecInd)));
        for (float rate : {17.0f, 11.33f, 8.5f}) {
            RecInd r{};
            r.type.set("1");
            r.key.set(QString::number(rate));
            r.vatRate = rate;
            ind.append(r);
        }
        RecordFile lkh;
        lkh.open(gIndPathPrev + "lkh", int(sizeof(RecLkh)));
        RecLkh c = Account("K1", QStringLiteral("כהן"), 5);
        c.chainHead = 7;
        c.balance = 55;
        lkh.append(c);
        RecordFile klt;
        klt.open(gIndPathPrev + "klt", int(sizeof(RecKlt)));
        for (auto [mark, amount] : {std::pair{"ח", 1000.0}, {"ז", 400.0}}) {
            RecKlt k{};
            k.misparlk = 1;
            k.dbcr.set(QString::fromUtf8(mark));
            k.schoomkollelmam = amount;
            k.misparindex = 1;
            k.date.set("01062024");
            klt.append(k);
        }
        RecordFile tna;
        tna.open(gMismachPathPrev + "tna", 512);
        RecTna open{};
        open.SourceKind = kTnaKabala;  // a receipt's cheque
        open.PaymentType = kPaymentCheque;
        open.Amount = 30;
        open.KupaClosed.set("0");
        tna.append(open);
        RecTna closed = open;
        closed.KupaClosed.set("1");
        tna.append(closed);
    }

    BusinessFile file;
    ScriptedInteraction ui;
};

TEST_F(YearOpening, CarriesOpenTransactionAccountsBalancesAndRates) {
    lastYear();
    QStringList captions;
    const YearOpeningRun run = RunYearOpening([&](const QString& c) { captions << c; });
    ASSERT_EQ(run.outcome, YearOpeningRun::Outcome::Ran);
    EXPECT_TRUE(run.failed.isEmpty()) << run.failed.join(", ").toStdString();
    EXPECT_EQ(captions.size(), 7) << "no cash box to carry, no caption of it: " << captions.join(", ").toStdString();
    EXPECT_EQ(captions[1], QStringLiteral("מעתיק הגדרות שנתיות למסמכים משנה קודמת"));

    RecordFile hir, him;
    hir.open(gMismachPath + "hir", 1024);
    him.open(gMismachPath + "him", 1024);
    ASSERT_EQ(hir.count(), 21) << "headers 40 to 60";
    ASSERT_EQ(him.count(), 42);
    RecMismachHead h;
    hir.read(1, h);
    EXPECT_EQ(h.Number, 40);
    EXPECT_EQ(h.FirstLine, 1);
    hir.read(21, h);
    EXPECT_EQ(h.Number, 60);
    EXPECT_EQ(h.FirstLine, 41);
    RecMismachLine l;
    him.read(42, l);
    EXPECT_EQ(l.Number, 60);
    OpenFileHms();
    EXPECT_EQ(gFirstNumbers[0], 40) << "the next transaction account is 61";

    OpenFileInd();
    ASSERT_GE(gIndCount, 3);
    const float expected[] = {18, 12, 9};
    for (int n = 1; n <= 3; ++n) {
        gIndFile.read(n, gRecInd);
        EXPECT_FLOAT_EQ(gRecInd.vatRate, expected[n - 1]);
    }
    EXPECT_TRUE(ui.shown.front().text.contains(QStringLiteral("לשנת 2025")));

    OpenFileKlt();
    bool found = false;
    for (std::int32_t n = 1; n <= gKltCount; ++n) {
        gKltFile.read(n, gRecKlt);
        if (gRecKlt.misparlk != 1) continue;
        found = true;
        EXPECT_EQ(gRecKlt.dbcr.str(), QStringLiteral("ח"));
        EXPECT_DOUBLE_EQ(gRecKlt.schoomkollelmam, 600);
        EXPECT_EQ(gRecKlt.misparindex, gSysAccYpSchar);
        EXPECT_EQ(gRecKlt.pratim.trimmed(), QStringLiteral("י.פ. שכט 01/01/25"));
        EXPECT_EQ(gRecKlt.date.str(), "01012025");
        EXPECT_EQ(gRecKlt.chodesh, 1);
    }
    EXPECT_TRUE(found);
    OpenFileTna();
    EXPECT_EQ(gTnaFile.count(), 1) << "the open cash-box amount only";
    OpenFileLkh();
    RecLkh c;
    gLkhFile.read(1, c);
    EXPECT_EQ(c.chainHead, 0);
    EXPECT_DOUBLE_EQ(c.balance, 0);

    // The year holds its opening now: a second one is refused.
    EXPECT_TRUE(YearAlreadyOpened());
}

// Last year's index opened into 2025 takes the year's rates by the rule of
// every conversion (the full rate, two thirds of it, a rate below them
// rescaled, none), and the year is marked as holding them, so that the
// year's check does not convert them again.
TEST_F(YearOpening, LastYearsIndexTakesTheYearsRatesAndTheYearIsMarked) {
    lastYear();
    {
        QFile::remove(HostPath(gIndPathPrev + "ind"));
        RecordFile ind;
        ind.open(gIndPathPrev + "ind", int(sizeof(RecInd)));
        for (float rate : {17.0f, 11.333333f, 4.25f, 0.0f}) {
            RecInd r{};
            r.type.set("1");
            r.key.set(QString::number(rate));
            r.vatRate = rate;
            ind.append(r);
        }
    }
    ASSERT_FALSE(IndexVatConverted());
    const YearOpeningRun run = RunYearOpening();
    ASSERT_TRUE(run.failed.isEmpty()) << run.failed.join(", ").toStdString();
    OpenFileInd();
    const float expected[] = {18, 12, 4.5f, 0};
    for (int n = 1; n <= 4; ++n) {
        gIndFile.read(n, gRecInd);
        EXPECT_NEAR(gRecInd.vatRate, expected[n - 1], 1e-4) << "account " << n;
    }
    EXPECT_TRUE(IndexVatConverted());
}

// Without last year's index the year keeps its own, whose rates are the
// year's already: nothing of it is converted, the year is not marked (its
// check stays to be run), and no conversion is announced.
TEST_F(YearOpening, TheYearsOwnIndexWithoutLastYearsKeepsItsRates) {
    lastYear();
    QFile::remove(HostPath(gIndPathPrev + "ind"));
    const float rates[] = {18, 12, 4.5f, 0};
    {
        RecordFile ind;
        ind.open(gIndPath + "ind", int(sizeof(RecInd)));
        for (float rate : rates) {
            RecInd r{};
            r.type.set("1");
            r.key.set(QString::number(rate));
            r.vatRate = rate;
            ind.append(r);
        }
    }
    const YearOpeningRun run = RunYearOpening();
    ASSERT_EQ(run.outcome, YearOpeningRun::Outcome::Ran);
    ASSERT_TRUE(run.failed.isEmpty()) << run.failed.join(", ").toStdString();
    OpenFileInd();
    ASSERT_GE(gIndCount, 4);
    for (int n = 1; n <= 4; ++n) {
        gIndFile.read(n, gRecInd);
        EXPECT_FLOAT_EQ(gRecInd.vatRate, rates[n - 1]) << "account " << n;
    }
    EXPECT_FALSE(IndexVatConverted());
    for (const MsgBoxRequest& box : ui.shown)
        EXPECT_FALSE(box.text.contains(QStringLiteral("לאחר העתקת אינדכס"))) << box.text.toStdString();
}

// The cash box's part of the last step has a caption of its own, shown only
// when last year leaves cash to carry.
TEST_F(YearOpening, TheCashBoxCarriedIsCaptionedAsItIsCopied) {
    lastYear();
    const QString cashCaption = QStringLiteral("מעתיק סכומי קופה פתוחים משנה קודמת");
    {
        RecordFile ind;
        ind.open(gIndPathPrev + "ind", int(sizeof(RecInd)));
        RecInd kupa{};
        kupa.type.set("6");
        kupa.key.set(QStringLiteral("קופה"));
        ind.append(kupa);  // account 4, this year's too
        RecordFile klt;
        klt.open(gIndPathPrev + "klt", int(sizeof(RecKlt)));
        RecKlt k{};
        k.misparindex = 4;
        k.schoomkollelmam = 250;
        k.date.set("30122024");
        klt.append(k);
    }
    QStringList captions;
    ASSERT_TRUE(RunYearOpening([&](const QString& c) { captions << c; }).failed.isEmpty());
    ASSERT_EQ(captions.size(), 8) << captions.join(", ").toStdString();
    EXPECT_EQ(captions[6], QStringLiteral("מעתיק משנה קודמת יתרות לקוחות,ספקים וכו'"));
    EXPECT_EQ(captions[7], cashCaption);
    OpenFileKlt();
    bool cash = false;
    for (std::int32_t n = 1; n <= gKltCount; ++n) {
        gKltFile.read(n, gRecKlt);
        if (gRecKlt.misparindex == gSysAccKupa && gRecKlt.misparlk == 0) cash = gRecKlt.schoomkollelmam == 250;
    }
    EXPECT_TRUE(cash);
}

TEST_F(YearOpening, TheCustomersBalanceInTheNewYearIsItsOpeningBalance) {
    lastYear();
    ASSERT_TRUE(RunYearOpening().failed.isEmpty());
    OpenFileKlt();
    OpenFileMam();
    OpenFileLkh();
    OpenFileTna();
    EXPECT_DOUBLE_EQ(CustomerBalance(1), 600);
    // The opening lines made permanent and chained by a card's update: the
    // chains hold them, the balance in the record stays 0.
    gMamFile.read(1, gRecMam);
    gRecMam.special44() = gKltCount + 1;
    gMamFile.write(1, gRecMam);
    UpdateFirstDraftRecord();
    RecalcItrotLK();
    RecLkh c;
    gLkhFile.read(1, c);
    ASSERT_GT(c.chainHead, 0);
    EXPECT_DOUBLE_EQ(c.balance, 0);
    EXPECT_DOUBLE_EQ(CustomerBalance(1), 600);

    // A tax invoice/receipt whose line repays it, paid by cheque.
    RecTna line{};
    line.SourceKind = kTnaHeshKab;
    line.Customer = 1;
    line.Amount = 600;
    line.IncomeCode = 1;
    line.Transferred.set("0");
    line.PaysIska.set("1");
    gTnaFile.append(line);
    RecTna cheque = line;
    cheque.SourceKind = kTnaHeshKabPayment;
    cheque.PaysIska.set("0");
    cheque.RedeemsKbz.set("0");
    gTnaFile.append(cheque);
    EXPECT_DOUBLE_EQ(CustomerBalance(1), 0);
    gTnaFile.close();
}

// Last year's temporary-receipt, deposit and client-expense balances open
// the year each with one line of its amount, on the side of its sign (a
// credit balance on the credit side, a debit one on the debit side); a
// balance that comes to nothing, or to less than the tolerance, opens none.
TEST_F(YearOpening, EachOpenBalanceOfACustomerOpensTheYearOnTheSideOfItsSign) {
    lastYear();
    struct Case {
        const char* balance;
        std::vector<std::pair<const char*, double>> lines;  // last year's, on each account
        const char* mark;                                   // of its opening line; nullptr: none
        double amount;
    };
    const Case cases[] = {
        {"credit 500", {{"ז", 500}}, "ז", 500},
        {"debit 300", {{"ח", 300}}, "ח", -300},
        {"net zero", {{"ח", 200}, {"ז", 200}}, nullptr, 0},
        {"0.5", {{"ז", 0.5}}, nullptr, 0},
    };
    struct Kind {
        const char* key;
        const char* label;
        const std::int32_t* account;  // this year's, found by its key
    };
    const Kind kinds[] = {{"קזמנית", "י.פ. ק.זמנית ", &gSysAccKzmanit},
                          {"פקדון", "י.פ. פקדון ", &gSysAccPikadon},
                          {"ה.לקוח", "י.פ. הוצאות לקוח ", &gSysAccHotzLakoach}};
    {
        RecordFile ind, lkh, klt;
        ind.open(gIndPathPrev + "ind", int(sizeof(RecInd)));
        lkh.open(gIndPathPrev + "lkh", int(sizeof(RecLkh)));
        klt.open(gIndPathPrev + "klt", int(sizeof(RecKlt)));
        for (const Kind& kind : kinds) {
            RecInd account{};
            account.type.set("6");
            account.key.set(QString::fromUtf8(kind.key));
            const std::int32_t number = ind.append(account);
            for (std::size_t i = 0; i < std::size(cases); ++i)
                for (const auto& [mark, amount] : cases[i].lines) {
                    RecKlt k{};
                    k.misparlk = std::int16_t(i + 2);
                    k.dbcr.set(QString::fromUtf8(mark));
                    k.schoomkollelmam = amount;
                    k.misparindex = std::int16_t(number);
                    k.date.set("01062024");
                    klt.append(k);
                }
        }
        for (const Case& c : cases) lkh.append(Account(QStringLiteral("K"), QString::fromUtf8(c.balance), 5));
    }
    ASSERT_TRUE(RunYearOpening().failed.isEmpty());

    OpenFileKlt();
    std::map<std::pair<std::int32_t, QString>, std::vector<RecKlt>> opened;  // by customer and label
    for (std::int32_t n = 1; n <= gKltCount; ++n) {
        gKltFile.read(n, gRecKlt);
        if (gRecKlt.misparlk >= 2)
            opened[{gRecKlt.misparlk, gRecKlt.pratim.trimmed().chopped(8)}].push_back(gRecKlt);
    }
    for (const Kind& kind : kinds) {
        const QString label = QString::fromUtf8(kind.label);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(kind.key) + ", " + c.balance);
            const auto it = opened.find({std::int32_t(i + 2), label});
            if (!c.mark) {
                EXPECT_TRUE(it == opened.end()) << "an opening line";
                continue;
            }
            ASSERT_TRUE(it != opened.end()) << "no opening line";
            ASSERT_EQ(it->second.size(), 1u);
            const RecKlt& r = it->second.front();
            EXPECT_EQ(r.dbcr.str(), QString::fromUtf8(c.mark));
            EXPECT_DOUBLE_EQ(r.schoomkollelmam, c.amount);
            EXPECT_EQ(r.pratim.trimmed(), label + QStringLiteral("01/01/25"));
            EXPECT_GT(*kind.account, 0);
            EXPECT_EQ(r.misparindex, *kind.account);
        }
    }
    EXPECT_EQ(opened.size(), 6u) << "two balances of each kind open the year, nothing else";
}

TEST_F(YearOpening, AFirstYearCarriesNothingAndAFailedStepIsNamed) {
    EXPECT_FALSE(YearAlreadyOpened());
    // The year's document settings cannot be read or written: a folder stands
    // in their place, so what the year holds cannot be noted and the run
    // stops at its beginning, before anything is written.
    ASSERT_TRUE(QDir().mkpath(HostPath(gMismachPath + "hms")));
    const QStringList failed = RunYearOpening().failed;
    EXPECT_EQ(failed, QStringList{QStringLiteral("רישום תחילת פתיחת השנה")});
    EXPECT_FALSE(FileHasData(gMismachPath + "hir"));
    EXPECT_FALSE(YearAlreadyOpened());
}

TEST_F(YearOpening, TheWindowRefusesASecondOpeningAndReportsTheResult) {
    RecordingMainWindow main;
    lastYear();
    gShanaOpening = true;
    auto* w = new frmPtihatShanaH;
    w->cmdIshoor_Click();
    const auto told = [this](const QString& text) {
        for (const MsgBoxRequest& r : ui.shown)
            if (r.text.contains(text)) return true;
        return false;
    };
    EXPECT_TRUE(told(QStringLiteral("פתיחת שנת 2025 בוצעה")));
    for (const MsgBoxRequest& r : ui.shown)
        if (r.text == QStringLiteral("פתיחת שנת 2025 בוצעה")) EXPECT_EQ(r.icon, MsgIcon::None) << "no warning sign";
    // The shipped clip is put in the data root: no word of a missing animation.
    EXPECT_FALSE(told(QStringLiteral("חסר קובץ אנימציה")));
    EXPECT_TRUE(FileHasData(gRoot + QStringLiteral("filecopy.avi")));
    EXPECT_FALSE(gShanaOpening);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    CloseSharedFiles();
    gShanaOpening = true;
    auto* again = new frmPtihatShanaH;
    again->cmdIshoor_Click();
    EXPECT_TRUE(told(QStringLiteral("שנת המס 2025 כבר נפתחה בהפקת מסמכים")));
    RecordFile hir;
    hir.open(gMismachPath + "hir", 1024);
    EXPECT_EQ(hir.count(), 21) << "nothing carried twice";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
