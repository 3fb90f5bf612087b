#include "issuing/mdlAutoMismach.h"

#include <algorithm>

#include <QDataStream>
#include <QIODevice>

#include "issuing/DocumentSave.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "shared/amounts.h"
#include "shared/docprintlink.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runmark.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

RecKdd Kdd(int n) {
    RecKdd r{};
    if (gKddFile.isOpen() && n >= 1 && n <= 99) gKddFile.read(n, r);
    return r;
}

RecMismachHead AutoHeader(std::int32_t customer, std::int32_t number, std::int32_t firstLine, const QString& forText,
                          const QString& today, bool filler) {
    RecMismachHead h{};
    h.Customer = std::int16_t(customer);
    h.Number = number;
    h.Date.set(today);
    h.FirstLine = firstLine;
    h.ForText1.set(forText);
    h.ForText2.clear();
    h.blank98.clear();
    h.blank103.clear();
    for (auto* f : {&h.blank104, &h.Structure, &h.PrintedOriginal, &h.Closed, &h.zero108}) f->set(QStringLiteral("0"));
    h.ExecCaseNo.clear();
    h.ExecOffice.set(QStringLiteral("00"));
    h.zero140.set(QStringLiteral("0"));
    h.TransactionType.set(QStringLiteral("1"));
    if (filler) h.blank142.clear();
    return h;
}

// The document line of a run and its movement.
void WriteLine(DocumentSave& save, const AutoRunInput& in, std::int32_t customer, double amount, double vat,
               std::int32_t record) {
    RecMismachLine l{};
    l.Customer = std::int16_t(customer);
    l.Number = save.number();
    l.IncomeCode = std::int16_t(in.incomeCode);
    l.PratimCode = std::int16_t(in.pratimCode);
    l.PratimTitle.set(in.pratimTitle);
    l.SumGross = amount;
    l.SumNet = amount - vat;
    l.Details.set(in.details);
    l.Paid.set(QStringLiteral("0"));
    l.blank122.clear();
    save.put(gMismachLineFile, record, &l);
    gRecMismachLine = l;
    gDocLakoach = customer;
    gCurKod = in.incomeCode;
    gPratimCode = in.pratimCode;
    gTnuaKoteretPm = in.pratimTitle;
    gTnuaText = in.details;
    gSchoomKollelMam = amount;
    gSchoomMam = vat;
    gSchoomLeloMam = amount - vat;
    gTnuaMisparLk = 0;
    gTnuaMismachNifra = QString(6, QLatin1Char(' '));
    AddTnuaMismach();
}

bool InCuts(const RecLkh& r, const AutoRunInput& in) { return r.cut >= in.fromCut && r.cut <= in.toCut; }

// A payment line of a temporary receipt that the run can take, and is open.
bool UsableKbzLine(const RecKabalaLine& l) {
    return l.Customer >= 1 && l.Customer <= gLkhCount && l.DueDate.trimmed().size() == 8 && l.Bank >= 0 &&
           l.Branch >= 0 && l.Amount >= 0;
}
bool OpenKbzLine(const RecKabalaLine& l) {
    return UsableKbzLine(l) && l.Redeemed.str() != QLatin1String("1") && AmountReachesTolerance(l.Amount);
}

void Track(AutoRunResult& r, std::int32_t number) {
    if (r.outcome != AutoRunResult::Made) {
        r.outcome = AutoRunResult::Made;
        r.first = number;
    }
    r.last = number;
    ++r.made;
}

void Stop(AutoRunResult& r, const FileError& e) {
    r.outcome = AutoRunResult::Stopped;
    r.error = e.number();
    r.errorPath = e.path();
}

bool Done(const AutoRunProgress& p, std::int32_t record) {
    return std::find(p.done.begin(), p.done.end(), record) != p.done.end();
}

// Marks redeemed every temporary receipt whose lines are all redeemed, and
// flushes the marks. `again` (a click after one whose marking stopped): the
// payment lines redeemed by the run's earlier clicks, whose receipts'
// marks are written and flushed again (a mark whose write or flush failed
// is not on the disk, whatever the file shows now).
void MarkRedeemedKbz(const std::vector<std::int32_t>* again = nullptr) {
    OpenFileKdr();
    OpenFileKdm();
    bool marked = false;
    for (std::int32_t h = 1; h <= gKdrCount; ++h) {
        RecKabalaHead head;
        gKdrFile.read(h, head);
        const bool closed = head.Closed.str() == QLatin1String("1");
        if ((closed && !again) || head.FirstLine <= 0) continue;
        RecKabalaLine line;
        bool all = true;
        bool ours = false;
        std::int32_t number = 0;
        for (std::int32_t m = head.FirstLine; m <= gKdmCount; ++m) {
            gKdmFile.read(m, line);
            if (m == head.FirstLine) number = line.Number;
            else if (line.Number != number) break;
            if (line.Redeemed.str() != QLatin1String("1")) {
                all = false;
                break;
            }
            if (again && std::find(again->begin(), again->end(), m) != again->end()) ours = true;
        }
        if (!all || (closed && !ours)) continue;
        // Only the mark is written, over the header as it stands now.
        UpdateRecord(gKdrFile, h, head, [](RecKabalaHead& r) { r.Closed.set(QStringLiteral("1")); });
        marked = true;
    }
    if (marked) gKdrFile.sync();
}

} // namespace

