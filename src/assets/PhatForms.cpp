#include "assets/PhatForms.h"

#include <algorithm>
#include <map>

#include "assets/AssetForms.h"
#include "assets/MadadTable.h"
#include "assets/PhatCalc.h"
#include "assets/PhatFiles.h"
#include "assets/PhatFormPages.h"
#include "assets/TaxFormFooter.h"
#include "assets/PhatRegister.h"
#include "assets/globals.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/frmTiloPP1RTL.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shell/globals.h"
#include "platform/RecordUpdate.h"

namespace kem {

namespace {

const QChar kQ(0x22);
const QChar kEnDash(0x2013);

QString ShortDate(const QString& d) { return d.mid(0, 2) + QChar('/') + d.mid(2, 2) + QChar('/') + d.mid(6, 2); }
QString Sach() { return QStringLiteral("סה") + kQ + QStringLiteral("כ"); }

struct PhatTotals {
    std::int64_t costPrior = 0, costAdded = 0, costTotal = 0, phatYear = 0, accumPrior = 0, accumTotal = 0,
                 remaining = 0;
    void add(const PhatTotals& o) {
        costPrior += o.costPrior;
        costAdded += o.costAdded;
        costTotal += o.costTotal;
        phatYear += o.phatYear;
        accumPrior += o.accumPrior;
        accumTotal += o.accumTotal;
        remaining += o.remaining;
    }
};

class PhatRun {
public:
    PhatRun(const PhatFormOptions& o) : opt_(o), mode_(gPhatMode), year_(gShnatMasNum), pages_(gPhatMode) {}
    PhatRunResult run();

private:
    TiloPrintEngine& e() { return ReportEngine(); }
    void at(float x, const QString& text, std::int32_t entr = 1) {
        e().sCurrentX(x);
        e().printText(text, entr);
    }
    void bracketed(float x, std::int64_t v) {
        e().sCurrentX(x);
        BackByParen();
        e().printText(Format(double(v), QStringLiteral("(#,##0)")), 1);
    }
    // A short rule of nine characters at the seven amount columns.
    void columnRules(QChar c, int count) {
        for (int k : {4, 5, 6, 9, 10, 11, 12}) at(X(k), QString(count, c));
        e().JumpToNextLine();
    }
    void figures(const PhatTotals& t, const QString& zeroMask) {
        at(X(4), Format(double(t.costPrior), zeroMask));
        at(X(5), Format(double(t.costAdded), zeroMask));
        at(X(6), Format(double(t.costTotal), zeroMask));
        at(X(9), Format(double(t.phatYear), QStringLiteral("#,##0")));
        at(X(10), Format(double(t.accumPrior), zeroMask));
        at(X(11), Format(double(t.accumTotal), zeroMask));
        at(X(12), Format(double(t.remaining), zeroMask));
        e().JumpToNextLine();
    }
    float X(int k) const { return pages_.PhatColX[std::size_t(k)]; }
    PhatRunResult stop(const QString& message) {
        if (!message.isEmpty()) AssetMessage(message);
        CloseAssetPreview();
        ShellBackToMainMenu();
        return PhatRunResult::Stopped;
    }
    bool readAsset(std::int32_t n) {
        gRnpFile.read(n, gRecRnp);
        gRecPht = NewRecPht();
        if (n <= gPhtFile.count()) gPhtFile.read(n, gRecPht);
        return true;
    }
    static QString NoPurchaseDateMessage(std::int32_t n) {
        return QStringLiteral("לנכס מספר ") + QString::number(n) + QStringLiteral(" ") +
               QStringLiteral("לא נרשם תאריך רכישה חוקי") + QStringLiteral("\r\n") +
               QStringLiteral("נא עבור לעדכון נתונים בטופס פחת ורשום לנכס תאריך רכישה");
    }

    PhatRunResult rows1342();
    PhatRunResult rows1343();
    void groupTotal();
    void generalTotal();
    void finish(float footerY);
    void writeNextYear();

