/*
 * Prints the capital gains report: for each sale in gGraFile two pages of form 1399, an appendix
 * when there are enough improvements, and at the end one summary page. CapitalGainRun::run walks
 * the sale records and leaves the current one in gRecGra, gRecRnp and g1399, where the page
 * printers pick it up. Each sale printed is added to a CapitalGainTotals, which
 * CapitalGainSummaryTable turns into rows and columns before anything of the summary is drawn.
 * Files, canvas and improvement index must be ready before the first page, and a page that fails
 * ends the run without a summary.
 */
#include "assets/PerutRvHon.h"

#include <map>
#include <memory>

#include <QImage>

#include "assets/AssetForms.h"
#include "assets/AssetSettings.h"
#include "assets/CapitalGain.h"
#include "assets/Form1399Pages.h"
#include "assets/MadadTable.h"
#include "assets/MechiraRecord.h"
#include "assets/PhatCalc.h"
#include "assets/PhatFiles.h"
#include "assets/PhatRegister.h"
#include "assets/TaxFormFooter.h"
#include "assets/TaxYearSettings.h"
#include "assets/frmPicForFillBitmap.h"
#include "assets/globals.h"
#include "masterdata/MasterDataLink.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/WrittenFile.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/windowregistry.h"
#include "shell/PublisherSettings.h"
#include "shell/globals.h"
#include "shared/publisher.h"

namespace kem {
namespace {

constexpr std::int16_t kEnDash = 150;
constexpr std::int16_t kEquals = 61;
const QChar kQ(0x22);
const QString kCrLf = QStringLiteral("\r\n");

// The columns of the appendix and of the summary, twips from the right edge.
constexpr float kHashbachotCols[10] = {0, 850.5f, 1550.5f, 2650.5f, 3750.5f, 4850.5f, 6050.5f, 7250.5f, 8450.5f, 9650.5f};
constexpr float kRvSummaryColX[8] = {0, 850.5f, 4000, 5150, 6300, 7450, 8600, 9750};

// Assets whose sale was left out of the last run because the register has no sale date. It is
// cleared when a run starts, not when it ends, so UnsoldSaleRecords can still be asked afterwards.
std::vector<std::int32_t> gUnsold;

TiloPrintEngine& E() { return ReportEngine(); }

void Font(float size, bool bold) {
    E().sFontSize(size);
    E().sFontbold(bold);
}

void At(float x, const QString& text, std::int32_t entr) {
    E().sCurrentX(x);
    E().printText(text, entr);
}

// A rule of one character from margin to margin (positions 0), then a new line.
void FullRule(std::int16_t code) {
    std::int32_t entr = 2, kind = 1;
    E().fxPrintingChars(0, 0, code, 0, entr, kind);
}

void ColumnRule(float from, float to, std::int16_t code, bool last) {
    // The last argument of printText and this one work alike: 2 ends the line, 1 stays on it, so
    // only the last piece of a line passes 2.
    std::int32_t entr = last ? 2 : 1, kind = 0;
    E().fxPrintingChars(from, to, code, 0, entr, kind);
}

QString Total(const QString& rest) { return QStringLiteral("סה") + kQ + rest; }

std::int32_t Nearest(double v) { return CLngRoundOr0(RoundHalfEven(v)); }

} // namespace

const std::vector<std::int32_t>& UnsoldSaleRecords() { return gUnsold; }

// ---- The yearly summary ---------------------------------------------------------------

bool CapitalGainNewLayout(bool companyForm, int taxYear) { return !companyForm && taxYear >= 2012; }

void AddSaleToTotals(CapitalGainTotals& t, const RecGra& s, bool newLayout) {
    // These six totals are taken alike in both layouts. Only the later real gains and the offsets
    // differ, being numeric fields in the old layout and texts in the new one.
    t.gain += s.line16;
    t.real1 += s.line21;
    t.inflTaxable += s.inflationTaxable;
    t.inflExempt += s.inflationExempt;
    ++t.count;
    t.sales += s.schoomMechira;
    // The offsets against the taxable inflationary amount (cell 4) are added
    // too, so that the summary agrees with the forms.
    if (!newLayout) {
        t.real2 += s.line22;
        // The empty row 0 keeps j equal to the offset kind, 1 to 3, as in t.offsets.
        const std::int32_t rows[4][4] = {{},
                                         {0, s.kizuz96Line21, s.kizuz96Line22, s.kizuz96Line23},
                                         {0, s.kizuzHonLine21, s.kizuzHonLine22, s.kizuzHonLine23},
                                         {0, s.kizuzEsekLine21, s.kizuzEsekLine22, s.kizuzEsekLine23}};
        for (int j = 1; j <= 3; ++j) {
            t.offsets[j][1] += rows[j][1];
            t.offsets[j][2] += rows[j][2];
            // The third figure goes to cell 4, not 3: cell 4 is the inflationary one in both
            // layouts. Cell 3 gets nothing in the old layout.
            t.offsets[j][4] += rows[j][3];
        }
        return;
    }
    // The sum is brought back to a whole number after each text, not once at the end: 10 plus
    // "2.6" becomes 13, and the next text is added to 13.
    const auto add = [](std::int32_t& sum, const QString& text) { sum = Nearest(double(sum) + Val(text)); };
    add(t.real2, s.line22Text.str());
    add(t.real3, s.line23Text.str());
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 4; ++i) add(t.offsets[j][i], s.kizuzText[std::size_t((j - 1) * 5 + (i - 1))].str());
}

