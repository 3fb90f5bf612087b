/*
 * Takes in the yearly expenses of the vehicles in the asset register, shows the tax adjustment as
 * they are entered and prints it for all vehicles that have figures. Choosing a vehicle loads its
 * record for the tax year, computes its depreciation and fills the boxes; Enter leads from box to
 * box, and in the last one it saves. The printout reads the vehicle file and not the boxes, so
 * entries count there once they are saved. Window and printout share the rules of
 * VehicleAdjustment, and both work on the register, yearly and vehicle files that are held open as
 * globals.
 */
#include "assets/frmHatamatRechev.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "assets/AssetForms.h"
#include "assets/PhatCalc.h"
#include "assets/TaxFormFooter.h"
#include "assets/VehicleAdjustment.h"
#include "assets/PhatRegister.h"
#include "assets/globals.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/WindowLook.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {

namespace {

const QChar kQ(0x22);

// The number in a box or label as a whole amount; a blank text counts as 0.
std::int32_t Whole(const QString& t) { return CLngRoundOr0(Val(t)); }

bool SoldInYear(const RecRnp& r, int year) { return DateIsSet(r.datemechira) && YearOfDate(r.datemechira.str()) == year; }

// The year's depreciation of the vehicle and of the assets attached to it.
std::int32_t VehicleDepreciation(std::int32_t asset) {
    // CalcPhatShnati is given no asset number: it works on the shared records gRecRnp and gRecPht,
    // so both are loaded before each call. gRecPht is reset to a new record before the read, so
    // that nothing of the asset before it can remain.
    std::int32_t sum = 0, d = 0;
    gRnpFile.read(asset, gRecRnp);
    gRecPht = NewRecPht();
    gPhtFile.read(asset, gRecPht);
    CalcPhatShnati(d);
    sum += d;
    // The attached assets are collected first and computed after the scan has ended, so the
    // register is not read at other records while it is being scanned. The vehicle itself is left
    // out, even if it names itself as its main asset, because it is already in the sum.
    std::vector<std::int32_t> attached;
    {
        RecordScanner scan(gRnpFile);
        while (const RecRnp* r = scan.nextAs<RecRnp>())
            if (r->misparnechesrashi == asset && scan.number() != asset) attached.push_back(scan.number());
    }
    for (std::int32_t n : attached) {
        gRnpFile.read(n, gRecRnp);
        gRecPht = NewRecPht();
        gPhtFile.read(n, gRecPht);
        CalcPhatShnati(d);
        sum += d;
    }
    // Puts the vehicle back into the shared records. cboChooseRechev_Click goes on to take the
    // sale and purchase dates from gRecRnp, which would otherwise hold the last attached asset.
    gRnpFile.read(asset, gRecRnp);
    gRecPht = NewRecPht();
    gPhtFile.read(asset, gRecPht);
    return sum;
}

// ---- The printout ------------------------------------------------------------------

constexpr float kRightLabelX = 716.5f, kRightAmountX = 4535.5f, kLeftLabelX = 5916.5f, kLeftAmountX = 9716.5f;
// The closing line of a block stands at a fixed distance of 2800 from its top, so it is at the
// same height whether or not the computation rows above it were printed.
constexpr float kRuleWidth = 900, kAdjustmentLineOffset = 2800, kFrameLeft = 567, kFrameRight = 10772.5f;

TiloPrintEngine& E() { return ReportEngine(); }

// An entr of 1 leaves the position on the same line, as Row needs to put the amount beside its
// label; 2 ends the line.
void At(float x, const QString& text, std::int32_t entr) {
    E().sCurrentX(x);
    E().printText(text, entr);
}

// The space kept between a label's end and its amount.
constexpr float kLabelGap = 150;

// A label and its amount on one line. A label that would reach the amount
// is broken between words: its first words on a line of their own, the rest
// beside the amount.
void Row(float labelX, const QString& label, float amountX, const QString& value) {
    // In the right half the room is 4535.5 - 716.5 - 150 = 3669, in the left half 9716.5 - 5916.5
    // - 150 = 3650. Widths are measured in the current font, so the font must be set before Row is
    // called.
    const float room = amountX - labelX - kLabelGap;
    QString rest = label;
    while (E().gTextWidth(rest) > room) {
        QStringList words = rest.split(QChar(' '));
        QString first;
        int taken = 0;
        for (; taken < words.size(); ++taken) {
            const QString longer = first.isEmpty() ? words[taken] : first + QChar(' ') + words[taken];
            // The first word is taken even if it is too wide. Each pass that prints therefore
            // shortens the rest by at least one word, and the loop ends.
            if (!first.isEmpty() && E().gTextWidth(longer) > room) break;
            first = longer;
        }
        if (taken >= words.size()) break; // one word longer than the room
        At(labelX, first, 2);
        rest = QStringList(words.mid(taken)).join(QChar(' '));
    }
    At(labelX, rest, 1);
    At(amountX, value, 2);
}

// The callers pass 150 for the rule above a result and 61 for the one that closes it.
void RuleLine(float x, std::int16_t code) {
    std::int32_t entr = 2, kind = 0;
    E().fxPrintingChars(x, x + kRuleWidth, code, 0, entr, kind);
}

void PrintVehiclePageHeader() {
    TiloPrintEngine& e = E();
    e.sFontbold(true);
    e.sFontunderline(true);
    e.sForeColor(255);
    e.sFontSize(16);
    e.centerIT(gTikName + QStringLiteral(" - ") + QStringLiteral("תיק ") + gMisparTikMas, 2);
    e.JumpToNextLine();
    e.centerIT(QStringLiteral("התאמת הוצאות רכב לשנת המס ") + gShnatMas + QStringLiteral(" - ") +
                   QStringLiteral("נספח לדו") + kQ + QStringLiteral("ח התאמה למס הכנסה"),
               2);
    e.JumpToNextLine();
    e.JumpToNextLine();
    // Only the colour is put back here. Bold, underline and size stay as the header set them until
    // PrintVehicleBlock chooses its own font.
    e.sForeColor(0);
}

// The sums are 64 bits wide because the 32-bit amounts of several vehicles can pass 2,147,483,647
// together. The count also decides where the next block goes and whether a summary is printed.
struct VehicleTotals {
    std::int64_t variable = 0, fixed = 0, depreciation = 0, employee = 0, total = 0, nonRecognised = 0;
    int count = 0;
};

void PrintVehicleBlock(std::int32_t asset, const RecRnp& r, const RecRc1& rec, int slot, VehicleTotals& totals) {
    TiloPrintEngine& e = E();
    // The slot counts from 1 and the arrays from 0: a vehicle bought in 2020 has slot 5 in 2024
    // and its figures are at index 4. The caller must have checked the slot with SlotExists.
    const std::size_t s = std::size_t(slot - 1);
    // The depreciation is the one stored at the last save, not computed anew. If the register
    // changed since, the printout keeps the old amount until the vehicle is saved again in the
    // window.
    const std::int32_t v = rec.variableExpenses[s], f = rec.fixedExpenses[s], d = rec.annualDepreciation[s];
    const std::int32_t emp = rec.employeeUsageValue[s], u = rec.regulationUsageValue[s];
    const std::int32_t t = v + f + d;
    totals.variable += v;
    totals.fixed += f;
    totals.depreciation += d;
    totals.employee += emp;
    totals.total += t;
    ++totals.count;

    // The top is kept because every printed row moves the current position. The frame, both
    // columns and the closing line are placed from it.
    const float top = e.gCurrentY();
    std::int16_t width = 2;
    e.printBox(kFrameLeft, top, kFrameRight, top + 3686, 255, 2, 13, width, 1, 0, QString());
    const float middle = kFrameLeft + (kFrameRight - kFrameLeft) / 2;
    width = 2;
    e.printLine(middle, top, middle, top + 3686, 255, 13, 2, width, 0);
    e.sFontName(QStringLiteral("arial"));
    e.sFontSize(11);
    e.sFontbold(false);
    e.sFontunderline(false);
    e.sForeColor(0);
    const QString kind = r.soogrechev.str();
    const bool sold = SoldInYear(r, gShnatMasNum);
    const bool bought = YearOfDate(r.daterechisha.str()) == gShnatMasNum;
    const QString mask = QStringLiteral("#,###");

    e.sCurrentY(top + 100);
    Row(kRightLabelX, QStringLiteral("מספר הנכס בטופס פחת"), kRightAmountX, Format(asset, QStringLiteral("####")));
    At(kRightLabelX, QStringLiteral("שם הרכב: ") + r.shamneches.trimmed(), 2);
    // The text of kind "5" is much longer than those of "1" and "2", so it starts at an x smaller
    // by 430. The dates below are moved by 250 in the same way.
    Row(kRightLabelX, QStringLiteral("סוג הרכב:"), kRightAmountX - (kind == QLatin1String("5") ? 430 : 0),
        VehiclePrintedText(kind));
    Row(kRightLabelX, QStringLiteral("תאריך רכישה:"), kRightAmountX - 250, CellDate(r.daterechisha.str()));
    if (sold) Row(kRightLabelX, QStringLiteral("תאריך מכירה:"), kRightAmountX - 250, CellDate(r.datemechira.str()));
    else At(kRightLabelX, QStringLiteral("תאריך מכירה:"), 2);
    Row(kRightLabelX, QStringLiteral("הוצאות משתנות בפועל:"), kRightAmountX, Format(v, mask));
    Row(kRightLabelX, QStringLiteral("הוצאות קבועות (ללא פחת) בפועל:"), kRightAmountX, Format(f, mask));
    Row(kRightLabelX, QStringLiteral("סכום הפחת השנתי שנזקף:"), kRightAmountX, Format(d, mask));
    RuleLine(kRightAmountX, 150);
    Row(kRightLabelX, QStringLiteral("סך הוצאות רכב בפועל:"), kRightAmountX, Format(t, mask));
    RuleLine(kRightAmountX, 61);
    Row(kRightLabelX, QStringLiteral("שווי שימוש שנזקף לעובד:"), kRightAmountX, Format(emp, mask));
    // The two odometer readings span the time the vehicle was held in the year. For one bought on
    // 01/05/2024 and not sold, the tax year 2024 gives 31/12/2024 for the end and 01/05/2024 for
    // the start; one held from before starts at 31/12 of the previous year.
    const QString endDate = sold ? CellDate(r.datemechira.str()) : QStringLiteral("31/12/") + gShnatMas;
    const QString startDate = bought ? CellDate(r.daterechisha.str()) : QStringLiteral("31/12/") + gShnatMasPrev;
    Row(kRightLabelX, QStringLiteral("מספר מונה ליום   ") + endDate, kRightAmountX,
        QString::number(rec.odometerEnd[s]));
    Row(kRightLabelX, QStringLiteral("מספר מונה ליום   ") + startDate, kRightAmountX,
        QString::number(rec.odometerStart[s]));

    // Back up to the top of the frame for the second column, a little lower than the first one
    // began.
    e.sCurrentY(top + 300);
    Row(kLeftLabelX, QStringLiteral("סך הוצאות רכב בפועל:"), kLeftAmountX, Format(t, mask));
    Row(kLeftLabelX, QStringLiteral("שווי שימוש לפי תקנות מס הכנסה:"), kLeftAmountX, Format(u, mask));
    std::int32_t nonRecognised = 0;
    // These two tests are those of AdjustVehicle turned round, so a change to the rule there must
    // be made here too. A usage value covered by the employee's charge skips the whole
    // computation, and the non-recognised amount stays 0.
    if (!(emp > 0 && u <= emp)) {
        RuleLine(kLeftAmountX, 150);
        if (!(u >= t && u <= emp)) {
            // The printout takes the share of the vehicle's kind, as the window does.
            const VehicleShareSplit split = SplitVehicleTotal(t, u, VehicleShare(kind));
            // This mask ends in 0 so that a zero result is printed as a digit.
            const QString whole = QStringLiteral("#,##0");
            Row(kLeftLabelX, QStringLiteral("עודף הוצאות רכב מעל שווי השימוש לעיל:"), kLeftAmountX,
                Format(split.excess, whole));
            Row(kLeftLabelX, VehicleSharePercent(kind) + QStringLiteral("% מהוצאות הרכב בפועל:"), kLeftAmountX,
                Format(split.share, whole));
            At(kLeftLabelX, QStringLiteral("הוצאות רכב מוכרות לפי הסכום"), 2);
            Row(kLeftLabelX, QStringLiteral("הגבוה מבין 2 הסכומים לעיל:"), kLeftAmountX,
                Format(split.recognised, whole));
            Row(kLeftLabelX, QStringLiteral("סך הוצאות הרכב בפועל:"), kLeftAmountX, Format(t, whole));
            nonRecognised = t - split.recognised;
        }
    }
    // Added last, because the amount is known only after the computation above; the other totals
    // were added at the start of the block.
    totals.nonRecognised += nonRecognised;

    // The closing line.
    e.sCurrentY(top + kAdjustmentLineOffset);
    RuleLine(kLeftAmountX, 150);
    Row(kLeftLabelX, QStringLiteral("התאמת הוצאות רכב שאינן מוכרות:"), kLeftAmountX,
        Format(nonRecognised, QStringLiteral("#,##0")));
    if (emp > 0 && u == emp) At(kLeftLabelX + 500, QStringLiteral("(רכב צמוד לעובד)"), 2);
    RuleLine(kLeftAmountX, 61);
}

void PrintVehicleSummary(const VehicleTotals& t) {
    TiloPrintEngine& e = E();
    const QString whole = QStringLiteral("#,##0");
    // The summary is placed upwards from the page-number line, so its height on the page does not
    // depend on where the last block ended.
    e.sCurrentY(e.gCurrentYofPageNumber() - 2300);
    e.sFontSize(14);
    e.sFontbold(true);
    e.sFontunderline(true);
    e.centerIT(QStringLiteral("רכוז התאמת הוצאות רכב לשנת המס ") + gShnatMas, 2);
    e.sCurrentY(e.gCurrentY() + 100);
    e.sFontSize(11);
    e.sFontbold(false);
    e.sFontunderline(false);
    // The first two pieces stay on the line and the third ends it, so variable, fixed,
    // depreciation and total expenses share one line. The non-recognised total and the number of
    // vehicles share the last line in the same way.
    At(kFrameLeft, QStringLiteral("משתנות: ") + Format(double(t.variable), whole), 1);
    e.centerIT(QStringLiteral("קבועות: ") + Format(double(t.fixed), whole) + QString(17, QChar(' ')) +
                   QStringLiteral("פחת: ") + Format(double(t.depreciation), whole),
               1);
    e.LeftIT(QStringLiteral("סך הכל בפועל: ") + Format(double(t.total), whole), 2);
    e.LeftIT(QStringLiteral("סך הכל שווי שימוש: ") + Format(double(t.employee), whole), 2);
    e.sFontbold(true);
    e.centerIT(QStringLiteral("סך הכל הוצאות רכב לא מוכרות: ") + Format(double(t.nonRecognised), whole), 1);
    e.sFontbold(false);
    e.LeftIT(QStringLiteral("סך הכל כלי רכב: ") + QString::number(t.count), 2);
}

} // namespace

