/*
 * Draws pages 1 and 2 of form 1399 for one sold asset on the canvas, from the sale in gRecGra, the
 * asset's register record and a table of coordinates that ReadLayout1399 loads for each page. The
 * run state g1399 carries fonts, balances, improvements and totals between the steps. Page 1 fills
 * the improvements and the section-96 flag that page 2 reads, so page 1 has to run first for the
 * same sale, after SetForm1399FontSizes and ClearForm1399Sale. A page that cannot go on sets
 * gCancelAction, and the placing helpers here also list what they draw in g1399.placed.
 */
#include "assets/Form1399Pages.h"

#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "assets/AssetForms.h"
#include "assets/CapitalGain.h"
#include "assets/PhatCalc.h"
#include "assets/PhatRegister.h"
#include "assets/frmPicForFillBitmap.h"
#include "assets/globals.h"
#include "masterdata/MasterDataLink.h"
#include "platform/RegularFile.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/sourcedata.h"
#include "shell/globals.h"

namespace kem {

// One state for the whole run: two sales cannot be built side by side, and what ClearForm1399Sale
// does not reset carries over to the next sale.
Form1399Run g1399;

namespace {

// Null while there is no canvas form; the helpers test for it and then draw and list nothing.
PictureCanvas* Canvas() { return gCanvasForm ? &gCanvasForm->Pic1 : nullptr; }

void LogPlaced(PlacedItem item) {
    // The page is stamped here, so callers fill in only the place and the text.
    item.page = g1399.page;
    g1399.placed.push_back(std::move(item));
}

std::int32_t Nearest(double v) { return CLngRoundOr0(RoundHalfEven(v)); }

bool IsOne(const FixedText<1>& f) { return f.str() == QLatin1String("1"); }

QString Plain(double v) { return NumberText(v); }

// Stops the page: the message, the preview closed, the main menu back.
void Abandon(const QString& message, bool plainBox) {
    if (plainBox) ShowMessage(message, QString(), true);
    else AssetMessage(message);
    CloseAssetPreview();
    ShellBackToMainMenu();
    // Tells the caller to stop. The functions here return right after Abandon, so rows drawn
    // before it stay incomplete.
    gCancelAction = true;
}

QString ZeroIndexMessage(bool purchase, bool company) {
    return (purchase ? QStringLiteral("מדד רכישה של נכס מספר ") : QStringLiteral("מדד מכירה של נכס מספר ")) +
           QString::number(gMisparNeches) + QStringLiteral(" ") + QStringLiteral("שנמכר הינו אפס") +
           QStringLiteral("\r\n") +
           (company ? QStringLiteral("נא בצע שוב מכירת הנכס לאחר שתעדכן את המדדים") : QStringLiteral("נא בצע שוב מכירת הנכס"));
}

QString ZeroImprovementIndexMessage(const QString& ddmmyyyy) {
    // Shows month and year only: "05032010" gives 03/2010.
    return QStringLiteral("המדד לחודש ") + ddmmyyyy.mid(2, 2) + QChar('/') + ddmmyyyy.right(4) + QStringLiteral(" ") +
           QStringLiteral("הינו 0") + QChar('\n') + QStringLiteral("נא לעדכן את המדדים.");
}

// The improvements of the sold asset with their depreciation and indexes;
// false (after the message) when an index is 0.
bool ReadImprovements(double saleIndex) {
    // The list is rebuilt for each sale, and page 2 prints from it later.
    g1399.improvements.clear();
    for (const Improvement& imp : ImprovementsOf(gMisparNeches, g1399.improvementIndex)) {
        ImprovementLine l;
        l.asset = imp.asset;
        l.cost = imp.cost;
        l.phat = imp.depreciation;
        l.net = imp.cost - imp.depreciation;
        l.date = CellDate(imp.purchase);
        RecRnp rnp{};
        // Improvement carries no end date, so the register and depreciation records are read again
        // to have CalcPhat work it out.
        gRnpFile.read(imp.asset, rnp);
        RecPht pht = NewRecPht();
        gPhtFile.read(imp.asset, pht);
        l.endDate = CalcPhat(rnp, pht, gShnatMasNum).endDate;
        l.madad = GetMadadYadua(imp.purchase);
        // Tested before ImprovementCost, which would return adjusted amounts of 0 for such an
        // index and make the balances too low without notice.
        if (l.madad == 0) {
            Abandon(ZeroImprovementIndexMessage(imp.purchase), true);
            return false;
        }
        // The same function that ComputeGainLines uses, so the printed rows agree with the
        // wizard's lines.
        const CostLine adjusted = ImprovementCost(imp, l.madad, saleIndex, g1399.purchasedBefore1994);
        l.metoam = adjusted.adjusted;
        l.metoam93 = adjusted.adjusted93;
        l.to1993 = adjusted.to1993;
        g1399.improvements.push_back(l);
    }
    return true;
}

// Text at a point that is no cell of its own.
void PlaceXY(float x, float y, const QString& text, int row, int cell) {
    PictureCanvas* c = Canvas();
    if (!c) return;
    c->CurrentX = x;
    c->CurrentY = y;
    LogPlaced({row, cell, row, cell, x, y, text});
    c->printText(text);
}

// The split of a company's long name (cell 2/1).
void CompanyName(const QString& name) {
    TiloPrintEngine& e = ReportEngine();
    const float threshold = gShnatMasNum >= 2019 ? 4000 : 3000;
    // A name narrower than the threshold skips the search and is printed whole in its cell.
    if (e.gTextWidth(name) >= threshold) {
        qsizetype previous = -1;
        int blanks = 0;
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name[i] != QChar(' ')) continue;
            // Measures the text up to the blank before the current one. With blanks at 10, 20 and
            // 30, the blank at 20 tests the first 10 characters and the one at 30 tests the first
            // 20, so the name breaks at the first blank wider than 3700 that has another blank
            // after it.
            if (++blanks >= 2 && previous >= 0 && e.gTextWidth(name.left(previous)) > 3700) {
                const float y = LayoutY(2, 1) - 200;
                PlaceXY(LayoutX(2, 1), y, name.left(previous), 2, 1);
                PlaceXY(LayoutX(2, 1), y + (gShnatMasNum >= 2015 ? 300 : 600), name.mid(previous).trimmed(), 2, 1);
                return;
            }
            previous = i;
        }
    }
    // Reached also by a wide name in which no blank qualified; it stays on one line.
    PrintAtCell(2, 1, name);
}