CapitalGainTable CapitalGainSummaryTable(const CapitalGainTotals& t, bool company, bool newLayout) {
    CapitalGainTable out;
    // A cell is marked shown whenever it is put, so a real 0 is printed while a column that does
    // not apply stays empty.
    const auto put = [&out](int row, int col, std::int64_t v) {
        out.cell[row][col] = v;
        out.shown[row][col] = true;
    };
    const auto O = [&t](int j, int i) { return std::int64_t(t.offsets[j][i]); };
    if (newLayout) {
        const std::int64_t before[8] = {0, 0, t.gain, t.real1, t.real2, t.real3, t.inflTaxable, t.inflExempt};
        for (int c = 2; c <= 7; ++c) put(0, c, before[c]);
        for (int j = 1; j <= 3; ++j) {
            for (int i = 1; i <= 4; ++i) put(j, 2 + i, -O(j, i));
            // Column 2 carries the whole offset of the row and the columns after it the parts:
            // offsets of 100, 50, 0 and 20 give -170, then -100, -50, 0 and -20. Column 7 gets no
            // offset cell.
            put(j, 2, -(O(j, 1) + O(j, 2) + O(j, 3) + O(j, 4)));
        }
    } else {
        put(0, 2, t.gain);
        if (!company) put(0, 3, t.real1);
        // A company has one real gain column, so the two parts are joined here and column 3 is
        // left unshown. The cast widens the sum to 64 bits before the addition. The offsets below
        // are joined in the same way.
        put(0, 4, company ? std::int64_t(t.real1) + t.real2 : t.real2);
        put(0, 5, t.inflTaxable);
        put(0, 6, t.inflExempt);
        for (int j = 1; j <= 3; ++j) {
            // Cell 3 is left out because AddSaleToTotals does not fill it in this layout.
            put(j, 2, -(O(j, 1) + O(j, 2) + O(j, 4)));
            if (!company) put(j, 3, -O(j, 1));
            put(j, 4, company ? -(O(j, 1) + O(j, 2)) : -O(j, 2));
            put(j, 5, -O(j, 4));
        }
    }
    // The total of a column: before the offsets with its offset cells.
    for (int c = 2; c <= 7; ++c) {
        if (!out.shown[0][c]) continue;
        std::int64_t sum = out.cell[0][c];
        // Offsets are already negative in the table, so adding them subtracts: 1,000 before
        // offsets with cells of -100, 0 and -50 totals 850.
        for (int j = 1; j <= 3; ++j) sum += out.cell[j][c];
        put(4, c, sum);
    }
    return out;
}

void PrintAmountParen(std::int32_t amount) {
    TiloPrintEngine& e = E();
    if (amount >= 0) {
        e.printText(Format(double(amount), QStringLiteral("#,##0")), 1);
        return;
    }
    // Positions count from the right edge, so going back by the width of the bracket lets it stick
    // out past the column and keeps the digits of -1234, printed as (1,234), in line with those of
    // positive amounts.
    e.sCurrentX(e.gCurrentX() - e.gTextWidth(QStringLiteral(")")));
    // Negated as a double, since the lowest 32-bit value has no positive counterpart in 32 bits.
    e.printText(QChar('(') + Format(-double(amount), QStringLiteral("#,##0")) + QChar(')'), 1);
}