QStringList AutoIncomeCodeItems() {
    QStringList items{QStringLiteral("  נא בחר חשבון הכנסה")};
    for (int c = 1; c <= 97; ++c) {
        const RecKdd r = Kdd(c);
        if (!r.indKey.trimmed().isEmpty())
            items << PadZeros(QString::number(c), 2) + QStringLiteral(" ") + r.name.trimmed();
    }
    return items;
}

QStringList AutoPratimItems() {
    QStringList items{QStringLiteral("  נא בחר פרטים מקוצרים")};
    for (int c = 1; c <= 99; ++c) {
        const RecKdd r = Kdd(c);
        if (!r.shortDetails.trimmed().isEmpty())
            items << PadZeros(QString::number(c), 2) + QStringLiteral(" ") + r.shortDetails.trimmed();
    }
    return items;
}

int AutoItemCode(const QString& item) { return int(Val(item.left(2))); }

double AutoLineVat(const RecLkh& customer, int incomeCode, double amount) {
    if (customer.town.trimmed() == QStringLiteral("אילת")) return 0;
    if (Kdd(incomeCode).vatFlag.str() == QLatin1String("0")) return 0;
    const double rate = gVatRate[0];
    return amount * rate / (rate + 100);
}

AutoRunResult RunIskaByTariff(const AutoRunInput& in) {
    AutoRunProgress progress;
    return RunIskaByTariff(in, progress);
}

namespace {

constexpr const char* kIskaRunKind = "auto-iska";

// One document of run 1 as its mark records it.
struct IskaItem {
    std::int32_t customer = 0;
    double amount = 0, vat = 0;
    QString date;  // "ddmmyyyy"
    AutoRunInput in;
};

QByteArray EncodeIskaItem(const IskaItem& it) {
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << qint32(it.customer) << it.amount << it.vat << it.date << it.in.forText << qint32(it.in.incomeCode)
        << qint32(it.in.pratimCode) << it.in.pratimTitle << it.in.details << qint32(it.in.fromCut)
        << qint32(it.in.toCut);
    return b;
}

// Throws FileError when the item is not of this form.
IskaItem DecodeIskaItem(const QByteArray& b) {
    QDataStream in(b);
    in.setVersion(QDataStream::Qt_6_0);
    IskaItem it;
    qint32 customer = 0, income = 0, pratim = 0, from = 0, to = 0;
    in >> customer >> it.amount >> it.vat >> it.date >> it.in.forText >> income >> pratim >> it.in.pratimTitle >>
        it.in.details >> from >> to;
    if (in.status() != QDataStream::Ok || customer < 1 || it.date.size() != 8)
        throw RunMarkDamaged(IskaRunMarkPath());
    it.customer = customer;
    it.in.incomeCode = income;
    it.in.pratimCode = pratim;
    it.in.fromCut = from;
    it.in.toCut = to;
    return it;
}

// The number the run recorded for item i before its last save; 0 when it
// never began, or when a save of another maker took that number after the
// item's save was taken back.
std::int32_t ItemNumber(const RunState& s, int i) {
    std::int32_t n = 0;
    for (const RunSegment& seg : s.segments)
        if (seg.item == i) n = seg.place;
    return n;
}

// Whether the document the run recorded as number n was made: the kind's
// header file (its save left unfinished settled, under the kind's lock)
// holds that number. Whatever is done to the document afterwards, it stays
// made.
bool IskaDocumentMade(std::int32_t n, std::int32_t first) {
    return n > 0 && n >= first && n - first + 1 <= gMismachHeadFile.count();
}

bool AllMade(const RunState& s, std::int32_t first) {
    for (std::size_t i = 0; i < s.plan.items.size(); ++i)
        if (!IskaDocumentMade(ItemNumber(s, int(i)), first)) return false;
    return true;
}

// The kind's first number as the year's document settings hold it.
std::int32_t IskaFirstNumber() {
    OpenFileHms();
    RecHms r;
    gHmsFile.read(kMismachIska, r);
    gFirstNumbers[std::size_t(kMismachIska - 1)] = r.firstNumber;
    return r.firstNumber;
}

// The program's day is the run's while its documents are made (headers and
// movements take it), and today again after.
class RunDay {
public:
    RunDay() : today_(gToday) {}
    ~RunDay() { gToday = today_; }
    void set(const QString& ddmmyyyy) { gToday = ddmmyyyy; }

private:
    QString today_;
};

} // namespace