// A name wrapped into two lines (individual's page, step 11 of its rows).
void WrappedName(int row, int cell, const QString& text, float width, float shift, float gap) {
    TiloPrintEngine& e = ReportEngine();
    if (e.gTextWidth(text) < width) {
        PrintAtCell(row, cell, text);
        return;
    }
    qsizetype lastBlank = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QChar(' ')) continue;
        // Once the text up to this blank is too wide, the break goes to the blank before it, the
        // last one that still fitted. CompanyName differs: it breaks after its width has been
        // passed.
        if (e.gTextWidth(text.left(i)) > width) {
            const QString first = text.left(lastBlank);
            const QString second = text.mid(lastBlank).trimmed();
            const float y = LayoutY(row, cell) + shift;
            PlaceXY(LayoutX(row, cell), y, first, row, cell);
            PlaceXY(LayoutX(row, cell), y + gap, second, row, cell);
            return;
        }
        lastBlank = i;
    }
    // Only blanks are tested, so a text that passes the width in its last word alone comes here
    // and is printed whole.
    PrintAtCell(row, cell, text);
}

// More than three improvements: their totals on one row of page 1, the
// details going to the appendix. Column 5, and line 12, only for an asset
// from before 1994.
void ImprovementsByDetail(bool assetBefore1994) {
    for (ImprovementLine& l : g1399.improvements) {
        // Page 2 prints end dates only for up to three improvements, so they are not kept here.
        l.endDate.clear();
        g1399.improvementNetTotal += l.net;
        g1399.improvementMetoamTotal += l.metoam;
        // Only the adjusted balances are added here. The net amounts are already in itraMekori,
        // added by the page before this call; adding them again would count them twice.
        g1399.itraMekoriMetoam += l.metoam;
        if (!assetBefore1994) continue;
        g1399.improvementMetoam93Total += l.metoam93;
        g1399.itraMekoriMetoam93 += l.metoam93;
    }
    Form1399Font(g1399.fontText, false);
    // The wording takes its X from cell 7 of row 7 and its Y from cell 1, which sets the height of
    // the whole row.
    PlaceAt(7, 7, 7, 1, QStringLiteral("לפי פרוט"));
    Form1399Font(g1399.fontAmount, false);
    PlaceAt(4, 1, 7, 1, F1399(g1399.improvementNetTotal));
    Form1399Font(g1399.fontText, false);
    PlaceAt(5, 4, 7, 1, Plain(g1399.improvementMetoamTotal));
    if (assetBefore1994) PlaceAt(5, 5, 7, 1, Plain(g1399.improvementMetoam93Total));
}

// Line 12 of the sale: the wizard's, as its record keeps it; the sum of the
// rows above it for a sale recorded before the record kept it.
std::int32_t RecordedLine12(const RecGra& s, std::int32_t rows) { return IsOne(s.line12Recorded) ? s.line12 : rows; }

// Rows 11 to 13 of page 1: half the holding expenses, lines 11, 12 and 9,
// the expenses of the sale and the two amounts beside them.
void BalanceRows(bool showLine12) {
    const RecGra& s = gRecGra;
    if (s.holdingExpenses > 0) {
        const std::int32_t half = Nearest(s.holdingExpenses / 2.0);
        g1399.itraMekori += half;
        PlaceAt(4, 1, 11, 1, F1399(half));
    }
    PlaceAt(5, 4, 11, 1, N1399(g1399.itraMekoriMetoam));
    if (showLine12) PlaceAt(5, 5, 11, 1, N1399(g1399.itraMekoriMetoam93));
    PlaceAt(4, 1, 12, 1, F1399(g1399.itraMekori));
    // This amount has no cell of its own: it stands 600 units to the side of column 5, at the
    // height of row 12.
    if (s.amount1753 > 0) PlaceXY(LayoutX(5, 5) - 600, LayoutY(12, 1), F1399(s.amount1753), 12, 5);
    if (s.saleExpenses > 0) PlaceAt(4, 1, 13, 1, F1399(s.saleExpenses));
    if (s.amount1757 > 0) PlaceXY(LayoutX(5, 5) - 600, LayoutY(13, 1), F1399(s.amount1757), 13, 5);
}

void CheckAt(int rowX, int cellX, int rowY, int cellY) {
    // The empty text only moves the drawing position, and PrintCheckMark then draws there. The
    // mark also leaves a changed font behind, so a caller that needs a certain font sets it again
    // afterwards.
    PlaceAt(rowX, cellX, rowY, cellY, QString());
    PrintCheckMark();
}

} // namespace

// ---- Run state ---------------------------------------------------------------------------

void SetForm1399FontSizes(int taxYear) {
    // The sizes depend on the tax year alone and have to be set before a page is drawn. The check
    // mark's size is not among them; page 1 sets it.
    const bool late = taxYear >= 2015;
    g1399.fontYear = late ? 24 : 42;
    g1399.fontText = late ? 18 : 36;
    g1399.fontFileNo = late ? 36 : 72;
    g1399.fontAmount = late ? 20 : 40;
    g1399.fontSmall = late ? 12 : 25;
    g1399.fontAssetName = late ? 18 : 30;
    // Copied to a global of its own, so both always hold the same size after this call.
    gForm1399SmallFont = g1399.fontSmall;
}

void ClearForm1399Sale() {
    // The improvement totals are added up with +=, so without this reset a second sale would start
    // from the first one's sums. Fonts, layout and the list of placed items are left as they are.
    g1399.itraMekori = g1399.itraMekoriMetoam = g1399.itraMekoriMetoam93 = 0;
    g1399.purchasedBefore1994 = false;
    g1399.improvements.clear();
    g1399.improvementNetTotal = g1399.improvementMetoamTotal = g1399.improvementMetoam93Total = 0;
    g1399.pageRvHon = g1399.revahHonReali = 0;
    for (auto& s : g1399.sachRevah) s = 0;
    g1399.shownRate = 0;
}

// ---- Layout and placement ---------------------------------------------------------------

QString Layout1399Name(bool company, int page, int y) {
    QString year;
    // The name carries the first year of a form's layout, not the tax year: a company's page 2 for
    // 2012 gives 1399_2011h_2.hsb, while its page 1 for the same year gives 1399_2010h_1.hsb.
    if (company) {
        if (page == 1) year = y <= 2014 ? QStringLiteral("2010") : y <= 2018 ? QStringLiteral("2015") : QStringLiteral("2019");
        else year = y <= 2010 ? QStringLiteral("2010") : y <= 2014 ? QStringLiteral("2011") : y <= 2018 ? QStringLiteral("2015") : QStringLiteral("2019");
    } else {
        year = y <= 2010 ? QStringLiteral("2010") : y == 2011 ? QStringLiteral("2011") : y <= 2014 ? QStringLiteral("2013")
               : y <= 2018 ? QStringLiteral("2015") : QStringLiteral("2019");
        // Only page 2 has a layout of its own from 2020; page 1 for 2021 still takes
        // 1399_2019y_1.hsb.
        if (page == 2 && y >= 2020) year = QStringLiteral("2020");
    }
    return QStringLiteral("1399_") + year + (company ? QChar('h') : QChar('y')) + QChar('_') + QString::number(page) +
           QStringLiteral(".hsb");
}