void PrintCapitalGainSummary(const CapitalGainTotals& t, bool company, int taxYear, QDateTime& printTime) {
    TiloPrintEngine& e = E();
    // The new layout is for non-companies from 2012 on: an individual's 2011 summary has columns 2
    // to 6, the 2012 one 2 to 7, and a company keeps the old columns in any year.
    const bool newLayout = CapitalGainNewLayout(company, taxYear);
    const CapitalGainTable table = CapitalGainSummaryTable(t, company, newLayout);
    const float* X = kRvSummaryColX;
    const int lastCol = newLayout ? 7 : 6;

    e.sFontName(QStringLiteral("David"));
    Font(12, false);
    e.sCurrentY(500);
    e.LeftIT(QStringLiteral("1399"), 1);
    Font(14, true);
    e.centerIT(QStringLiteral("רכוז רווחי (הפסדי) הון לשנת מס ") + gShnatMas, 2);
    e.JumpToNextLine();
    e.sFontbold(false);
    e.centerIT(QStringLiteral("(בשקלים חדשים שלמים)"), 2);
    FullRule(kEnDash);
    e.sFontSize(11);
    e.centerIT(QStringLiteral("שם המוכר: ") + gTikName, 1);
    e.JumpToNextLine();
    e.JumpToNextLine();
    // No part of the system names the business's assessing office here.
    const QString five(5, QChar(' '));
    e.centerIT(QStringLiteral("פקיד השומה: ") + five + QStringLiteral("מס' תיק: ") + gMisparTikMas.trimmed() + five +
                   QStringLiteral("שנת מס: ") + gShnatMas,
               2);
    FullRule(kEnDash);

    // The column headings, line by line.
    e.sFontSize(9);
    // Indexed by column number, so entries 0 and 1 stay empty, as does column 3 for a company.
    // Each entry holds its heading from the top line down.
    std::vector<std::vector<QString>> heads(8);
    heads[2] = {Total(QStringLiteral("כ רווח")), QStringLiteral("(הפסד) הון")};
    if (newLayout) {
        heads[3] = {QStringLiteral("רווח הון"), QStringLiteral("ריאלי לפני"), QStringLiteral("המועד הקובע")};
        heads[4] = {QStringLiteral("רווח הון"), QStringLiteral("ריאלי מהמועד"), QStringLiteral("הקובע עד"),
                    QStringLiteral("מועד השינוי")};
        heads[5] = {QStringLiteral("יתרת הרווח"), QStringLiteral("הריאלי לאחר"), QStringLiteral("מועד השינוי")};
        heads[6] = {QStringLiteral("רווח הון"), QStringLiteral("אינפלציוני"), QStringLiteral("חייב")};
        heads[7] = {QStringLiteral("רווח הון"), QStringLiteral("אינפלציוני"), QStringLiteral("פטור")};
    } else {
        if (!company)
            heads[3] = {QStringLiteral("רווח (הפסד) הון"), QStringLiteral("ריאלי לפני"), QStringLiteral("היום הקובע")};
        heads[4] = company ? std::vector<QString>{QStringLiteral("רווח (הפסד) הון"), QStringLiteral("ריאלי")}
                           : std::vector<QString>{QStringLiteral("רווח (הפסד) הון"), QStringLiteral("ריאלי לאחר"),
                                                  QStringLiteral("היום הקובע")};
        heads[5] = {QStringLiteral("רווח הון"), QStringLiteral("אינפלציוני"), QStringLiteral("חייב")};
        heads[6] = {QStringLiteral("רווח הון"), QStringLiteral("אינפלציוני"), QStringLiteral("פטור")};
    }
    for (std::size_t line = 0; line < 4; ++line) {
        // The line must be ended by the last column that has text on it, which varies: in the new
        // layout the fourth line has text in column 4 only. When no column reaches this line, last
        // stays 0 and nothing is printed, not even a line break.
        int last = 0;
        for (int c = 2; c <= lastCol; ++c)
            if (heads[std::size_t(c)].size() > line) last = c;
        for (int c = 2; c <= last; ++c)
            if (heads[std::size_t(c)].size() > line) At(X[c], heads[std::size_t(c)][line], c == last ? 2 : 1);
    }
    // Rules are drawn only under columns that are shown; the last of them ends the line, whichever
    // column it is.
    std::vector<int> cols;
    for (int c = 2; c <= lastCol; ++c)
        if (table.shown[0][c]) cols.push_back(c);
    const auto rules = [&](std::int16_t code, bool narrowLast) {
        for (std::size_t k = 0; k < cols.size(); ++k) {
            const int c = cols[k];
            // Under the headings, column 6 gets a rule 10 twips shorter in either layout, and
            // column 7 too in the new one.
            const bool narrow = narrowLast && (c == 6 || (newLayout && c == 7));
            ColumnRule(X[c], X[c] + (narrow ? 950 : 960), code, k + 1 == cols.size());
        }
    };
    rules(kEnDash, true);

    e.sFontSize(11);
    const QString captions[5] = {Total(QStringLiteral("כ לפני קיזוזים")), QStringLiteral("קיזוז לפי סעיף 96"),
                                 QStringLiteral("קיזוז הפסדי הון הניתנים לקיזוז"),
                                 QStringLiteral("קיזוז הפסדים מעסק הניתנים לקיזוז"), Total(QStringLiteral("כ"))};
    // Prints one row of the table. The amounts leave the line open, so it is ended by
    // JumpToNextLine even when the last columns are not shown.
    const auto row = [&](int r, float captionX) {
        At(captionX, captions[r], 1);
        for (int c = 2; c <= lastCol; ++c) {
            if (!table.shown[r][c]) continue;
            e.sCurrentX(X[c]);
            PrintAmountParen(std::int32_t(table.cell[r][c]));
        }
        e.JumpToNextLine();
    };
    for (int r = 0; r <= 3; ++r) row(r, X[1]);
    rules(kEnDash, false);
    // The total row stands apart from the loop because it has a rule on either side and its
    // caption begins further in.
    row(4, 2350.5f);
    rules(kEquals, false);
    e.JumpToNextLine();
    e.JumpToNextLine();

    At(2350.5f, QStringLiteral("מספר טופסי רווחי הון ושבח"), 1);
    // Measured from where the caption just printed ended, then used again for the sales total, so
    // that the two figures stand under each other although their captions differ in length and
    // start.
    const float countX = e.gCurrentX() + 1600;
    At(countX, QString::number(t.count), 2);
    e.JumpToNextLine();
    At(2650.5f, Total(QStringLiteral("כ סכום המכירות")), 1);
    At(countX, QString::number(t.sales), 2);
    PrintTaxFormFooter(0, printTime);
    gPhatPreviewReturn = true;
    e.printLastPage();
}

