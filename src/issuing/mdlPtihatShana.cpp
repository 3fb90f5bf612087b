#include "issuing/mdlPtihatShana.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <vector>

#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {

constexpr int kDocLength = 1024;

void CopyWhenData(const QString& from, const QString& to) {
    if (!FileHasData(from)) return;
    if (!CopyFileTo(from, to, true)) throw FileError(kErrDeviceIo, to);
}

// The VAT messages of the years of a change: the year before, the rates.
QString ChangeMessage(int year, const char* from, const char* to, const char* reducedFrom, const char* reducedTo) {
    return QStringList{QStringLiteral("לתשומת ליבך!"),
                       QStringLiteral("לאחר העתקת אינדכס הכנסות והוצאות משנת ") + QString::number(year - 1) +
                           QStringLiteral(" לשנת ") + QString::number(year),
                       QStringLiteral("אם התוכנה תזהה מע'מ בשיעור ") + QString::fromLatin1(from) +
                           QStringLiteral("% אזי תהפוך אותו ל ") + QString::fromLatin1(to) + QStringLiteral("%"),
                       QStringLiteral("אם התוכנה תזהה מע'מ בשיעור ") + QString::fromLatin1(reducedFrom) +
                           QStringLiteral("% אזי תהפוך אותו ל ") + QString::fromLatin1(reducedTo) + QStringLiteral("%"),
                       QStringLiteral("בכל מקרה אחר תצטרך לשנות באופן יזום את שיעור המע'מ")}
        .join(QStringLiteral("\r\n"));
}

bool Option(std::size_t at) { return gRecKll.filler.at(at) == QLatin1Char('1'); }

} // namespace

YearOpeningHooks& GetYearOpeningHooks() {
    static YearOpeningHooks hooks;
    return hooks;
}

bool DetailedOpeningBalances() { return Option(1); }

// ---- VAT of the index --------------------------------------------------------------

bool ConvertVatRate(int taxYear, float& r) {
    const float old = r;
    switch (taxYear) {
    case 2010:
        r = r * 16 / 15.5f;
        break;
    case 2013:
        if (r == 16.0f) r = 17;
        else if (r >= 10.66f && r <= 10.67f) r = 11.33f;
        break;
    case 2014:
    case 2025:  // 17% became 18% again on 1 January 2025
        if (r == 17.0f) r = 18;
        else if (r == 11.33f) r = 12;
        else if (r > 1) r = r * 18 / 17;
        break;
    case 2016:
        if (r == 18.0f) r = 17;
        else if (r == 12.0f) r = 11.33f;
        else if (r > 1) r = r * 17 / 18;
        break;
    default:
        break;
    }
    return r != old;
}

QString VatConversionMessage(int taxYear) {
    switch (taxYear) {
    case 2013: {
        QString m = ChangeMessage(2013, "16", "17", "10.67", "11.33");
        return m.replace(QStringLiteral("בשיעור 10.67%"), QStringLiteral("בשיעור 10.67% או 10.66%"));
    }
    case 2014: return ChangeMessage(2014, "17", "18", "11.33", "12");
    case 2016: return ChangeMessage(2016, "18", "17", "12", "11.33");
    case 2025: return ChangeMessage(2025, "17", "18", "11.33", "12");
    default: return QString();
    }
}

void CopyIndexAndConvertVat() {
    gIndFile.close();
    CopyWhenData(gIndPathPrev + QStringLiteral("ind"), gIndPath + QStringLiteral("ind"));
    const QString message = VatConversionMessage(gShnatMasNum);
    if (!message.isEmpty()) HafakaMessage(message);
    OpenFileInd();
    for (std::int32_t n = 1; n <= gIndCount; ++n) {
        gIndFile.read(n, gRecInd);
        if (ConvertVatRate(gShnatMasNum, gRecInd.vatRate)) gIndFile.write(n, gRecInd);
    }
}

void CopyCustomerIndex() {
    gLkhFile.close();
    CopyWhenData(gIndPathPrev + QStringLiteral("lkh"), gIndPath + QStringLiteral("lkh"));
    // The balance-items list is not carried.
    for (const char* grid : {"gcust", "gsapak", "gbank", "gashrai"})
        CopyWhenData(gIndPathPrev + QLatin1String(grid), gIndPath + QLatin1String(grid));
}

std::int32_t PrevYearFirstNumber(int kind) {
    const QString path = gMismachPathPrev + QStringLiteral("hms");
    if (!FileHasData(path)) return 0;
    RecordFile hms;
    hms.open(path, kDocLength, RecordFile::Access::ReadOnly);
    RecHms rec{};
    hms.read(kind, rec);
    return rec.firstNumber;
}

// ---- Open documents ---------------------------------------------------------------

