#include "collections/iska.h"
#include "collections/markrun.h"

#include <algorithm>
#include <unordered_map>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

QString Slashed(const QString& d) { return d.mid(0, 2) + QChar('/') + d.mid(2, 2) + QChar('/') + d.mid(4, 4); }
QString Key(const QString& d) { return d.mid(4, 4) + d.mid(2, 2) + d.mid(0, 2); }
bool Marked(const FixedText<1>& f) { return f.at(0) == QChar('1'); }

// A line as the list showed it: paid in full or not, with `open` to pay.
auto LineAsListed(bool paid, double open) {
    return [paid, open](const RecMismachLine& r) {
        return Marked(r.Paid) == paid && !AmountReachesTolerance(r.SumGross - r.PaidSoFar - open);
    };
}

} // namespace

std::vector<IskaRow> ReadIskaRows(int mode) {
    std::vector<IskaRow> rows;
    OpenFileLkh();
    OpenFileHir();
    OpenFileHim();
    const bool closedList = mode == 4;
    std::unordered_map<int, std::pair<QString, int>> customers;
    RecordScanner scan(gHirFile, 1, gHirCount);
    while (const RecMismachHead* h = scan.nextAs<RecMismachHead>()) {
        if (h->Customer < 1 || h->Customer > gLkhCount) continue;
        if (Marked(h->Closed) != closedList) continue;
        auto it = customers.find(h->Customer);
        if (it == customers.end()) {
            RecLkh lkh;
            gLkhFile.read(h->Customer, lkh);
            it = customers.emplace(h->Customer, std::make_pair(lkh.name.trimmed(), int(lkh.cut))).first;
        }
        IskaRow head;
        head.header = true;
        head.date = Slashed(h->Date.str());
        head.dateKey = Key(h->Date.str());
        head.details = h->ForText1.trimmed();
        head.avur = head.details;
        head.customer = h->Customer;
        head.name = it->second.first;
        head.cut = it->second.second;
        head.head = scan.number();
        head.line = h->FirstLine;
        const std::size_t headAt = rows.size();
        rows.push_back(head);
        const std::int32_t first = h->FirstLine;
        if (first < 1 || first > gHimCount) continue;
        RecMismachLine l{};
        gHimFile.read(first, l);
        const std::int32_t number = l.Number;
        rows[headAt].number = number;
        for (std::int32_t n = first; n <= gHimCount; ++n) {
            gHimFile.read(n, l);
            if (l.Number != number) break;
            if (Marked(l.Paid) != closedList) continue;
            IskaRow r = head;
            r.header = false;
            r.number = number;
            r.details = l.Details.trimmed();
            r.amount = l.SumGross;
            r.open = l.SumGross - l.PaidSoFar;
            r.line = n;
            r.incomeCode = l.IncomeCode;
            r.pratimCode = l.PratimCode;
            r.pratimTitle = l.PratimTitle.trimmed();
            rows[headAt].amount += r.amount;
            rows[headAt].open += r.open;
            rows[headAt].hasLines = true;
            rows.push_back(r);
        }
    }
    return rows;
}

void PayIskaLine(std::int32_t line, double paid, double listedOpen, MarkRun* run) {
    RecMismachLine l{};
    MarkListedRecord(run, gHimFile, line, l, LineAsListed(false, listedOpen), [paid](RecMismachLine& r) {
        r.PaidSoFar += paid;
        if (!AmountReachesTolerance(r.PaidSoFar - r.SumGross)) r.Paid.set(QStringLiteral("1"));
    });
}

void SetIskaClosed(std::int32_t head, bool closed, MarkRun* run) {
    RecMismachHead h{};
    MarkListedRecord(
        run, gHirFile, head, h, [closed](const RecMismachHead& r) { return Marked(r.Closed) != closed; },
        [closed](RecMismachHead& r) { r.Closed.set(closed ? QStringLiteral("1") : QStringLiteral("0")); });
}

void ReopenIskaLine(std::int32_t line, double listedOpen, MarkRun* run) {
    RecMismachLine l{};
    MarkListedRecord(run, gHimFile, line, l, LineAsListed(true, listedOpen), [](RecMismachLine& r) {
        r.PaidSoFar = 0;
        r.Paid.set(QStringLiteral("0"));
    });
}

IskaRedeemers::IskaRedeemers() {
    const QString path = gMismachPath + QStringLiteral("hhm");
    if (!FileExists(path)) return;
    RecordFile hhm;
    if (hhm.tryOpen(path, int(sizeof(RecMismachLine)), RecordFile::Access::ReadOnly) != 0) return;
    RecordScanner scan(hhm, 1, hhm.count());
    while (const RecMismachLine* l = scan.nextAs<RecMismachLine>()) {
        // Copies: the packed fields lie at any address.
        const std::int32_t line = l->PaidIskaLine, doc = l->Number;
        if (line > 0) paid_.emplace_back(line, doc);
    }
}

std::int32_t IskaRedeemers::of(std::int32_t himLine) const {
    for (const auto& [line, doc] : paid_)
        if (line == himLine) return doc > 0 ? doc : -1;
    return 0;
}

std::int32_t IskaRedeemers::ofAccount(std::int32_t head) const {
    if (paid_.empty()) return 0;
    RecMismachHead h{};
    gHirFile.read(head, h);
    const std::int32_t count = gHimFile.count();
    if (h.FirstLine < 1 || h.FirstLine > count) return 0;
    RecMismachLine l{};
    gHimFile.read(h.FirstLine, l);
    const std::int32_t number = l.Number;
    for (std::int32_t n = h.FirstLine; n <= count; ++n) {
        gHimFile.read(n, l);
        if (l.Number != number) break;
        if (const std::int32_t doc = of(n)) return doc;
    }
    return 0;
}

} // namespace kem
