#include "benchdocs.h"

#include <cstring>
#include <vector>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/reclkh.h"

namespace kem::bench {
namespace {

template <class R> R Zeroed() {
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

void WriteInvoiceFiles(int documents, int customers, const QString& copies) {
    gRoot = QStringLiteral("C:\\kem_win\\");
    gTikNumber = gTikFolderNumber = QStringLiteral("0001");
    gTikStem = QStringLiteral("000124");
    BuildPathPrefixes();
    CreateFolder(TikFolder());

    RecordFile hms;
    hms.open(gMismachPath + QStringLiteral("hms"), 1024);
    RecHms h = Zeroed<RecHms>();
    h.firstNumber = 1;
    h.copies.set(copies);
    for (auto& l : h.remarks) l.clear();
    h.remarks[0].set(QStringLiteral("תודה שקניתם אצלנו"));
    hms.write(kMismachHesh, h);

    std::vector<RecLkh> lkh(static_cast<std::size_t>(customers), NewLkhRecord());
    for (int i = 0; i < customers; ++i) {
        lkh[std::size_t(i)].name.set(QStringLiteral("לקוח מספר %1").arg(i + 1));
        lkh[std::size_t(i)].code.set(QStringLiteral("K%1").arg(i + 1));
        lkh[std::size_t(i)].street.set(QStringLiteral("הרצל"));
        lkh[std::size_t(i)].town.set(QStringLiteral("תל אביב"));
        lkh[std::size_t(i)].dealerNumber.set(QStringLiteral("5123456%1").arg(i % 100, 2, 10, QChar('0')));
    }
    RecordFile lkhFile;
    lkhFile.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
    lkhFile.writeRecords(1, lkh.data(), customers);

    // Customers in a scattered order, so that an order by customer has work.
    std::vector<RecMismachHead> heads(static_cast<std::size_t>(documents));
    std::vector<RecMismachLine> lines;
    lines.reserve(std::size_t(documents) * 3);
    for (int d = 0; d < documents; ++d) {
        RecMismachHead& hd = heads[std::size_t(d)];
        hd = Zeroed<RecMismachHead>();
        hd.Customer = std::int16_t((d * 7) % customers + 1);
        hd.Number = d + 1;
        hd.Date.set(QStringLiteral("%1%2").arg(d % 28 + 1, 2, 10, QChar('0')).arg(QStringLiteral("032024")));
        hd.FirstLine = std::int32_t(lines.size()) + 1;
        hd.ForText1.set(QStringLiteral("שירותי ייעוץ לחודש מרץ"));
        hd.ForText2.clear();
        hd.Structure.set(QStringLiteral("0"));
        hd.PrintedOriginal.set(QStringLiteral("0"));
        hd.ExecCaseNo.clear();
        for (int k = 0; k < 3; ++k) {
            RecMismachLine l = Zeroed<RecMismachLine>();
            l.Customer = hd.Customer;
            l.Number = d + 1;
            l.IncomeCode = std::int16_t(k + 1);
            l.PratimCode = std::int16_t(k + 3);
            l.SumNet = 100.0 * (k + 1);
            l.SumGross = 117.0 * (k + 1);
            l.Details.set(QStringLiteral("פריט %1 של מסמך %2").arg(k + 1).arg(d + 1));
            lines.push_back(l);
        }
    }
    RecordFile head, line;
    head.open(gMismachPath + QStringLiteral("mr1"), 1024);
    line.open(gMismachPath + QStringLiteral("mm1"), 1024);
    head.writeRecords(1, heads.data(), documents);
    line.writeRecords(1, lines.data(), std::int32_t(lines.size()));

    std::vector<RecHkz> hkz(static_cast<std::size_t>(documents));
    for (int d = 0; d < documents; ++d) {
        RecHkz& r = hkz[std::size_t(d)];
        r = Zeroed<RecHkz>();
        r.invoiceNumber.set(QString::number(d + 1));
        r.totalText.clear();
        r.vatText.clear();
        r.allocation.set(d % 2 ? QString::number(900000000 + d) : QString());
        r.kind.clear();
        r.blank59.clear();
    }
    RecordFile hkzFile;
    hkzFile.open(gIndPath + QStringLiteral("hkz"), 384);
    hkzFile.writeRecords(1, hkz.data(), documents);
}

} // namespace

void PrepareInvoiceBook(int documents, int customers, const QString& copies) {
    WriteInvoiceFiles(documents, customers, copies);
    gMismachKind = kMismachHesh;
    OpenFileHms();
    gHmsFile.read(kMismachHesh, gRecHms);
    gFirstMismachNumber = gRecHms.firstNumber;
    OpenMismachHesh();
}

} // namespace kem::bench
