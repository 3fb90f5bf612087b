/*
 * Draws the top of a printed page and its bottom block by sending text, rules and pictures to the
 * report engine, driven by the record gRecLgo. PrintLetterheadPicture and PrintLetterheadText are
 * the two ways in, and both end with the shared bottom lines and footer grid. The steps talk
 * through globals: gLetterheadLine must name the current line before a rule or spacing is asked
 * for, and gLetterheadBottomY carries the height where following parts start. One flag of the
 * record decides whether the bottom block goes there or under the page-number line. Fonts stay set
 * in the engine from one step to the next, so order matters.
 */
#include "docprint/Letterhead.h"

#include <cstring>

#include "docprint/globals.h"
#include "platform/FileSystem.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/runtime.h"
#include "shell/globals.h"
#include "shared/settingsfiles.h"

namespace kem {

// PrintLetterheadRule and PrintLetterheadSpacing take no argument and index the record's cells
// with this value, so it must be set before they are called.
int gLetterheadLine = 0;
QString gLetterheadText;
// Y grows down the page. The text letterhead restarts this at the top margin; the picture
// letterhead sets it only when the bottom block follows the letterhead.
float gLetterheadBottomY = 0;
float gLetterheadCmFromLeft = 0;

namespace {

TiloPrintEngine& E() { return ReportEngine(); }

// A one-character cell is blank only when it holds a space; a NUL counts as set.
bool CellSet(const char* cells, int i) { return cells[i] != ' '; }
// The cast through unsigned char keeps codes above 127 positive where char is signed: a cell
// holding 150 gives 150, not -106.
std::int16_t CellCode(const char* cells, int i) { return std::int16_t(static_cast<unsigned char>(cells[i])); }
QChar CellChar(const char* cells, int i) { return QChar(Cp1255ToUnicode(static_cast<unsigned char>(cells[i]))); }

bool BottomFollows() { return gRecLgo.printFlags.bytes[0] == '1'; }
// '1' is right and '3' is left; Text centres for any other character, so a blank cell means
// centred.
QChar AlignOf(int line) { return CellChar(gRecLgo.headerFlag2.bytes, line); }

// Every text, rule and new line of the letterhead carries no spreadsheet tag.
void Text(const QString& t, QChar align, std::int32_t entr) {
    // The callers pass entr 1 where a NewLine of their own follows, so that several texts share
    // one row, and 2 where none does.
    TiloPrintEngine& e = E();
    e.sDontDoExcel();
    if (align == QChar('1'))
        e.RightIT(t, entr);
    else if (align == QChar('3'))
        e.LeftIT(t, entr);
    else
        e.centerIT(t, entr);
}
void NewLine() {
    E().sDontDoExcel();
    E().JumpToNextLine();
}
// Kind 1 spans the page between the margins, ending 20 units short; for other kinds both ends are
// passed as 0 and the extent is left to the engine.
void Rule(std::int16_t code, std::int32_t kind, std::int32_t entr) {
    TiloPrintEngine& e = E();
    e.sDontDoExcel();
    const float end = kind == 1 ? e.gPrWidth() - e.gtLeftMargin() - 20 : 0;
    const float start = kind == 1 ? e.gtRightMargin() : 0;
    e.fxPrintingChars(start, end, code, 0, entr, kind);
}
// Italic and underline are not touched here, so a caller coming from a styled line clears them
// itself. The rule font stays set afterwards; text that follows needs SetLetterheadFont again.
void RuleFont(float size) {
    E().sFontName(QStringLiteral("David"));
    E().sFontbold(true);
    E().sFontSize(size);
}
// Moves the stored bottom down and not up, and leaves it alone when the bottom block sits under
// the page-number line.
void Lower(float y) {
    if (BottomFollows() && gLetterheadBottomY < y) gLetterheadBottomY = y;
}
// A centimetre text of the record: the number at its start, 0 when none.
double Cm(const QString& text) { return Val(text.trimmed()); }
// "\kem_win\..." on the data drive.
QString OnDrive(const QString& folder) {
    // With gDrive "C", "\kem_win\5\" becomes "C:\kem_win\5\"; a folder without a leading backslash
    // is returned unchanged.
    return folder.startsWith(QChar('\\')) ? gDrive + QChar(':') + folder : folder;
}
// Leading spaces survive, unlike with trimmed(), because the two-column lines use them as
// indentation.
QString RightTrimmed(const QString& s) {
    QString t = s;
    while (t.endsWith(QChar(' '))) t.chop(1);
    return t;
}

// The lines of the text letterhead that print (18 to 21 never do).
bool HasLine(const RecLgo& lgo) {
    for (int i = 0; i <= 30; ++i)
        if ((i < 18 || i > 21) && !lgo.headerLine[std::size_t(i)].isBlank()) return true;
    // A single footer text is enough to keep the record as it is.
    for (const auto& t : lgo.printTexts)
        if (!t.isBlank()) return true;
    return false;
}

// Empty parts are dropped before joining, so a missing street gives "Town 12345" and not ", Town
// 12345".
QString Joined(const QStringList& parts, const QString& between) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(between);
}

// Line `i` of a letterhead made here: centred, in David.
void SetMadeLine(RecLgo& lgo, int i, const QString& text, float size, bool bold) {
    const std::size_t n = std::size_t(i);
    lgo.headerLine[n].set(text);
    lgo.headerFont[n].set(QStringLiteral("David"));
    lgo.headerSize[n] = size;
    lgo.headerBold[n] = ToRecBool(bold);
    // Styles, colour, spacing and the rule cell are not set here; they keep the zeros and blanks
    // of EmptyLetterhead.
    lgo.headerFlag2.setAt(n, QChar('2'));
}

// A letterhead with no line of its own gets the issuer from the business
// details: the name, the dealer number (or the identity number), the
// address and the telephone, centred, with no rule, spacing or bottom block,
// so that no document prints without them. Nine zeros or nines are no
// number: such a business is no licensed dealer and is not called one. The
// year's own wording of the dealer line, printed under the letterhead,
// takes the place of the number line.
RecLgo LetterheadOfBusiness(const RecHkm& hkm, const QString& dealerWording) {
    RecLgo lgo = EmptyLetterhead();

    const auto numberOf = [](const auto& f) {
        const QString t = f.trimmed();
        return StandsForNoNumber(t) ? QString() : t;
    };
    const QString dealer = numberOf(hkm.OsekMorshe), id = numberOf(hkm.TeudatZehoot);
    // One number at most is printed. With a dealer number of nine zeros and an identity number
    // 123456782, the line reads as an identity number; with neither, the text is empty and the
    // line takes no space.
    const QString number = !dealerWording.isEmpty() ? QString()
                           : !dealer.isEmpty()      ? QStringLiteral("עוסק מורשה ") + dealer
                           : !id.isEmpty()          ? QStringLiteral("ת.ז. ") + id
                                                    : QString();
    const QString zip = hkm.Mikood.trimmed().isEmpty() ? hkm.Mikood5.trimmed() : hkm.Mikood.trimmed();
    const QString address = Joined({Joined({hkm.Street.trimmed(), hkm.MisparBait.trimmed()}, QStringLiteral(" ")),
                                    Joined({hkm.Town.trimmed(), zip}, QStringLiteral(" "))},
                                   QStringLiteral(", "));
    const QString phone = hkm.Tel1.trimmed().isEmpty() ? hkm.Tel2.trimmed() : hkm.Tel1.trimmed();
    SetMadeLine(lgo, 0, hkm.ShamHevra.trimmed(), 16, true);
    SetMadeLine(lgo, 1, number, 11, false);
    SetMadeLine(lgo, 22, address, 11, false);
    SetMadeLine(lgo, 23, phone.isEmpty() ? QString() : QStringLiteral("טל. ") + phone, 11, false);
    return lgo;
}

} // namespace

