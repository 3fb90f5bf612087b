// Journal lines typed on accounts of every kind reach the uniform-structure
// file whole: each line's amount on its own account beside its VAT, each
// account named by a line with its account record, as the export's printed
// balances read them.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QGroupBox>
#include <QMap>

#include "UniformLayout.h"
#include "exports/UniformExport.h"
#include "exports/UniformFormat.h"
#include "journal/JournalFixture.h"
#include "platform/VbKeys.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/sysaccounts.h"
#include "support/Spool.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr int kAssets = 3;     // "300", fixed assets (type 3)
constexpr int kSundry = 9;     // "שונות", sundry receipts (type 4)

struct KindsFixture : JournalFixture {
    KindsFixture() : JournalFixture(2025) {
        std::memset(&gRecHkm, ' ', sizeof gRecHkm);
        gRecHkm.ShamHevra.set(QStringLiteral("מסגרייה"));
        gRecHkm.OsekMorshe.set(QStringLiteral("514713288"));
        gRecHkm.KodSoogEsek.set(QStringLiteral("0"));
        book.drive().writeFile(gRoot + QStringLiteral("publisher.ini"),
                               "[General]\r\nSoftwareRegistrationNumber=2468\r\nManufacturerVatNumber=512345679\r\n"
                               "ManufacturerName=Maker Ltd\r\n");
        w = new frmTakTash;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Load();
        w->lstHodeshKlitaClick(5);   // June
        w->show();
    }
    ~KindsFixture() {
        gDirty = false;
        delete w;
    }
    // A line typed on an account, its amount with VAT ended by Enter; an
    // allocation number asked for is not given.
    void typeLine(const QString& code, const QString& details, const QString& amount) {
        const int row = w->lastRow();
        TypeInto(w->grid(), row, w->col(kJcYom), QStringLiteral("30"));
        TypeInto(w->grid(), row, w->col(kJcKod), code);
        TypeInto(w->grid(), row, w->col(kJcPratim), details);
        TypeInto(w->grid(), row, w->col(kJcAsmachta), QStringLiteral("12"));
        w->grid()->Select(row, w->col(kJcSchoomKollelMam));
        w->grid()->EditCell();
        w->grid()->setEditText(amount);
        int key = kKeyReturn;
        w->KeyPressEditJournal(w->col(kJcSchoomKollelMam), key);
        if (!w->hakzaaFrame()->isHidden()) w->cmdBitulMisparHakzaaClick();
    }
    frmTakTash* w = nullptr;
};

QStringList Records(const QByteArray& data, const char* code) {
    QStringList out;
    for (const QString& l : FromCp1255(data).split(QStringLiteral("\r\n")))
        if (l.startsWith(QLatin1String(code))) out << l;
    return out;
}

qint64 Agorot(const QString& field) { return (field[0] == u'-' ? -1 : 1) * field.mid(1).toLongLong(); }

} // namespace

TEST(UniformJournalKinds, EveryLineGoesIntoTheFileWithItsVatOnItsOwnAccount) {
    KindsFixture f;
    f.typeLine(QStringLiteral("שונות"), QStringLiteral("תמורה ממכירת ציוד"), QStringLiteral("94400"));
    f.typeLine(QStringLiteral("300"), QStringLiteral("מכונת כיפוף"), QStringLiteral("11800"));
    ASSERT_EQ(gKltFile.count(), 2) << f.ui.lastText().toStdString();
    const RecKlt sale = f.klt(1), purchase = f.klt(2);
    ASSERT_EQ(sale.misparindex, kSundry);
    ASSERT_EQ(purchase.misparindex, kAssets);
    EXPECT_DOUBLE_EQ(sale.schoomkollelmam, 94400);
    EXPECT_DOUBLE_EQ(sale.schoommam, 14400);
    EXPECT_DOUBLE_EQ(purchase.schoommam, 1800);

    LoadIndexTypes();
    FindSystemIndexAccounts();
    const ExportTotals totals = LoadExportTotals();
    UniformRun run;
    const UniformResult r = RunFullExport(totals, run, QDateTime(QDate(2026, 1, 7), QTime(9, 5)));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray data = f.book.drive().readFile(r.folder + QStringLiteral("\\BKMVDATA.TXT"));

    // Each movement: its amount without VAT on its own account, then its VAT.
    const QStringList b100 = Records(data, "B100");
    ASSERT_EQ(b100.size(), 4);
    const struct {
        const char* account;
        const char* side;
        qint64 agorot;
    } expected[] = {
        {"שונות", "2", 8000000}, {"מעמ עס", "2", 1440000}, {"300", "1", 1000000}, {"מעמ תש", "1", 180000},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(UniformFieldText(b100[i], 1364).trimmed(), QString::fromUtf8(expected[i].account));
        EXPECT_EQ(UniformFieldText(b100[i], 1366), QString::fromLatin1(expected[i].side));
        EXPECT_EQ(Agorot(UniformFieldText(b100[i], 1368)), expected[i].agorot);
        EXPECT_TRUE(UniformRecordProblems(b100[i]).isEmpty()) << UniformRecordProblems(b100[i]).join(u'|').toStdString();
    }
    EXPECT_EQ(UniformFieldText(b100[0], 1353), UniformFieldText(b100[1], 1353)) << "one movement";

    // Every account a line names has its record, whose totals are its lines.
    QMap<QString, qint64> debit, credit;
    for (const QString& b : b100)
        (UniformFieldText(b, 1366) == QStringLiteral("2") ? credit : debit)[UniformFieldText(b, 1364).trimmed()] +=
            Agorot(UniformFieldText(b, 1368));
    QMap<QString, QString> tbCode;
    for (const QString& b : Records(data, "B110")) {
        const QString key = UniformFieldText(b, 1403).trimmed();
        tbCode[key] = UniformFieldText(b, 1406).trimmed();
        EXPECT_EQ(Agorot(UniformFieldText(b, 1415)), debit.value(key)) << key.toStdString();
        EXPECT_EQ(Agorot(UniformFieldText(b, 1416)), credit.value(key)) << key.toStdString();
    }
    for (const QString& key : debit.keys() + credit.keys())
        EXPECT_TRUE(tbCode.contains(key)) << "no account record for " << key.toStdString();
    EXPECT_EQ(tbCode.value(QStringLiteral("שונות")), QStringLiteral("הכנסות שונות"));
    EXPECT_EQ(tbCode.value(QStringLiteral("300")), QStringLiteral("רכישות רכוש קבוע"));

    // The printed balances read the same amount on the same account.
    PrintUniformReports(run, r);
    QStringList texts;
    for (const RecPrintItem& it : SpoolItems())
        if (IsSpoolText(it)) texts << it.Text.trimmed();
    EXPECT_TRUE(texts.contains(QStringLiteral("חשבון שונות")));
    EXPECT_TRUE(texts.contains(QStringLiteral("80,000.00"))) << texts.join(u'|').toStdString();
}