QString Picture1399Name(bool company, int page, int y) {
    QString year;
    // Pictures and layouts change in different years, so the two names can differ: a company's
    // page 1 for 2021 pairs the picture of 2020 with the layout of 2019. A new form year has to be
    // entered in both functions.
    if (company) {
        if (y <= 2014) year = page == 1 || y <= 2010 ? QStringLiteral("2010") : QStringLiteral("2011");
        else year = y <= 2018 ? QStringLiteral("2015") : y == 2019 ? QStringLiteral("2019") : QStringLiteral("2020");
    } else {
        year = y <= 2010 ? QStringLiteral("2010") : y == 2011 ? QStringLiteral("2011") : y <= 2014 ? QStringLiteral("2013")
               : y <= 2018 ? QStringLiteral("2015") : y == 2019 ? QStringLiteral("2019") : QStringLiteral("2020");
    }
    return QStringLiteral("1399_") + year + (company ? QChar('h') : QChar('y')) + QChar('_') + QString::number(page) +
           QStringLiteral(".jpg");
}

QString Form1399Path(const QString& name) {
    const QString help = gHelpRoot + QStringLiteral("help\\") + name;
    // A file in the help folder wins over the shipped one.
    if (FileExists(help)) return help;
    // The files shipped with the program, when the help folder lacks them.
    const QString shipped = ShippedDataFolder(QStringLiteral("form1399"));
    if (!shipped.isEmpty() && QFileInfo::exists(shipped + QChar('/') + name)) return shipped + QChar('/') + name;
    // Found in neither place: the help path is returned all the same, and it is left to the
    // caller's opening of the file to fail.
    return help;
}

bool ReadLayout1399(const QString& fileName, int cellCount, int rowCount) {
    g1399.layoutCells = cellCount;
    g1399.layoutRows = rowCount;
    // Rows and cells count from 1, so each dimension gets one spare place. Cells that the file
    // does not mention stay at 0.
    g1399.layoutX.assign(std::size_t((cellCount + 1) * (rowCount + 1)), 0.0f);
    g1399.layoutY = g1399.layoutX;
    QFile f;
    // On failure the table is already sized and zeroed, so later look-ups are still valid and give
    // 0.
    if (!OpenRegularFileForReading(f, HostPath(Form1399Path(fileName)))) return false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const double row = Val(line.mid(0, 3));
        // Skips lines that do not start with a positive row number, such as blank ones.
        if (!(row > 0)) continue;
        const int r = int(RoundHalfEven(row)), c = int(RoundHalfEven(Val(line.mid(4, 2))));
        if (r < 1 || r > rowCount || c < 1 || c > cellCount) continue;   // outside the page's table
        // The columns of a line are fixed: row at 0 to 2, cell at 4 and 5, X at 8 to 16, Y at 19
        // to 27. X and Y are scaled separately, once, on loading, so the table holds canvas units.
        SetLayout(r, c, float(Val(line.mid(8, 9)) * gPrintScale), float(Val(line.mid(19, 9)) * gPrintScaleY));
    }
    return true;
}

namespace {
// Rows lie one after another: with 22 cells, row 2 cell 3 is at 2 * 23 + 3 = 49. It checks nothing
// itself, so InLayout has to be asked first.
std::size_t LayoutIndex(int row, int cell) { return std::size_t(row * (g1399.layoutCells + 1) + cell); }
bool InLayout(int row, int cell) {
    return row >= 1 && row <= g1399.layoutRows && cell >= 1 && cell <= g1399.layoutCells;
}
} // namespace

float LayoutX(int row, int cell) { return InLayout(row, cell) ? g1399.layoutX[LayoutIndex(row, cell)] : 0.0f; }
float LayoutY(int row, int cell) { return InLayout(row, cell) ? g1399.layoutY[LayoutIndex(row, cell)] : 0.0f; }

void SetLayout(int row, int cell, float x, float y) {
    // A place outside the table is ignored, as the look-ups give 0 for it.
    if (!InLayout(row, cell)) return;
    g1399.layoutX[LayoutIndex(row, cell)] = x;
    g1399.layoutY[LayoutIndex(row, cell)] = y;
}

void Form1399Font(float points, bool bold) {
    PictureCanvas* c = Canvas();
    if (!c) return;
    c->FontName = QStringLiteral("David");
    c->FontCharset = 177;
    // The size is scaled with the page here, so callers pass unscaled points.
    c->FontSize = points * gPrintScale;
    c->FontBold = bold;
}

// rowY 0: only the X is taken from the layout and the Y of the value drawn
// before stays.
void PlaceAt(int rowX, int cellX, int rowY, int cellY, const QString& text) {
    PictureCanvas* c = Canvas();
    if (!c) return;
    c->CurrentX = LayoutX(rowX, cellX);
    if (rowY > 0) c->CurrentY = LayoutY(rowY, cellY);
    // An empty text moves the position without drawing or listing anything; CheckAt relies on
    // this.
    if (text.isEmpty()) return;
    // Listed before printing, while CurrentX and CurrentY still hold the starting point. Row 0 in
    // the entry says that the Y was kept from the value before.
    LogPlaced({rowX, cellX, rowY > 0 ? rowY : 0, rowY > 0 ? cellY : 0, c->CurrentX, c->CurrentY, text});
    c->printText(text);
}

void PrintDatePieces(int row, int cell, const QString& d, float gap) {
    PictureCanvas* c = Canvas();
    if (!c) return;
    // The pieces go from year to day: "05032010" is drawn as 10, then 03, then 05, the gap being
    // added before each of the last two.
    PrintAtCell(row, cell, d.right(2));
    for (const QString& piece : {d.mid(2, 2), d.mid(0, 2)}) {
        c->CurrentX += gap;
        LogPlaced({row, cell, row, cell, c->CurrentX, c->CurrentY, piece});
        c->printText(piece);
    }
}