RecLgo EmptyLetterhead() {
    RecLgo lgo;
    std::memset(static_cast<void*>(&lgo), 0, sizeof lgo);
    // The clears must follow the memset: CellSet takes a NUL for a set cell, so a record left at
    // zeros would ask for rules on its lines.
    for (auto& l : lgo.headerLine) l.clear();
    for (auto& f : lgo.headerFont) f.clear();
    lgo.headerFlag.clear();
    lgo.headerFlag2.clear();
    lgo.printFlags.clear();
    for (auto& c : lgo.printCodes) c.clear();
    lgo.printFlag5689.clear();
    for (auto& t : lgo.printTexts) t.clear();
    for (auto& c : lgo.printCodes4) c.clear();
    return lgo;
}

void SetLetterheadFont(int slot) {
    // Slots 0 to 30 belong to the lines of the same number and 32 to 40 to the nine footer cells.
    if (slot < 0 || slot > 40) return;
    TiloPrintEngine& e = E();
    const std::size_t i = std::size_t(slot);
    // A slot never filled in (no name, no size) changes nothing.
    const QString name = gRecLgo.headerFont[i].trimmed();
    if (!name.isEmpty()) e.sFontName(name);
    if (gRecLgo.headerSize[i] > 0) e.sFontSize(gRecLgo.headerSize[i]);
    // Only the name and the size are skipped when unfilled. The styles and colour are taken from
    // the slot even then, so bold left by a preceding rule is switched off.
    e.sFontitalic(gRecLgo.headerItalic[i] != 0);
    e.sFontbold(gRecLgo.headerBold[i] != 0);
    e.sFontunderline(gRecLgo.headerUnderline[i] != 0);
    e.sForeColor(gRecLgo.headerColor[i]);
    // Must come after the slot's own colour, which it overrides.
    if (gPrintBlackWhite) e.sForeColor(0);
}

