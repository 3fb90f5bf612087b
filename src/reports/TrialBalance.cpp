#include "reports/TrialBalance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include <QDate>

#include "platform/Controls.h"
#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "shared/ComputerDate.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {

const QString kVatSalesCode = QStringLiteral("מעמ עס");
const QString kVatInputsCode = QStringLiteral("מעמ תש");
const QString kRule = QString(14, QChar(0x2013));
// Rows of no class of the 17 gather in a section of their own.
constexpr int kUnclassedSection = -1;

// What the pass needs of every index account, read once.
struct IndInfo {
    int type = 0;
    QString code, name;
    bool creditCardCode = false; // code "ע אשראי"
};

QString GeneralText(double v) { return NumberText(v); }

// A text field without its blanks (and NUL bytes) at both ends, converted
// only as far as it reaches.
template <std::size_t N> QString Trimmed(const FixedText<N>& f) {
    std::size_t b = 0, e = N;
    while (b < e && (f.bytes[b] == ' ' || f.bytes[b] == 0)) ++b;
    while (e > b && (f.bytes[e - 1] == ' ' || f.bytes[e - 1] == 0)) --e;
    QString s = FromCp1255(QByteArrayView(f.bytes + b, qsizetype(e - b)));
    if (std::memchr(f.bytes + b, 0, e - b)) s.replace(QChar(0), QChar(' '));
    return s;
}

// "ddmmyyyy" as "dd/mm/yyyy", character by character.
QString SlashedDate(const QString& d) { return d.left(2) + QChar('/') + d.mid(2, 2) + QChar('/') + d.mid(4, 4); }

int IndClass(int type, std::int32_t account, QString& text) {
    int cls = 0;
    if (type == 1 || type == 4 || type == 5)
        cls = 1;
    else if (gSysAccKupa != 0 && account == gSysAccKupa)
        cls = 901;
    else
        cls = type;
    text = cls > 0 ? QString::number(cls) : QString();
    return cls;
}

class Pass {
public:
    Pass(const TrialBalanceOptions& o, TrialBalance& tb) : o_(o), tb_(tb) {}

    void run(ProgressBar* progress);

private:
    // Callers test o_.composition first: the texts cost more than the sums.
    void composition(const RecKlt& rec, std::int32_t number, const QString& key, const QString& other,
                     const QString& name, const QString& amount, const QString& vat, const QString& net) {
        tb_.composition.push_back({key, other, name, SlashedDate(rec.date.str()), QString::number(number),
                                   rec.asmachta.trimmed(), rec.dbcr.str(), amount, vat, net});
    }
    bool validCustomer(std::int32_t c) const { return c >= 1 && c <= gLkhCount; }
    // C1: the side mark moves the customer; another mark posts nothing.
    void postC1(const RecKlt& rec, std::int32_t number, const IndInfo& ind) {
        const std::int32_t c = rec.misparlk;
        if (!validCustomer(c)) return;
        const double a = std::fabs(rec.schoomkollelmam);
        if (IsDebitMark(rec.dbcr))
            post(rec, number, ind, c, a);
        else if (IsCreditMark(rec.dbcr))
            post(rec, number, ind, c, -a);
    }
    // C2: a credit mark lowers the customer, any other mark raises it.
    void postC2(const RecKlt& rec, std::int32_t number, const IndInfo& ind) {
        const std::int32_t c = rec.misparlk;
        if (!validCustomer(c)) return;
        const double a = std::fabs(rec.schoomkollelmam);
        post(rec, number, ind, c, IsCreditMark(rec.dbcr) ? -a : a);
    }
    void post(const RecKlt& rec, std::int32_t number, const IndInfo& ind, std::int32_t c, double v) {
        tb_.LkhBalance[std::size_t(c)] += v;
        if (o_.composition) composition(rec, number, QString::number(c), ind.code, lkhNames_[std::size_t(c)],
                                        GeneralText(v), QString(), QString());
    }

    const TrialBalanceOptions& o_;
    TrialBalance& tb_;
    std::vector<IndInfo> ind_;
    std::vector<QString> lkhNames_;
};

