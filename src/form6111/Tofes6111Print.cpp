/*
 * Draws the five pages of form 6111 through the shared report engine. Start opens the preview,
 * draws the identification page and the first title; headings, detail rows and totals then follow
 * in table order, and the totals 1300, 3000, 5100 and 5800 sign and end a page. Finish adds the
 * closing signatures and the last page, while Discard closes the preview instead. The drawing
 * position and font live in the engine and carry over from call to call, so most steps set them
 * first. sectionTop_ remembers where the green side borders of the current section begin.
 */
#include "form6111/Tofes6111Print.h"

#include <algorithm>
#include <cstdlib>

#include "form6111/GeneralDetails6111.h"
#include "form6111/Tofes6111Calc.h"
#include "form6111/globals.h"
#include "platform/FileSystem.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/frmTiloPP1RTL.h"
#include "shared/globals.h"
#include "shared/publisher.h"
#include "shared/runtime.h"
#include "vat/globals.h"

namespace kem {
namespace {

// Passed as the engine's last text argument: kStay keeps the line, so further cells can be put
// beside the text, and kNewLine moves on to the next one.
constexpr std::int32_t kStay = 1, kNewLine = 2;
// Colours hold red in the lowest byte, then green, then blue: 32768 is 128 x 256, a half-strength
// green, and 14737632 is 224 in all three bytes.
constexpr std::int32_t kGreen = 32768, kRed = 255, kGrey = 14737632, kBlack = 0;
// An absolute position, unlike the row starts, which are offsets from RM(). The page header box
// starts at 8500, so rows that end here leave room for it.
constexpr float kRowEnd = 8000;
constexpr float kSquareWidth = 210;   // the square pictures, 14 pixels wide

// Short names for the one shared engine. X is measured from the right edge of the page, as the
// text runs: RM() is where a line begins and W() - LM() where it ends.
TiloPrintEngine& E() { return ReportEngine(); }
float RM() { return E().gtRightMargin(); }
float LM() { return E().gtLeftMargin(); }
float W() { return E().gScaleWidth(); }
float U() { return W() - RM() - LM(); }
float Y() { return E().gCurrentY(); }
void SetY(float y) { E().sCurrentY(y); }

// Sets name, size, bold and underline together, so a call without the last argument also ends an
// underline left on earlier.
void Font(float size, bool bold, bool underline = false) {
    E().sFontName(QStringLiteral("david"));
    E().sFontSize(size);
    E().sFontbold(bold);
    E().sFontunderline(underline);
}

void At(float x, const QString& text, std::int32_t entr = kStay) {
    E().sCurrentX(x);
    E().printText(text, entr);
}

// Centres text between two X positions. With kStay several cells share a row, and the last cell of
// the row passes kNewLine.
void Between(float from, float to, const QString& text, std::int32_t entr = kStay) {
    E().SpecialCenter(from, to, text, entr, 0.0f, 0, 0);
}

void Line(float x1, float y1, float x2, float y2, std::int32_t colour, std::int32_t style, std::int16_t width) {
    E().printLine(x1, y1, x2, y2, colour, 13, style, width, 0);
}

// The fill style is 1 for the frames, which are drawn around text, and 0 for the solid grey band.
void Box(float x1, float y1, float x2, float y2, std::int32_t colour, std::int16_t width, std::int32_t fillStyle) {
    E().printBox(x1, y1, x2, y2, colour, 2, 13, width, fillStyle, 0, QString());
}

void Rule(float from, float to, std::int32_t entr) {
    std::int32_t kind = 0;
    E().fxPrintingChars(from, to, '_', 0, entr, kind);
}

// The two lines enclose the code column: the code is printed at 4000, between 3930 and 4450, and
// the amount starts at 5000, beyond them.
void Separators(float top, float bottom) {
    Line(RM() + 3930, top, RM() + 3930, bottom, kBlack, 0, 1);
    Line(RM() + 4450, top, RM() + 4450, bottom, kBlack, 0, 1);
}

QString Picture(const QString& name) { return gRoot + name; }

// A picture of the data root, drawn only when it is there (the emblem is
// not shipped with the program).
void PictureIfThere(const QString& name, std::int32_t align) {
    if (FileExists(Picture(name))) E().printPicture(Picture(name), align, 0);
}

// One line of page 1's box of options: items placed from the right, each a
// step in X after the end of the previous one.
class OptionLine {
public:
    // Takes the current Y as the top of the whole row, so the object must be created when the
    // position already stands where the row belongs.
    OptionLine() : x_(RM() + 100), top_(Y()) {}
    // The end of the printed text is read back from the engine, so a step is a gap after the
    // previous item and not a fixed column. Bold is set anew for each item, which keeps a bold
    // label from spilling into its options.
    OptionLine& text(float step, const QString& t, bool bold = false) {
        E().sFontbold(bold);
        E().sCurrentY(top_);
        At(x_ + step, t);
        x_ = E().gCurrentX();
        return *this;
    }
    // Moves on by the known width instead of asking the engine, so the row keeps its layout when
    // the picture is absent. From 1000 with a step of 300 the square stands at 1300 and the next
    // gap counts from 1510. Y is restored because drawing a picture may move it.
    OptionLine& square(float step, bool ticked) {
        E().sCurrentX(x_ + step);
        E().sCurrentY(top_);
        PictureIfThere(ticked ? QStringLiteral("Square&v.gif") : QStringLiteral("Square.gif"), 0);
        E().sCurrentY(top_);
        x_ = x_ + step + kSquareWidth;
        return *this;
    }
    float x() const { return x_; }
    float top() const { return top_; }

private:
    float x_, top_;
};

// From 2011 on a partnership's form is made out for the chosen partner, so the name on page 1 is
// the partner's.
bool PartnerForm() { return IsPartnership() && gShnatMasNum > 2010; }

// The squares of page 1 come with the program; the data root gets them once.
void InstallSquarePictures() {
    // Has to run before page1, since PictureIfThere silently leaves out a picture that is not in
    // the data root. A picture already there is kept.
    for (const QString& name : {QStringLiteral("Square.gif"), QStringLiteral("Square&v.gif")}) {
        if (FileExists(Picture(name))) continue;
        const QString shipped = ShippedForm6111File(name);
        if (!shipped.isEmpty()) CopyFileTo(shipped, Picture(name), false);
    }
}

int DetailNumber(const FixedText<2>& t) { return int(Val(t.str())); }

} // namespace

// Parentheses mark the sign against a code's usual side. In the first group of ranges they go
// round a positive amount, in the second round a negative one: 2500 on code 100 and -2500 on code
// 1350 both give "(2,500)", while 2500 on code 1350 gives "2,500". Codes outside both groups get
// none.
QString Amount6111Text(int code, std::int32_t amount) {
    const auto in = [code](int a, int b) { return code >= a && code <= b; };
    bool paren = false;
    if (in(100, 500) || in(1000, 1099) || in(5100, 5299) || in(5500, 5599) || in(5800, 5899) || in(9000, 9999) ||
        code == 6666)
        paren = amount > 0;
    else if (in(1300, 5099) || in(5300, 5399) || in(5600, 5799) || in(7000, 8888))
        paren = amount < 0;
    // Converted to double before the absolute value, so the lowest 32-bit amount does not
    // overflow. The pattern has no forced digit, so zero comes out empty and nothing is printed
    // for it.
    const QString digits = Format(std::abs(double(amount)), QStringLiteral("#,###"));
    if (digits.isEmpty()) return {};
    return paren ? QStringLiteral("(") + digits + QStringLiteral(")") : digits;
}

// The caller sets X and the font first: the shift for the parenthesis is relative to the current X
// and measured in the current font.
void Tofes6111Printer::PrintAmount6111(int code, std::int32_t amount) {
    const QString text = Amount6111Text(code, amount);
    if (text.isEmpty()) return;
    // The digits stand where they would stand without the parenthesis.
    if (text.startsWith(QChar('('))) E().sCurrentX(E().gCurrentX() - E().gTextWidth(QStringLiteral("(")));
    E().printText(text, kStay);
}

// The pictures must be in place and the preview open before page1 draws. Shown stays false until
// Finish, so a run that breaks off does not count as shown.
void Tofes6111Printer::Start() {
    gTofes6111Run.Shown = false;
    InstallSquarePictures();
    OpenPlainPrintPreview();
    // The engine's own page numbers are turned off because the form prints its own, in page1 and
    // in PrintPageHeader6111.
    E().sDontPrintNumberPage(true);
    Font(10, false);
    SetY(E().gtTopMargin());
    page1();
    Font(14, true, true);
    At(RM(), QStringLiteral("נתוני רווח והפסד"), kNewLine);
    E().sFontunderline(false);
    // The first section's side borders start below the title just printed.
    sectionTop_ = Y();
}

void Tofes6111Printer::page1() {
    TiloPrintEngine& e = E();
    const float top = e.gtTopMargin();
    e.LeftIT(QStringLiteral("דף 1 מתוך 5   6111"), kStay);
    PictureIfThere(QStringLiteral("RashootMisim.gif"), 1);
    Font(14, true);
    // The title is made of pieces in two sizes, which one centred print can't do. Both widths are
    // therefore measured in their own fonts, and the starting X is computed from their sum.
    const float w1 = e.gTextWidth(QStringLiteral("נספח לטופס הדוח השנתי ליחיד  ולחבר בני אדם "));
    Font(8, false);
    const float w2 = e.gTextWidth(QStringLiteral("(1)(2)"));
    const float y0 = top + 500;
    const auto piece = [&](float x, float y, float size, bool bold, const QString& text) {
        Font(size, bold);
        e.sDontConsiderForCenter(true);
        SetY(y);
        At(x, text);
    };
    piece((W() - w1 - w2) / 2, y0, 14, true, QStringLiteral("נספח לטופס הדוח השנתי ליחיד"));
    // The note marks stand 50 higher than the title, and each piece starts from where the previous
    // one ended.
    piece(e.gCurrentX() + 150, y0 - 50, 8, false, QStringLiteral("(1)"));
    piece(e.gCurrentX() + 50, y0, 14, true, QStringLiteral("ולחבר בני אדם"));
    piece(e.gCurrentX() + 50, y0 - 50, 8, false, QStringLiteral("(2)"));
    e.sDontConsiderForCenter(true);
    // Back from the raised mark to the title's own height and size, so that the jump to the next
    // line starts from there.
    SetY(y0);
    Font(14, true);
    e.JumpToNextLine();
    e.centerIT(QStringLiteral("לשנת המס ") + gShnatMas, kNewLine);
    e.centerIT(QStringLiteral("נתוני הדוחות הכספיים, מאזן, רווח והפסד ודו\"ח ההתאמה למס"), kNewLine);
    Font(11, true);
    e.centerIT(QStringLiteral("חברות ובעלי עסקים קטנים בעלי מחזור עסקי הקטן מ - 300,000 ש'ח כהגדרתו"), kNewLine);
    e.centerIT(QStringLiteral("בהוראות מס הכנסה (ניהול פנקסי חשבונות) התשל'ג - 1973, פטורים ממילוי הטופס"), kNewLine);
    Font(12, true);
    At(RM(), QStringLiteral("פרטים מזהים"), kNewLine);

    // The identification box.
    GeneralDetails6111 d = Details6111();
    const float boxRight = W() - LM() - 100;
    // Everything in the box hangs on idTop: three rows of 600 make its height of 1800. The line at
    // the half runs through all three, and the lines at the quarters divide the middle row only.
    const float idTop = Y();
    Box(RM(), idTop, boxRight, idTop + 1800, kGreen, 2, 1);
    Line(RM(), idTop + 600, boxRight, idTop + 600, kGreen, 2, 2);
    Line(RM(), idTop + 1200, boxRight, idTop + 1200, kGreen, 2, 2);
    Line(RM() + U() / 4, idTop + 600, RM() + U() / 4, idTop + 1200, kGreen, 2, 2);
    Line(RM() + 3 * U() / 4, idTop + 600, RM() + 3 * U() / 4, idTop + 1200, kGreen, 2, 2);
    Line(RM() + U() / 2, idTop, RM() + U() / 2, idTop + 1800, kGreen, 2, 2);
    Font(8, false);
    const float half = RM() + U() / 2, quarter = RM() + U() / 4, three = RM() + 3 * U() / 4, end = W() - LM();
    SetY(idTop + 100);
    Between(RM(), half, QStringLiteral("השם הרשום"));
    Between(half, end, QStringLiteral("תיאור העיסוק המדווח"), kNewLine);
    // Partner numbers count from 1 and array slots from 0. With no valid choice between 1 and 10
    // the file's own name is printed.
    const QString name = PartnerForm() && gChosenPartner >= 1 && gChosenPartner <= 10
                             ? gRecHgdrWin.partnerName[gChosenPartner - 1].str()
                             : gTikName;
    Between(RM(), half, name);
    Between(half, end, d.TeurIsuk.trimmed(), kNewLine);
    SetY(Y() + 350);
    Between(RM(), quarter, QStringLiteral("מספר זהות"));
    Between(quarter, half, QStringLiteral("מספר תיק"));
    Between(half, three, QStringLiteral("תיק מדווח למע\"מ"));
    Between(three, end, QStringLiteral("מספר תיק ניכויים"), kNewLine);
    Between(RM(), quarter, gTofes6111Run.MisparZehut);
    Between(quarter, half, gTofes6111Run.MisparTikMas);
    Between(half, three, gMisparTikMam);
    Between(three, end, gMisparTikNikooiim, kNewLine);
    SetY(Y() + 250);
    Between(RM(), half, QStringLiteral("הכתובת העיקרית של העסק"));
    Between(half, end, QStringLiteral("כתובת בה מוחזקת מערכת החשבונות"), kNewLine);
    Between(RM(), half, d.Street.trimmed() + QStringLiteral(" ") + d.Town.trimmed());
    Between(half, end, d.KtovetHeshbonot.trimmed(), kNewLine);

    // The box of options.
    const float optTop = idTop + 1800 + 150;
    Box(RM(), optTop, boxRight, optTop + 2100, kGreen, 2, 1);
    SetY(optTop + 100);
    const int kind = DetailNumber(d.SoogEsek);
    // A value other than 1 or 2 ticks neither square of the reporting method; the bookkeeping row
    // works the same way.
    const int method = DetailNumber(d.ShitatDivuha);
    const int books = DetailNumber(d.HanhalatHeshbonot);
    const int shootaf = int(Val(d.Shootaf.str()));
    const auto nextLine = [&](float extra) {
        e.JumpToNextLine();
        SetY(Y() + extra);
    };
    Font(8, false);
    OptionLine()
        .text(0, QStringLiteral("סוג העסק המדווח:"), true)
        .square(300, kind == 1).text(250, QStringLiteral("תעשייתי 1"))
        .square(500, kind == 2).text(250, QStringLiteral("מסחרי 2"))
        .square(500, kind == 3).text(250, QStringLiteral("נותני שירותים 3"))
        .square(500, kind == 4).text(250, QStringLiteral("הדיווח כולל יותר מעסק אחד 99 "));
    nextLine(100);
    // The reporting method is ticked from the stored detail, whereas the accounting method is
    // fixed in the code: single entry is ticked and double entry is not.
    OptionLine()
        .text(0, QStringLiteral("שיטת דיווח:"), true)
        .square(200, method == 1).text(250, QStringLiteral("מזומן 1"))
        .square(300, method == 2).text(250, QStringLiteral("מצטבר 2"))
        .text(250, QStringLiteral("שיטת חשבונאות:"), true)
        .square(200, true).text(250, QStringLiteral("חד צידית 1"))
        .square(300, false).text(250, QStringLiteral("כפולה 2"));
    nextLine(100);
    OptionLine()
        .text(0, QStringLiteral("הנהלת חשבונות של העסק המדווח:"), true)
        .square(200, books == 1).text(250, QStringLiteral("ידני 1"))
        .square(300, books == 2).text(250, QStringLiteral("ממוחשב 2"));
    nextLine(100);
    e.JumpToNextLine();
    e.JumpToNextLine();
    // The answer is fixed at yes here too; the only variable part is the certificate number.
    OptionLine()
        .text(0, QStringLiteral("חייב ברישום תוכנה:"), true)
        .square(200, false).text(250, QStringLiteral("לא"))
        .square(300, true).text(250, QStringLiteral("כן,"))
        .text(300, QStringLiteral("מספר תעודת רישום ") + SoftwareRegistrationCertificate());
    nextLine(100);
    Font(10, false);
    // The question changes with the year, at the same boundary as in BuildForm6111File: from 2011
    // whether the report is for a partnership, with the number of partners and the share, and up
    // to 2010 the stored choice of 1 or 2.
    if (gShnatMasNum > 2010) {
        const bool partnership = IsPartnership();
        const QString share = partnership && gChosenPartner >= 1 && gChosenPartner <= 10
                                  ? gRecHgdrWin.partnerShare[gChosenPartner - 1].str()
                                  : QString();
        OptionLine()
            .text(0, QStringLiteral("דוח זה בגין שותפות: "), true)
            .square(300, !partnership).text(300, QStringLiteral("לא"))
            .square(300, partnership).text(300, QStringLiteral("כן, מספר השותפים:"))
            .text(50, partnership ? QString::number(PartnersInForm6111()) : QStringLiteral("________"))
            .text(250, QStringLiteral("חלקי ברווחי השותפות"))
            .text(150, partnership ? QStringLiteral("% ") + share : QStringLiteral("% ____________"));
        nextLine(100);
    } else {
        OptionLine()
            .text(0, QStringLiteral("שותף בשותפות: "), true)
            .text(0, QStringLiteral("הנתונים הכוללים את חלקי בשותפות"))
            .square(300, shootaf == 1).text(250, QStringLiteral("מפורטים בסעיפי הדו'ח  1"))
            .square(700, shootaf == 2).text(250, QStringLiteral("כלולים בסעיף 5510  2"));
        e.JumpToNextLine();
        e.JumpToNextLine();
    }
    // Kept in a named object, unlike the rows above, because its end and top are needed to place
    // the branch code beside it.
    OptionLine f;
    f.text(0, QStringLiteral("מצורפים בזאת:"), true)
        .square(300, true).text(250, QStringLiteral("דו'ח רווח והפסד"))
        .square(600, true).text(250, QStringLiteral("דו'ח התאמה למס הכנסה"))
        .square(600, false).text(250, QStringLiteral("מאזן"));
    const float kept = f.x() + 250;
    // The branch code stands after the longer of its label's two lines, so
    // that neither runs into it.
    const QString labelTop = QStringLiteral("מספר ענף כלכלי"), labelBottom = QStringLiteral("של העסק המדווח");
    // Bold goes on before measuring, since the labels are printed bold and a plain measure would
    // come out too narrow.
    e.sFontbold(true);
    const float labelWidth = std::max(e.gTextWidth(labelTop), e.gTextWidth(labelBottom));
    SetY(f.top() + 100);
    At(kept, labelBottom);
    e.sFontbold(false);
    At(kept + labelWidth + 120, d.Anaf.str());
    e.sFontbold(true);
    // The label's two lines straddle the row: the lower one stands at top + 100 and the upper one
    // at top + 100 - 180, which is 80 above the row's top.
    SetY(f.top() + 100 - 180);
    At(kept, labelTop);
    e.sFontbold(false);
    SetY(f.top());
    e.JumpToNextLine();
    e.JumpToNextLine();
    e.JumpToNextLine();

    // The preparer's box.
    SetY(std::max(Y(), optTop + 2100 + 100));
    Font(12, true);
    At(RM(), QStringLiteral("פרטי המסייע בהכנת הדו'ח"), kNewLine);
    Font(10, false);
    const float prepTop = Y();
    Box(RM(), prepTop, boxRight, prepTop + 600, kGreen, 2, 1);
    Line(half, prepTop, half, prepTop + 600, kBlack, 0, 1);
    Line(three, prepTop, three, prepTop + 600, kBlack, 0, 1);
    SetY(prepTop + 100);
    Between(RM(), half, QStringLiteral("שם"));
    Between(half, three, QStringLiteral("מקצוע"));
    Between(three, end, QStringLiteral("מספר עוסק"), kNewLine);
    Between(RM(), half, PreparerName6111());
    Between(half, three, PreparerProfession6111());
    Between(three, end, PreparerDealer6111(), kNewLine);
    SetY(prepTop + 650);
    E().sFontSize(8);
}

// Draws the band without setting Y, so callers can still write inside it. The section's side
// borders then begin at the band's lower edge, 300 down.
void Tofes6111Printer::greyBand(float y) {
    Box(RM(), y, kRowEnd, y + 300, kGrey, 2, 0);
    sectionTop_ = y + 300;
}

void Tofes6111Printer::Heading(const Tofes6111Line& line) {
    SetY(Y() + 100);
    const float top = Y();
    greyBand(top);
    Font(10, true);
    QString title = line.title;
    if (line.code == 20103) title += QStringLiteral(" ") + QStringLiteral("בהוראת ביצוע 7/2010 בנושא IFRS");
    // Code 100 has its number and amount inside the heading band. The method therefore returns
    // without moving to a new line, and the DetailRow call for 100 must follow directly to fill
    // the same band.
    if (line.code == 100) {
        At(RM() + 100, title);
        Separators(top, top + 300);
        E().sFontbold(false);
        return;
    }
    SetY(top + 70);
    At(RM() + 100, title, kNewLine);
    E().sFontbold(false);
    SetY(Y() + 70);
}

// Prints title, code and amount side by side, with the title of a second table line below when
// there is one. A zero amount leaves its column blank, but the row is still drawn.
void Tofes6111Printer::DetailRow(const Tofes6111Line& line, std::int32_t amount, const Tofes6111Line* second) {
    const int code = line.code;
    // Kept so that the column separators, drawn last, cover the row's final height, including the
    // second title line.
    rowTop_ = Y();
    SetY(Y() + 20);
    Font(9, false);
    if (code != 100) {
        if (code == 320 || code == 330) E().sFontSize(8);
        // The title of 610 stands 50 below rowTop_, and its number and amount 80 below. For 320,
        // 330 and 490 the title is at 20 and the number at 70.
        if (code == 610) {
            E().sFontSize(8);
            SetY(Y() + 30);
        }
        At(RM() + 100, line.title);
        if (code == 320 || code == 330 || code == 490) SetY(Y() + 50);
        if (code == 610) SetY(Y() + 30);
    }
    Font(9, true);
    At(RM() + 4000, QString::number(code));
    E().sFontbold(false);
    if (amount != 0) {
        E().sCurrentX(RM() + 5000);
        PrintAmount6111(code, amount);
    }
    E().JumpToNextLine();
    if (second) {
        E().sFontSize(code == 490 ? 9 : 8);
        At(RM() + 100, second->title, kNewLine);
    }
    SetY(Y() + 30);
    if (code == 100) {
        // The row of 100 stands in its heading band; the section starts below it.
        const float kept = Y();
        // The note goes 70 above the row's end, still beside the amount's band. The new grey band
        // starts 100 below that end, which puts sectionTop_ at kept + 400.
        Font(8, false);
        SetY(kept - 70);
        At(RM() + 100, QStringLiteral("(מועבר משדה 6666)"));
        E().sFontSize(10);
        SetY(kept + 100);
        greyBand(Y());
        return;
    }
    Line(RM(), Y(), kRowEnd, Y(), kBlack, 0, 1);
    Separators(rowTop_, Y());
}

// Closes the section from sectionTop_ to the current Y. It has to be called before the total's box
// is drawn, because TotalRow then moves both values on.
void Tofes6111Printer::sideBorders() {
    Line(RM(), sectionTop_, RM(), Y(), kGreen, 2, 2);
    Line(kRowEnd, sectionTop_, kRowEnd, Y(), kGreen, 2, 2);
}

void Tofes6111Printer::TotalRow(const Tofes6111Line& line, std::int32_t amount) {
    const int code = line.code;
    // The note is printed first, 150 down, and Y is put back so that the box is drawn around it.
    // For 6666 the whole row first moves down by 150.
    if (code == 500) {
        const float back = Y();
        Font(8, false);
        SetY(back + 150);
        At(RM() + 100, QStringLiteral("(העבר/י לשדות המתאימים בטפסים 1301 או 1214)"));
        SetY(back);
    } else if (code == 6666) {
        SetY(Y() + 150);
        const float back = Y();
        Font(8, false);
        SetY(back + 150);
        At(RM() + 100, QStringLiteral("(להעברה לשורה 100 בדו'ח ההתאמה)"));
        SetY(back);
    }
    const bool big = code == 7000 || code == 8888 || code == 9000 || code == 9999;
    // These five totals stand without a bordered section of rows above them, so no side borders
    // are drawn.
    if (!big && code != 6666) sideBorders();
    const float top = Y();
    Box(RM(), top, kRowEnd, top + 300, kRed, 3, 1);
    Separators(top, top + 300);
    // The title moves to the top edge of the box for these codes. For 500 and 6666 this leaves the
    // lower half, from 150 down, to the note printed above.
    const bool higher = code == 500 || code == 6666 || code == 8400 || code == 9700;
    SetY(higher ? top : top + 70);
    Font(big ? 12 : 10, true);
    At(RM() + 100, line.title);
    SetY(top + 70);
    Font(10, true);
    At(RM() + 4000, QString::number(code));
    E().sCurrentX(RM() + 5000);
    PrintAmount6111(code, amount);
    E().JumpToNextLine();
    E().sFontbold(false);
    SetY(Y() + 100);
    // The next section's borders start below this box; without the reset they would run back over
    // it.
    sectionTop_ = Y();
    // The remaining steps are for the four totals that end a page. Code 5800 also closes the first
    // part of the form, so it gets the full signature block and the next page opens with the title
    // of part two.
    if (code != 1300 && code != 3000 && code != 5100 && code != 5800) return;
    if (code == 5800) PrintSignatureBlock6111();
    else PrintSignatureLine6111();
    // Explains the marks (1) and (2) in the title of page 1, the page that ends with this total.
    if (code == 1300) {
        SetY(Y() - 150);
        Font(8, false);
        At(RM(), QStringLiteral("(1) טופס 1301") + QString(8, QChar(' ')) + QStringLiteral("(2) טופס 1214"), kNewLine);
    }
    // The page must be ended before the header is drawn, or the header would land on the finished
    // page. sectionTop_ is then set again, since its old value belongs to that page.
    E().printPage();
    PrintPageHeader6111();
    sectionTop_ = Y();
    if (code == 5800) {
        Font(14, true);
        At(RM(), QStringLiteral("חלק  ב:"));
        Font(14, true, true);
        Between(RM(), 7000, QStringLiteral("נתוני דו\"ח התאמה למס"), kNewLine);
        E().sFontunderline(false);
        sectionTop_ = Y();
    }
}

// Draws a box from 8500 to 10800, outside the table, which ends at 8000. Y goes back to the top
// margin at the end, so the rows start level with the box and run down beside it.
void Tofes6111Printer::PrintPageHeader6111() {
    const float top = E().gtTopMargin();
    Line(8500, top, 10800, top, kRed, 0, 1);
    Line(8500, top, 8500, top + 1200, kRed, 0, 1);
    Line(10800, top, 10800, top + 1200, kRed, 0, 1);
    Line(8500, top + 1200, 10800, top + 1200, kRed, 0, 1);
    SetY(top + 100);
    Font(10, false);
    // The engine's page number is raised by one for the text: when it is 1, the box says page 2 of
    // 5.
    Between(8500, 10800,
            QStringLiteral("דף") + QStringLiteral(" ") + QString::number(E().gtPageNumber() + 1) + QStringLiteral(" ") +
                QStringLiteral("מתוך 5 - 6111"),
            kNewLine);
    SetY(Y() + 100);
    Between(8500, 10800, QStringLiteral("מספר התיק"), kNewLine);
    Between(8500, 10800, gTofes6111Run.MisparTikMas, kNewLine);
    SetY(Y() + 100);
    Font(12, true);
    Between(8500, 10800, QStringLiteral("שנת המס ") + gShnatMas, kNewLine);
    Font(10, false);
    SetY(top);
}

// Moves up 200 first, so the signature sits in the free space beside the last total. The rule
// takes the last 2400 units before the margin, and the caption is centred under it.
void Tofes6111Printer::PrintSignatureLine6111() {
    const float end = W() - LM();
    SetY(Y() - 200);
    Rule(end - 2400, end, kNewLine);
    Between(end - 2400, end, QStringLiteral("חתימה"), kNewLine);
}

// Two groups one above the other: date, taxpayer and signature, then the preparer's name and
// signature. Within a row the cells keep the line until the last one, so rules, names and captions
// stay aligned.
void Tofes6111Printer::PrintSignatureBlock6111() {
    const float end = W() - LM();
    for (int i = 0; i < 4; ++i) E().JumpToNextLine();
    Font(10, false);
    Rule(RM() + 100, RM() + 2400, kStay);
    Between(end - 6000, end - 3000, gTikName);
    Rule(end - 2400, end, kNewLine);
    Between(RM() + 100, RM() + 2400, QStringLiteral("תאריך"));
    Between(end - 6000, end - 3000, QStringLiteral("שם הנישום"));
    Between(end - 2400, end, QStringLiteral("חתימה"), kNewLine);
    E().JumpToNextLine();
    E().JumpToNextLine();
    Between(end - 6000, end - 3000, PreparerName6111());
    Rule(end - 2400, end, kNewLine);
    Between(end - 6000, end - 3000, QStringLiteral("שם המסייע"));
    Between(end - 2400, end, QStringLiteral("חתימה"), kNewLine);
}

void Tofes6111Printer::PrintSignatureRow6111() {
    E().JumpToNextLine();
    E().JumpToNextLine();
    Font(10, false);
    const float r = RM();
    // Start and end of each cell, with gaps of 150 between them; the row is 9000 wide in all. The
    // rules are drawn in one pass and the captions in a second, and the fifth cell ends the line
    // in both.
    const std::pair<float, float> cells[5] = {
        {r, r + 1500}, {r + 1650, r + 4050}, {r + 4200, r + 5700}, {r + 5850, r + 7350}, {r + 7500, r + 9000}};
    const QString captions[5] = {QStringLiteral("תאריך"), QStringLiteral("שם הנישום"), QStringLiteral("חתימה"),
                                 QStringLiteral("שם המסייע"), QStringLiteral("חתימה")};
    for (int i = 0; i < 5; ++i) Rule(cells[i].first, cells[i].second, i == 4 ? kNewLine : kStay);
    for (int i = 0; i < 5; ++i) Between(cells[i].first, cells[i].second, captions[i], i == 4 ? kNewLine : kStay);
    E().JumpToNextLine();
}

// The last call of a run that is kept: Shown turns true once the last page has been handed to the
// engine.
void Tofes6111Printer::Finish() {
    PrintSignatureRow6111();
    E().printLastPage();
    gTofes6111Run.Shown = true;
}

// The counterpart of Finish for a run that is dropped. It does nothing to the preview when no
// window is open, and clears Shown in either case.
void Tofes6111Printer::Discard() {
    if (frmTiloPP1RTL* preview = PrintPreviewWindow()) preview->ClosePrintpreview();
    gTofes6111Run.Shown = false;
}

} // namespace kem