void PrintLetterheadRule() {
    const int line = gLetterheadLine;
    // The cell holds the character the rule is drawn with; a space means no rule.
    if (line < 0 || line > 40 || !CellSet(gRecLgo.headerFlag.bytes, line)) return;
    RuleFont(8);
    Rule(CellCode(gRecLgo.headerFlag.bytes, line), 1, 2);
    Lower(E().gCurrentY());
}

void PrintLetterheadSpacing() {
    const int line = gLetterheadLine;
    if (line < 0 || line > 40) return;
    TiloPrintEngine& e = E();
    // One field holds two meanings: 3 gives three blank lines, 6000 gives a rule at least 6000
    // units wide, and 0 or anything from 5 to 500 gives nothing.
    const int n = gRecLgo.headerNumber[std::size_t(line)];
    if (n >= 1 && n <= 4) {
        // A fixed font makes a blank line equally high whatever font the line before it used.
        e.sFontName(QStringLiteral("Miriam"));
        e.sFontSize(8);
        for (int k = 0; k < n; ++k) NewLine();
    } else if (n > 500 && CellSet(gRecLgo.headerFlag.bytes, line)) {
        // The fewest repetitions that reach the width (a character of no
        // width stops at 2,000).
        const QChar c = CellChar(gRecLgo.headerFlag.bytes, line);
        QString rule(c);
        while (e.gTextWidth(rule) < float(n) && rule.size() < 2000) rule.append(c);
        e.sFontbold(true);
        e.sFontSize(8);
        Text(rule, QChar('2'), 2);
    }
}

// The caller must already have set gLetterheadLine to the same line and selected its font: the
// text and alignment come from the argument, the closing rule and spacing from the global.
void PrintLetterheadBottomLine(int line, bool textVariant) {
    TiloPrintEngine& e = E();
    // 1. A bottom picture of the installation takes the place of the lines.
    if (textVariant && !BottomFollows() &&
        FileHasData(gDrive + QStringLiteral(":\\") + gProgramFolder + QStringLiteral("\\logo_t")))
        return;
    // 2.
    if (BottomFollows()) e.sCurrentY(gLetterheadBottomY);
    // 3.
    gLetterheadText = gRecLgo.headerLine[std::size_t(line)].trimmed();
    if (!gLetterheadText.isEmpty()) {
        if (line == 26 && !BottomFollows()) e.sCurrentY(e.gCurrentYofPageNumber() + 280);
        if (line == 26 && gRecLgo.printFlag5689.bytes[0] == '1') {
            // The caller has selected slot 26, whose italic or underline would otherwise show in
            // the rule. The slot is selected again afterwards so that the text does not print in
            // the rule's font.
            RuleFont(8);
            e.sFontitalic(false);
            e.sFontunderline(false);
            Rule(150, 1, 2);
            SetLetterheadFont(26);
        }
        Text(gLetterheadText, AlignOf(line), 2);
    }
    // 4.
    PrintLetterheadRule();
    PrintLetterheadSpacing();
    // 5.
    if (textVariant && BottomFollows()) gLetterheadBottomY = e.gCurrentY();
}