void PrintCheckMark() {
    PictureCanvas* c = Canvas();
    if (!c) return;
    if (gShnatMasNum < 2015) {
        // The tick of the Webdings font (character 97); any font with a tick serves.
        c->FontCharset = 2;
        c->FontName = QStringLiteral("Webdings");
        c->FontBold = false;
        c->FontSize = g1399.fontCheckMark > 0 ? g1399.fontCheckMark : 18;
        // On individuals' forms of 2011 to 2014 the mark is drawn 700 units aside from the
        // layout's X. The shift comes before the listing, so the list holds the place really used.
        if (gShnatMasNum >= 2011 && !g1399.companyForm) c->CurrentX -= 700;
        LogPlaced({0, 0, 0, 0, c->CurrentX, c->CurrentY, QString(QChar(0x2713))});
        c->printText(QString(QChar(0x2713)));
        c->FontBold = false;
        c->FontName = QStringLiteral("david");
        // Leaves a fixed font rather than the caller's, so text drawn after a mark has this size
        // unless a font is set first.
        c->FontSize = 36 * gPrintScale;
        c->FontCharset = 177;
        return;
    }
    // From 2015 the mark is an x in the current font. The name is put back afterwards, but the
    // size stays 24 and bold is switched off.
    const QString name = c->FontName;
    c->FontBold = true;
    c->FontSize = 24;
    LogPlaced({0, 0, 0, 0, c->CurrentX, c->CurrentY, QStringLiteral("x")});
    c->printText(QStringLiteral("x"));
    c->FontBold = false;
    c->FontName = name;
    c->FontSize = 24;
    c->FontCharset = 177;
}

// Rounds to whole shekels and groups by thousands: 1234567.5 gives 1,234,568.
QString F1399(double amount) { return Format(double(Nearest(amount)), QStringLiteral("#,##0")); }

QString N1399(std::int64_t amount) {
    // The minus takes the place of the leading blank, so 5 and -5 come out equally long in
    // characters: " 5 " and "-5 ".
    return amount < 0 ? QStringLiteral("-") + QString::number(-amount) + QChar(' ')
                      : QChar(' ') + QString::number(amount) + QChar(' ');
}

QString D1399(const QString& d) {
    // Dates arrive in two forms, "ddmmyyyy" from the records and "dd/mm/yyyy" from the
    // improvements. Both 05032010 and 05/03/2010 give 10, 03, 05 with three blanks between.
    const bool slashed = d.size() == 10 && d[2] == QChar('/');
    const QString day = d.mid(0, 2), month = slashed ? d.mid(3, 2) : d.mid(2, 2);
    return d.right(2) + QStringLiteral("   ") + month + QStringLiteral("   ") + day;
}

// ---- Page 1 of a company --------------------------------------------------------------------

