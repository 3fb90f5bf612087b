// The month's automatic run of transaction accounts made after a whole-file
// backup, then the backup restored through the window: the run's documents
// go with the restore, and the month run again bills each customer once,
// under the numbers the first run took.
#include <gtest/gtest.h>

#include <cstring>

#include <QDir>

#include "../issuing/HafakaFixture.h"
#include "backup/BackupFiles.h"
#include "backup/frmGibKemwin_Zip.h"
#include "issuing/mdlAutoMismach.h"
#include "issuing/mdlMismachim.h"
#include "shared/docprintlink.h"
#include "shared/mdlZip.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"
#include "support/ScriptedDialogs.h"

using namespace kem;
using namespace kem::test;

namespace {

const QString kArchive = QStringLiteral("C:\\save\\0001_KEM.zip");

// Income code 5 ("הכנסות", with VAT) and the short details 3.
void WriteIncomeCodes() {
    RecordFile kdd;
    kdd.open(gMismachPath + "kdd", 1024);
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

struct AutoRunRestore : HafakaFixture {
    AutoRunRestore() {
        WriteIncomeCodes();
        gKddFile.open(gMismachPath + "kdd", 1024);
        RecordFile hms;
        hms.open(gMismachPath + "hms", 1024);
        RecHms r{};
        r.firstNumber = gFirstNumbers[std::size_t(kMismachIska - 1)];
        hms.write(kMismachIska, r);
        gVatRate[0] = gVatRate[1] = 17;
        SetMismachPrintHandler([](const MismachPrintRequest&) {});
    }
    ~AutoRunRestore() override { SetMismachPrintHandler({}); }

    std::int32_t customer(int tariff) {
        RecLkh r = Account("K", QStringLiteral("לקוח"), 5, 0);
        r.tariff = tariff;
        r.town.set(QStringLiteral("חיפה"));
        return add(r);
    }
    static AutoRunInput input() {
        AutoRunInput in;
        in.forText = QStringLiteral("דמי ניהול");
        in.incomeCode = 5;
        in.pratimCode = 3;
        in.pratimTitle = QStringLiteral("דמי ניהול");
        in.details = QStringLiteral("חודש מאי");
        return in;
    }
    // The customers of the transaction accounts in the year's headers.
    static QList<int> Billed() {
        OpenMismachIska();
        QList<int> out;
        for (std::int32_t n = 1; n <= gMismachHeadFile.count(); ++n) {
            RecMismachHead h;
            gMismachHeadFile.read(n, h);
            out << h.Customer;
        }
        return out;
    }
};

} // namespace

TEST_F(AutoRunRestore, TheMonthRunAgainAfterTheRestoreBillsEachCustomerOnce) {
    const std::int32_t a = customer(117), b = customer(117), c = customer(234);
    // The whole-file backup, before the month's run.
    QString rootHost = HostPath(QStringLiteral("C:\\kem_win\\"));
    while (rootHost.endsWith(u'/')) rootHost.chop(1);
    QDir().mkpath(HostPath(QStringLiteral("C:\\save")));
    ASSERT_TRUE(ZipFileList(rootHost, BackupItems(1, rootHost, QStringLiteral("0001"), 2024), HostPath(kArchive)));

    AutoRunResult run = RunIskaByTariff(input());
    ASSERT_EQ(run.outcome, AutoRunResult::Made);
    ASSERT_EQ(run.first, 100);
    ASSERT_EQ(run.last, 102);
    ASSERT_EQ(Billed(), (QList<int>{a, b, c}));

    {
        ScriptedDialogs dialogs;
        dialogs.answerOpen(kArchive);
        ScriptedInteraction restoring;
        restoring.answering = YesToTheRestoreQuestion;
        frmGibKemwin_Zip w;
        w.RunRestore(3);
        ASSERT_EQ(restoring.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
        SetInteractionHandler(&ui);
    }
    // The station works in the restored file again.
    OpenFileLkh();
    OpenFileTna();
    gKddFile.open(gMismachPath + "kdd", 1024);
    EXPECT_TRUE(Billed().isEmpty()) << "the run's documents stayed beside the restored files";

    run = RunIskaByTariff(input());
    ASSERT_EQ(run.outcome, AutoRunResult::Made);
    EXPECT_EQ(run.first, 100);
    EXPECT_EQ(run.last, 102);
    EXPECT_EQ(Billed(), (QList<int>{a, b, c})) << "each customer billed once";
}
