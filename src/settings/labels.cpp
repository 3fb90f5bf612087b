/*
 * Turns the label sheet's geometry into texts and back, collects the customers and prints their
 * address labels. PrintLabels takes the customers in the caller's order, drops those LabelSelected
 * rejects and asks PlaceLabel for the sheet and coordinates of each remaining one. It measures by
 * the shared gRecKll, so the geometry must be in that record before printing, and it draws through
 * the one engine that ReportEngine returns.
 */
#include "settings/labels.h"

#include <algorithm>
#include <optional>

#include "platform/Interaction.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

constexpr float kTwipsPerCm = 567;

QString Cm(float v) { return Format(v, QStringLiteral("#0.#0")); }

float Length(const QString& text) { return float(Val(text)); }

// The test comes after rounding: "0.4" becomes 0 and is refused, "1.6" becomes 2 and passes.
std::optional<std::int16_t> Count(const QString& text) {
    const std::optional<std::int16_t> n = CIntRound(Val(text));
    if (!n || *n < 1) return std::nullopt;
    return n;
}

// Text comparison of the first characters of a value, as long as the bound.
bool NotBelow(const QString& value, const QString& bound) { return value.left(bound.size()).compare(bound) >= 0; }
// Cutting the value makes an upper bound "M" take in "Miller", which a full comparison would place
// after it. An empty bound cuts the value to nothing and so passes everything, here and in
// NotBelow.
bool NotAbove(const QString& value, const QString& bound) { return value.left(bound.size()).compare(bound) <= 0; }

} // namespace

// The values are matched to the members by position, so this order must follow the declaration of
// LabelGeometryBoxes.
LabelGeometryBoxes ReadLabelGeometry(const RecKll& rec) {
    return {QString::number(rec.labelsPerPage), QString::number(rec.labelsPerRow), Cm(rec.cmFromStartPage),
            Cm(rec.rightMargin), Cm(rec.labelWidth), Cm(rec.labelHeight), Cm(rec.gapWidth), Cm(rec.gapHeight)};
}

bool LabelCountsValid(const LabelGeometryBoxes& b) { return Count(b.perPage) && Count(b.perRow); }

QString LabelCountsRefusal() {
    return QStringLiteral("מספר המדבקות בדף ומספר המדבקות בשורה") + QStringLiteral("\r\n") +
           QStringLiteral("חייבים להיות מספרים שלמים של 1 לפחות");
}

void StoreLabelGeometry(RecKll& rec, const LabelGeometryBoxes& b) {
    // A count that does not fit 16 bits is stored as 0, which PrintLabels refuses.
    rec.labelsPerPage = CIntRound(Val(b.perPage)).value_or(0);
    rec.labelsPerRow = CIntRound(Val(b.perRow)).value_or(0);
    rec.cmFromStartPage = Length(b.fromTop);
    rec.rightMargin = Length(b.rightMargin);
    rec.labelWidth = Length(b.width);
    rec.labelHeight = Length(b.height);
    rec.gapWidth = Length(b.gapRow);
    rec.gapHeight = Length(b.gapColumn);
}

std::vector<LabelCustomer> ReadLabelCustomers() {
    std::vector<LabelCustomer> out;
    OpenFileLkh();
    RecordScanner scan(gLkhFile, 1, gLkhCount);
    while (const RecLkh* r = scan.nextAs<RecLkh>()) {
        if (r->group < 0 || r->group > 500) continue;
        LabelCustomer c;
        c.name = r->name.trimmed();
        c.code = r->code.trimmed();
        c.number = scan.number();
        // The joining space stays when either part is empty; PrintLabels trims it off.
        c.street = r->street.trimmed() + QChar(' ') + r->houseNumber.trimmed();
        c.town = r->town.trimmed() + QChar(' ') + r->zip.trimmed();
        c.cut = r->cut;
        out.push_back(std::move(c));
    }
    return out;
}

// All four ranges must hold. A blank upper customer number counts as 0 and selects nobody, whereas
// blank name or code bounds leave those ranges open.
bool LabelSelected(const LabelCustomer& c, const LabelRanges& r) {
    // The range of customers is one of customer numbers, whatever the order
    // of the list.
    if (c.number < Val(r.fromNumber) || c.number > Val(r.toNumber)) return false;
    const QString fromName = r.fromName.trimmed(), toName = r.toName.trimmed();
    const QString fromCode = r.fromCode.trimmed(), toCode = r.toCode.trimmed();
    if (!NotBelow(c.name, fromName) || !NotAbove(c.name, toName)) return false;
    if (!NotBelow(c.code, fromCode) || !NotAbove(c.code, toCode)) return false;
    return c.cut >= Val(r.fromCut) && c.cut <= Val(r.toCut);
}

// With 24 labels per sheet and 3 per row, index 28 is the fifth label (onSheet 4) of page 2, at
// row 2, position 2. Raising the counts to 1 keeps the divisions from dividing by zero.
LabelPlace PlaceLabel(int index, const RecKll& g) {
    const int perPage = std::max<int>(g.labelsPerPage, 1), perRow = std::max<int>(g.labelsPerRow, 1);
    const int onSheet = index % perPage;
    LabelPlace p;
    p.page = index / perPage + 1;
    p.position = onSheet % perRow + 1;
    p.row = onSheet / perRow + 1;
    // Margin 1 cm, width 7 cm and gap 0.5 cm put position 3 at 567 + 2 * 3969 + 2 * 283.5 = 9072
    // twips, which is 16 cm from the right edge.
    const float right = g.rightMargin * kTwipsPerCm, width = g.labelWidth * kTwipsPerCm;
    const float gap = g.gapWidth * kTwipsPerCm;
    // The first label of a row starts 100 twips inside it, the others at
    // their label's right edge.
    p.x = p.position == 1 ? right + 100 : right + (p.position - 1) * width + (p.position - 1) * gap;
    p.y = g.cmFromStartPage * kTwipsPerCm + (p.row - 1) * (g.labelHeight + g.gapHeight) * kTwipsPerCm;
    return p;
}

bool PrintLabels(const std::vector<LabelCustomer>& list, const LabelRanges& ranges) {
    if (gRecKll.labelsPerPage < 1 || gRecKll.labelsPerRow < 1) {
        Beep();
        MsgBoxRequest m;
        m.text = LabelCountsRefusal() + QStringLiteral("\r\n") +
                 QStringLiteral("נא לקבוע אותם קודם באמצעות הגדרות להפקת מדבקות");
        m.title = ProgramTitle();
        ShowMsgBox(m);
        return false;
    }
    OpenPlainPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.sDontPrintNumberPage(true);
    e.sFontName(QStringLiteral("david"));
    e.sFontSize(11);
    e.sFontbold(false);
    e.sFontitalic(false);
    e.sFontunderline(false);
    e.sForeColor(0);
    int printed = 0, page = 1;
    for (const LabelCustomer& c : list) {
        if (!LabelSelected(c, ranges)) continue;
        // Only selected customers advance the counter, so those left out leave no empty label on
        // the sheet.
        const LabelPlace p = PlaceLabel(printed++, gRecKll);
        if (p.page != page) {
            e.printPage();
            page = p.page;
        }
        e.sCurrentY(p.y);
        for (const QString& line : {QStringLiteral("לכבוד"), c.name, c.street.trimmed(), c.town.trimmed()}) {
            e.sCurrentX(p.x);
            e.printText(line, 2);
        }
    }
    e.printLastPage();
    return true;
}

} // namespace kem
