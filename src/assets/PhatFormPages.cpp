/*
 * Prints the fixed parts of the depreciation reports: page headings, closing notes and background
 * picture. Mode 2 uses the form 1343 pages and the other modes the landscape layout of form 1342,
 * with the official wording in mode 0 only. Everything goes through the one report engine, whose
 * position, font and colour carry over from call to call, so the order of the calls matters.
 * NewPhatPageIfNeeded closes a full page with its notes and background, then prints the heading of
 * the next one.
 */
#include "assets/PhatFormPages.h"

#include "assets/TaxFormFooter.h"
#include "assets/globals.h"
#include "platform/FileSystem.h"
#include "printengine/PrintSurface.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/referencetables.h"
#include "shell/globals.h"

namespace kem {

namespace {

// The straight double quote, joined into the Hebrew texts where an abbreviation needs it.
const QChar kQ(0x22);
constexpr std::int16_t kEnDash = 150;

TiloPrintEngine& E() { return ReportEngine(); }

void Font(float size, bool bold) {
    E().sFontSize(size);
    E().sFontbold(bold);
}

// In the calls here an entr of 1 stays on the line, so that more cells can be printed beside it,
// and 2 moves on to the next line; Between and At use it in the same way.
void Rule(float from, float to, std::int32_t entr = 2) {
    std::int32_t e = entr, kind = 0;
    E().fxPrintingChars(from, to, kEnDash, 0, e, kind);
}

void Between(float a, float b, const QString& text, std::int32_t entr) {
    float y = 0;
    E().SpecialCenter(a, b, text, entr, y, 0, 0);
}

void At(float x, const QString& text, std::int32_t entr) {
    E().sCurrentX(x);
    E().printText(text, entr);
}

// A picture of the help folder, only when it is there.
void PictureIfThere(const QString& file, std::int32_t alh, std::int32_t alv) {
    if (FileExists(file)) E().printPicture(file, alh, alv);
}

} // namespace

QString TaxAuthorityPicture() { return gHelpRoot + QStringLiteral("help\\RashootMisim.gif"); }

// Mode 1 has no background; PrintPhatBackground takes the empty path as nothing to print.
QString PhatBackgroundPicture(int mode) {
    if (mode == 0) return gHelpRoot + QStringLiteral("help\\1342_anach2017.jpg");
    if (mode == 2) return gHelpRoot + QStringLiteral("help\\1343_anach2019.jpg");
    return {};
}

PhatFormPages::PhatFormPages(int mode) : mode_(mode) {
    // widths[k] is the width of strip k, and entry 0 only keeps the numbering from 1. Each left
    // edge is the one before plus that strip's width: 850, then 4050, 4850, 5650 and so on up to
    // 15590, the right edge of strip 15.
    static const float widths[16] = {0, 3200, 800, 800, 900, 900, 900, 570, 570, 900, 900, 900, 900, 900, 800, 800};
    PhatColX[1] = 850;
    for (int k = 2; k <= 16; ++k) PhatColX[std::size_t(k)] = PhatColX[std::size_t(k - 1)] + widths[k - 1];
}

void PhatFormPages::PrintForm1342Header() {
    TiloPrintEngine& e = E();
    const auto& X = PhatColX;
    e.sFontName(QStringLiteral("Arial"));
    e.stPrinterLandscape(true);
    const float top = e.gtTopMargin();
    const QString page = QStringLiteral("דף ") + QString::number(e.gtPageNumber() + 1);
    // Mode 0 carries the authority's picture, the form number and the assessing office; the other
    // branch prints only a title for a bookkeeping form. From the identification row on, both
    // share the same layout.
    if (mode_ == 0) {
        PictureIfThere(TaxAuthorityPicture(), 1, 0);
        e.sCurrentY(top - 250);
        Font(12, false);
        e.LeftIT(page, 1);
        e.sCurrentY(top + 150);
        Font(10, false);
        e.LeftIT(QStringLiteral("1342 (י") + kQ + QStringLiteral("א)"), 2);
        Font(14, true);
        e.centerIT(QStringLiteral("פקודת מס הכנסה"), 2);
        Font(9, false);
        e.centerIT(QStringLiteral("תקנות מס הכנסה (פחת)"), 1);
        e.LeftIT(QStringLiteral("משרד פקיד השומה: ") + PshoomaName(gRecHkm.Pshooma), 2);
        Font(11, true);
        e.centerIT(QStringLiteral("פרטים על נכסים שניתן לתבוע עבורם פחת לפי סעיף 21 לפקודה וסעיף 3 לחוק התיאומים "
                                  "ועל פחת הנתבע כניכוי לפי אותם סעיפים"),
                   2);
        e.sCurrentY(e.gCurrentY() + 100);
        Font(10, false);
    } else {
        e.sCurrentY(top - 250);
        Font(12, false);
        e.LeftIT(page, 1);
        e.sCurrentY(top + 150);
        Font(14, true);
        e.sFontunderline(true);
        e.centerIT(QStringLiteral("טופס פחת חשבונאי"), 1);
        e.sFontunderline(false);
        e.JumpToNextLine();
        e.JumpToNextLine();
    }
    // Identification row.
    Between(4870, 6870, QStringLiteral("מספר תיק"), 1);
    Between(6870, 11170, QStringLiteral("שם"), 1);
    Between(11170, 12020, QStringLiteral("שנת מס"), 2);
    Font(11, true);
    Between(4870, 6870, gMisparTikMas, 1);
    Between(6870, 11170, gTikName, 1);
    Between(11170, 12020, gShnatMas, 2);
    e.sFontbold(false);
    Rule(850, 15490);

    // Group headings.
    Font(10, true);
    Between(X[12], X[13], QStringLiteral("יתרה"), 1);
    Between(X[13], 15490, QStringLiteral("הערות"), 2);
    // The headings of the last strips take two lines and y1 is the top of the second. The one-line
    // group headings are then raised by half a text height, so that they sit midway between the
    // two lines.
    const float y1 = e.gCurrentY();
    Between(X[12], X[13], QStringLiteral("להפחתה"), 1);
    const float h = e.gTextHeight(QStringLiteral("להפחתה"));
    e.sCurrentY(y1 - h / 2);
    Between(X[1], X[7], QStringLiteral("פרטי הנכסים ומחירם"), 1);
    Between(X[7], X[12], QStringLiteral("הפחת"), 1);
    // The position was moved up for the group headings, so it is set again below the second line
    // before the rule is drawn.
    e.sCurrentY(y1 + h + 50);
    Font(8, false);
    Rule(850, 15490);

    // Column numbers and the short rules under them.
    Between(X[1], X[4], QStringLiteral("1"), 1);
    // Strips 1 to 3 share the form's column 1, so strip k carries number k - 2: strip 4 is column
    // 2 and strip 12 is column 10. Strips 13 to 15 together are column 11.
    for (int k = 4; k <= 12; ++k) Between(X[std::size_t(k)], X[std::size_t(k + 1)], QString::number(k - 2), 1);
    Between(X[13], 15490, QStringLiteral("11"), 2);
    Rule(820, X[4] - 100, 1);
    for (int k = 4; k <= 12; ++k) Rule(X[std::size_t(k)] + 100, X[std::size_t(k + 1)] - 100, 1);
    Rule(X[13] + 100, 15390, 2);

    // The stacked headings of strips 2 to 10.
    const float yt = e.gCurrentY();
    Font(8, false);
    struct Stack {
        int strip;
        // Moves the left bound to the left, which widens the cell and moves its centre by half as
        // much: strip 4 with 200 is centred between 5450 and 6550, at 6000 instead of 6100. It
        // makes room for words wider than the strip.
        float shift;
        std::initializer_list<QString> lines;
    };
    const QString sachMechir = QStringLiteral("סה") + kQ + QStringLiteral("כ מחיר");
    const QString sachPhat = QStringLiteral("סה") + kQ + QStringLiteral("כ פחת");
    const Stack stacks[] = {
        {2, 0, {QStringLiteral("תאריך"), QStringLiteral("הרכישה"), QStringLiteral("או"), QStringLiteral("השינוי")}},
        {3, 0, {QStringLiteral("תאריך"), QStringLiteral("הפעלת"), QStringLiteral("הנכס")}},
        {4, 200, {QStringLiteral("המחיר"), QStringLiteral("המקורי"), QStringLiteral("שעלה הנכס"), QStringLiteral("לנישום")}},
        {5, 0, {QStringLiteral("מחיר"), QStringLiteral("השינויים"), QStringLiteral("במשך"), QStringLiteral("השנה")}},
        {6, 200, {sachMechir, QStringLiteral("של"), QStringLiteral("נכסים"), QStringLiteral("בני פחת")}},
        {7, 0, {QStringLiteral("שיעור"), QStringLiteral("הפחת"), QStringLiteral("הקבוע"), QStringLiteral("עפ") + kQ + QStringLiteral("י דין")}},
        {8, 0, {QStringLiteral("שיעור"), QStringLiteral("הפחת"), QStringLiteral("הנתבע")}},
        {9, 300, {QStringLiteral("הפחת"), QStringLiteral("הנתבע"), QStringLiteral("לשנה"), QStringLiteral("הנדונה")}},
        {10, 300, {sachPhat, QStringLiteral("נצבר"), QStringLiteral("בשנות מס"), QStringLiteral("קודמות")}},
    };
    for (const Stack& s : stacks) {
        e.sCurrentY(yt);
        // Counts the lines still to come: each line but the last moves down, and the last one
        // stays on its line.
        int left = int(s.lines.size());
        for (const QString& line : s.lines)
            Between(X[std::size_t(s.strip)] - s.shift, X[std::size_t(s.strip + 1)], line, --left > 0 ? 2 : 1);
    }

    // Strips 1 and 11 in a larger font, three quarters of "פחת" below the top.
    PrintSurface windowFont;
    const float ym = yt + 0.75f * float(windowFont.textWidth(QStringLiteral("פחת")));
    Font(10, true);
    e.sCurrentY(ym);
    Between(X[1], X[2], QStringLiteral("רשימת הנכסים ותיאורם"), 1);
    e.sCurrentY(ym);
    Between(X[11] - 400, X[12], QStringLiteral("סה") + kQ + QStringLiteral("כ"), 2);
    Between(X[11] - 400, X[12], QStringLiteral("פחת"), 1);

    // Column 11's sub-headings.
    e.sCurrentY(yt);
    Font(10, true);
    // The step down is taken while the 10-point font is set; the smaller font for the sub-headings
    // themselves is chosen after it.
    e.JumpToNextLine();
    const float ys = e.gCurrentY();
    Font(8, false);
    // Returns to ys for each list, so the three sub-columns start at the same height although
    // their lists differ in length.
    const auto column = [&e, ys](float x, std::initializer_list<QString> lines) {
        e.sCurrentY(ys);
        for (const QString& l : lines) At(x, l, 2);
    };
    column(X[13], {QStringLiteral("תאריך"), QStringLiteral("מכירה")});
    column(X[14], {QStringLiteral("מספר"), QStringLiteral("נכס"), QStringLiteral("ראשי")});
    column(X[15], {QStringLiteral("מספר"), QStringLiteral("הנכס"), QStringLiteral("בטופס")});

    // The formulas under the headings.
    At(X[6] + 100, QStringLiteral("(2 ו - 3)"), 1);
    // The direction marks hold the brackets, digits and Latin X in their intended order; within
    // right-to-left text the bidirectional rules could otherwise rearrange them.
    At(X[9] + 100, QString(QChar(kRlm)) + QChar('(') + QChar(kLrm) + QStringLiteral("6 ") + QChar(kLrm) + QChar('X') + QChar(' ') + QChar(kLrm) +
                       QChar('4') + QChar(kLrm) + QChar(')'),
       1);
    At(X[11] + 100, QStringLiteral("(8 + 7)"), 1);
    At(X[12] + 100, QStringLiteral("(9 - 4)"), 2);
    Rule(850, 15490);
}

void PhatFormPages::PrintForm1343Header() {
    TiloPrintEngine& e = E();
    // Entries 1 to 4 are the edges of the identification table, and from entry 5 a second set of
    // positions starts again at the left, so the array as a whole is not ascending. The headings
    // below repeat 6889, 7711 and 8845 as literals; a change to entries 7 to 9 has to be made
    // there too.
    Form1343X = {0, 1240, 7371, 9582, 11056, 1474, 5670, 6889, 7711, 8845, 9923};
    const auto& X = Form1343X;
    e.sFontName(QStringLiteral("Arial"));
    const float top = e.gtTopMargin();
    e.sCurrentY(top - 450);
    PictureIfThere(TaxAuthorityPicture(), 1, 0);
    e.sCurrentY(top + 150);
    Font(10, false);
    e.LeftIT(QStringLiteral("1343"), 2);
    e.sCurrentY(top - 100);
    e.LeftIT(QStringLiteral("דוח שנתי ") + gShnatMas, 2);
    Font(12, true);
    e.centerIT(QStringLiteral("נספח לדו") + kQ + QStringLiteral("ח השנתי (לטפסים 1214, 1301)"), 2);
    const float yh = e.gCurrentY();
    Font(14, true);
    const QString title = QStringLiteral("ניכוי נוסף בשל פחת");
    e.centerIT(title, 1);
    // The title is measured while its 14-point bold font is still set; after the change to 8
    // points the width would come out too small and the note mark would land on the title.
    e.sCurrentX(e.gtStartCurX() + e.gTextWidth(title) + 650);
    Font(8, false);
    e.printText(QStringLiteral("(1)"), 1);
    // Goes back to the title's height and size before stepping down, so that the small note mark
    // does not decide where the next line begins.
    e.sCurrentY(yh);
    e.sFontSize(14);
    e.JumpToNextLine();
    Font(11, false);
    e.centerIT(QStringLiteral("הוראות ממשיכות לחוק מס הכנסה (תיאומים בשל אינפלציה) התשמ") + kQ +
                   QStringLiteral("ה - 1985"),
               2);
    Rule(X[1], X[4]);
    Font(11, false);
    Between(X[1], X[2], QStringLiteral("שם הנישום"), 1);
    Between(X[2], X[3], QStringLiteral("מספר תיק"), 1);
    Between(X[3], X[4], QStringLiteral("שנת המס"), 2);
    e.sFontbold(true);
    Between(X[1], X[2], gTikName, 1);
    Between(X[2], X[3], gMisparTikMas, 1);
    Between(X[3], X[4], gShnatMas, 2);
    Rule(X[1], X[4]);

    const float yc = e.gCurrentY();
    // The marks share the height yc but are given no horizontal position, so each has to follow
    // directly on the heading it belongs to, while the engine still stands behind that text.
    const auto mark = [yc](const QString& m) { PrintSmallNote(9, yc, m); };
    Font(11, true);
    At(2200, QStringLiteral("נכסים קבועים"), 1);
    mark(QStringLiteral("(2)"));
    At(5700, QStringLiteral("מחיר מקורי"), 1);
    mark(QStringLiteral("(3)"));
    At(6889, QStringLiteral("תאריך"), 1);
    mark(QStringLiteral("(4)"));
    Between(7711, 8845, QStringLiteral("סכומי פחת"), 1);
    At(8900, QStringLiteral("שיעור"), 1);
    mark(QStringLiteral("(5)"));
    At(9950, QStringLiteral("סכומי הניכוי"), 1);
    mark(QStringLiteral("(6)"));
    e.JumpToNextLine();
    Font(9, false);
    At(2200, QStringLiteral("תאר/י כל נכס בנפרד"), 1);
    Between(7711, 8845, QStringLiteral("לפי טופס י") + kQ + QStringLiteral("א"), 1);
    At(8860, QStringLiteral("עליית המדד"), 1);
    At(9930, QStringLiteral("הנוסף בשל פחת"), 1);
    e.JumpToNextLine();
    Rule(X[1], X[4]);
}

void PhatFormPages::NewPhatPageIfNeeded() {
    // Does nothing while the page still has room, so this method can be called before each row.
    // The heading depends on the engine reporting a turned page, not on the test for a full page.
    PrintPhatPageEnd(mode_);
    if (!E().gtAfterPage()) return;
    if (mode_ == 2) PrintForm1343Header();
    else PrintForm1342Header();
}

float PhatPageReserve(int mode) { return mode == 2 ? 2300.0f : 2200.0f; }

// The comparison is strict: with the page number line at 11000 in mode 0 the limit is 8800, and a
// position of exactly 8800 still counts as room.
bool PhatPageFull(int mode, float y, float pageNumberLineY) { return y > pageNumberLineY - PhatPageReserve(mode); }

void PrintPhatPageEnd(int mode) {
    TiloPrintEngine& e = E();
    if (!PhatPageFull(mode, e.gCurrentY(), e.gCurrentYofPageNumber())) return;
    // The notes and the background belong to the page being closed, so both have to be printed
    // before printPage.
    if (mode == 2) PrintForm1343Notes();
    else PrintForm1342Instructions();
    PrintPhatBackground(mode);
    e.printPage();
}

void PrintForm1342Instructions() {
    TiloPrintEngine& e = E();
    const float yp = e.gCurrentYofPageNumber();
    e.sFontSize(8);
    // The remark about forced figures appears only on a page that has some.
    if (gPhatForcedOnPage) {
        // One line above the title of the block, so that the two do not overlap.
        e.sCurrentY(yp - 1250 - e.gTextHeight(QStringLiteral("*")));
        e.sCurrentX(850);
        e.sFontbold(true);
        e.printText(QStringLiteral("* ") + QStringLiteral("טופס זה כולל נתונים מאולצים שהוזנו ע'י המשתמש, ומסומנים בסולמית (#)"),
                    2);
    }
    // Cleared once per page, so the next page shows the remark only if the flag is raised again.
    gPhatForcedOnPage = false;
    e.sCurrentY(yp - 1250);
    e.sFontbold(false);
    e.sFontunderline(false);
    // The grey stays on the engine until it is changed, so it is set back to 0 at the end of the
    // block; otherwise the text that follows would be grey too.
    e.sForeColor(kFootGrey);
    e.centerIT(QStringLiteral("ה נ ח י ו ת  ל מ י ל ו י  ה ט ו פ ס "), 2);
    e.sFontSize(8);
    // The texts are broken into lines by hand. The second entry continues the sentence of the
    // first, which is why it starts further in; a change of wording may need a new break.
    const struct {
        float x;
        const char16_t* text;
    } lines[] = {
        {1850, u"טור 1 - יש לפרט את הנכסים שבבעלותך, לרבות נכסים שיצאו משימוש, או שהופחתו כליל ולא נמכרו, או שטרם הופעלו אך מיועדים לכך. שינוי מהותי בנכס, שלא הותר כהוצאה והמתווסף למחיר המקורי,"},
        {2450, u"יירשם בשורה נפרדת מתחת לנכס אם נעשה שלא במועד רכישתו. יצא נכס מכלל שימוש או נמכר, יש לציין את התאריך לכך בטור 11, ואם נתקבלה תמורה ממכירתו - את סכום התמורה."},
        {1850, u"טור 3 - רכישות חדשות, הוספות, שינויים שכלולים והרחבות, לרבות כל ההוצאות שהוצאו בעד הנכס עד להפעלתו, אם הופעל, או עד תום שנת המס - אם טרם הופעל."},
        {1850, u"טור 4 - יש לרשום רק נכסים בני פחת, היינו המזכים בניכוי בעד הפחת עפ'י סעיף 21 לפקודה וסעיף 3 לחוק התיאומים. "},
        {1850, u"טור 6 - יש לציין בטור 11 את הסיבה לתביעת שיעור פחת שונה מזה הקבוע עפ'י דין."},
    };
    for (const auto& l : lines) At(l.x, QString::fromUtf16(l.text), 2);
    e.sCurrentY(e.gCurrentY() + 60);
    e.sForeColor(0);
}

void PrintForm1343Notes() {
    TiloPrintEngine& e = E();
    // Placed from the bottom of the page, not from the page number line as the block of form 1342
    // is.
    e.sCurrentY(e.gScaleHeight() - 3200);
    e.sFontSize(8);
    e.sFontbold(false);
    e.sFontunderline(false);
    e.sForeColor(kFootGrey);
    // Entries at 1700 are the sub-items of notes (2) and (5), and those at 1400 are the numbered
    // notes that the marks in the heading refer to.
    const struct {
        float x;
        const char16_t* text;
    } lines[] = {
        {1400, u"(1) אין לכלול בנספח את הנכסים המפורטים בסעיפים 3(ד) - 3(ה) לחוק"},
        {1400, u"(2) ניכוי נוסף בשל פחת יותר:"},
        {1700, u"א.  לנישום שחל עליו פרק ב לחוק לפני תום תחולתו בשל נכסים קבועים שהיו בידו לפחות באחת משנות המס 2002-2007"},
        {1700, u"ב.  לנישום שחל עליו פרק ג לחוק לפני תום תקופת תחולתו בשל נכסים קבועים שהיו בידו בתום שנת המס 2007"},
        {1400, u"(3) בטור 'מחיר מקורי' - 'סכום שהוצא'/'סכום ששולם' - יירשמו סכומים המזכים לניכוי פחת (למעט קרקע והוצאות שהותרו בניכוי)"},
        {1400, u"(4) תאריך בו הסכום הוקטן מההון (עפ'י פרק ב), או תאריך בו נרכש הנכס (עפ'י פרק ג)"},
        {1400, u"(5) שיעור עליית המדד:"},
        {1700, u"א.  לנישום שחל עליו פרק ב לחוק לפני תום תחולתו מהחודש שבו הסכום שהוצא הובא בחשבון כשינוי שלילי ועד תום שנת המס 2007."},
        {1700, u"ב.  לנישום שחל עליו פרק ג לחוק לפני תום תקופת תחולתו מהחודש בו נרכש הנכס וע תום שנת המס 2007."},
        {1400, u"(6) סה'כ סכומי הניכוי הנוסף בשל פחת יופחת מההכנסה בדו'ח ההתאמה לצורכי מס."},
    };
    for (const auto& l : lines) At(l.x, QString::fromUtf16(l.text), 2);
    e.JumpToNextLine();
    e.sForeColor(0);
}

void PrintPhatBackground(int mode) {
    // Tax years before 2019 get no background in any mode. From 2019 on a picture missing from the
    // help folder is skipped without a message.
    if (gShnatMasNum < 2019) return;
    const QString file = PhatBackgroundPicture(mode);
    if (file.isEmpty()) return;
    PictureIfThere(file, 3, 2);
}

} // namespace kem