void CarryOpenDocuments(int kind, std::int32_t prevFirst) {
    const bool iska = kind == kMismachIska;
    const QString headName = iska ? QStringLiteral("hir") : QStringLiteral("kdr");
    const QString lineName = iska ? QStringLiteral("him") : QStringLiteral("kdm");
    if (!FileHasData(gMismachPathPrev + headName) || !FileHasData(gMismachPathPrev + lineName)) return;

    if (iska) OpenMismachIska();
    else OpenMismachKbz();
    RecordFile& head = iska ? gMismachHeadFile : gKabalaHeadFile;
    RecordFile& lines = iska ? gMismachLineFile : gKabalaLineFile;
    RecordFile prevHead, prevLines;
    prevHead.open(gMismachPathPrev + headName, kDocLength, RecordFile::Access::ReadOnly);
    prevLines.open(gMismachPathPrev + lineName, kDocLength, RecordFile::Access::ReadOnly);
    const std::int32_t headCount = prevHead.count(), lineCount = prevLines.count();
    const std::int32_t lastNumber = prevFirst + headCount - 1;
    if (!iska) OpenFileLkh();

    // Headers of both kinds share their first 128 bytes (customer, number,
    // first line, closed mark); lines their number, and kind 5 its amount.
    std::int32_t first = 0;
    for (std::int32_t r = 1; r <= headCount && first == 0; ++r) {
        RecMismachHead h;
        prevHead.read(r, h);
        if (h.Closed.str() == QLatin1String("1")) continue;
        if (!iska && (h.Customer < 1 || h.Customer > gLkhCount)) continue;
        first = r;
    }
    std::int32_t cursor = 1;
    for (std::int32_t r = first; first > 0 && r <= headCount; ++r) {
        RecMismachHead h;
        prevHead.read(r, h);
        std::int32_t number = h.Number;
        if (number == 0 && h.FirstLine > 0) {
            RecKabalaLine l;
            prevLines.read(h.FirstLine, l);
            number = l.Number;
        }
        h.FirstLine = 0;
        const std::int32_t at = head.append(h);
        for (; cursor <= lineCount; ++cursor) {
            RecKabalaLine l;
            prevLines.read(cursor, l);
            if (l.Number == number) {
                const std::int32_t m = lines.append(l);
                if (h.FirstLine == 0) {
                    h.FirstLine = m;
                    head.write(at, h);
                }
            } else if (l.Number > number && l.Number <= lastNumber &&
                       (iska || (l.Amount > 1 && l.Amount < 10'000'000))) {
                break;  // the next document's lines begin here
            }
        }
    }
    if (first > 0) {
        auto& setFirst = GetYearOpeningHooks().SetCarriedFirstNumber;
        if (!setFirst) throw std::runtime_error("the document settings are not registered");
        setFirst(kind);
    }
    CloseMismachFiles();
}

// ---- Balances ---------------------------------------------------------------------

namespace {

struct Balances {
    double general = 0, kbz = 0, pikadon = 0, hotz = 0;
};

bool IsSupplier(std::int16_t group) { return group >= 501 && group <= 900; }
bool IsCardCompany(std::int16_t group) { return group >= 951 && group <= 999; }

QString Yy() { return gShnatMas.right(2); }

void AppendOpening(std::int32_t customer, std::int32_t account, const QString& label, const QString& mark,
                   double amount) {
    gLoop = customer;
    gToMonth = 1;
    NewOpeningBalanceRecord();
    gRecKlt.pratim.set(label + QStringLiteral("01/01/") + Yy());
    gRecKlt.dbcr.set(mark);
    gRecKlt.schoomkollelmam = amount;
    gRecKlt.misparindex = std::int16_t(account);
    gKltFile.append(gRecKlt);
}

// A record of last year carried as it stands (the detailed balances).
void AppendDetailed(const RecKlt& last, std::int32_t account, const QString& details, bool keepDue) {
    gLoop = last.misparlk;
    gToMonth = 1;
    NewOpeningBalanceRecord();
    RecKlt& r = gRecKlt;
    r.date = last.date;
    r.pratim.set(details);
    r.dbcr = last.dbcr;
    r.schoomkollelmam = last.schoomkollelmam;
    r.misparindex = std::int16_t(account);
    r.chequeNumber = last.chequeNumber;
    r.chequeBank = last.chequeBank;
    r.chequeBranch = last.chequeBranch;
    r.chequeAccount = last.chequeAccount;
    if (keepDue) r.chequeDueDate = last.chequeDueDate;
    r.asmachta = last.asmachta;
    gKltFile.append(r);
}

bool DatedThisYearOrLater(const RecKlt& r) { return r.date.str().right(4).toInt() >= gShnatMasNum; }

} // namespace