void Pass::run(ProgressBar* progress) {
    ind_.assign(std::size_t(std::max(gIndCount, 0)) + 1, {});
    {
        RecordScanner scan(gIndFile, 1, gIndCount);
        while (const RecInd* rec = scan.nextAs<RecInd>()) {
            IndInfo& i = ind_[std::size_t(scan.number())];
            const std::size_t n = std::size_t(scan.number());
            i.type = n < gIndTypes.size() ? gIndTypes[n] : 0;
            i.code = rec->key.trimmed();
            i.name = rec->name.trimmed();
            i.creditCardCode = i.code == QStringLiteral("ע אשראי");
        }
    }
    if (o_.composition) {
        lkhNames_.assign(std::size_t(std::max(gLkhCount, 0)) + 1, {});
        RecordScanner scan(gLkhFile, 1, gLkhCount);
        while (const RecLkh* rec = scan.nextAs<RecLkh>()) lkhNames_[std::size_t(scan.number())] = Trimmed(rec->name);
    }
    if (progress) {
        progress->setMin(0);
        progress->setMax(gKltCount);
    }

    RecordScanner scan(gKltFile, 1, gKltCount);
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        const std::int32_t number = scan.number();
        if (progress && (number & 0x3fff) == 0) progress->setValue(number);
        const int month = o_.byValueDate ? rec->date.str().mid(2, 2).trimmed().toInt() : rec->chodesh;
        if (month < o_.fromMonth || month > o_.toMonth) continue;
        const std::int32_t a = rec->misparindex;
        if (a < 1 || a > gIndCount) continue;
        if ((gSysAccIska != 0 && a == gSysAccIska) || (gSysAccHiuvHk != 0 && a == gSysAccHiuvHk)) continue;
        const IndInfo& ind = ind_[std::size_t(a)];
        const int t = ind.type;
        const double amount = rec->schoomkollelmam, vat = rec->schoommam;
        const bool counts = AmountExceedsTolerance(amount);
        const bool kupa = gSysAccKupa != 0 && a == gSysAccKupa;
        const bool kzmanit = gSysAccKzmanit != 0 && a == gSysAccKzmanit;
        // The built-in opening-balance account balances its customers
        // whether it carries type 6 (as it is created) or type 7.
        const bool opening = gSysAccYPtiha != 0 && a == gSysAccYPtiha && (t == 6 || t == 7);
        double& balance = tb_.IndBalance[std::size_t(a)];

        if (kzmanit) {
            postC1(*rec, number, ind);
        } else if (t == 1 || t == 4 || t == 5) {
            if (counts) {
                const bool entryTypeM = t == 4 && rec->soogreshooma.bytes[0] == 'M';
                if (!entryTypeM) balance -= amount - vat;
                tb_.VatOnSales -= vat;
                if (o_.composition) {
                    composition(*rec, number, kVatSalesCode, ind.code, QStringLiteral("מעמ עסקאות"), QString(),
                                GeneralText(vat), QString());
                    composition(*rec, number, ind.code, QString(), ind.name, GeneralText(amount), GeneralText(vat),
                                GeneralText(amount - vat));
                }
            }
        } else if (t == 6 && kupa) {
            balance += amount;
            if (o_.composition)
                composition(*rec, number, ind.code, QString(), ind.name, GeneralText(amount), GeneralText(vat),
                            GeneralText(amount - vat));
            postC1(*rec, number, ind);
        } else if (opening) {
            if (counts) {
                double v = amount;
                if (validCustomer(rec->misparlk)) {
                    if (IsDebitMark(rec->dbcr))
                        v = -std::fabs(amount);
                    else if (IsCreditMark(rec->dbcr))
                        v = std::fabs(amount);
                }
                balance += v;
                if (o_.composition)
                    composition(*rec, number, ind.code, QString::number(rec->misparlk), ind.name, GeneralText(v),
                                QString(), QString());
            }
        } else if (t == 2 || t == 3) {
            if (counts) {
                balance += amount - vat;
                tb_.VatOnInputs += vat;
                if (o_.composition) {
                    if (AmountExceedsTolerance(vat))
                        composition(*rec, number, kVatInputsCode, ind.code, QStringLiteral("מעמ תשומות"), QString(),
                                    GeneralText(vat), QString());
                    composition(*rec, number, ind.code, QString::number(rec->misparlk), ind.name,
                                GeneralText(amount), GeneralText(vat), GeneralText(amount - vat));
                }
            }
            postC1(*rec, number, ind);
        }
        // The customer of every other kind of account.
        if (!(t >= 1 && t <= 5) && !kupa && !kzmanit && !ind.creditCardCode) postC2(*rec, number, ind);
    }
}

