/*
 * Prints a representative's yearly letter on withheld tax with its appendix of customers, and
 * keeps the mark that decides which customers count. build lays out two views in one window, the
 * letter details and the marking grid, and load fills both from the settings and the customer
 * file. ShowSimunGrid and HideSimunGrid switch between the views, and cmdShmira_Click stores the
 * ticks in each customer's offsetMark. cmdPrint_Click takes the marks from the file rather than
 * from the grid, so ticks count once they are saved. The yearly sums in sums_ are gathered once by
 * load and shared by the grid and the printing.
 */
#include "withholding/frmIshoorNL.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "vat/CompareSupport.h"
#include "vat/globals.h"
#include "withholding/MakorSummary.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

// Column positions shared by the letter, the appendix heading and the appendix rows, so the texts
// line up. kBodyWidth governs both where PrintSpreadParagraph breaks a line and the closing
// fEndReshoomaSpread call, and the two have to agree.
constexpr float kX1 = 850.5f, kX2 = 6000, kX3 = 7500, kX4 = 9000;
constexpr float kBodyWidth = 8550;
const QChar kEnDash(0x2013);

QString Amount2(double v) { return Format(v, QStringLiteral("#,###.#0")); }

// A blank mark and "0" both count as unmarked here, but load tells them apart: blank means
// undecided and becomes "1".
bool Marked(const RecLkh& r) { return r.offsetMark.at(0) == QChar('1'); }

} // namespace

frmIshoorNL::frmIshoorNL(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmIshoorNL"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    build();
    load();
}

frmIshoorNL::~frmIshoorNL() = default;

frmIshoorNL* frmIshoorNL::ShowIshoorNL() {
    auto* w = new frmIshoorNL;
    ShellShowChildWindow(w);
    return w;
}