void PrintVehicleAdjustment() {
    gCallerFormName.clear();
    // Checked before the preview opens, so that a file without records gives a message and no
    // empty page.
    if (!gRc1File.isOpen() || gRc1File.count() == 0) {
        AssetMessage(QStringLiteral("אין נתונים"));
        return;
    }
    VehicleTotals totals;
    OpenPrintPreview();
    TiloPrintEngine& e = E();
    PrintVehiclePageHeader();
    const std::int32_t count = gRnpFile.count();
    RecordScanner scan(gRc1File);
    while (const RecRc1* rec = scan.nextAs<RecRc1>()) {
        const std::int32_t asset = rec->assetNumber;
        // A record may name an asset number that the register does not have; the register is read
        // only for numbers from 1 to its count.
        if (asset < 1 || asset > count) continue;
        RecRnp r{};
        gRnpFile.read(asset, r);
        // The tests for the kind and the sale year are the same as for the list in the window, so
        // a vehicle sold during the tax year is still printed. The slot test then drops vehicles
        // past their 25 years: one bought in 1999 has slot 26 in 2024.
        if (!IsVehicleKind(r.soogrechev.str())) continue;
        if (DateIsSet(r.datemechira) && YearOfDate(r.datemechira.str()) < gShnatMasNum) continue;
        const int slot = VehicleSlot(gShnatMasNum, YearOfDate(r.daterechisha.str()));
        if (!SlotExists(slot)) continue;
        // Two blocks go on a page. After the first block the next one follows below a gap of 1000,
        // after the second a new page starts, after the third there is a gap again.
        if (totals.count > 0) {
            if (totals.count % 2 == 1) e.sCurrentY(e.gCurrentY() + 1000);
            else e.printPage();
        }
        if (e.gtAfterPage()) PrintVehiclePageHeader();
        // The block gets a copy of its own, so it does not depend on what the scanner's pointer
        // refers to later.
        const RecRc1 copy = *rec;
        PrintVehicleBlock(asset, r, copy, slot, totals);
    }
    // With a single vehicle the summary would repeat the amounts of its block.
    if (totals.count > 1) PrintVehicleSummary(totals);
    // Left null on purpose: PrintTaxFormFooter then takes the present moment, and its y of 0 puts
    // the line below the page number.
    QDateTime now;
    PrintTaxFormFooter(0, now);
    e.sDontPrintNumberPage_IfOnly1Page();
    e.printLastPage();
}