QString IskaRunMarkPath() { return DocumentRunMarkPath(gMismachPath + QStringLiteral("hir")); }

int StoppedIskaRun::made() const {
    return int(std::count_if(items.begin(), items.end(), [](const Item& i) { return i.number > 0; }));
}

std::optional<StoppedIskaRun> FindStoppedIskaRun() {
    if (!RunMark::HasUnfinished(IskaRunMarkPath())) return std::nullopt;
    OpenMismachIska();
    const std::int32_t first = IskaFirstNumber();
    RecordFileLock lock(gMismachHeadFile);
    RecoverDocumentSave(gMismachHeadFile);
    RunMark mark(IskaRunMarkPath());
    const std::optional<RunState> s = mark.unfinished();
    if (!s) return std::nullopt;
    // Only the settle of a run whose documents are all made failed: it is
    // whole, and settled now.
    if (AllMade(*s, first)) {
        mark.settle(s->plan.run);
        return std::nullopt;
    }
    StoppedIskaRun stopped;
    for (std::size_t i = 0; i < s->plan.items.size(); ++i) {
        const IskaItem it = DecodeIskaItem(s->plan.items[i]);
        if (i == 0) {
            stopped.input = it.in;
            stopped.date = it.date;
        }
        const std::int32_t n = ItemNumber(*s, int(i));
        stopped.items.push_back({it.customer, IskaDocumentMade(n, first) ? n : 0});
    }
    return stopped;
}

AutoRunResult RunIskaByTariff(const AutoRunInput& in, AutoRunProgress& progress) {
    AutoRunResult result;
    RunDay day;
    // The run is in the mark (begun now, or found unfinished): the next
    // click only finishes it.
    bool begun = false;
    try {
        OpenMismachIska();
        gMismachKind = kMismachIska;
        OpenFileLkh();
        const std::int32_t first = gFirstNumbers[std::size_t(kMismachIska - 1)];
        // The run holds the kind's lock from its start to its end: a run
        // found unfinished under it is no station's run in progress.
        RecordFileLock lock(gMismachHeadFile);
        RecoverDocumentSave(gMismachHeadFile);
        RunMark mark(IskaRunMarkPath());
        std::optional<RunState> s = mark.unfinished();
        if (s && AllMade(*s, first)) {
            // A run whose settle alone failed is whole.
            mark.settle(s->plan.run);
            s.reset();
        }
        result.day = DdmmyyyyFromDate(ProgramToday());
        if (s) {
            result.resumed = true;
            begun = true;
            if (!s->plan.items.empty()) result.day = DecodeIskaItem(s->plan.items.front()).date;
        } else if (progress.finishing) {
            // The run this click was to finish was finished meanwhile (by
            // another station): no new run is made in its place.
            result.resumed = true;
        } else {
            RunPlan plan;
            plan.kind = QString::fromLatin1(kIskaRunKind);
            plan.station = RunStationName();
            plan.year = gShnatMas;
            plan.month = ProgramToday().month();
            const QString today = DdmmyyyyFromDate(ProgramToday());
            for (std::int32_t r = 1; r <= gLkhCount; ++r) {
                RecLkh customer;
                gLkhFile.read(r, customer);
                if (customer.tariff <= 0 || !InCuts(customer, in)) continue;
                IskaItem it;
                it.customer = r;
                it.amount = customer.tariff;
                it.vat = AutoLineVat(customer, in.incomeCode, it.amount);
                it.date = today;
                it.in = in;
                plan.items.push_back(EncodeIskaItem(it));
            }
            if (!plan.items.empty()) {
                mark.begin(plan, 0);
                begun = true;
                s = RunState{plan, {RunSegment{0, 0}}};
            }
        }
        if (s) {
            for (std::size_t i = 0; i < s->plan.items.size(); ++i) {
                const IskaItem it = DecodeIskaItem(s->plan.items[i]);
                if (IskaDocumentMade(ItemNumber(*s, int(i)), first)) {
                    ++result.madeBefore;
                    continue;
                }
                day.set(it.date);
                gMismachKind = kMismachIska;
                DocumentSave save(gMismachHeadFile, first, DocumentSave::Maker::KindRun);
                gNextMismachNumber = save.number();
                // The number is recorded before the document's first write.
                mark.step(int(i), save.number());
                const std::int32_t firstLine = gMismachLineFile.count() + 1;
                WriteLine(save, it.in, it.customer, it.amount, it.vat, firstLine);
                const RecMismachHead h = AutoHeader(it.customer, save.number(), firstLine, it.in.forText, it.date, true);
                save.commit(&h);
                Track(result, save.number());
            }
            // Every document is saved and flushed: the run is whole. A
            // settle that fails leaves it so (the next run finds each
            // document made and settles the mark).
            try {
                mark.settle(s->plan.run);
            } catch (const FileError&) {
            }
        }
    } catch (const FileError& e) {
        Stop(result, e);
    }
    progress.stopped = result.outcome == AutoRunResult::Stopped;
    if (progress.stopped && begun) progress.finishing = true;
    gMismachKind = kMismachIska;
    RecountMismachFiles();
    return result;
}

