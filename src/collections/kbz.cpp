#include "collections/kbz.h"
#include "collections/markrun.h"

#include <unordered_map>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

QString Slashed(const QString& d) { return d.mid(0, 2) + QChar('/') + d.mid(2, 2) + QChar('/') + d.mid(4, 4); }
QString Key(const QString& d) { return d.mid(4, 4) + d.mid(2, 2) + d.mid(0, 2); }
bool Settled(const RecKabalaLine& l) { return l.Redeemed.at(0) == QChar('1'); }

std::int32_t KbzFirstNumber() {
    OpenFileHms();
    gHmsFile.read(kMismachKbz, gRecHms);
    gFirstMismachNumber = gRecHms.firstNumber;
    return gRecHms.firstNumber;
}

} // namespace

bool KbzLineListed(const RecKabalaLine& l, int mode, std::int32_t first, std::int32_t kdrCount, std::int32_t lkhCount) {
    if (l.Customer < 1 || l.Customer > lkhCount) return false;
    if (mode == kFollowDetail || mode == kFollowSettle) {
        if (Settled(l) || l.Amount == 0) return false;
    } else if (mode == kFollowReopen) {
        if (!Settled(l)) return false;
    } else {
        return false;
    }
    const std::int64_t head = std::int64_t(l.Number) - first + 1;
    return head > 0 && l.Number >= 1 && std::int64_t(l.Number) <= std::int64_t(kdrCount) + first - 1;
}

KbzRow MakeKbzRow(const RecKabalaLine& l, const RecKabalaHead& h, std::int32_t head, std::int32_t line,
                  const QString& name) {
    KbzRow r;
    const QString date = h.Date.str();
    r.date = Slashed(date);
    r.dateKey = Key(date);
    r.number = l.Number;
    r.customer = l.Customer;
    const bool cash = l.PaymentType == kPaymentCash || l.Cheque.at(0) == QChar('*');
    if (cash)
        r.payWord = QStringLiteral("מזומנים");
    else if (l.PaymentType == kPaymentCreditCard)
        r.payWord = QStringLiteral("כ. אשראי");
    else if (l.PaymentType == kPaymentPromissoryNote)
        r.payWord = QStringLiteral("שטר");
    else
        r.payWord = QStringLiteral("המחאה");
    if (!cash && l.PaymentType == kPaymentCreditCard) {
        switch (l.Bank) {
        case 1: r.bank = QStringLiteral("ישראכרט"); break;
        case 2: r.bank = QStringLiteral("ויזה כאל"); break;
        case 3: r.bank = QStringLiteral("דיינרס"); break;
        case 4: r.bank = QStringLiteral("א.אקספרס"); break;
        case 6: r.bank = QStringLiteral("לאומי כרד"); break;
        default: break;
        }
    } else {
        r.bank = QString::number(l.Bank);
    }
    r.branch = QString::number(l.Branch);
    r.account = l.Account.trimmed();
    r.cheque = l.Cheque.trimmed();
    const QString due = l.DueDate.str();
    r.dueDate = Slashed(due);
    r.dueKey = cash ? QStringLiteral("1900") + date.mid(2, 2) + date.mid(0, 2) : Key(due);
    r.details = l.Details.trimmed();
    r.name = name;
    r.amount = l.Amount;
    r.settled = Settled(l);
    r.head = head;
    r.line = line;
    return r;
}