void PrintTofes1399Page1Hevra() {
    // Cleared first, so that a stop set by an earlier page is not taken for one of this page.
    gCancelAction = false;
    g1399.fontCheckMark = 60;
    ReadLayout1399(Layout1399Name(true, 1, gShnatMasNum), 22, 22);
    const RecGra& s = gRecGra;
    RecRnp asset{};
    gRnpFile.read(gMisparNeches, asset);
    const float year = g1399.fontYear, text = g1399.fontText, fileNo = g1399.fontFileNo, amount = g1399.fontAmount;
    const int y = gShnatMasNum;
    // Up to 2019 the tax year is printed once, from 2020 to 2022 in two places; for later years
    // neither branch runs.
    if (y <= 2019) {
        Form1399Font(year, true);
        PrintAtCell(1, 1, gShnatMas);
    } else if (y <= 2022) {
        Form1399Font(16, true);
        PrintAtCell(1, 1, gShnatMas);
        Form1399Font(18, true);
        PrintAtCell(1, 2, gShnatMas);
    }
    Form1399Font(text, false);
    CompanyName(gTikName);
    Form1399Font(fileNo, false);
    PrintAtCell(2, 2, gMisparTikMas);
    Form1399Font(text, false);
    PlaceAt(2, 3, 2, 1, s.koneName.trimmed());
    CheckAt(3, IsOne(s.hafkaa) ? 1 : 2, 3, 1);
    // No font is set between the mark and the name, so the name starts from the font that
    // PrintCheckMark left.
    PrintAtCell(3, 3, asset.shamneches.trimmed());
    CheckAt(3, s.mekomHaneches.str() == QLatin1String("0") ? 4 : 5, 3, 1);
    CheckAt(3, IsOne(s.zadKashoor) ? 6 : 7, 3, 1);

    Form1399Font(amount, false);
    PlaceAt(4, 1, 4, 1, F1399(s.schoomMechira));
    PlaceAt(4, 2, 4, 1, D1399(s.dateMechira.str()));
    Form1399Font(text, false);
    PlaceAt(4, 3, 4, 1, Plain(s.madadMechira));
    Form1399Font(amount, false);
    PlaceAt(4, 1, 5, 1, F1399(asset.mehirmekori));
    PlaceAt(5, 2, 5, 1, D1399(asset.daterechisha.str()));
    Form1399Font(text, false);
    PlaceAt(4, 3, 5, 1, Plain(s.madadRechisha));
    // Both indexes are tested before they are used: the purchase index is the divisor of the
    // adjusted amounts below, and a sale index of 0 would bring them all to 0.
    if (!AmountReachesTolerance(s.madadRechisha)) return Abandon(ZeroIndexMessage(true, true), false);
    if (!AmountReachesTolerance(s.madadMechira)) return Abandon(ZeroIndexMessage(false, true), false);

    const double is = s.madadMechira, ip = s.madadRechisha;
    g1399.purchasedBefore1994 = Pre1994(asset.daterechisha.str());
    const bool pre = g1399.purchasedBefore1994;
    const std::int32_t p = asset.mehirmekori, d = s.phatNizbar;
    g1399.itraMekori = p - d;
    const std::int32_t pAdj = Nearest(p * is / ip), dAdj = Nearest(d * is / ip);
    g1399.itraMekoriMetoam = pAdj - dAdj;
    std::int32_t p93 = 0, d93 = 0;
    // For an asset bought later the amounts of 31.12.1993 stay 0 and their column is left empty.
    if (pre) {
        p93 = Nearest(p * kMadadNovember1993 / ip);
        d93 = Nearest(d * kMadadNovember1993 / ip);
        g1399.itraMekoriMetoam93 = p93 - d93;
    }
    PlaceAt(5, 4, 5, 1, N1399(pAdj));
    if (pre) PlaceAt(5, 5, 5, 1, N1399(p93));
    Form1399Font(amount, false);
    PlaceAt(4, 1, 6, 1, F1399(d));
    Form1399Font(text, false);
    PlaceAt(4, 3, 6, 1, Plain(ip));
    PlaceAt(5, 4, 6, 1, Plain(dAdj));
    if (pre) PlaceAt(5, 5, 6, 1, Plain(d93));

    // The improvements.
    if (!ReadImprovements(is)) return;
    const auto& imps = g1399.improvements;
    // Added for any number of improvements, before the branches below, which therefore add only
    // the adjusted amounts.
    for (const ImprovementLine& l : imps) g1399.itraMekori += l.net;
    if (!imps.empty() && imps.size() <= 3) {
        int k = 0;
        for (ImprovementLine& l : g1399.improvements) {
            ++k;
            // Page 2 prints the date in two columns, as date and as date2; the copy is made only
            // here, where there are few enough improvements to be listed there.
            l.date2 = l.date;
            Form1399Font(amount, false);
            // Row 6 holds the depreciation, so one to three improvements fill rows 7 to 9.
            PlaceAt(4, 1, 6 + k, 1, F1399(l.net));
            PlaceAt(4, 2, 6 + k, 1, D1399(l.date));
            Form1399Font(text, false);
            PlaceAt(4, 3, 6 + k, 1, Plain(l.madad));
            PlaceAt(5, 4, 6 + k, 1, Plain(l.metoam));
            g1399.itraMekoriMetoam += l.metoam;
            if (pre) {
                PlaceAt(5, 5, 6 + k, 1, Plain(l.metoam93));
                g1399.itraMekoriMetoam93 += l.metoam93;
            }
        }
    } else if (imps.size() > 3) {
        ImprovementsByDetail(pre);
    }

    // The gain rows.
    Form1399Font(amount, false);
    g1399.itraMekoriMetoam93 = RecordedLine12(s, g1399.itraMekoriMetoam93);
    BalanceRows(g1399.itraMekoriMetoam93 != 0);
    // Widened to 64 bits before adding, so the sum of the two stored parts cannot overflow.
    const std::int64_t inflation = std::int64_t(s.inflationTaxable) + s.inflationExempt;
    if (inflation > 0) PlaceAt(14, 1, 14, 1, F1399(double(inflation)));
    PlaceAt(14, 2, 14, 1, F1399(s.line16));
    if (IsOne(s.flag1853)) CheckAt(15, 1, 15, 1);
    Form1399Font(amount, false);
    if (s.values695[3] > 0) PlaceAt(15, 2, 15, 1, F1399(s.values695[3]));

    g1399.pageRvHon = s.line16;
    std::int64_t real = 0;
    if (s.line16 > 0) {
        // When the adjusted balance is not above the plain one there is no inflation to take out,
        // and the whole gain is real. Otherwise a gain of 12,000 with balances of 8,000 and 16,000
        // leaves 4,000. itraMekori must already include the holding expenses from BalanceRows.
        if (std::int64_t(g1399.itraMekoriMetoam) - g1399.itraMekori < 1) real = s.line16;
        else real = std::max<std::int64_t>(0, std::int64_t(s.line16) + g1399.itraMekori - g1399.itraMekoriMetoam);
    }
    g1399.revahHonReali = std::int32_t(real);
    PlaceAt(16, 1, 16, 1, F1399(double(real)));
    if (s.inflationTaxable > 0) PlaceAt(16, 2, 16, 1, F1399(s.inflationTaxable));
    const std::int64_t o96 = std::int64_t(s.kizuz96Line21) + s.kizuz96Line22;
    const std::int64_t oHon = std::int64_t(s.kizuzHonLine21) + s.kizuzHonLine22;
    const std::int64_t oEsek = std::int64_t(s.kizuzEsekLine21) + s.kizuzEsekLine22;
    if (o96 > 0) PlaceAt(16, 1, 17, 1, F1399(double(o96)));
    if (oHon > 0) PlaceAt(16, 1, 18, 1, F1399(double(oHon)));
    if (s.kizuzHonLine23 > 0) PlaceAt(16, 2, 18, 1, F1399(s.kizuzHonLine23));
    if (oEsek > 0) PlaceAt(16, 1, 19, 1, F1399(double(oEsek)));
    if (s.kizuzEsekLine23 > 0) PlaceAt(16, 2, 19, 1, F1399(s.kizuzEsekLine23));
    g1399.sachRevah[1] = real - o96 - oHon - oEsek;
    g1399.sachRevah[3] = std::int64_t(s.inflationTaxable) - s.kizuz96Line23 - s.kizuzHonLine23 - s.kizuzEsekLine23 -
                         s.kizuzInfLine23;
    PlaceAt(16, 1, 20, 1, F1399(double(g1399.sachRevah[1])));
    PlaceAt(16, 2, 20, 1, F1399(double(g1399.sachRevah[3])));
    // The year's company-tax rate as the law gives it (26.5 in 2014 and
    // 2015), not cut to a whole percent: one figure on both rows. Row 21
    // shows a tax only on a gain; row 22 always shows the rate and the
    // rate's share of the real gain after offsets, 0 or below for a loss.
    g1399.shownRate = gMasHevra;
    const std::int64_t tax = Nearest(double(gMasHevra) * double(g1399.sachRevah[1]) / 100);
    if (g1399.sachRevah[1] > 0 && tax > 0) PlaceAt(16, 1, 21, 1, F1399(double(tax)));
    // The taxable inflationary amount is charged at 10 percent: 2,000 after offsets gives 200.
    if (g1399.sachRevah[3] > 0) PlaceAt(16, 2, 21, 1, F1399(double(Nearest(double(g1399.sachRevah[3]) * 10 / 100))));
    PlaceAt(22, 2, 22, 1, Plain(double(gMasHevra)));
    PlaceAt(22, 3, 22, 1, F1399(double(tax)));
}

// ---- Page 1 of an individual -----------------------------------------------------------------