// ---- The window ---------------------------------------------------------------------

frmHatamatRechev::frmHatamatRechev(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHatamatRechev"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("קליטה והדפסת התאמת הוצאות כלי רכב"));

    cboChooseRechev = new QComboBox(this);
    cboChooseRechev->setObjectName(QStringLiteral("cboChooseRechev"));
    for (std::size_t i = 0; i < LBL1.size(); ++i) {
        LBL1[i] = new QLabel(this);
        LBL1[i]->setObjectName(QStringLiteral("LBL1_%1").arg(i));
        LBL1[i]->setFrameShape(QFrame::Panel);
        LBL1[i]->setFrameShadow(QFrame::Sunken);
        LBL1[i]->setMinimumWidth(TwipsToPixels(1500));
    }
    // Keys typed in the boxes pass through eventFilter first. Nine digits keep an entry within 32
    // bits, as 999,999,999 is below 2,147,483,647.
    for (std::size_t i = 0; i < TXT.size(); ++i) {
        TXT[i] = new QLineEdit(this);
        TXT[i]->setObjectName(QStringLiteral("TXT_%1").arg(i));
        TXT[i]->installEventFilter(this);
        TXT[i]->setMaxLength(9);
    }
    // LBL(3), the employee mark; LBL(6), LBL(11) and LBL(13) are captions of lines below.
    LBL[3] = new QLabel(this);
    LBL[3]->hide();
    LBL[3]->setText(QStringLiteral("(רכב צמוד לעובד)"));
    LBL[3]->setStyleSheet(QStringLiteral("color: blue;"));

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds the next row of the form, a caption and its value. Rows given a group are also listed
    // there, so that showComputationLines can hide the caption and the value together. The caption
    // is returned for the rows whose text changes with the vehicle.
    const auto line = [&](const QString& caption, QWidget* value, std::vector<QWidget*>* group = nullptr) {
        auto* c = new QLabel(caption, this);
        c->setWordWrap(true);
        grid->addWidget(c, row, 0);
        grid->addWidget(value, row, 1);
        if (group) {
            group->push_back(c);
            group->push_back(value);
        }
        ++row;
        return c;
    };
    line(QStringLiteral("שם הרכב"), LBL1[0]);
    line(QStringLiteral("סוג הרכב"), LBL1[1]);
    line(QStringLiteral("תאריך רכישה"), LBL1[2]);
    line(QStringLiteral("תאריך מכירה"), LBL1[10]);
    line(QStringLiteral("הוצ' משתנות בפועל"), TXT[0]);
    line(QStringLiteral("הוצ' קבועות (ללא פחת) בפועל"), TXT[1]);
    line(QStringLiteral("סכום הפחת השנתי שנזקף"), LBL1[11]);
    line(QStringLiteral("סך הוצאות רכב בפועל"), LBL1[3]);
    line(QStringLiteral("שווי שימוש שנזקף לעובד"), TXT[2]);
    LBL[11] = line(QStringLiteral("מספר מונה ליום "), TXT[3]);
    LBL[13] = line(QStringLiteral("מספר מונה ליום "), TXT[4]);
    line(QStringLiteral("שווי שימוש לפי תקנות מס הכנסה"), TXT[5]);
    auto* hint = new QLabel(QStringLiteral("(אם הרכב היה קיים רק בחלק מהשנה אזי רשום חלק יחסי של שווי שימוש לפי "
                                           "תקנות מס הכנסה)"),
                            this);
    hint->setWordWrap(true);
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    hint->setFont(small);
    grid->addWidget(hint, row++, 0, 1, 2);
    line(QStringLiteral("סך הוצאות הרכב בפועל"), LBL1[4]);
    // The excess row has a group of its own because it stays visible in a case where the share
    // rows are hidden.
    line(QStringLiteral("עודף הוצאות רכב מעל שווי השימוש לפי התקנות"), LBL1[5], &excessLine_);
    LBL[6] = line(QStringLiteral("45% מהוצאות הרכב בפועל"), LBL1[6], &shareLines_);
    line(QStringLiteral("הוצאות רכב מוכרות לפי הסכום הגבוה מבין 2 הסכומים לעיל "), LBL1[7], &shareLines_);
    line(QStringLiteral("סך הוצאות הרכב בפועל"), LBL1[8], &shareLines_);
    line(QStringLiteral("התאמת הוצאות רכב שאינן מוכרות"), LBL1[9]);
    grid->addWidget(LBL[3], row++, 1);
    for (int i : {3, 6, 11, 13}) LBL[std::size_t(i)]->setObjectName(QStringLiteral("LBL_%1").arg(i));
    for (QLabel*& l : LBL)
        if (!l) {
            l = new QLabel(this);   // the other captions need no handle
            l->hide();
        }
    grid->setColumnStretch(0, 1);

    Label1 = new QLabel(QStringLiteral("רשום סכום בכל תיבת טקסט לעיל והקש אנטר"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmdHadpasa = new QPushButton(QStringLiteral("הדפסת התאמת הוצ' הרכבים"), this);
    cmdHadpasa->setObjectName(QStringLiteral("cmdHadpasa"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cboChooseRechev);
    layout->addLayout(grid);
    layout->addWidget(Label1);
    layout->addWidget(cmdHadpasa);
    resize(TwipsToPixels(9000), TwipsToPixels(9600));

    // The load.
    PlaceAssetForm(this);
    cboChooseRechev->addItem(QStringLiteral("נא בחר רכב"));
    const std::int32_t count = gRnpFile.count();
    if (count > 0) {
        RecordScanner scan(gRnpFile, 1, count);
        while (const RecRnp* r = scan.nextAs<RecRnp>()) {
            if (!IsVehicleKind(r->soogrechev.str())) continue;
            if (DateIsSet(r->datemechira) && YearOfDate(r->datemechira.str()) < gShnatMasNum) continue;
            // The item must end with the asset number in four characters, because
            // cboChooseRechev_Click reads the number back from the last four. Asset 37 is written
            // as "37" and two blanks.
            cboChooseRechev->addItem(PadRight(r->shamneches.trimmed(), 40) + QStringLiteral("     ") +
                                     QStringLiteral("מס' נכס ") + PadRight(QString::number(scan.number()), 4));
        }
    }
    // Built once, when the window opens; SaveVehicleEntries adds the numbers of the records it
    // appends.
    map_ = BuildVehicleMap(count);
    cboChooseRechev->setCurrentIndex(0);
    ClearVehicleFields();
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // cmdHadpasa_Click can go back to the first entry without loading anything.
    connect(cboChooseRechev, &QComboBox::activated, this, &frmHatamatRechev::cboChooseRechev_Click);
    connect(cmdHadpasa, &QPushButton::clicked, this, [this] { cmdHadpasa_Click(); });
}

frmHatamatRechev* frmHatamatRechev::Open() {
    auto* w = new frmHatamatRechev;
    ShellShowChildWindow(w);
    return w;
}

void frmHatamatRechev::ClearVehicleFields() {
    for (QLabel* l : LBL1) l->clear();
    for (QLineEdit* t : TXT) t->clear();
    // With no asset set, SaveVehicleEntries refuses to write until a vehicle is chosen again.
    asset_ = 0;
}

void frmHatamatRechev::cboChooseRechev_Click(int index) {
    // Entry 0 is the prompt and not a vehicle. Choosing it leaves the vehicle shown before in
    // place.
    if (index <= 0) return;
    ClearVehicleFields();
    asset_ = std::int32_t(Val(cboChooseRechev->itemText(index).right(4)));
    if (asset_ < 1 || asset_ > gRnpFile.count()) {
        asset_ = 0;
        return;
    }
    gRnpFile.read(asset_, gRecRnp);
    kind_ = gRecRnp.soogrechev.str();
    LBL1[0]->setText(gRecRnp.shamneches.trimmed());
    LBL1[1]->setText(VehicleWindowText(kind_));
    LBL[6]->setText(VehicleSharePercent(kind_) + QStringLiteral("% ") + QStringLiteral("מהוצאות הרכב בפועל"));
    LBL1[2]->setText(CellDate(gRecRnp.daterechisha.str()));
    purchaseYear_ = YearOfDate(gRecRnp.daterechisha.str());
    slot_ = VehicleSlot(gShnatMasNum, purchaseYear_);
    const std::int32_t rec = asset_ < std::int32_t(map_.size()) ? map_[std::size_t(asset_)] : 0;
    RecRc1 r = NewRecRc1();
    // Without a valid slot the stored figures are not looked at, since the slot is the index into
    // them. The boxes then stay blank as they do for a vehicle that has no record yet.
    const bool hasRecord = rec > 0 && SlotExists(slot_);
    if (hasRecord) {
        gRc1File.read(rec, r);
        const std::size_t s = std::size_t(slot_ - 1);
        TXT[0]->setText(QString::number(r.variableExpenses[s]));
        TXT[1]->setText(QString::number(r.fixedExpenses[s]));
        TXT[2]->setText(QString::number(r.employeeUsageValue[s]));
        TXT[3]->setText(QString::number(r.odometerEnd[s]));
        TXT[4]->setText(QString::number(r.odometerStart[s]));
    }
    // Computed anew at each choice, even when the record holds an amount; the save then stores the
    // new one. It must come before recomputeTotal, which adds it to the two expense boxes.
    depreciation_ = VehicleDepreciation(asset_);
    LBL1[11]->setText(QString::number(depreciation_));
    recomputeTotal();
    // A stored 0 leaves the box blank, since a usage value of 0 counts as not entered and is
    // refused by the save.
    if (hasRecord && r.regulationUsageValue[std::size_t(slot_ - 1)] != 0)
        TXT[5]->setText(QString::number(r.regulationUsageValue[std::size_t(slot_ - 1)]));
    if (SoldInYear(gRecRnp, gShnatMasNum)) {
        LBL[11]->setText(QStringLiteral("מספר מונה ליום ") + CellDate(gRecRnp.datemechira.str()));
        LBL1[10]->setText(CellDate(gRecRnp.datemechira.str()));
    } else {
        LBL[11]->setText(QStringLiteral("מספר מונה ליום ") + QStringLiteral("31/12/") + gShnatMas);
    }
    LBL[13]->setText(QStringLiteral("מספר מונה ליום ") + (purchaseYear_ == gShnatMasNum
                                                             ? CellDate(gRecRnp.daterechisha.str())
                                                             : QStringLiteral("31/12/") + gShnatMasPrev));
    // Needs the total from recomputeTotal and the usage value in its box, so it comes after both.
    ComputeVehicleAdjustment();
    // The vehicle can be looked at even when the year has no slot for it, but SaveVehicleEntries
    // will refuse it with the same message.
    if (!SlotExists(slot_)) AssetMessage(SlotOutsideMessage());
    TXT[0]->setFocus();
}

void frmHatamatRechev::recomputeTotal() {
    const std::int32_t total = Whole(TXT[0]->text()) + Whole(TXT[1]->text()) + depreciation_;
    // The total is shown twice, beside the expenses and at the head of the computation.
    // ComputeVehicleAdjustment reads the second label, so that label is data and not just display.
    LBL1[3]->setText(QString::number(total));
    LBL1[4]->setText(QString::number(total));
}

void frmHatamatRechev::showComputationLines(bool shareLines, bool excessLine) {
    for (QWidget* w : excessLine_) w->setVisible(excessLine);
    for (QWidget* w : shareLines_) w->setVisible(shareLines);
}

void frmHatamatRechev::ComputeVehicleAdjustment() {
    const std::int32_t t = Whole(LBL1[4]->text());
    LBL1[8]->setText(QString::number(t));
    // For expenses of 40000, no employee value, a usage value of 25000 and the kind "1", the
    // excess is 15000 and the share of 45% is 18000. The higher, 18000, is recognised and 22000 is
    // shown as not recognised.
    const VehicleAdjustment a = AdjustVehicle(t, Whole(TXT[2]->text()), Whole(TXT[5]->text()), VehicleShare(kind_));
    if (a.employee) {
        LBL[3]->show();
        LBL1[9]->setText(QStringLiteral("0"));
        showComputationLines(false, false);
        return;
    }
    LBL[3]->hide();
    if (a.computed) {
        showComputationLines(true, true);
        LBL1[5]->setText(QString::number(a.excess));
        LBL1[6]->setText(QString::number(a.share));
        LBL1[7]->setText(QString::number(a.recognised));
        LBL1[9]->setText(QString::number(a.nonRecognised));
    } else {
        // Nothing to compute: the excess row stays with a 0 and the share rows go.
        showComputationLines(false, true);
        LBL1[5]->setText(QStringLiteral("0"));
        LBL1[9]->setText(QStringLiteral("0"));
    }
}

bool frmHatamatRechev::SaveVehicleEntries() {
    if (asset_ < 1) return false;   // no vehicle chosen: nothing to write into
    // The usage value is required. After the message the focus returns to its box, and nothing has
    // been written.
    if (Whole(TXT[5]->text()) == 0) {
        AssetMessage(QStringLiteral("נא לרשום שווי שימוש של הרכב לפי תקנות מס הכנסה"));
        TXT[5]->setFocus();
        return false;
    }
    if (!SlotExists(slot_)) {
        AssetMessage(SlotOutsideMessage());
        return false;
    }
    // A reference, so the number given to a new record also goes into the map. A second save of
    // the same vehicle then overwrites that record and does not append another. With 12 records in
    // the file a new one gets number 13.
    std::int32_t& rec = map_[std::size_t(asset_)];
    if (rec == 0) rec = gRc1File.count() + 1;
    RecRc1 r = NewRecRc1();
    // An existing record is read first because it holds 25 years and just one of them is replaced
    // below. A new one starts from NewRecRc1.
    if (rec <= gRc1File.count()) gRc1File.read(rec, r);
    const std::size_t s = std::size_t(slot_ - 1);
    r.variableExpenses[s] = Whole(TXT[0]->text());
    r.fixedExpenses[s] = Whole(TXT[1]->text());
    r.annualDepreciation[s] = Whole(LBL1[11]->text());
    r.employeeUsageValue[s] = Whole(TXT[2]->text());
    r.odometerEnd[s] = Whole(TXT[3]->text());
    r.odometerStart[s] = Whole(TXT[4]->text());
    r.regulationUsageValue[s] = Whole(TXT[5]->text());
    r.assetNumber = std::int16_t(asset_);
    gRc1File.write(rec, r);
    // Shows the adjustment for the usage value just entered, which TXT_Enter does not do for the
    // other boxes.
    ComputeVehicleAdjustment();
    return true;
}

void frmHatamatRechev::TXT_Enter(int i) {
    if (i == 5) {
        // The focus goes to the print button after a successful save. If the save refused, it
        // stays where SaveVehicleEntries left it.
        if (SaveVehicleEntries()) cmdHadpasa->setFocus();
        return;
    }
    // Only the first two boxes are part of the total. Box 5 has returned above, so i + 1 is a
    // valid index.
    if (i == 0 || i == 1) recomputeTotal();
    TXT[std::size_t(i + 1)]->setFocus();
}

void frmHatamatRechev::cmdHadpasa_Click() {
    // The window is cleared before printing, so amounts that were typed but not saved are gone and
    // do not appear in the printout.
    cboChooseRechev->setCurrentIndex(0);
    ClearVehicleFields();
    PrintVehicleAdjustment();
}

bool frmHatamatRechev::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    for (std::size_t i = 0; i < TXT.size(); ++i) {
        if (watched != TXT[i]) continue;
        const int key = VbKeyCode(k);
        // The window's own keys come before the digit check, which would otherwise block those
        // that carry a text.
        if (AssetWindowKey(this, key)) return true;
        if (key == kKeyReturn) {
            TXT_Enter(int(i));
            return true;
        }
        const QString t = k->text();
        const bool digit = t.size() == 1 && t[0] >= QChar('0') && t[0] <= QChar('9');
        const bool moving = key == kKeyBack || key == kKeyLeft || key == kKeyRight || key == kKeyDelete ||
                            key == kKeyHome || key == kKeyEnd || key == kKeyTab;
        // Returning true swallows the key, so a letter or a minus sign does not reach the box.
        // Keys without a text pass on, as do digits and the editing keys above.
        if (!digit && !moving && !t.isEmpty()) {
            Beep();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmHatamatRechev::closeEvent(QCloseEvent* e) {
    // The flag makes the return to the main menu happen once, even if a second close event
    // arrives.
    if (!closed_) {
        closed_ = true;
        ShellBackToMainMenu();
    }
    e->accept();
}

} // namespace kem