// ---- The appendix of improvements -----------------------------------------------------

void PrintHashbachotHeader() {
    TiloPrintEngine& e = E();
    const float* X = kHashbachotCols;
    // Begins a new page first, so the same call serves the first page of the appendix and each
    // continuation. It leaves the font small and plain, as the rows expect it.
    e.printPage();
    e.sFontSize(12);
    e.sCurrentY(500);
    e.LeftIT(QStringLiteral("1399"), 1);
    const QString five(5, QChar(' '));
    At(X[1], QStringLiteral("שם המוכר: ") + gTikName + five + QStringLiteral("מס' תיק: ") + gMisparTikMas + five +
                 QStringLiteral("שנת מס: ") + gShnatMas,
       2);
    e.sCurrentY(e.gCurrentY() + 100);
    e.sFontbold(true);
    e.sFontunderline(true);
    e.sFontSize(12);
    At(X[1], QStringLiteral("פרטים על השבחות"), 2);
    e.sFontbold(false);
    e.sFontunderline(false);
    e.sCurrentY(e.gCurrentY() + 100);
    e.sFontSize(8);
    static const char* const lines[2][9] = {
        {"מספר", "תאריך גמר", "סכום ההוצאה", "תאריך תחילת", "תאריך סיום", "סכום הפחת", "יתרת", "תיאום ליום", "תיאום ליום"},
        {"ההשבחה", "ההשבחה", "על ההשבחה", "צבירת הפחת", "צבירת הפחת", "שנצבר", "הוצאות השבחה", "המכירה", "31.12.1993"}};
    for (const auto& line : lines)
        for (int c = 1; c <= 9; ++c) At(X[c], QString::fromUtf8(line[c - 1]), c == 9 ? 2 : 1);
    FullRule(kEnDash);
}