class Writer {
public:
    explicit Writer(TrialBalance& tb) : tb_(tb) {}

    // The amount on its side by its sign alone, added to the grand totals.
    void place(TbRow& r, double v) {
        if (v > 0) {
            r.debit = v;
            r.onDebit = true;
            tb_.TotalDebit += v;
        } else {
            r.credit = std::fabs(v);
            r.onCredit = true;
            tb_.TotalCredit += r.credit;
        }
    }
    TbRow& account(std::vector<TbRow>& rows) {
        TbRow r;
        r.kind = TbRowKind::Account;
        r.serial = int(rows.size()) + 1;
        rows.push_back(r);
        return rows.back();
    }

private:
    TrialBalance& tb_;
};

TbRow RuleRow() {
    TbRow r;
    r.kind = TbRowKind::Rule;
    return r;
}

// The account rows sorted by class, each run of one class under its caption
// and above its totals and balance; one blank row after the last section.
std::vector<TbRow> Sectioned(std::vector<TbRow> accounts) {
    // The section of every row, found once.
    std::vector<std::pair<int, std::size_t>> order(accounts.size());
    for (std::size_t k = 0; k < accounts.size(); ++k) {
        const TbRow& r = accounts[k];
        const bool known = !r.classText.isEmpty() && !TrialBalanceSectionCaption(r.cls).isEmpty();
        order[k] = {known ? r.cls : kUnclassedSection, k};
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TbRow> out;
    out.reserve(accounts.size() + 6 * 18 + 1);
    std::size_t i = 0;
    while (i < order.size()) {
        const int s = order[i].first;
        TbRow caption;
        caption.kind = TbRowKind::Caption;
        caption.code = s == kUnclassedSection ? QStringLiteral("חשבונות ללא סיווג") : TrialBalanceSectionCaption(s);
        out.push_back(caption);
        double debit = 0, credit = 0;
        for (; i < order.size() && order[i].first == s; ++i) {
            TbRow& r = accounts[order[i].second];
            debit += r.debit;
            credit += r.credit;
            out.push_back(std::move(r));
        }
        out.push_back(RuleRow());
        TbRow total;
        total.kind = TbRowKind::SectionTotal;
        total.debit = debit;
        total.credit = credit;
        total.onDebit = total.onCredit = total.plainForm = true;
        out.push_back(total);
        out.push_back(RuleRow());
        TbRow balance;
        balance.kind = TbRowKind::Balance;
        balance.label = QStringLiteral("יתרה");
        // To the agora: sums of amounts carry no binary residue into the balance.
        const double d = RoundAmount2(debit - credit);
        balance.plainForm = true;
        if (d > 0) {
            balance.debit = d;
            balance.onDebit = true;
        } else {
            balance.credit = std::fabs(d);
            balance.onCredit = true;
        }
        out.push_back(balance);
    }
    if (!out.empty()) out.push_back(TbRow{});
    return out;
}

} // namespace

QString TbRow::cellText(bool on, double v, bool exportFormat) const {
    if (kind == TbRowKind::Rule) return kRule;
    if (!on) return {};
    if (exportFormat && !plainForm) return Format(v, QStringLiteral("###0.#0"));
    return GeneralText(v);
}

std::vector<const TbRow*> TrialBalance::accountRows() const {
    std::vector<const TbRow*> v;
    for (const TbRow& r : rows)
        if (r.kind == TbRowKind::Account) v.push_back(&r);
    return v;
}