std::vector<KbzRow> ReadKbzRows(int mode) {
    std::vector<KbzRow> rows;
    OpenFileKdr();
    OpenFileKdm();
    OpenFileLkh();
    const std::int32_t first = KbzFirstNumber();
    std::unordered_map<int, QString> names;
    // In the list to settle, a receipt left open with none of its lines
    // open (a confirm stopped between its last line and the receipt's own
    // mark) shows its lines as the files hold them, settled: its confirm
    // marks the receipt redeemed.
    std::unordered_map<std::int32_t, bool> leftOpen;
    const auto inLeftOpenReceipt = [&](const RecKabalaLine& l) {
        if (mode != kFollowSettle || !Settled(l) || !KbzLineListed(l, kFollowReopen, first, gKdrCount, gLkhCount))
            return false;
        const std::int32_t head = l.Number - first + 1;
        if (const auto it = leftOpen.find(head); it != leftOpen.end()) return it->second;
        RecKabalaHead h{};
        gKdrFile.read(head, h);
        bool open = h.Closed.at(0) != QChar('1');
        const std::int32_t count = gKdmFile.count();
        for (std::int32_t n = h.FirstLine; open && h.FirstLine >= 1 && n <= count; ++n) {
            RecKabalaLine other{};
            gKdmFile.read(n, other);
            if (other.Number != l.Number) break;
            if (!Settled(other)) open = false;
        }
        return leftOpen.emplace(head, open).first->second;
    };
    RecordScanner scan(gKdmFile, 1, gKdmCount);
    while (const RecKabalaLine* l = scan.nextAs<RecKabalaLine>()) {
        if (!KbzLineListed(*l, mode, first, gKdrCount, gLkhCount) && !inLeftOpenReceipt(*l)) continue;
        const std::int32_t head = l->Number - first + 1;
        RecKabalaHead h{};
        gKdrFile.read(head, h);
        auto it = names.find(l->Customer);
        if (it == names.end()) {
            RecLkh lkh;
            gLkhFile.read(l->Customer, lkh);
            it = names.emplace(l->Customer, lkh.name.trimmed()).first;
        }
        rows.push_back(MakeKbzRow(*l, h, head, scan.number(), it->second));
    }
    return rows;
}

void SettleKbzLine(std::int32_t line, std::int32_t head, std::int32_t number, MarkRun* run) {
    // The line and its receipt's mark are put back together, or not at all.
    if (run) run->unit();
    RecKabalaLine l{};
    MarkRecord(run, gKdmFile, line, l, [](RecKabalaLine& r) { r.Redeemed.set(QStringLiteral("1")); });
    // Read as the run leaves them: the marks of earlier rows of the same
    // press count.
    const auto read = [run](RecordFile& file, std::int32_t n, auto& rec) {
        if (run)
            run->read(file, n, rec);
        else
            file.read(n, rec);
    };
    RecKabalaHead h{};
    read(gKdrFile, head, h);
    bool open = false;
    const std::int32_t count = gKdmFile.count();
    for (std::int32_t n = h.FirstLine; h.FirstLine >= 1 && n <= count; ++n) {
        read(gKdmFile, n, l);
        if (l.Number != number) break;
        if (!Settled(l)) {
            open = true;
            break;
        }
    }
    if (open) return;
    MarkRecord(run, gKdrFile, head, h, [](RecKabalaHead& r) { r.Closed.set(QStringLiteral("1")); });
}

void ReopenKbzLine(std::int32_t line, std::int32_t head, MarkRun* run) {
    // The receipt first: a reopening stopped between the two leaves an open
    // receipt with a settled line, which the lists show, never a closed
    // receipt with an open line, which the issuing window and the new year
    // pass over.
    if (run) run->unit();
    RecKabalaHead h{};
    MarkRecord(run, gKdrFile, head, h, [](RecKabalaHead& r) { r.Closed.set(QStringLiteral("0")); });
    RecKabalaLine l{};
    MarkRecord(run, gKdmFile, line, l, [](RecKabalaLine& r) { r.Redeemed.set(QStringLiteral("0")); });
}

KbzRedeemers::KbzRedeemers() {
    OpenFileTna();
    RecordScanner scan(gTnaFile, 1, gTnaFile.count());
    while (const RecTna* t = scan.nextAs<RecTna>()) {
        if (t->SourceKind != kTnaHeshKabPayment) continue;
        bool ok = false;
        const std::int32_t kbz = t->RefNumber.trimmed().toInt(&ok);
        if (!ok || kbz <= 0) continue;
        payments_.push_back({kbz, t->Cheque.trimmed(), t->DocNumber.trimmed().toInt()});
    }
}

std::int32_t KbzRedeemers::of(std::int32_t line) const {
    RecKabalaLine l{};
    gKdmFile.read(line, l);
    if (l.KbzNumber > 0) return l.KbzNumber;
    const QString cheque = l.Cheque.trimmed();
    for (const Payment& p : payments_)
        if (p.kbz == l.Number && p.cheque == cheque) return p.document > 0 ? p.document : -1;
    return 0;
}

} // namespace kem