void PrintHashbachotAppendix() {
    // Up to three improvements give no appendix. The list belongs to the current sale, so page 1
    // must have been printed before this is called.
    if (g1399.improvements.size() < 4) return;
    TiloPrintEngine& e = E();
    const float* X = kHashbachotCols;
    PrintHashbachotHeader();
    std::int64_t totals[10] = {};
    int n = 0;
    // The column of 31.12.1993 as the rows have it: empty for an asset
    // bought after 1993, as on the wizard and page 1.
    bool to1993 = false;
    // The improvements as the page-1 printer read them, with their period.
    for (const ImprovementLine& l : g1399.improvements) {
        to1993 = to1993 || l.to1993;
        // Checked before the row is printed, so a row is not split and the new page has its
        // headings first. The row number and totals run on across pages.
        if (e.gCurrentY() > e.gCurrentYofPageNumber() - 500) PrintHashbachotHeader();
        ++n;
        RecRnp rnp{};
        gRnpFile.read(l.asset, rnp);
        // Both records start from fresh ones for each line, so nothing of the previous improvement
        // is carried into CalcPhat. Only the two dates are taken from its result; the amounts come
        // from the line itself.
        RecPht pht = NewRecPht();
        gPhtFile.read(l.asset, pht);
        const PhatYear year = CalcPhat(rnp, pht, gShnatMasNum);
        // Indexed by column; the zeros at 2, 4 and 5 stand for the date columns, which are printed
        // as text below. Column 1 is the running number and is left out of the totals.
        const std::int64_t values[10] = {0, n, 0, l.cost, 0, 0, l.phat, l.net, l.metoam, l.metoam93};
        for (int c : {3, 6, 7, 8, 9}) totals[c] += values[c];
        for (int c = 1; c <= 9; ++c) {
            QString text;
            if (c == 2) text = l.date;
            else if (c == 4) text = year.startDate;
            else if (c == 5) text = year.endDate;
            else if (c != 9 || l.to1993) text = QString::number(values[c]);
            At(X[c], text, c == 9 ? 2 : 1);
        }
        e.JumpToNextLine();
    }
    FullRule(kEnDash);
    for (int c : {3, 6, 7, 8}) At(X[c], QString::number(totals[c]), 1);
    // Printed empty when no row had the figure; the call is needed even then to end the line.
    At(X[9], to1993 ? QString::number(totals[9]) : QString(), 2);
    FullRule(kEquals);
    QDateTime now;
    PrintTaxFormFooter(0, now);
    e.printPage();
}

// ---- The run ------------------------------------------------------------------------------

bool CheckTaxFormFiles(const QStringList& paths) {
    QStringList missing;
    for (const QString& path : paths) {
        if (FileExists(path)) continue;
        // Only the part after the last backslash is listed; a path without one gives -1 + 1 = 0
        // and so the whole string. A name that is missing in two folders is listed once.
        const QString name = path.mid(path.lastIndexOf(u'\\') + 1);
        if (!missing.contains(name)) missing << name;
    }
    if (missing.isEmpty()) return true;
    Beep();
    CloseAssetPreview();
    // Where the files go, as the program names it and as this computer holds it.
    const QString help = gHelpRoot + QStringLiteral("help\\");
    const QString host = HostPath(help);
    const QString whereTo = QStringLiteral("את הקבצים יש להעתיק לתיקיה ") + help +
                            (host.isEmpty() ? QString() : QStringLiteral(" (") + host + u')');
    AskYesNo(WithMakerLine(QStringLiteral("חסרים קבצים לצורך דוחות מס הכנסה") + kCrLf + missing.join(kCrLf) + kCrLf +
                               whereTo,
                           kCrLf, QStringLiteral("את הקבצים אפשר להתקין אותם כעת ישירות מאתר חברת "),
                           QStringLiteral(".")) +
                 kCrLf + QStringLiteral("האם ברצונך לבצע את ההתקנה כעת?"),
             QString(), 99);
    // Either answer ends in false: saying yes only opens a web page, or a message when no address
    // is set, and the files are not waited for. The caller has to stop, and the report must be
    // started again.
    if (gMsgAnswer == kMsgYes) {
        const QString address = AssetSetting(QStringLiteral("TaxFormDownloadAddress"), QString());
        if (address.isEmpty())
            AssetMessage(QStringLiteral("לא הוגדרה כתובת להורדת קבצי טפסי מס הכנסה.") + kCrLf + missing.join(kCrLf) +
                         kCrLf + whereTo);
        else OpenWebPage(address);
    }
    return false;
}