QString TrialBalanceSectionCaption(int cls) {
    switch (cls) {
    case 1: return QStringLiteral("הכנסות");
    case 2: return QStringLiteral("הוצאות");
    case 3: return QStringLiteral("רכוש קבוע");
    case 6: return QStringLiteral("הכנסות אינפורמטיביות");
    case 7: return QStringLiteral("הוצאות אינפורמטיביות");
    case 8: return QStringLiteral("מס ערך מוסף");
    case 500: return QStringLiteral("לקוחות בגין שיקים דחויים וכרטיסי אשראי");
    case 501: return QStringLiteral("ספקים וזכאים שונים");
    case 901: return QStringLiteral("בנקים ומזומנים");
    case 951: return QStringLiteral("חברות כרטיסי אשראי");
    case 1002: return QStringLiteral("מוסדות");
    case 1004: return QStringLiteral("עובדים");
    case 1005: return QStringLiteral("בעלי מניות");
    case 1007: return QStringLiteral("חייבים וזכאים שונים");
    case 1008: return QStringLiteral("עתודות");
    case 1010: return QStringLiteral("הון עצמי");
    case 1016: return QStringLiteral("מס הכנסה חברה");
    default: return {};
    }
}

bool LkhTrialBalanceClass(const QString& code, int group, int& cls) {
    const QString c = code.trimmed();
    if (c == QStringLiteral("מעמ חוז") || c == QStringLiteral("מעמ עס")) {
        cls = 8;
        return true;
    }
    if (group < 0) return false;
    if (group <= 500) cls = 500;
    else if (group <= 900) cls = 501;
    else if (group <= 950) cls = 901;
    else if (group <= 999) cls = 951;
    else if (group == 1001 || group == 1003 || group == 1013) cls = 901;
    else if (group == 1002 || group == 1004 || group == 1005 || group == 1016) cls = group;
    else if (group == 1006) cls = 8;
    else if (group == 1008 || group == 1009) cls = 1008;
    else if (group == 1010 || group == 1011) cls = 1010;
    else if (group == 1014 || group == 1015) cls = 3;
    else cls = 1007; // 1007, 1012, 1000 and every group above 1016
    return true;
}