void CarryBalances(const std::function<void(const QString&)>& showCaption) {
    OpenFileInd();
    FindSystemIndexAccounts();
    const QString prevPath = gIndPathPrev + QStringLiteral("klt");
    if (!FileHasData(prevPath)) return;
    RecordFile prev;
    prev.open(prevPath, int(sizeof(RecKlt)), RecordFile::Access::ReadOnly);
    if (prev.count() == 0) return;

    OpenFileLkh();
    OpenFileKlt();
    const bool detailed = DetailedOpeningBalances();
    std::vector<Balances> sums(std::size_t(gLkhCount) + 1);
    std::vector<std::int16_t> groups(std::size_t(gLkhCount) + 1, 0);
    {
        RecordScanner scan(gLkhFile, 1, gLkhCount);
        while (const RecLkh* l = scan.nextAs<RecLkh>()) groups[std::size_t(scan.number())] = l->group;
    }
    const auto is = [](std::int16_t index, std::int32_t account) { return account > 0 && index == account; };
    double kupa = 0;
    {
        RecordScanner scan(prev);
        while (const RecKlt* k = scan.nextAs<RecKlt>()) {
            if (is(k->misparindex, gSysAccKupa)) kupa += k->schoomkollelmam;
            const bool debit = IsDebitMark(k->dbcr), credit = IsCreditMark(k->dbcr);
            if (!debit && !credit) continue;
            const std::int32_t c = k->misparlk;
            if (c < 1 || c > gLkhCount) continue;
            Balances& b = sums[std::size_t(c)];
            const double a = std::fabs(k->schoomkollelmam);
            const double creditFirst = credit ? a : -a;
            if (is(k->misparindex, gSysAccIska)) b.general += k->schoomkollelmam;
            else if (is(k->misparindex, gSysAccKzmanit)) { if (!detailed) b.kbz += creditFirst; }
            else if (is(k->misparindex, gSysAccPikadon)) b.pikadon += creditFirst;
            else if (is(k->misparindex, gSysAccHotzLakoach)) b.hotz += creditFirst;
            else b.general += IsSupplier(groups[std::size_t(c)]) ? creditFirst : -creditFirst;
        }
    }

    if (kupa > 0) {
        if (showCaption) showCaption(QStringLiteral("מעתיק סכומי קופה פתוחים משנה קודמת"));
        if (!detailed) {
            AppendOpening(0, gSysAccKupa, QStringLiteral("י.פ. קופה "), QStringLiteral(" "), kupa);
        } else {
            const QString prefix = QStringLiteral("תקבול בשיק");
            RecordScanner scan(prev);
            while (const RecKlt* k = scan.nextAs<RecKlt>()) {
                if (!is(k->misparindex, gSysAccKupa) || !DatedThisYearOrLater(*k)) continue;
                const QString details = k->pratim.trimmed();
                if (!k->pratim.str().startsWith(prefix)) continue;
                QString text = QStringLiteral("י.פ. 1.1.") + gShnatMas + QStringLiteral(" ") + QStringLiteral("שיק");
                if (details.size() > 10) text += QStringLiteral(" ") + details.mid(10).trimmed();
                RecKlt cheque = *k;
                cheque.dbcr.set(QStringLiteral(" "));
                AppendDetailed(cheque, gSysAccKupa, text.left(30), true);
            }
        }
    }

    // The open cash-box amounts among last year's document movements.
    OpenFileTna();
    const QString prevTna = gMismachPathPrev + QStringLiteral("tna");
    if (FileHasData(prevTna)) {
        RecordFile tna;
        tna.open(prevTna, 512, RecordFile::Access::ReadOnly);
        RecordScanner scan(tna);
        while (const RecTna* t = scan.nextAs<RecTna>())
            if (t->Amount > 0 && t->KupaClosed.str() != QLatin1String("1")) gTnaFile.append(*t);
    }

    for (std::int32_t i = 1; i <= gLkhCount; ++i) {
        RecLkh r;
        gLkhFile.read(i, r);
        r.chainHead = r.chainTail = 0;
        r.balance = r.depositBalance = r.clientExpenseBalance = 0;
        gLkhFile.write(i, r);
    }

    const auto side = [](double b) { return SideMarkText(b <= 0); };
    for (std::int32_t i = 1; i <= gLkhCount; ++i) {
        const Balances& b = sums[std::size_t(i)];
        const std::int16_t group = groups[std::size_t(i)];
        const bool supplier = IsSupplier(group);
        if (std::fabs(b.general) > 0.6 && !(detailed && IsCardCompany(group))) {
            std::int32_t account = gSysAccYpSchar;
            QString label = QStringLiteral("י.פ. שכט ");
            if (detailed && group >= 0 && group <= 500) {
                account = gSysAccIska;
                label = QStringLiteral("י.פ. עסקה ");
            } else if (detailed && supplier) {
                account = gSysAccYPtiha;
                label = QStringLiteral("י.פ. ספק/ק.משנה ");
            }
            const bool debitSide = (b.general > 0) != supplier;
            AppendOpening(i, account, label, SideMarkText(debitSide), b.general);
        }
        if (!detailed && (b.kbz >= 0.9 || b.kbz <= -0.9))
            AppendOpening(i, gSysAccKzmanit, QStringLiteral("י.פ. ק.זמנית "), side(b.kbz), b.kbz);
        if (std::fabs(b.pikadon) > 0.6)
            AppendOpening(i, gSysAccPikadon, QStringLiteral("י.פ. פקדון "), side(b.pikadon), b.pikadon);
        if (std::fabs(b.hotz) > 0.6)
            AppendOpening(i, gSysAccHotzLakoach, QStringLiteral("י.פ. הוצאות לקוח "), side(b.hotz), b.hotz);
    }

    if (detailed) {
        RecordScanner scan(prev);
        while (const RecKlt* k = scan.nextAs<RecKlt>()) {
            const std::int32_t c = k->misparlk;
            if (c < 1 || c > gLkhCount || !DatedThisYearOrLater(*k)) continue;
            if (is(k->misparindex, gSysAccKzmanit) && IsSideMark(k->dbcr))
                AppendDetailed(*k, gSysAccKzmanit, QStringLiteral("י.פ. ק.זמנית 01/01/") + Yy(), false);
        }
        RecordScanner cards(prev);
        while (const RecKlt* k = cards.nextAs<RecKlt>()) {
            const std::int32_t c = k->misparlk;
            if (c < 1 || c > gLkhCount || !IsCardCompany(groups[std::size_t(c)]) || !DatedThisYearOrLater(*k)) continue;
            AppendDetailed(*k, gSysAccYPtiha, k->pratim.str(), true);
        }
    }
}