namespace {

// The state of one run. gCanvasForm and g1399.improvementIndex are pointed at members of this
// object, so it has to live until both are set back to null.
class CapitalGainRun {
public:
    void run();

private:
    bool formPage(int page);
    bool loadPicture(const QString& path);
    void reportUnsold() const;

    frmPicForFillBitmap canvas_;
    std::map<QString, QImage> pictures_;   // the page pictures read, by path
    ImprovementIndex improvements_;
    CapitalGainTotals totals_;
    bool company_ = false;
};

// One page of form 1399: the picture, the values, the footer, the saved
// picture into the job. False when the run ends.
bool CapitalGainRun::formPage(int page) {
    TiloPrintEngine& e = E();
    const QString picture = Form1399Path(Picture1399Name(company_, page, gShnatMasNum));
    // The pages' layouts are as much tax-form files as their pictures: the
    // first page names every file the form lacks.
    QStringList files;
    // For page 1 this goes over both pages and checks four files; for page 2 it checks that page's
    // two again.
    for (int p = page; p <= (page == 1 ? 2 : page); ++p)
        files << Form1399Path(Picture1399Name(company_, p, gShnatMasNum))
              << Form1399Path(Layout1399Name(company_, p, gShnatMasNum));
    if (!CheckTaxFormFiles(files)) {
        ShellBackToMainMenu();
        return false;
    }
    if (!loadPicture(picture)) {
        AssetMessage(QStringLiteral("לא ניתן לקרוא את תמונת הטופס") + kCrLf + picture);
        CloseAssetPreview();
        ShellBackToMainMenu();
        return false;
    }
    // The number the page will have in the job. It also goes into the name of the saved picture
    // below, so pages with different numbers do not share a file.
    g1399.page = e.gtPageNumber() + 1;
    if (page == 1) {
        if (company_) PrintTofes1399Page1Hevra();
        else PrintTofes1399Page1Yachid();
        if (gCancelAction) return false;   // the page has closed the preview
    } else {
        PrintTofes1399Page2();
        if (gCancelAction) {
            // The replacing asset is missing: the register entry, to name it.
            CloseAssetPreview();
            RunMenuItem(QStringLiteral("IdkunTofesPhatMH"));
            return false;
        }
    }
    // Has to come before the picture is saved, as the job gets the page only as that saved
    // picture.
    PrintTaxFormFooterPic(g1399.printTime);
    // No separator is added, so CurrentFolder is expected to end in a backslash.
    const QString folder = CurrentFolder() + QStringLiteral("temp");
    if (!FolderExists(folder)) CreateFolder(folder);
    const QString file = folder + QStringLiteral("\\pic_Page") + QString::number(g1399.page) + QStringLiteral(".jpg");
    // The page lies in the shared temp folder until it is drawn: the job
    // draws it as it was written here.
    WrittenFile drawn;
    if (!canvas_.Pic1.save(file, &drawn)) {
        AssetMessage(QStringLiteral("לא ניתן לשמור את תמונת הדף") + kCrLf + file);
        CloseAssetPreview();
        ShellBackToMainMenu();
        return false;
    }
    e.printPicFitToPage(drawn, 283);
    e.printPage();
    return true;
}

bool CapitalGainRun::loadPicture(const QString& path) {
    const auto it = pictures_.find(path);
    if (it != pictures_.end()) {
        // Puts the empty form back on the canvas, which still carries the values drawn for the
        // previous sale.
        canvas_.Pic1.setPicture(it->second);
        return true;
    }
    if (!canvas_.Pic1.loadPicture(path)) return false;
    // Stored straight after loading, before any value is drawn, so that the copy kept is the empty
    // form. A picture that fails to load is not stored, and a later call tries the file again.
    pictures_.emplace(path, canvas_.Pic1.image());
    return true;
}

void CapitalGainRun::reportUnsold() const {
    if (gUnsold.empty()) return;
    QStringList numbers;
    for (std::int32_t a : gUnsold) numbers << QString::number(a);
    AssetMessage(QStringLiteral("לנכסים הבאים קיימת רשומת מכירה, אך בטופס הפחת לא רשום להם תאריך מכירה:") + kCrLf +
                 numbers.join(QStringLiteral(", ")) + kCrLf + QStringLiteral("מכירות אלה לא הודפסו.") + kCrLf +
                 QStringLiteral("נא בדוק את נתוני הנכסים בקליטת טופס פחת."));
}

void CapitalGainRun::run() {
    gUnsold.clear();
    const QString kind = gBusinessKind.trimmed();
    // Any kind other than "2" or "3" counts as a company, an empty one included.
    company_ = kind != QLatin1String("2") && kind != QLatin1String("3");
    if (kind == QLatin1String("2")) {
        const int rate = StoredMasShuli();
        // For kind "2" a stored rate of 0 means none was entered. The check comes before the
        // preview is opened, so there is nothing to close on this way out.
        if (rate == 0) {
            Beep();
            AssetMessage(QStringLiteral("התיק מוגדר כיחיד ולא מוגדר מס שולי לנישום") + kCrLf +
                         QStringLiteral("נא עבור להגדרות שנתיות לשנת המס") + kCrLf +
                         QStringLiteral("והגדר את שיעור המס השולי של הנישום"));
            ShellBackToMainMenu();
            return;
        }
        gMasShuli = rate;
    } else if (kind == QLatin1String("3")) {
        // A partnership needs no rate; the one stored (or none) is its own.
        gMasShuli = StoredMasShuli();
    }
    g1399.companyForm = company_;
    g1399.printTime = QDateTime::currentDateTime();
    g1399.placed.clear();
    gCallerFormName.clear();

    OpenPlainPrintPreview();
    TiloPrintEngine& e = E();
    e.fxCurxMaxTur(0);
    e.sDontPrintNumberPage(true);
    // Set before the loop, in which the page printers run, and taken back by PrintPerutRvHon, not
    // here, so the early returns need no clean-up of their own.
    gCanvasForm = &canvas_;

    // The files are opened before the improvements are indexed and the records counted below.
    OpenPhatFiles();
    OpenMadadTable();
    SetMasHevra();
    improvements_ = IndexImprovements();
    g1399.improvementIndex = &improvements_;
    totals_ = {};
    SetForm1399FontSizes(gShnatMasNum);
    g1399.workFlag = false;
    e.sFontName(QStringLiteral("David"));
    const bool newLayout = CapitalGainNewLayout(company_, gShnatMasNum);
    const std::int32_t slotCount = gGraFile.count();
    const std::int32_t registerCount = gRnpFile.count();
    for (std::int32_t r = 1; r <= slotCount; ++r) {
        // Blanked before each read so that no field of the previous sale is left if the read does
        // not fill the record.
        gRecGra = BlankRecGra();
        gGraFile.read(r, gRecGra);
        const std::int32_t asset = gRecGra.misparNeches;
        // A freed sale has asset number 0 and is passed over. A number beyond the end of the
        // register has no entry to read; it is skipped too, without being listed in gUnsold.
        if (asset <= 0 || asset > registerCount) continue;
        ClearForm1399Sale();
        gMisparNeches = asset;
        gRecRnp = RecRnp{};
        gRnpFile.read(asset, gRecRnp);
        // A sale the register no longer holds is reported, never deleted.
        if (gRecRnp.datemechira.str().trimmed().isEmpty()) {
            gUnsold.push_back(asset);
            continue;
        }
        // Starts a new page before each sale except the first. The flag is set only here, after
        // the checks above, so skipped records bring no empty page.
        if (g1399.workFlag) e.printPage();
        else g1399.workFlag = true;
        // Page 2 is not tried when page 1 fails. Leaving here skips the summary and the message
        // about unsold assets; the pages have already told the user and gone back to the menu.
        if (!formPage(1) || !formPage(2)) return;
        PrintHashbachotAppendix();
        // Added only after the sale's pages went through, so the count in the summary is the
        // number of sales printed.
        AddSaleToTotals(totals_, gRecGra, newLayout);
    }
    PrintCapitalGainSummary(totals_, company_, gShnatMasNum, g1399.printTime);
    // Comes last, so the message appears once for the whole run with all the asset numbers
    // together.
    reportUnsold();
}

} // namespace

void PrintPerutRvHon() {
    auto run = std::make_unique<CapitalGainRun>();
    run->run();
    // Both pointers lead into the run object, which is destroyed when this function ends, so they
    // are cleared while it still exists. This holds for a run that stopped early as well.
    gCanvasForm = nullptr;
    g1399.improvementIndex = nullptr;
}

} // namespace kem