TrialBalance ComputeTrialBalance(const TrialBalanceOptions& o, ProgressBar* progress) {
    TrialBalance tb;
    tb.exportFormat = o.exportFormat;
    tb.IndBalance.assign(std::size_t(std::max(gIndCount, 0)) + 1, 0.0);
    tb.LkhBalance.assign(std::size_t(std::max(gLkhCount, 0)) + 1, 0.0);

    // The title, when the last journal record's entry month is a month.
    if (gKltCount > 0) {
        RecKlt last{};
        gKltFile.read(gKltCount, last);
        if (last.chodesh >= 1 && last.chodesh <= 12) {
            const QString from = o.fromMonthName.isEmpty() ? MonthName(o.fromMonth) : o.fromMonthName;
            const QString to = o.toMonthName.isEmpty() ? MonthName(o.toMonth) : o.toMonthName;
            const QString printed = QString(11, QChar(' ')) + QStringLiteral("תאריך הדפסה: ") +
                                    ComputerDate().toString(QStringLiteral("dd/MM/yyyy"));
            if (from != to)
                tb.title = QStringLiteral("מאזן בוחן מחודש ") + from + QStringLiteral(" ") + QStringLiteral("עד חודש ") +
                           to + QStringLiteral(" ") + QStringLiteral("לשנת ") + gShnatMas + printed;
            else
                tb.title = QStringLiteral("מאזן בוחן לחודש ") + from + QStringLiteral(" ") + gShnatMas + printed;
        }
    }

    Pass(o, tb).run(progress);

    // One row per account with a balance, the two VAT rows.
    Writer w(tb);
    std::vector<TbRow> accounts;
    accounts.reserve(std::size_t(std::max(gIndCount, 0) + std::max(gLkhCount, 0) + 2));
    // The texts of the classes, made once each.
    std::map<int, QString> classTexts;
    const auto classText = [&classTexts](int cls) -> const QString& {
        auto it = classTexts.find(cls);
        if (it == classTexts.end()) it = classTexts.emplace(cls, QString::number(cls)).first;
        return it->second;
    };
    {
        RecordScanner scan(gIndFile, 1, gIndCount);
        while (const RecInd* rec = scan.nextAs<RecInd>()) {
            const std::int32_t i = scan.number();
            const double v = tb.IndBalance[std::size_t(i)];
            if (!AmountExceedsTolerance(v)) continue;
            TbRow& r = w.account(accounts);
            r.indAccount = i;
            r.code = rec->key.trimmed();
            r.name = rec->name.trimmed();
            const QChar t = rec->type.at(0);
            r.cls = IndClass(t.isDigit() ? t.digitValue() : 0, i, r.classText);
            w.place(r, v);
        }
    }
    const auto vatRow = [&](double v, const QString& code, const QString& name) {
        if (!AmountReachesTolerance(v)) return;
        TbRow& r = w.account(accounts);
        r.code = code;
        r.name = name;
        r.cls = 8;
        r.classText = QStringLiteral("8");
        w.place(r, v);
    };
    vatRow(tb.VatOnSales, kVatSalesCode, QStringLiteral("מע\"מ עסקאות"));
    vatRow(tb.VatOnInputs, kVatInputsCode, QStringLiteral("מע\"מ תשומות"));
    {
        RecordScanner scan(gLkhFile, 1, gLkhCount);
        while (const RecLkh* rec = scan.nextAs<RecLkh>()) {
            const std::int32_t i = scan.number();
            const double v = tb.LkhBalance[std::size_t(i)];
            if (!AmountExceedsTolerance(v)) continue;
            TbRow& r = w.account(accounts);
            r.lkhAccount = i;
            r.code = Trimmed(rec->code);
            r.name = Trimmed(rec->name);
            if (LkhTrialBalanceClass(r.code, rec->group, r.cls)) r.classText = classText(r.cls);
            w.place(r, v);
        }
    }

    tb.rows = Sectioned(std::move(accounts));
    tb.rows.push_back(RuleRow());
    TbRow total;
    total.kind = TbRowKind::GrandTotal;
    total.label = QStringLiteral("סה\"כ");
    total.debit = tb.TotalDebit;
    total.credit = tb.TotalCredit;
    total.onDebit = total.onCredit = true;
    tb.rows.push_back(total);
    tb.rows.push_back(RuleRow());
    // Compared to the agora: the sums of many amounts differ in their last
    // binary digits while the books balance.
    if (std::llround(tb.TotalDebit * 100.0) != std::llround(tb.TotalCredit * 100.0)) {
        tb.HasDifference = true;
        tb.Difference = RoundAmount2(tb.TotalDebit - tb.TotalCredit);
        TbRow diff;
        diff.kind = TbRowKind::Difference;
        diff.label = QStringLiteral("הפרש");
        if (tb.Difference > 0) {
            diff.debit = tb.Difference;
            diff.onDebit = true;
        } else {
            diff.credit = std::fabs(tb.Difference);
            diff.onCredit = true;
        }
        tb.rows.push_back(diff);
    }
    return tb;
}

// ---- Export file ---------------------------------------------------------------

QString TrialBalanceExportName(const QString& taxYear) {
    return QStringLiteral("tilo") + taxYear + QStringLiteral(".rvk");
}

QStringList TrialBalanceExportLines(const TrialBalance& tb) {
    QStringList lines;
    for (const TbRow& r : tb.rows) {
        if (r.debit == 0 && r.credit == 0) continue;
        if (r.code.trimmed().isEmpty() || r.kind == TbRowKind::Caption) continue;
        const bool debit = r.debit != 0;
        QString agorot = Format(debit ? r.debit : r.credit, QStringLiteral("##0.#0")).trimmed();
        agorot.remove(agorot.size() - 3, 1);
        lines << QStringLiteral("000") + PadLeft(r.name.trimmed().left(30), 30) + PadLeft(r.code.trimmed().left(10), 10) +
                     SideMarkText(debit) + PadLeft(agorot, 15) +
                     QString(16, QChar(' ')) + QStringLiteral("0000");
    }
    return lines;
}

QByteArray TrialBalanceExportBytes(const TrialBalance& tb) {
    QByteArray bytes;
    for (const QString& line : TrialBalanceExportLines(tb)) bytes += ToCp1255(line) + QByteArrayLiteral("\r\n");
    return bytes;
}

} // namespace kem