namespace {

// Rows 14 to 23: the gain, its components, offsets and tax.
void Page1YachidGain() {
    const RecGra& s = gRecGra;
    const float amount = g1399.fontAmount;
    Form1399Font(amount, false);
    g1399.pageRvHon = s.line16;
    const std::int64_t inflation = std::int64_t(s.inflationTaxable) + s.inflationExempt;
    if (inflation > 0) PlaceAt(14, 1, 14, 1, F1399(double(inflation)));
    PlaceAt(14, 2, 14, 1, F1399(s.line16));
    Form1399Font(amount, false);
    PlaceAt(15, 1, 15, 1, F1399(s.values695[1]));
    if (IsOne(s.flag1853)) CheckAt(15, 2, 15, 2);
    Form1399Font(amount, false);
    if (s.values695[3] > 0) PlaceAt(15, 3, 15, 2, F1399(s.values695[3]));
    std::int64_t line20 = 0;
    if (s.line16 > 0) line20 = std::max<std::int64_t>(0, std::int64_t(s.line16) + g1399.itraMekori - g1399.itraMekoriMetoam);
    g1399.revahHonReali = std::int32_t(line20);
    if (line20 > 0) PlaceAt(16, 1, 16, 1, F1399(double(line20)));

    const bool substantial = IsOne(s.bmMahooti);
    g1399.shownRate = gMasShuli;
    const double r = g1399.shownRate;
    const auto tax = [](double rate, std::int64_t total) { return F1399(double(Nearest(rate * double(total) / 100))); };
    // Up to 2011 the components and offsets come from number fields in three columns; from 2012
    // they come partly from text slots in four. The test has to match the one in
    // ComputeComponents, which fills the record.
    if (gShnatMasNum <= 2011) {
        PlaceAt(17, 1, 17, 1, F1399(s.line21));
        if (s.line22 > 0) PlaceAt(17, 2, 17, 1, F1399(s.line22));
        if (s.inflationTaxable > 0) PlaceAt(17, 3, 17, 1, F1399(s.inflationTaxable));
        if (s.kizuz96Line21 > 0) PlaceAt(18, 1, 18, 1, F1399(s.kizuz96Line21));
        if (s.kizuz96Line22 > 0) PlaceAt(17, 2, 18, 1, F1399(s.kizuz96Line22));
        if (s.kizuzHonLine21 > 0) PlaceAt(19, 1, 19, 1, F1399(s.kizuzHonLine21));
        if (s.kizuzHonLine22 > 0) PlaceAt(19, 2, 19, 1, F1399(s.kizuzHonLine22));
        if (s.kizuzHonLine23 > 0) PlaceAt(19, 3, 19, 1, F1399(s.kizuzHonLine23));
        if (s.kizuzEsekLine21 > 0) PlaceAt(20, 1, 20, 1, F1399(s.kizuzEsekLine21));
        if (s.kizuzEsekLine22 > 0) PlaceAt(20, 2, 20, 1, F1399(s.kizuzEsekLine22));
        if (s.kizuzEsekLine23 > 0) PlaceAt(20, 3, 20, 1, F1399(s.kizuzEsekLine23));
        const std::int64_t t1 = std::int64_t(s.line21) - s.kizuz96Line21 - s.kizuzHonLine21 - s.kizuzEsekLine21 - s.kizuzInfLine21;
        const std::int64_t t2 = std::int64_t(s.line22) - s.kizuz96Line22 - s.kizuzHonLine22 - s.kizuzEsekLine22 - s.kizuzInfLine22;
        const std::int64_t t3 = std::int64_t(s.inflationTaxable) - s.kizuz96Line23 - s.kizuzHonLine23 - s.kizuzEsekLine23 -
                                s.kizuzInfLine23;
        g1399.sachRevah[1] = t1;
        g1399.sachRevah[2] = t2;
        g1399.sachRevah[3] = t3;
        PlaceAt(17, 1, 21, 1, F1399(double(t1)));
        PlaceAt(17, 2, 21, 1, F1399(double(t2)));
        PlaceAt(17, 3, 21, 1, F1399(double(t3)));
        if (t1 > 0) PlaceAt(15, 1, 22, 1, tax(gMasShuli, t1));
        // The fixed rate is a ceiling. With bmMahooti set and a marginal rate of 30 the tax is
        // taken at 25; with a marginal rate of 15 it is taken at 15.
        if (t2 > 0) PlaceAt(16, 1, 22, 1, tax(std::min(substantial ? 25.0 : 20.0, r), t2));
        if (t3 > 0) PlaceAt(16, 2, 22, 1, tax(10, t3));
    } else {
        // Column i and row j count from 1 here: cell(2, 3) is slot 11, the one
        // StoreFourColumnOffsets writes for column 1, row 2.
        const auto cell = [&s](int i, int j) { return Val(s.kizuzText[std::size_t((j - 1) * 5 + (i - 1))].str()); };
        // Element 0 is a filler, so that the index equals the column number on the form.
        const double comp[5] = {0, double(s.line21), Val(s.line22Text.str()), Val(s.line23Text.str()),
                                double(s.inflationTaxable)};
        for (int i = 1; i <= 4; ++i) {
            // Up to 2014 only gains are shown; from 2015 a negative component is printed too, and
            // just 0 is left out.
            const bool show = gShnatMasNum <= 2014 ? comp[i] > 0 : comp[i] != 0;
            if (show) PlaceAt(17, i, 17, 1, F1399(comp[i]));
        }
        // Remembered for page 2, which on an individual's form from 2012 prints the replacing
        // asset only when this is set.
        g1399.kizuz96Flag = cell(1, 1) > 0 || cell(2, 1) > 0 || cell(3, 1) > 0;
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 3; ++j)
                if (cell(i, j) > 0) PlaceAt(17, i, 18, j, F1399(cell(i, j)));
        for (int i = 1; i <= 4; ++i) {
            double t = comp[i];
            // Column 4 has no section-96 box, so its offsets start at row 2.
            for (int j = i == 4 ? 2 : 1; j <= 3; ++j) t -= cell(i, j);
            g1399.sachRevah[i] = Nearest(t);
            PlaceAt(17, i, 18, 4, F1399(double(g1399.sachRevah[i])));
        }
        if (g1399.sachRevah[1] > 0) PlaceAt(15, 1, 22, 1, tax(gMasShuli, g1399.sachRevah[1]));
        // The real gain of 2003-2011 and after 2012 at the rates the wizard names.
        if (g1399.sachRevah[2] > 0) PlaceAt(17, 2, 22, 1, tax(std::min(substantial ? 25.0 : 20.0, r), g1399.sachRevah[2]));
        // The third component, the days from 2012 on, has the higher ceilings of 30 and 25
        // percent, again limited by the marginal rate.
        if (g1399.sachRevah[3] > 0) PlaceAt(17, 3, 22, 1, tax(std::min(substantial ? 30.0 : 25.0, r), g1399.sachRevah[3]));
        if (g1399.sachRevah[4] > 0) PlaceAt(18, 2, 22, 1, tax(10, g1399.sachRevah[4]));
    }
    PlaceAt(23, 2, 23, 1, QString::number(int(r)));
}

} // namespace