void PrintLetterheadFooter(bool textVariant) {
    TiloPrintEngine& e = E();
    // 1.
    e.sCurrentY(e.gCurrentYofPageNumber() + 280);
    if (!BottomFollows() && gRecLgo.printFlag5689.bytes[0] == '1') {
        RuleFont(8);
        e.sFontitalic(false);
        e.sFontunderline(false);
        Rule(150, 1, 2);
    }
    // 2.
    for (int k = 0; k <= 8; ++k) {
        gLetterheadLine = k;
        // Repeated for the first three cells so that they start on one height; later rows follow
        // from the current Y.
        if (textVariant && BottomFollows() && k <= 2) e.sCurrentY(gLetterheadBottomY);
        gLetterheadText = gRecLgo.printTexts[std::size_t(k)].trimmed();
        if (!gLetterheadText.isEmpty()) {
            SetLetterheadFont(32 + k);
            // The nine cells form three rows of right, centre and left: cell 4 is the centre of
            // the second row and uses font slot 36.
            Text(gLetterheadText, k % 3 == 0 ? QChar('1') : k % 3 == 1 ? QChar('2') : QChar('3'), 1);
        }
        // The steps below close a row, so they wait for its third cell. A row without text adds no
        // line, gap or rule.
        if (k % 3 != 2) continue;
        const int row = k / 3;
        bool any = false;
        for (int j = k - 2; j <= k; ++j) any = any || !gRecLgo.printTexts[std::size_t(j)].isBlank();
        if (!any) continue;
        NewLine();
        const QString gap = gRecLgo.printCodes4[std::size_t(row)].str();
        // There are 567 units to a centimetre, so a gap of "1.5" moves Y down by 850.5.
        if (!gap.trimmed().isEmpty()) e.sCurrentY(float(e.gCurrentY() + Cm(gap) * 567.0));
        // Rows 0, 1 and 2 take their rule character from cells 2, 4 and 6.
        const int ruleCell = 2 + 2 * row;
        if (CellSet(gRecLgo.headerFlag.bytes, ruleCell)) {
            e.sFontSize(8);
            e.sFontbold(true);
            Rule(CellCode(gRecLgo.headerFlag.bytes, ruleCell), 1, 2);
        }
        if (BottomFollows()) gLetterheadBottomY = e.gCurrentY();
    }
    // 3.
    e.sCurrentY(gLetterheadBottomY);
    e.sDontConsiderForCenter(false);
}

void PrintLetterheadPicture() {
    TiloPrintEngine& e = E();
    const QString folder = gDrive + QStringLiteral(":\\") + gProgramFolder + QChar('\\');
    const QString bottom = folder + QStringLiteral("logo_t");
    const bool hasBottom = FileExists(bottom);
    // 1.
    if (hasBottom) {
        e.sCurrentY(e.gCurrentYofPageNumber() + 280);
        e.printPicture(bottom, 2, 0);
    }
    // 2. The top picture; the engine's picture box keeps its size.
    e.Pic1.Height = 0;
    e.printPicture(folder + QStringLiteral("logo_l"), 2, 1);
    const float topHeight = e.Pic1.Height;
    // 3. Without a bottom picture, the record's bottom block.
    if (!hasBottom && gLogoFile.isOpen() && gLogoFile.length() > 0) {
        // With the block right under the letterhead, it starts under the top picture.
        if (BottomFollows()) gLetterheadBottomY = e.gtTopMargin() + topHeight;
        for (int line = 26; line <= 28; ++line) {
            gLetterheadLine = line;
            SetLetterheadFont(line);
            PrintLetterheadBottomLine(line, false);
        }
        PrintLetterheadFooter(false);
    }
    // 4.
    e.sCurrentY(e.gtTopMargin() + topHeight);
}