    PhatFormOptions opt_;
    int mode_;
    int year_;
    PhatFormPages pages_;
    std::vector<PhatListRow> list_;
    bool anySale_ = false;
    std::vector<bool> groupSold_;
    PhatTotals group_, general_;
    std::int64_t salesCost_ = 0, salesAccum_ = 0, salesRemaining_ = 0;
    std::map<std::int32_t, std::array<std::int64_t, 3>> sale_;
    std::int16_t currentGroup_ = 0;
    std::size_t groupFirst_ = 1, groupLast_ = 1;
    bool carry_ = false;
    std::map<std::int32_t, std::pair<std::int32_t, float>> nextYear_;   // accumulated, rate
    std::int64_t sum1343Cost_ = 0, sum1343Phat_ = 0, sum1343Deduction_ = 0;
};

PhatRunResult PhatRun::run() {
    carry_ = mode_ != 2 && gFiscalYearEnd.startsWith(QLatin1String("31/12/"));
    list_ = PhatRunList(mode_, year_, anySale_, groupSold_);
    if (mode_ == 2 && list_.empty()) {
        AssetMessage(QStringLiteral("לא נמצאו נכסים שניתן לתבוע בגינם ניכוי נוסף"));
        return PhatRunResult::NothingToPrint;
    }
    OpenPrintPreview();
    e().sDontPrintNumberPage(true);
    if (mode_ == 2) {
        pages_.PrintForm1343Header();
    } else {
        e().stPrinterLandscape(true);
        pages_.PrintForm1342Header();
    }
    e().sFontName(QStringLiteral("arial"));
    e().sFontSize(8);
    e().sFontbold(false);
    gPhatForcedOnPage = false;
    groupFirst_ = groupLast_ = 1;
    return mode_ == 2 ? rows1343() : rows1342();
}

PhatRunResult PhatRun::rows1342() {
    for (std::size_t i = 1; i <= list_.size(); ++i) {
        const PhatListRow& row = list_[i - 1];
        if (e().gtAfterPage()) pages_.PrintForm1342Header();
        else pages_.NewPhatPageIfNeeded();
        readAsset(row.asset);
        const RecRnp& r = gRecRnp;
        const int splitYear = YearOfDate(r.datepizul.str());
        if (!(r.datepizul.isBlank() || splitYear > year_) || r.mehirmekori == 0 ||
            YearOfDate(r.daterechisha.str()) > year_)
            continue;
        if (!DateFromDdmmyyyy(r.daterechisha.str()).isValid()) return stop(NoPurchaseDateMessage(row.asset));
        if (i == 1) currentGroup_ = r.kodkvuza;
        if (r.kodkvuza != currentGroup_ || i == 1) {
            groupLast_ = i - 1;
            if (currentGroup_ > 0 && i > 1) {
                groupTotal();
                pages_.NewPhatPageIfNeeded();
                groupFirst_ = i;
                readAsset(row.asset);
            }
            if (gRecRnp.kodkvuza < 1) {
                return stop(QStringLiteral("לנכס מספר ") + QString::number(row.asset) + QStringLiteral(" ") +
                            QStringLiteral("לא הוגדר מספר קבוצה") + QStringLiteral("\r\n") +
                            QStringLiteral("נא עבור לעדכון נתונים בטופס פחת והגדר מספר קבוצה לנכס"));
            }
            if (opt_.pagePerGroup && currentGroup_ > 0 && currentGroup_ != gRecRnp.kodkvuza && i > 1) {
                PrintPhatBackground(mode_);
                e().printPage();
                pages_.PrintForm1342Header();
            }
            gRkpFile.read(gRecRnp.kodkvuza, gRecRkp);
            e().sCurrentX(X(1));
            e().sFontbold(true);
            e().sFontSize(14);
            e().sFontunderline(true);
            e().printText(gRecRkp.shamkvuza.trimmed(), 2);
            e().sFontSize(8);
            e().sFontbold(false);
            e().sFontunderline(false);
            currentGroup_ = gRecRnp.kodkvuza;
            group_ = PhatTotals{};
        }
        const std::int64_t a = gRecPht.phatnizbarkodem, c = gRecRnp.mehirmekori;
        std::int32_t d = 0;
        // A forced amount is cut at what is left of the cost as any amount is;
        // the row is marked forced only when its amount is the forced one.
        const bool forced = CalcPhatShnati(d).forced;
        const bool boughtThisYear = YearOfDate(gRecRnp.daterechisha.str()) == year_;
        const QString sale = gRecRnp.datemechira.str();
        const bool soldThisYear = sale.right(4) == gShnatMas;
        if (!opt_.summariesOnly) {
            if (forced) gPhatForcedOnPage = true;
            at(X(1), gRecRnp.shamneches.trimmed());
            at(X(2), ShortDate(gRecRnp.daterechisha.str()));
            if (!gRecRnp.datehafala.isBlank()) at(X(3), ShortDate(gRecRnp.datehafala.str()));
            if (!boughtThisYear) at(X(4), Format(double(c), QStringLiteral("#,##0")));
            else at(X(5), Format(double(c), QStringLiteral("#,##0")));
            at(X(6), Format(double(c), QStringLiteral("#,##0")));
            at(X(7), Format(double(gRecRnp.ahoozphat), QStringLiteral("#.#0")));
            at(X(8), forced ? QStringLiteral("מאולץ") : Format(double(gPhatRate), QStringLiteral("#0.#0")));
            if (forced) at(X(9) - 100, QStringLiteral("#"));
            at(X(9), Format(double(d), QStringLiteral("#,##0")));
            at(X(10), Format(double(a), QStringLiteral("#,##0")));
            at(X(11), Format(double(a + d), QStringLiteral("#,##0")));
            at(X(12), Format(double(c - (a + d)), QStringLiteral("#,##0")));
            if (soldThisYear) at(X(13), ShortDate(sale));
            if (gRecRnp.misparnechesrashi > 0)
                at(X(14), QStringLiteral("ר ") + QString::number(gRecRnp.misparnechesrashi));
            at(X(15), QString::number(row.asset));
            e().JumpToNextLine();
        }
        if (!boughtThisYear) group_.costPrior += c;
        else group_.costAdded += c;
        group_.costTotal += c;
        group_.phatYear += d;
        group_.accumPrior += a;
        group_.accumTotal += a + d;
        group_.remaining += c - (a + d);
        if (soldThisYear) sale_[row.asset] = {c, a + d, c - (a + d)};
        if (carry_) nextYear_[row.asset] = {std::int32_t(a + d), gRecRnp.ahoozphat};
    }

    groupLast_ = list_.size();
    groupTotal();
    pages_.NewPhatPageIfNeeded();
    const float yp = e().gCurrentYofPageNumber(), y = e().gCurrentY();
    if ((yp - 800 < y && !anySale_) || (yp - 1600 < y && anySale_)) {
        PrintForm1342Instructions();
        QDateTime now;
        PrintTaxFormFooter(e().gCurrentY(), now);
        PrintPhatBackground(mode_);
        e().printPage();
        pages_.PrintForm1342Header();
    }
    generalTotal();
    PrintForm1342Instructions();
    finish(e().gCurrentY());
    return PhatRunResult::Printed;
}

void PhatRun::groupTotal() {
    general_.add(group_);
    const QString name = gRecRkp.shamkvuza.trimmed();
    if (!opt_.summariesOnly) columnRules(kEnDash, 9);
    at(X(1) + 1000, Sach() + QStringLiteral(" ") + name);
    figures(group_, QStringLiteral("#,###"));
    pages_.NewPhatPageIfNeeded();
    if (currentGroup_ > 0 && std::size_t(currentGroup_) < groupSold_.size() && groupSold_[std::size_t(currentGroup_)]) {
        for (std::size_t i = groupFirst_; i <= groupLast_ && i <= list_.size(); ++i) {
            const PhatListRow& row = list_[i - 1];
            if (!row.sale.endsWith(gShnatMas)) continue;
            RecRnp r{};
            gRnpFile.read(row.asset, r);
            if (r.kodkvuza <= 0) continue;
            const auto amounts = sale_[row.asset];
            at(X(1) + 500, QStringLiteral("מכירת ") + r.shamneches.trimmed() + QStringLiteral(" ") +
                               QStringLiteral("בתאריך ") + row.sale);
            bracketed(X(6), amounts[0]);
            bracketed(X(11), amounts[1]);
            bracketed(X(12), amounts[2]);
            if (r.misparnechesrashi > 0) at(X(14), QStringLiteral("ר ") + QString::number(r.misparnechesrashi));
            at(X(15), QString::number(row.asset));
            e().JumpToNextLine();
            pages_.NewPhatPageIfNeeded();
            group_.costTotal -= amounts[0];
            group_.accumTotal -= amounts[1];
            group_.remaining -= amounts[2];
            salesCost_ += amounts[0];
            salesAccum_ += amounts[1];
            salesRemaining_ += amounts[2];
        }
        columnRules(kEnDash, 9);
        at(X(1) + 1000, Sach() + QStringLiteral(" ") + name + QStringLiteral(" ") + QStringLiteral("לאחר ניכוי מכירות"));
        figures(group_, QStringLiteral("#,###"));
    }
    columnRules(QChar('-'), 15);
}

void PhatRun::generalTotal() {
    columnRules(kEnDash, 9);
    at(X(1) + 500, Sach() + QStringLiteral(" כללי"));
    figures(general_, QStringLiteral("#,##0"));
    if (anySale_) {
        pages_.NewPhatPageIfNeeded();
        at(X(1) + 500, Sach() + QStringLiteral(" מכירות נכסים"));
        bracketed(X(6), salesCost_);
        bracketed(X(11), salesAccum_);
        bracketed(X(12), salesRemaining_);
        e().JumpToNextLine();
        general_.costTotal -= salesCost_;
        general_.accumTotal -= salesAccum_;
        general_.remaining -= salesRemaining_;
        columnRules(kEnDash, 9);
        at(X(1) + 500, Sach() + QStringLiteral(" כללי לאחר מכירות נכסים"));
        figures(general_, QStringLiteral("#,##0"));
    }
    columnRules(QChar('='), 9);
}

PhatRunResult PhatRun::rows1343() {
    OpenMadadTable();
    std::int16_t rowNo = 0;
    const auto& X3 = pages_.Form1343X;
    for (std::size_t i = 1; i <= list_.size(); ++i) {
        const PhatListRow& row = list_[i - 1];
        if (e().gtAfterPage()) pages_.PrintForm1343Header();
        else pages_.NewPhatPageIfNeeded();
        readAsset(row.asset);
        const RecRnp& r = gRecRnp;
        if (!(r.datepizul.isBlank() || YearOfDate(r.datepizul.str()) > year_) || r.mehirmekori <= 0 ||
            YearOfDate(r.daterechisha.str()) > 2007)
            continue;
        if (!DateFromDdmmyyyy(r.daterechisha.str()).isValid()) return stop(NoPurchaseDateMessage(row.asset));
        ++rowNo;
        std::int32_t d = 0;
        CalcPhatShnati(d);
        Form1343Rise rise;
        if (r.soogrechev.str() != QLatin1String("1")) {
            const double index = GetMadadPrevMonth(r.daterechisha.str());
            if (gCancelAction) return stop(QString());
            rise = RiseOf1343(index);
        }
        const std::int64_t deduction = std::int64_t(RoundHalfEven(double(d) * rise.applied));
        const auto& X = X3;
        at(X[5], Format(rowNo, QStringLiteral("###")));
        at(X[5] + 500, r.shamneches.trimmed());
        at(X[6], Format(double(r.mehirmekori), QStringLiteral("#,###")));
        at(X[7], ShortDate(r.daterechisha.str()));
        at(X[8], Format(double(d), QStringLiteral("##0")));
        at(X[9], Format(rise.printed, QStringLiteral("##0.###0")));
        at(X[10], Format(double(deduction), QStringLiteral("##0")));
        sum1343Cost_ += r.mehirmekori;
        sum1343Phat_ += d;
        sum1343Deduction_ += deduction;
        e().JumpToNextLine();
    }
    pages_.NewPhatPageIfNeeded();
    // The total.
    const auto& X = pages_.Form1343X;
    const auto rule = [this, &X] {
        std::int32_t entr = 2, kind = 0;
        e().fxPrintingChars(X[1], X[4], 150, 0, entr, kind);
    };
    rule();
    e().sCurrentX(1474);
    e().sFontbold(true);
    e().sFontSize(11);
    e().printText(Sach(), 2);
    e().sFontSize(8);
    e().sFontbold(false);
    at(X[5], QStringLiteral("(סכומי המחיר המקורי, הפחת והניכוי הנוסף בשל פחת)"));
    at(X[6], Format(double(sum1343Cost_), QStringLiteral("#,##0")));
    at(X[8], Format(double(sum1343Phat_), QStringLiteral("#,##0")));
    at(X[10], Format(double(sum1343Deduction_), QStringLiteral("#,##0")));
    e().JumpToNextLine();
    e().sCurrentY(e().gCurrentY() + 100);
    rule();
    // The signature block.
    const QString line(19, QChar('_'));
    e().sCurrentY(e().gScaleHeight() - 3800);
    at(1240, line);
    e().centerIT(line, 1);
    at(X[10] - 1200, line, 2);
    at(1840, QStringLiteral("תאריך"));
    e().centerIT(QStringLiteral("חתימה"), 1);
    at(X[10] - 1200, QStringLiteral("חותמת המייצג לשם זיהוי"), 2);
    PrintForm1343Notes();
    finish(e().gScaleHeight() - 900);
    return PhatRunResult::Printed;
}

void PhatRun::finish(float footerY) {
    QDateTime now;
    PrintTaxFormFooter(footerY, now);
    gPhatPreviewReturn = true;
    if (!(mode_ == 2 && year_ >= 2021)) PrintPhatBackground(mode_);
    if (carry_) writeNextYear();
    e().printLastPage();
}

// Next year's depreciation file gets the closing balances only now that the
// run has completed; when it already held records that differ, the user is
// asked first.
void PhatRun::writeNextYear() {
    const QString path = PhtPath(mode_, year_ + 1);
    RecordFile existing;
    bool differs = false;
    const bool hadData = FileHasData(path);
    if (hadData) {
        existing.open(path, 512, RecordFile::Access::ReadOnly);
        for (const auto& [asset, v] : nextYear_) {
            RecPht p{};
            if (!existing.read(asset, p) || p.phatnizbarkodem != v.first || p.ahoozphat != v.second) {
                differs = true;
                break;
            }
        }
        existing.close();
        if (!differs) return;
        AskYesNo(QStringLiteral("בקובץ הפחת של שנת המס ") + QString::number(year_ + 1) +
                     QStringLiteral(" כבר רשומים נתונים") + QChar('\n') +
                     QStringLiteral("האם לעדכן בו את הפחת הנצבר ואת שיעור הפחת של הנכסים?"),
                 QString(), 99);
        if (gMsgAnswer != kMsgYes) return;
    }
    OpenFilePhtNextYear();
    for (const auto& [asset, v] : nextYear_) {
        RecPht p = NewRecPht();
        const auto figures = v;
        UpdateRecord(gPhtNextFile, asset, p, [&figures](RecPht& r) {
            r.phatnizbarkodem = figures.first;
            r.ahoozphat = figures.second;
        });
    }
    gPhtNextFile.close();
}

} // namespace

std::vector<PhatListRow> PhatRunList(int mode, int taxYear, bool& anySale, std::vector<bool>& groupSold) {
    std::vector<PhatListRow> list;
    anySale = false;
    groupSold.assign(100, false);
    const std::int32_t count = gRnpFile.count();
    RecordScanner scan(gRnpFile, 1, count);
    while (const RecRnp* r = scan.nextAs<RecRnp>()) {
        const std::int32_t n = scan.number();
        const int bought = YearOfDate(r->daterechisha.str());
        if (bought > taxYear) continue;
        if (mode == 2 && bought > 2007) continue;
        if (!r->datepizul.isBlank() && YearOfDate(r->datepizul.str()) <= taxYear) continue;
        if (r->datepizul.isBlank() && DateIsSet(r->datemechira)) {
            const int sold = YearOfDate(r->datemechira.str());
            if (sold < taxYear) continue;
            if (sold == taxYear) {
                anySale = true;
                if (r->kodkvuza >= 0 && r->kodkvuza < 100) groupSold[std::size_t(r->kodkvuza)] = true;
            }
        }
        if (r->shanathatchala > 0 && taxYear < r->shanathatchala) continue;
        PhatListRow row;
        row.asset = n;
        row.group = r->kodkvuza;
        row.purchase = CellDate(r->daterechisha.str());
        if (r->datemechira.str().right(4) == QString::number(taxYear)) row.sale = CellDate(r->datemechira.str());
        const QString d = r->daterechisha.str();
        row.purchaseKey = std::int32_t(Val(d.mid(4, 4)) * 10000 + Val(d.mid(2, 2)) * 100 + Val(d.mid(0, 2)));
        row.orderAsset = r->misparNechesKizuz >= 1 && r->misparNechesKizuz <= count ? r->misparNechesKizuz : n;
        list.push_back(row);
    }
    if (mode == 2) {
        std::stable_sort(list.begin(), list.end(), [](const PhatListRow& a, const PhatListRow& b) {
            return a.purchaseKey < b.purchaseKey;
        });
    } else {
        std::stable_sort(list.begin(), list.end(), [](const PhatListRow& a, const PhatListRow& b) {
            if (a.group != b.group) return a.group < b.group;
            if (a.purchaseKey != b.purchaseKey) return a.purchaseKey < b.purchaseKey;
            return a.orderAsset < b.orderAsset;
        });
    }
    return list;
}

Form1343Rise RiseOf1343(double index) {
    Form1343Rise r;
    if (index == 0) return r;
    r.printed = (kForm1343ClosingIndex - index) / index;
    r.applied = Val(Format(r.printed, QStringLiteral("##0.#0")));
    return r;
}

PhatRunResult RunPhatForms(const PhatFormOptions& options) {
    PhatRun run(options);
    return run.run();
}

} // namespace kem