// Goes through the same stages as the company's page: heading, sale and cost rows, improvements,
// balances, then Page1YachidGain. Many values are placed with row 0, which keeps the Y of the
// value before, so the first PlaceAt of each row has to stay first.
void PrintTofes1399Page1Yachid() {
    gCancelAction = false;
    g1399.fontCheckMark = 60;
    const int y = gShnatMasNum;
    ReadLayout1399(Layout1399Name(false, 1, y), 14, 23);
    // For these years five places are moved up by 650 units. The change is made in the loaded
    // table and lasts until the next ReadLayout1399.
    if (y >= 2011 && y <= 2014)
        for (const auto& [r, c] : {std::pair{2, 3}, std::pair{2, 12}, std::pair{3, 4}, std::pair{3, 2}, std::pair{3, 6}})
            SetLayout(r, c, LayoutX(r, c), LayoutY(r, c) - 650);
    if (y >= 2019)
        for (int r = 18; r <= 22; ++r)
            for (int c = 1; c <= 4; ++c) SetLayout(r, c, LayoutX(17, c), LayoutY(17, c));
    const RecGra& s = gRecGra;
    RecRnp asset{};
    gRnpFile.read(gMisparNeches, asset);
    const float text = g1399.fontText, amount = g1399.fontAmount;

    // For 2011, 2013, 2019 and the years after 2022 neither branch runs, and no tax year is drawn.
    if (y <= 2010 || y == 2012 || (y >= 2014 && y <= 2018)) {
        Form1399Font(g1399.fontYear, true);
        PrintAtCell(1, 1, gShnatMas);
        Form1399Font(12, false);
        PrintAtCell(1, 2, gShnatMas);
    } else if (y >= 2020 && y <= 2022) {
        Form1399Font(16, true);
        PrintAtCell(1, 1, gShnatMas);
        Form1399Font(18, true);
        PrintAtCell(1, 2, gShnatMas);
    }
    Form1399Font(text, false);
    WrappedName(2, 1, gTikName, 1400, -200, y >= 2015 ? 300 : 600);
    Form1399Font(g1399.fontFileNo, false);
    PlaceXY(LayoutX(2, 2), LayoutY(2, 1) - 300, gMisparTikMas, 2, 2);
    CheckAt(2, IsOne(s.bmMahooti) ? 3 : 4, 2, 3);
    CheckAt(2, IsOne(s.menayot102) ? 5 : 6, 2, 3);
    // At most one of the two boxes is marked, the first flag winning when both are set; with
    // neither there is no mark.
    if (IsOne(s.olehHadash)) CheckAt(2, 12, 2, 12);
    else if (IsOne(s.toshavHozer)) CheckAt(2, 13, 2, 12);
    CheckAt(2, IsOne(s.prisa) ? 7 : 8, 2, 3);
    if (IsOne(s.prisa)) {
        Form1399Font(text, false);
        PlaceAt(2, 9, 2, y <= 2010 ? 1 : 9, s.prisaYears.str());
    }
    CheckAt(2, IsOne(s.hafkaa) ? 10 : 11, 2, 3);

    CheckAt(3, s.baaloot.str() == QLatin1String("0") ? 4 : 5, 3, 4);
    const QString assetName = asset.shamneches.trimmed();
    if (y >= 2015) {
        Form1399Font(14, false);
        WrappedName(3, 1, assetName, 1000, -150, 250);
    } else {
        Form1399Font(g1399.fontAssetName, false);
        PrintAtCell(3, 1, assetName);
    }
    PlaceAt(3, 8, 3, 1, s.koneName.trimmed());
    CheckAt(3, s.mekomHaneches.str() == QLatin1String("0") ? 2 : 3, 3, 2);
    CheckAt(3, IsOne(s.baalootBefore) ? 6 : 7, 3, 2);
    CheckAt(3, IsOne(s.zadKashoor) ? 9 : 10, 3, 9);

    Form1399Font(amount, false);
    PlaceAt(4, 1, 4, 1, F1399(s.schoomMechira));
    PlaceAt(4, 2, 0, 0, D1399(s.dateMechira.str()));
    Form1399Font(text, false);
    PlaceAt(4, 3, 0, 0, Plain(s.madadMechira));
    Form1399Font(amount, false);
    g1399.itraMekori = asset.mehirmekori;
    PlaceAt(4, 1, 5, 1, F1399(asset.mehirmekori));
    PlaceAt(4, 2, 0, 0, D1399(asset.daterechisha.str()));
    Form1399Font(text, false);
    PlaceAt(4, 3, 0, 0, Plain(s.madadRechisha));
    g1399.purchasedBefore1994 = Pre1994(asset.daterechisha.str());
    // Stops before the first division by the purchase index; the rows drawn so far are given up
    // with the preview.
    if (!AmountReachesTolerance(s.madadRechisha)) return Abandon(ZeroIndexMessage(true, false), false);
    if (!AmountReachesTolerance(s.madadMechira)) return Abandon(ZeroIndexMessage(false, false), false);
    const double is = s.madadMechira, ip = s.madadRechisha;
    const bool pre = g1399.purchasedBefore1994;
    const std::int32_t pAdj = Nearest(asset.mehirmekori * is / ip);
    g1399.itraMekoriMetoam = pAdj;
    PlaceAt(5, 4, 0, 0, N1399(pAdj));
    if (pre) {
        const std::int32_t p93 = Nearest(asset.mehirmekori * kMadadNovember1993 / ip);
        g1399.itraMekoriMetoam93 = p93;
        // An amount of 0 is left blank here, while the balance takes the value either way.
        if (p93 != 0) PlaceAt(5, 5, 0, 0, N1399(p93));
    }
    Form1399Font(amount, false);
    PlaceAt(4, 1, 6, 1, F1399(s.phatNizbar));
    // The balance is built up in steps: the cost above, less depreciation here, then the
    // improvements, and half the holding expenses in BalanceRows.
    g1399.itraMekori -= s.phatNizbar;
    Form1399Font(text, false);
    PlaceAt(4, 3, 0, 0, Plain(ip));
    const std::int32_t dAdj = Nearest(s.phatNizbar * is / ip);
    PlaceAt(5, 4, 0, 0, Plain(dAdj));
    g1399.itraMekoriMetoam -= dAdj;
    if (pre) {
        const std::int32_t d93 = Nearest(s.phatNizbar * kMadadNovember1993 / ip);
        if (d93 != 0) PlaceAt(5, 5, 0, 0, Plain(d93));
        g1399.itraMekoriMetoam93 -= d93;
    }

    if (!ReadImprovements(is)) return;
    auto& imps = g1399.improvements;
    // Done ahead of the branches, as ImprovementsByDetail leaves the net amounts to its caller.
    for (const ImprovementLine& l : imps) g1399.itraMekori += l.net;
    if (!imps.empty() && imps.size() <= 3) {
        int k = 0;
        for (ImprovementLine& l : imps) {
            ++k;
            l.date2 = l.date;
            Form1399Font(amount, false);
            PlaceAt(4, 1, 6 + k, 1, F1399(l.net));
            PlaceAt(4, 2, 0, 0, D1399(l.date));
            Form1399Font(text, false);
            PlaceAt(4, 3, 0, 0, Plain(l.madad));
            PlaceAt(5, 4, 0, 0, Plain(l.metoam));
            g1399.itraMekoriMetoam += l.metoam;
            if (pre && l.metoam93 != 0) {
                PlaceAt(5, 5, 0, 0, Plain(l.metoam93));
                g1399.itraMekoriMetoam93 += l.metoam93;
            }
        }
    } else if (imps.size() > 3) {
        ImprovementsByDetail(pre);
    }

    Form1399Font(amount, false);
    g1399.itraMekoriMetoam93 = RecordedLine12(s, g1399.itraMekoriMetoam93);
    BalanceRows(pre);
    Page1YachidGain();
}