void PrintLetterheadText(bool printSemel, const QString& folder) {
    // Every step of the letterhead reads gRecLgo: a letterhead made from the
    // business details stands in for it while this one prints.
    struct OwnLetterhead {
        RecLgo saved = gRecLgo;
        bool madeHere = false;
        // Runs on every way out of the function, so the next page finds the stored record again.
        // Nothing is written back when no replacement was made.
        ~OwnLetterhead() {
            if (madeHere) gRecLgo = saved;
        }
    } own;
    if (!HasLine(own.saved)) {
        // Must happen before any step below, as the helpers read the global record and not a
        // parameter.
        gRecLgo = LetterheadOfBusiness(gRecHkm, gRecHgdrWin.osekCaption[0].trimmed());
        own.madeHere = true;
    }
    TiloPrintEngine& e = E();
    const RecLgo& lgo = gRecLgo;
    // 1, 2.
    e.sDontConsiderForCenter(true);
    ReadHagdarotKllRecord();
    // 3. The trade emblem does not push the text down.
    const RecHagdarotKll& kll = gRecHagdarotKll;
    if (printSemel && OptionOn(kll, KllFlag::SemelOn)) {
        // Zero means a measured position in centimetres, other values are handed to the engine as
        // placement codes. A vertical 2 gives Y 1134; zero or less falls back to the top margin.
        const int v = int(Val(QString(OptionFlag(kll, KllFlag::SemelVertical))));
        const int h = int(Val(QString(OptionFlag(kll, KllFlag::SemelHorizontal))));
        if (v == 0) {
            const double y = kll.logoPlacement[0] * 567.0;
            e.sCurrentY(y > 0 ? float(y) : e.gtTopMargin());
        }
        if (h == 0) e.sCurrentX(float(kll.logoPlacement[1] * 567.0));
        e.printPicture(OnDrive(folder) + QStringLiteral("picsemel.lgo"), h, v);
    }
    // 4, 5.
    e.sCurrentY(e.gtTopMargin());
    gLetterheadBottomY = e.gCurrentY();
    if (lgo.printNumber > 0) {
        e.sFontName(QStringLiteral("Miriam"));
        e.sFontSize(8);
        for (int k = 0; k < lgo.printNumber; ++k) NewLine();
    }
    const QChar lrm(kLrm);
    auto line = [&lgo](int i) { return lgo.headerLine[std::size_t(i)].str(); };
    auto spacingAfter = [](int i) {
        gLetterheadLine = i;
        if (gRecLgo.headerNumber[std::size_t(i)] > 500) PrintLetterheadSpacing();
    };
    // 6. Empty lines record nothing.
    bool rowOpen = false;
    for (int i = 0; i <= 28; ++i) {
        gLetterheadLine = i;
        if (i != 0) SetLetterheadFont(i);
        if (i == 0) {
            const QString t = line(0).trimmed();
            gLetterheadText = t;
            if (!t.isEmpty()) {
                SetLetterheadFont(0);
                const QString suffix = line(29).trimmed();
                if (AlignOf(0) == QChar('1')) {
                    Text(t, QChar('1'), 2);
                } else if (!suffix.isEmpty()) {
                    e.sDontDoExcel();
                    e.sDontConsiderForCenter(true);
                    // Name and suffix share one row in two fonts, the suffix 100 units lower.
                    e.centerMixedLanguages(t);
                    SetLetterheadFont(29);
                    e.sCurrentY(e.gCurrentY() + 100);
                    e.sDontDoExcel();
                    e.sDontConsiderForCenter(true);
                    e.printText(QStringLiteral("  ") + suffix, 2);
                } else {
                    Text(t, AlignOf(0) == QChar('3') ? QChar('3') : QChar('2'), 2);
                    if (CellSet(lgo.headerFlag.bytes, 0)) {
                        RuleFont(14);
                        Rule(CellCode(lgo.headerFlag.bytes, 0), 2, 2);
                    }
                }
                gLetterheadLine = 0;
                PrintLetterheadSpacing();
            }
        } else if (i == 1) {
            const QString t = line(1).trimmed();
            if (!t.isEmpty()) {
                e.sDontConsiderForCenter(true);
                const QChar a = AlignOf(1);
                // The left-to-right mark is invisible but affects which side the punctuation at
                // the end of mixed Hebrew text falls on; it is added to centred text only.
                Text(a == QChar('1') || a == QChar('3') ? t : t + lrm, a, 2);
                if (CellSet(lgo.headerFlag.bytes, 1)) {
                    e.sFontbold(true);
                    e.sFontSize(8);
                    Rule(CellCode(lgo.headerFlag.bytes, 1), 2, 2);
                }
                PrintLetterheadSpacing();
            }
            const QString second = line(30).trimmed();
            if (!second.isEmpty()) {
                SetLetterheadFont(30);
                Text(second, AlignOf(1), 2);
                if (CellSet(lgo.headerFlag.bytes, 30)) {
                    Rule(CellCode(lgo.headerFlag.bytes, 30), 2, 1);
                    NewLine();
                }
                gLetterheadLine = 1;  // line 1's spacing applies after line 30 too
                PrintLetterheadSpacing();
            }
        } else if (i >= 2 && i <= 17 && i % 2 == 0) {
            // Right-hand column: indentation kept, the row ends with the left-hand line.
            const QString t = RightTrimmed(line(i));
            // Remembers that a right-hand text is waiting on an unfinished row, for the odd line
            // that follows to close.
            rowOpen = !t.isEmpty();
            if (rowOpen) {
                e.sDontDoExcel();
                e.RightIT(t, 1);
            }
        } else if (i >= 3 && i <= 17) {
            const QString t = RightTrimmed(line(i));
            if (!t.isEmpty()) {
                gLetterheadCmFromLeft = i >= 5 ? float(Cm(lgo.printCodes[std::size_t((i - 5) / 2)].str())) : 0.0f;
                const bool endsInDigit = t.back().isDigit();
                if (i == 3 && lgo.headerFlag.bytes[3] == 'a' && !endsInDigit) {
                    // Lines 5 and 3 joined on one line.
                    SetLetterheadFont(5);
                    e.sCurrentY(e.gCurrentY() + 100);
                    e.sDontDoExcel();
                    e.sDontConsiderForCenter(true);
                    e.centerMixedLanguages(line(5).trimmed());
                    SetLetterheadFont(3);
                    e.sCurrentY(e.gCurrentY() - 100);
                    e.sDontDoExcel();
                    e.sDontConsiderForCenter(true);
                    e.printText(QStringLiteral("  ") + t.trimmed() + lrm, 2);
                    gLetterheadLine = 3;
                    PrintLetterheadSpacing();
                    gLetterheadLine = 5;
                    PrintLetterheadSpacing();
                    i = 5;
                    rowOpen = false;
                    continue;
                }
                // The mark goes in front of a text ending in a digit and behind others:
                // "03-1234567" gets it first, "Tel:" gets it last.
                const QString marked = endsInDigit ? lrm + t : t + lrm;
                e.sDontDoExcel();
                if (gLetterheadCmFromLeft > 0)
                    e.AlignToProportionalPointFromLM(marked, gLetterheadCmFromLeft, 1);
                else if (e.gFontName() == QLatin1String("Monotype Corsiva"))
                    e.LeftIT(t, 1);
                else
                    e.LeftIT(marked, 1);
                NewLine();
            } else if (rowOpen) {
                // An empty left-hand line still ends the row of its right-hand line.
                NewLine();
            }
            rowOpen = false;
            PrintLetterheadRule();
            PrintLetterheadSpacing();
        } else if (i >= 22 && i <= 25) {
            const QString t = line(i).trimmed();
            if (!t.isEmpty()) Text(t, AlignOf(i), 2);
            PrintLetterheadRule();
            PrintLetterheadSpacing();
            gLetterheadBottomY = e.gCurrentY();
        } else if (i >= 26) {
            PrintLetterheadBottomLine(i, true);
        }
        spacingAfter(i);
    }
    // 7.
    PrintLetterheadFooter(true);
}

} // namespace kem