namespace {

// Run 2 into `result`; `marking` is set as the marking of redeemed
// temporary receipts begins. Throws FileError.
void HeshKabRun(const AutoRunInput& in, const AutoRunProgress& progress, AutoRunResult& result, bool& marking,
                std::vector<std::int32_t>& taken) {
    OpenMismachHeshKab();
    gKdrFile.close();
    gKdmFile.close();
    OpenFileKdr();
    OpenFileKdm();
    OpenFileLkh();
    const QDate today = ProgramToday();
    const QString todayText = DdmmyyyyFromDate(today);
    const std::int32_t upTo = YyyymmddFromDate(in.upTo).toInt();
    const auto dueNumber = [](const RecKabalaLine& l) {
        const QString d = l.DueDate.str();
        return (d.mid(4, 4) + d.mid(2, 2) + d.left(2)).toInt();
    };

    // Cheques of earlier months must be taken first; the run goes on only
    // when a cheque of this month is open.
    bool found = false;
    {
        RecordScanner scan(gKdmFile, 1, gKdmCount);
        while (const RecKabalaLine* l = scan.nextAs<RecKabalaLine>()) {
            if (!OpenKbzLine(*l)) continue;
            const QString due = l->DueDate.str();
            if (due.mid(2, 2).toInt() != in.upTo.month() && dueNumber(*l) < upTo) {
                result.outcome = AutoRunResult::EarlierCheques;
                return;
            }
            if (due.right(6) == todayText.right(6)) found = true;
        }
    }
    if (!found) {
        result.outcome = AutoRunResult::NoChequeThisMonth;
        // What a stopped click left unmarked is marked now.
        if (progress.stopped) {
            marking = true;
            MarkRedeemedKbz(&progress.done);
        }
        return;
    }

    const QString upToMonth = DdmmyyyyFromDate(in.upTo).right(6);
    for (std::int32_t p = 1; p <= gKdmCount; ++p) {
        RecKabalaLine cheque;
        gKdmFile.read(p, cheque);
        if (!OpenKbzLine(cheque) || Done(progress, p)) continue;
        const QString due = cheque.DueDate.str();
        if (due.right(6) != upToMonth || due.left(2).toInt() > in.upTo.day()) continue;
        RecLkh customer;
        gLkhFile.read(cheque.Customer, customer);
        if (!InCuts(customer, in)) continue;

        gMismachKind = kMismachHeshKab;
        DocumentSave save(gMismachHeadFile, gFirstNumbers[1]);
        const std::int32_t n = save.number();
        gNextMismachNumber = n;
        const std::int32_t c = cheque.Customer;
        const double amount = cheque.Amount;
        const std::int32_t firstLine = gMismachLineFile.count() + 1;
        WriteLine(save, in, c, amount, AutoLineVat(customer, in.incomeCode, amount), firstLine);

        RecMismachLine remark{};
        remark.Customer = std::int16_t(c);
        remark.Number = n;
        remark.IncomeCode = 98;
        remark.PratimTitle.clear();
        remark.Details.set(QStringLiteral("פרעון קב' זמנית ") + QString::number(cheque.Number));
        save.put(gMismachLineFile, firstLine + 1, &remark);

        RecKabalaHead part{};
        part.Customer = std::int16_t(c);
        part.Number = n;
        part.Date.set(todayText);
        part.FirstLine = gKabalaLineFile.count() + 1;
        part.ForText1.set(in.forText);
        part.ForText2.clear();
        part.blank98.clear();
        part.blank103.clear();
        for (auto* f : {&part.blank104, &part.Structure, &part.PrintedOriginal, &part.Closed, &part.zero108})
            f->set(QStringLiteral("0"));
        part.ExecCaseNo.clear();
        part.ExecOffice.set(QStringLiteral("00"));
        save.put(gKabalaHeadFile, save.headerRecord(), &part);

        RecKabalaLine pay{};
        pay.Customer = std::int16_t(c);
        pay.Number = n;
        pay.Amount = amount;
        pay.Details = cheque.Details;
        pay.PaymentType = cheque.PaymentType;
        pay.Cheque = cheque.Cheque;
        pay.Bank = cheque.Bank;
        pay.Branch = cheque.Branch;
        pay.Account = cheque.Account;
        pay.DueDate = cheque.DueDate;
        pay.KbzNumber = cheque.Number;
        pay.KbzLine = p;
        pay.blank97.clear();
        save.put(gKabalaLineFile, part.FirstLine, &pay);

        const std::int32_t partLine = part.FirstLine;
        save.update<RecKabalaLine>(gKdmFile, p, [n, partLine](RecKabalaLine& redeemed) {
            redeemed.Redeemed.set(QStringLiteral("1"));
            redeemed.KbzNumber = n;
            redeemed.KbzLine = partLine;
            return true;
        });

        gRecKabalaLine = pay;
        gTnuaMisparCheck = cheque.Cheque.str();
        gTnuaMisparBank = cheque.Bank;
        gTnuaMisparSnif = cheque.Branch;
        gTnuaMisparHeshbon = cheque.Account.str();
        gTnuaPeraon = cheque.DueDate.str();
        gTnuaSoogTashlum = cheque.PaymentType;
        gTnuaText = cheque.Details.str();
        gSchoomLeloMam = 0;
        gSchoomKollelMam = amount;
        gTnuaMismachNifra = QString::number(cheque.Number);
        // A payment carries no income code.
        gCurKod = 0;
        gPratimCode = 0;
        gTnuaKoteretPm.clear();
        gMismachKind = 80;
        AddTnuaMismach();
        gMismachKind = kMismachHeshKab;

        const RecMismachHead h = AutoHeader(c, n, firstLine, in.forText, todayText, false);
        save.commit(&h);
        Track(result, n);
        taken.push_back(p);
    }
    marking = true;
    MarkRedeemedKbz(progress.stopped ? &progress.done : nullptr);
}

} // namespace