void frmIshoorNL::build() {
    auto* top = new QVBoxLayout(this);
    fraMeyazeg = new QGroupBox(QStringLiteral("פרטי המייצג לצורך האישור"), this);
    fraMeyazeg->setObjectName(QStringLiteral("fraMeyazeg"));
    auto* g = new QGridLayout(fraMeyazeg);
    auto* lbl = new QLabel(QStringLiteral("שם המייצג"), fraMeyazeg);
    lbl->setObjectName(QStringLiteral("lblShamMeyazeg"));
    txtShamMeyazeg = new QLineEdit(fraMeyazeg);
    txtShamMeyazeg->setObjectName(QStringLiteral("txtShamMeyazeg"));
    txtShamMeyazeg->setMaxLength(24);
    cboToarM = new QComboBox(fraMeyazeg);
    cboToarM->setObjectName(QStringLiteral("cboToarM"));
    // The positions carry meaning: 0 is a prompt, and 1 to 3 match both the title codes load
    // accepts and the word tables in cmdPrint_Click. A new title has to be added in all three
    // places.
    cboToarM->addItems({QStringLiteral("תואר המייצג"), QStringLiteral("רואה חשבון"), QStringLiteral("יועץ מס"),
                        QStringLiteral("עורך דין")});
    cboNosah = new QComboBox(fraMeyazeg);
    cboNosah->setObjectName(QStringLiteral("cboNosah"));
    cboNosah->addItems({QStringLiteral("נוסח האישור"), QStringLiteral("יחיד"), QStringLiteral("רבים")});
    g->addWidget(lbl, 0, 0);
    g->addWidget(txtShamMeyazeg, 0, 1);
    g->addWidget(cboToarM, 1, 1);
    g->addWidget(cboNosah, 2, 1);
    top->addWidget(fraMeyazeg);
    chkKfizatDaf_N = new QCheckBox(QStringLiteral("קפיצת דף לפני התחלת הדפסת רשימת הניכויים"), this);
    chkKfizatDaf_N->setObjectName(QStringLiteral("chkKfizatDaf_N"));
    chkKfizatDaf_S = new QCheckBox(QStringLiteral("קפיצת דף לפני התחלת הדפסת חלוקת מס במקור לשותפים"), this);
    chkKfizatDaf_S->setObjectName(QStringLiteral("chkKfizatDaf_S"));
    top->addWidget(chkKfizatDaf_N);
    top->addWidget(chkKfizatDaf_S);

    vsC = new VsGrid(this);
    vsC->setObjectName(QStringLiteral("vsC"));
    vsC->setCols(6);
    vsC->setRows(3);
    // All three rows are headings, so customers start at row 3. load appends after them, and
    // ShowSimunGrid, setAllMarks and cmdShmira_Click start from that number.
    vsC->setFixedRows(3);
    vsC->setFixedCols(0);
    const char* const heads[3][6] = {{"", "", "", "הסכום ", "המס ", "סימון אם "},
                                     {"מספר", "קוד", "", "שנתקבל", "שנוכה", "הסכום ייכלל "},
                                     {"לקוח", "לקוח", "שם הלקוח", "ברוטו", "במקור", "באישור המייצג"}};
    const int widths[6] = {570, 1005, 2805, 1065, 1065, 1380};
    for (int c = 0; c < 6; ++c) {
        for (int r = 0; r < 3; ++r) vsC->setTextMatrix(r, c, QString::fromUtf8(heads[r][c]));
        vsC->setColWidth(c, widths[c]);
        vsC->setColAlignment(c, c == 5 ? CellAlign::CenterCenter : CellAlign::RightCenter);
        vsC->setFixedAlignment(c, c == 2 ? CellAlign::RightCenter : CellAlign::CenterCenter);
    }
    vsC->setColFormat(3, QStringLiteral("#,###.##"));
    vsC->setColFormat(4, QStringLiteral("#,###.##"));
    vsC->setEditable(GridEditable::KeyboardMouse);
    vsC->setMinimumHeight(TwipsToPixels(3735));
    // Amounts and names are for reading; the tick in column 5 is the one cell of a row that a user
    // can change.
    connect(vsC, &VsGrid::BeforeEdit, this, [](int, int col, bool& cancel) {
        if (col != 5) cancel = true;
    });
    top->addWidget(vsC, 1);

    auto* buttons = new QHBoxLayout;
    cmdSimunIshoor = new QPushButton(
        QStringLiteral("קבע/בטל סימון לסכומים  לצורך הכללתם או אי הכללתם של סכומי מס במקור באישור המייצג"), this);
    cmdSimunIshoor->setObjectName(QStringLiteral("cmdSimunIshoor"));
    cmdPrint = new QPushButton(QStringLiteral("הדפסה"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdSimunAll = new QPushButton(QStringLiteral("בצע סימון לכל הלקוחות"), this);
    cmdSimunAll->setObjectName(QStringLiteral("cmdSimunAll"));
    cmdBitulAll = new QPushButton(QStringLiteral("בטל סימון לכל הלקוחות"), this);
    cmdBitulAll->setObjectName(QStringLiteral("cmdBitulAll"));
    cmdShmira = new QPushButton(QStringLiteral("שמירת השינויים והמשך"), this);
    cmdShmira->setObjectName(QStringLiteral("cmdShmira"));
    cmdZe = new QPushButton(QStringLiteral("יציאה ללא שמירת השינויים"), this);
    cmdZe->setObjectName(QStringLiteral("cmdZe"));
    for (QPushButton* b : {cmdSimunIshoor, cmdPrint, cmdSimunAll, cmdBitulAll, cmdShmira, cmdZe}) buttons->addWidget(b);
    top->addLayout(buttons);
    cmdSimunIshoor->setMinimumHeight(TwipsToPixels(700));
    connect(cmdSimunIshoor, &QPushButton::clicked, this, &frmIshoorNL::cmdSimunIshoor_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmIshoorNL::cmdPrint_Click);
    connect(cmdSimunAll, &QPushButton::clicked, this, &frmIshoorNL::cmdSimunAll_Click);
    connect(cmdBitulAll, &QPushButton::clicked, this, &frmIshoorNL::cmdBitulAll_Click);
    connect(cmdShmira, &QPushButton::clicked, this, &frmIshoorNL::cmdShmira_Click);
    connect(cmdZe, &QPushButton::clicked, this, &frmIshoorNL::cmdZe_Click);
    resize(TwipsToPixels(8640), TwipsToPixels(4890));
}

// Fills the form and marks undecided customers, so opening the window can already change the
// customer file.
void frmIshoorNL::load() {
    OpenFileLkh();
    setWindowTitle(QStringLiteral("חוות דעת המייצג על קיזוז ניכויים במקור לשנת המס ") + gShnatMas);
    GrossTotal = TaxTotal = 0;
    const QString stored = gRecHgdrWin.letterTexts.trimmed();
    txtShamMeyazeg->setText(stored.isEmpty() || stored == QStringLiteral("לשנה שנסתי") ? gRecLgo.mesayeaName.trimmed()
                                                                                      : stored);
    // A stored code from 1 to 3 wins, then gRecLgo.number1 when it is 2 or 3, and otherwise 1. A
    // stored "7" with number1 at 3 selects item 3. The prompt at 0 is thus not selected on
    // opening.
    const int title = int(Val(gRecHgdrWin.letterFlag[1].str()));
    cboToarM->setCurrentIndex(title >= 1 && title <= 3 ? title
                              : gRecLgo.number1 == 2   ? 2
                              : gRecLgo.number1 == 3   ? 3
                                                       : 1);
    // Same order of choice for the wording: the stored flag, then the one in gRecLgo, then
    // singular. Values other than "1" and "2" are passed over, so digitValue gives a valid list
    // position.
    const QChar version = gRecHgdrWin.letterFlag[0].at(0), lgoVersion = gRecLgo.text0.at(0);
    cboNosah->setCurrentIndex(version == QChar('1') || version == QChar('2')           ? version.digitValue()
                              : lgoVersion == QChar('1') || lgoVersion == QChar('2') ? lgoVersion.digitValue()
                                                                                      : 1);
    sums_ = SumYearWithholding();
    for (std::int32_t c = 1; c <= gLkhCount; ++c) {
        const double gross = sums_.gross[std::size_t(c)], tax = sums_.tax[std::size_t(c)];
        // A customer without a positive amount gets neither a grid row nor a mark. cmdPrint_Click
        // applies the same test, so the grid and the appendix choose from the same customers.
        if (!(gross > 0 || tax > 0)) continue;
        RecLkh r;
        // An account not yet marked either way is marked for the approval.
        UpdateRecord(gLkhFile, c, r, [](RecLkh& rec) {
            const QChar mark = rec.offsetMark.at(0);
            if (mark == QChar('1') || mark == QChar('0')) return false;
            rec.offsetMark.set(QStringLiteral("1"));
            return true;
        });
        if (Marked(r)) {
            if (gross > 0) GrossTotal += gross;
            if (tax > 0) TaxTotal += tax;
        }
        const int row = vsC->Rows();
        vsC->setRows(row + 1);
        // Column 0 doubles as the key by which cmdShmira_Click finds the record again, so it has
        // to keep the plain customer number.
        vsC->setTextMatrix(row, 0, QString::number(c));
        vsC->setTextMatrix(row, 1, r.code.trimmed());
        vsC->setTextMatrix(row, 2, r.name.trimmed());
        vsC->setTextMatrix(row, 3, NumberText(gross));
        vsC->setTextMatrix(row, 4, NumberText(tax));
        vsC->setCell(CellProp::Checked, row, 5, int(Marked(r) ? CellCheck::Checked : CellCheck::Unchecked));
    }
    HideSimunGrid();
    PlaceComparisonWindow(this);
}

void frmIshoorNL::ShowSimunGrid() {
    vsC->show();
    fraMeyazeg->hide();
    cmdSimunIshoor->hide();
    cmdPrint->hide();
    for (QPushButton* b : {cmdShmira, cmdZe, cmdSimunAll, cmdBitulAll}) b->show();
    if (vsC->Rows() > 3) vsC->Select(3, 5);
}

void frmIshoorNL::HideSimunGrid() {
    vsC->hide();
    fraMeyazeg->show();
    cmdSimunIshoor->show();
    cmdPrint->show();
    // The partners' box returns for a partnership alone, while the appendix box returns
    // regardless. cmdSimunIshoor_Click hid both.
    chkKfizatDaf_S->setVisible(IsPartnership());
    chkKfizatDaf_N->show();
    for (QPushButton* b : {cmdShmira, cmdZe, cmdSimunAll, cmdBitulAll}) b->hide();
}

void frmIshoorNL::cmdSimunIshoor_Click() {
    chkKfizatDaf_N->hide();
    chkKfizatDaf_S->hide();
    ShowSimunGrid();
}

void frmIshoorNL::setAllMarks(bool on) {
    // With headings alone the range would run from row 3 back to row 2.
    if (vsC->Rows() <= 3) return;
    vsC->setCell(CellProp::Checked, 3, 5, vsC->Rows() - 1, 5, int(on ? CellCheck::Checked : CellCheck::Unchecked));
}

void frmIshoorNL::cmdSimunAll_Click() { setAllMarks(true); }
void frmIshoorNL::cmdBitulAll_Click() { setAllMarks(false); }
void frmIshoorNL::cmdZe_Click() { HideSimunGrid(); }

// Writes "1" or "0" for each customer row. The explicit "0" matters, because a blank would be
// taken as undecided and marked again by the next load.
void frmIshoorNL::cmdShmira_Click() {
    GrossTotal = TaxTotal = 0;
    for (int row = 3; row < vsC->Rows(); ++row) {
        const std::int32_t c = std::int32_t(Val(vsC->TextMatrix(row, 0)));
        if (c < 1 || c > gLkhCount) continue;
        RecLkh r;
        const bool on = vsC->Cell(CellProp::Checked, row, 5).toInt() == int(CellCheck::Checked);
        UpdateRecord(gLkhFile, c, r, [on](RecLkh& rec) { rec.offsetMark.set(on ? QStringLiteral("1") : QStringLiteral("0")); });
        if (on) {
            GrossTotal += vsC->ValueMatrix(row, 3);
            TaxTotal += vsC->ValueMatrix(row, 4);
        }
    }
    HideSimunGrid();
}

// Fills lines with words first to last, counted from 1 and both included. The words are joined as
// they are, so spaces between them must be part of the words. A full line is stretched to the
// left; the rest at the end is printed as it stands.
void frmIshoorNL::PrintSpreadParagraph(const QStringList& words, int first, int last) {
    TiloPrintEngine& e = ReportEngine();
    QString line;
    int i = first;
    while (i <= last) {
        const QString& word = words[i - 1];
        // The width is measured with the next word added. If that is too wide the line is printed
        // without it, and i stays put so that the same word opens the next line.
        if (e.gTextWidth(line + word) > kBodyWidth) {
            e.sCurrentX(kX1);
            e.SpreadTextToLeft(line, 2);
            e.JumpToNextLine();
            line.clear();
        } else {
            line += word;
            ++i;
        }
    }
    if (!line.isEmpty()) {
        e.sCurrentX(kX1);
        e.printText(line, 2);
        e.JumpToNextLine();
    }
}

// Prints the appendix page top, with the continued wording when HeadingContinued is set, and ends
// in plain black size 11 for the rows that follow. Colour, size and underline changed on the way
// must be put back, or the customers would print in heading style.
void frmIshoorNL::PrintNikooimHeading() {
    TiloPrintEngine& e = ReportEngine();
    e.sFontbold(false);
    e.sForeColor(0);
    e.sFontSize(12);
    e.sFontunderline(true);
    e.centerIT(gTikName + QStringLiteral("  -  ") + QStringLiteral("עוסק מורשה ") + gRecHkm.OsekMorshe.trimmed() +
                   QStringLiteral(" ") + QStringLiteral("  -  ") + QStringLiteral("שנת המס ") + gShnatMas,
               2);
    e.JumpToNextLine();
    e.sCurrentX(kX1);
    e.printText(HeadingContinued ? QStringLiteral("רשימת הניכויים - המשך") : QStringLiteral("רשימת הניכויים"), 1);
    e.sFontunderline(false);
    e.centerIT(QStringLiteral("(בשקלים חדשים)"), 1);
    e.JumpToNextLine();
    e.JumpToNextLine();
    SetPrintStyle(2);
    e.sFontunderline(false);
    e.sFontSize(12);
    e.sForeColor(kPrintGreen);
    const auto at = [&](float x, const QString& t, std::int32_t entr) {
        e.sCurrentX(x);
        e.printText(t, entr);
    };
    at(kX2, QStringLiteral("מספר תיק"), 1);
    at(kX3, QStringLiteral("הסכום"), 1);
    at(kX4, QStringLiteral("המס שנוכה"), 2);
    at(kX1, QStringLiteral("שם המנכה"), 1);
    at(kX2, QStringLiteral("הניכויים"), 1);
    at(kX3, QStringLiteral("שנתקבל ברוטו"), 1);
    at(kX4, QStringLiteral("במקור"), 2);
    // The rules leave gaps of 200 between columns: 850.5 to 5800, 6000 to 7300, 7500 to 8800, and
    // 9000 to 10100 for the last.
    const float from[4] = {kX1, kX2, kX3, kX4}, to[4] = {kX2 - 200, kX3 - 200, kX4 - 200, kX4 + 1100};
    for (int i = 0; i < 4; ++i) {
        std::int32_t entr = i == 3 ? 2 : 1, kind = 0;
        e.fxPrintingChars(from[i], to[i], 175, 0, entr, kind);
    }
    e.sFontbold(false);
    e.sFontunderline(false);
    e.sFontSize(11);
    e.sForeColor(0);
}

// Checks the title, totals the marked customers, then prints the letter, the appendix and, for a
// partnership, the division in one report. The totals come first because the tax total goes into
// the letter's words, before the rows that make it up are printed.
void frmIshoorNL::cmdPrint_Click() {
    static const char* const singular[4] = {"", "רואה חשבון", "יועץ מס", "עורך דין"};
    static const char* const plural[4] = {"", "רואי חשבון", "יועצי מס", "עורכי דין"};
    const int title = cboToarM->currentIndex();
    if (title < 1) {
        Beep();
        MsgBoxRequest r;
        r.text = QStringLiteral("נא בחר את תואר המייצג");
        ShowMsgBox(r);
        return;
    }
    const bool many = cboNosah->currentIndex() != 1;
    ToarWord = QString::fromUtf8(many ? plural[title] : singular[title]);
    const QString name = txtShamMeyazeg->text().trimmed();

    // One total for the letter and the appendix: the marked customers'
    // amounts as stored, whatever their sign.
    std::vector<std::int32_t> listed;
    GrossTotal = TaxTotal = 0;
    for (std::int32_t c = 1; c <= gLkhCount; ++c) {
        const double gross = sums_.gross[std::size_t(c)], tax = sums_.tax[std::size_t(c)];
        if (!(gross > 0 || tax > 0)) continue;
        RecLkh r;
        gLkhFile.read(c, r);
        if (!Marked(r)) continue;
        // listed keeps the customers chosen here, so the appendix rows match the totals without
        // testing the marks again.
        listed.push_back(c);
        GrossTotal += gross;
        TaxTotal += tax;
    }

    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.tfCenterPages(true);
    e.sDontPrintNumberPage_IfOnly1Page();
    HeadingContinued = false;
    e.sFontName(QStringLiteral("arial"));
    e.sFontSize(12);
    e.sForeColor(0);
    const auto at = [&](float x, const QString& t, std::int32_t entr) {
        e.sCurrentX(x);
        e.printText(t, entr);
    };
    at(kX1, QStringLiteral("לכבוד"), 2);
    e.sFontunderline(true);
    at(kX1, gTikName, 1);
    e.sFontunderline(false);
    e.AlignToProportionalPointFromLM(QStringLiteral("מספר עוסק מורשה ") + gRecHkm.OsekMorshe.trimmed(), 2, 2);
    e.JumpToNextLine();
    e.JumpToNextLine();
    e.sFontunderline(true);
    e.centerIT(QStringLiteral("אישור ") + ToarWord + QStringLiteral(" ") + QStringLiteral("על קיזוז ניכויים במקור לשנת המס ") +
                   gShnatMas,
               1);
    e.sFontunderline(false);
    // Has to follow the subject line directly, since it places its text before whatever was
    // printed last.
    e.PrintTextBeforeLasttextprinted(QStringLiteral("arial"), 12, false, false, false, 0, QStringLiteral("הנדון:"), 2);
    e.JumpToNextLine();
    e.JumpToNextLine();

    const QStringList words = IshoorWords(many, TaxTotal);
    e.fStartReshoomaSpread();
    // The fixed numbers assume at least 71 words in the list: 44 for the first paragraph and 27,
    // from 45 to 71, for the second. If IshoorWords changes its word count, these bounds must
    // change with it.
    PrintSpreadParagraph(words, 1, 44);
    e.JumpToNextLine();
    PrintSpreadParagraph(words, 45, 71);
    e.JumpToNextLine();
    e.fEndReshoomaSpread(kBodyWidth, 0.7f);

    e.JumpToNextLine();
    at(7000, QStringLiteral("בכבוד רב,"), 2);
    e.JumpToNextLine();
    at(kX1, QStringLiteral("תאריך _____________"), 2);
    at(7000, name, 2);
    at(7000, ToarWord, 2);
    e.JumpToNextLine();
    e.JumpToNextLine();

    // The appendix.
    if (chkKfizatDaf_N->isChecked()) e.printPage();
    PrintNikooimHeading();
    for (std::int32_t c : listed) {
        float reserve = 800;
        NewPageIfNeeded(reserve);
        if (e.gtAfterPage()) {
            HeadingContinued = true;
            PrintNikooimHeading();
        }
        RecLkh r;
        gLkhFile.read(c, r);
        at(kX1, r.name.trimmed(), 1);
        at(kX2, r.deductionsFile.str(), 1);
        at(kX3, Amount2(sums_.gross[std::size_t(c)]), 1);
        at(kX4, Amount2(sums_.tax[std::size_t(c)]), 2);
    }
    at(kX3, QString(10, kEnDash), 1);
    at(kX4, QString(10, kEnDash), 2);
    at(kX3 - 1000, QStringLiteral("סך הכל"), 1);
    at(kX3, Amount2(GrossTotal), 1);
    at(kX4, Amount2(TaxTotal), 2);
    at(kX3, QString(9, QChar('=')), 1);
    at(kX4, QString(9, QChar('=')), 2);

    // The partners' division.
    if (TaxTotal != 0 && IsPartnership()) {
        if (chkKfizatDaf_S->isChecked()) {
            e.printPage();
            HeadingContinued = true;
            PrintNikooimHeading();
        }
        e.JumpToNextLine();
        e.sFontunderline(true);
        at(kX1, QStringLiteral("חלוקת מס במקור לשותפים"), 1);
        e.sFontunderline(false);
        e.JumpToNextLine();
        const std::vector<PartnerShareOfTax> parts = DividePartnersTax(TaxTotal);
        float firstY = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const PartnerShareOfTax& p = parts[i];
            // Keeps the height of the first partner's line. With two partners, the second gets its
            // amount at once, the totals follow below, and the first amount is then printed by
            // moving back up to firstY.
            if (i == 0) firstY = e.gCurrentY();
            at(kX1, p.name + QStringLiteral(" ") + QStringLiteral("(") + p.shareText + QStringLiteral("%") + QStringLiteral(")") +
                        QStringLiteral(" - ") + QStringLiteral("ת.ז. ") + p.tikMh,
               1);
            if (i == 0)
                e.JumpToNextLine();
            else
                at(kX4, Amount2(p.amount), 2);
        }
        at(kX4, QString(10, kEnDash), 2);
        at(kX3 - 1000, QStringLiteral("סך הכל"), 1);
        at(kX4, Amount2(TaxTotal), 2);
        at(kX4, QString(9, QChar('=')), 2);
        // An empty list has no front and leaves firstY at 0, so the move back up is skipped.
        // Otherwise printing ends beside the first partner, above the totals, so any further text
        // would have to set its own height first.
        if (!parts.empty()) {
            e.sCurrentY(firstY);
            at(kX4, Amount2(parts.front().amount), 2);
        }
    }
    e.printLastPage();
}

void frmIshoorNL::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    ShellBackToMainMenu();
}

} // namespace kem