// ---- Page 2 --------------------------------------------------------------------------------

void PrintTofes1399Page2() {
    gCancelAction = false;
    const int y = gShnatMasNum;
    // Replaces page 1's coordinates; from here on, look-ups refer to page 2's 7 cells and 12 rows.
    ReadLayout1399(Layout1399Name(g1399.companyForm, 2, y), 7, 12);
    const RecGra& s = gRecGra;
    const float text = g1399.fontText;
    Form1399Font(text, false);
    PrintAtCell(1, 1, gMisparTikMas);

    const auto& imps = g1399.improvements;
    if (!imps.empty() && imps.size() <= 3) {
        for (std::size_t i = 0; i < imps.size(); ++i) {
            const ImprovementLine& l = imps[i];
            // The layout gives the first row only; each further improvement stands 700 units
            // lower, so the third is 1,400 below the first.
            const float rowY = LayoutY(2, 1) + float(i) * 700;
            const auto at = [rowY](int cell, const QString& t) { PlaceXY(LayoutX(2, cell), rowY, t, 2, cell); };
            at(1, QString::number(i + 1));
            at(2, l.date.right(2) + QStringLiteral("     ") + l.date.mid(3, 2) + QStringLiteral("     ") + l.date.left(2));
            at(3, F1399(l.cost));
            at(4, l.date2.right(2) + QStringLiteral("     ") + l.date2.mid(3, 2) + QStringLiteral("     ") + l.date2.left(2));
            at(5, l.endDate.right(2) + QStringLiteral("     ") + l.endDate.mid(3, 2) + QStringLiteral("     ") +
                      l.endDate.left(2));
            at(6, F1399(l.phat));
            at(7, F1399(l.net));
        }
    } else if (imps.size() > 3) {
        Form1399Font(g1399.fontYear, true);
        if (PictureCanvas* c = Canvas()) {
            const QString notice = QStringLiteral("פרטי השבחות לפי נספח מצ") + QChar(0x22) + QStringLiteral("ב");
            c->CurrentY = LayoutY(2, 1) + 300;
            // Centred by its measured width, so the font has to be set before this line.
            c->CurrentX = (c->ScaleWidth() - c->textWidth(notice)) / 2;
            LogPlaced({2, 1, 2, 1, c->CurrentX, c->CurrentY, notice});
            c->printText(notice);
        }
        Form1399Font(text, false);
    }

    const std::int32_t count = gRnpFile.count();
    const auto replacing = [](std::int32_t r, float gap) {
        RecRnp rep{};
        // The number has to be checked against the register by the caller; the name, date and cost
        // are drawn from whatever this read gives.
        gRnpFile.read(r, rep);
        PrintAtCell(4, 1, rep.shamneches.trimmed());
        PrintDatePieces(5, 1, rep.daterechisha.str(), gap);
        PrintAtCell(6, 1, F1399(rep.mehirmekori));
    };
    if (g1399.companyForm || y < 2012) {
        const std::int32_t r = s.values695[2];
        // Here a number outside the register simply leaves the section empty; no message is shown.
        if (r >= 1 && r <= count) {
            replacing(r, 400);
            PlaceAt(4, 2, 4, 1, F1399(s.schoomMechira));
            if (s.kizuz96Line21 > 0) PlaceAt(4, 2, 5, 1, F1399(s.kizuz96Line21));
            if (s.kizuz96Line22 > 0) PlaceAt(6, 2, 6, 1, F1399(s.kizuz96Line22));
        }
    } else if (g1399.kizuz96Flag) {
        RecRnp sold{};
        gRnpFile.read(gMisparNeches, sold);
        // Individuals from 2012 name the replacing asset in the sold asset's register record, not
        // in the sale record.
        const std::int32_t r = sold.misparNechesKizuz;
        // The replacing asset must be an asset of the register.
        if (r < 1 || r > count) {
            Beep();
            AssetMessage(QStringLiteral("במכירת נכס מספר ") + QString::number(gMisparNeches) + QStringLiteral("\r\n") +
                         QStringLiteral("בוצע קיזוז רווח הון לפי סעיף 96") + QStringLiteral("\r\n") +
                         QStringLiteral("אך לא צויין מספר הנכס לשיחלוף.") + QStringLiteral("\r\n") +
                         QStringLiteral("נא הגדר את מספר הנכס לשיחלוף בקליטת טופס פחת") + QStringLiteral("\r\n") +
                         QStringLiteral("בשורת הנכס שנמכר."));
            // Stops the page without Abandon, so the preview is not closed here; the caller has to
            // act on the flag.
            gCancelAction = true;
            return;
        }
        replacing(r, 200);
        PrintAtCell(7, 1, F1399(s.schoomMechira));
        // The first three slots are row 0 of columns 21 to 23, the section-96 offsets that set the
        // flag on page 1.
        const auto cell = [&s](int i) { return Val(s.kizuzText[std::size_t(i - 1)].str()); };
        if (cell(1) > 0) PlaceAt(4, 2, 5, 2, F1399(cell(1)));
        if (cell(2) > 0) PrintAtCell(6, 2, F1399(cell(2)));
        if (cell(3) > 0) PrintAtCell(5, 2, F1399(cell(3)));
    }

    Form1399Font(g1399.fontSmall, false);
    if (g1399.companyForm) {
        const float step = LayoutY(8, 1) - LayoutY(7, 1);
        for (int k = 1; k <= 3; ++k) {
            const QString line = s.remark[std::size_t(k - 1)].str();
            if (line.trimmed().isEmpty()) continue;
            // The layout has places for two remark lines; the third continues at the same
            // distance. With rows 7 and 8 at 1,000 and 1,300 it stands at 1,600.
            PlaceXY(LayoutX(7, 1), k == 1 ? LayoutY(7, 1) : k == 2 ? LayoutY(8, 1) : LayoutY(8, 1) + step, line, 7, 1);
        }
    } else {
        for (int k = 1; k <= 4; ++k) {
            const QString line = s.remark[std::size_t(k - 1)].str();
            // The four lines have layout rows of their own, 9 to 12; an empty line leaves its row
            // free and the others do not move up.
            if (!line.trimmed().isEmpty()) PrintAtCell(8 + k, 1, line);
        }
    }
}

} // namespace kem