// ---- The run --------------------------------------------------------------------------

bool YearAlreadyOpened() {
    for (const char* ext : {"hir", "kdr", "tna"})
        if (FileHasData(gMismachPath + QLatin1String(ext))) return true;
    const QString klt = gIndPath + QStringLiteral("klt");
    if (!FileHasData(klt)) return false;
    RecordFile journal;
    journal.open(klt, int(sizeof(RecKlt)), RecordFile::Access::ReadOnly);
    const QString date = QStringLiteral("0101") + gShnatMas;
    RecordScanner scan(journal);
    while (const RecKlt* k = scan.nextAs<RecKlt>())
        if (k->chodesh == 1 && k->soogmam.str() == QLatin1String("1") && k->date.str() == date &&
            k->pratim.str().startsWith(QStringLiteral("י.פ. ")))
            return true;
    return false;
}

QList<YearOpeningStep> YearOpeningSteps(const std::function<void(const QString&)>& showCaption) {
    const std::int32_t iskaFirst = PrevYearFirstNumber(kMismachIska);
    const std::int32_t kbzFirst = PrevYearFirstNumber(kMismachKbz);
    return {
        {QStringLiteral("מעתיק הגדרות מפתחות חשבון ופרטים מקוצרים משנה קודמת"),
         [] {
             auto& carry = GetYearOpeningHooks().CarryDocumentSettings;
             if (!carry) throw std::runtime_error("the document settings are not registered");
             carry();
         }},
        {QStringLiteral("מעתיק אינדכס הכנסות והוצאות משנה קודמת"), CopyIndexAndConvertVat},
        {QStringLiteral("מעתיק אינדכס לקוחות,ספקים/ק.משנה,בנקים,חברות כ.אשראי משנה קודמת"), CopyCustomerIndex},
        {QStringLiteral("מעתיק חשבונות עסקה פתוחות משנה קודמת"),
         [iskaFirst] { CarryOpenDocuments(kMismachIska, iskaFirst); }},
        {QStringLiteral("מעתיק קבלות זמניות פתוחות משנה קודמת"), [kbzFirst] { CarryOpenDocuments(kMismachKbz, kbzFirst); }},
        {QStringLiteral("מעתיק משנה קודמת יתרות לקוחות,ספקים וכו'"), [showCaption] { CarryBalances(showCaption); }},
    };
}

QStringList RunYearOpening(const std::function<void(const QString&)>& showCaption) {
    QStringList failed;
    for (const YearOpeningStep& step : YearOpeningSteps(showCaption)) {
        if (showCaption) showCaption(step.caption);
        try {
            step.run();
        } catch (const std::exception&) {
            failed << step.caption;
        }
    }
    return failed;
}

} // namespace kem