AutoRunResult RunHeshKabFromKbz(const AutoRunInput& in) {
    AutoRunProgress progress;
    return RunHeshKabFromKbz(in, progress);
}

AutoRunResult RunHeshKabFromKbz(const AutoRunInput& in, AutoRunProgress& progress) {
    AutoRunResult result;
    bool marking = false;
    std::vector<std::int32_t> taken;
    try {
        HeshKabRun(in, progress, result, marking, taken);
    } catch (const FileError& e) {
        Stop(result, e);
        result.marking = marking;
    }
    progress.done.insert(progress.done.end(), taken.begin(), taken.end());
    progress.stopped = result.outcome == AutoRunResult::Stopped;
    gMismachKind = kMismachHeshKab;
    RecountMismachFiles();
    if (gKabalaHeadFile.isOpen()) gKabalaHeadCount = gKabalaHeadFile.count();
    if (gKabalaLineFile.isOpen()) gKabalaLineCount = gKabalaLineFile.count();
    return result;
}

void PrintAutoMismachim(std::int32_t first, std::int32_t last) {
    gHadpasaMode = 1;
    OpenFileHms();
    gHmsFile.read(gMismachKind, gRecHms);
    gFirstMismachNumber = gRecHms.firstNumber;
    gMismachCopies = int(Val(gRecHms.copies.str()));
    RecountMismachFiles();
    MismachPrintRequest r;
    r.mskFromDate = QStringLiteral("01/01/") + gShnatMas;
    r.mskToDate = ScreenFromDate(ProgramToday());
    r.txtFromNumber = QString::number(first);
    r.txtToNumber = QString::number(last);
    r.txtFromNumberCust = QStringLiteral("1");
    r.txtToNumberCust = QString::number(gLkhCount);
    r.txtFromHatach = QStringLiteral("0");
    r.txtToHatach = QStringLiteral("99");
    r.txtFromKvuza = QStringLiteral("0");
    r.txtToKvuza = QStringLiteral("500");
    r.txtOtek = QString::number(gMismachCopies);
    LoadMismachRemarks();
    gJustIssued = true;
    PrintMismachim(r);
    gJustIssued = false;
}

} // namespace kem
