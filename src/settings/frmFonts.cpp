/*
 * Shows the print styles of gRecHgdrWin as a grid of samples under titles that open and close, and
 * lets the user change them. rows_ runs parallel to the grid, so rows_[r] describes grid row r and
 * takes an edit first. storeRow then copies that sample into gRecHgdrWin, and SaveHagdarotRecord
 * follows in the buttons, the one-row restore and unload. The shared flag gDirty gates storeRow:
 * choosing an action sets it, opening the window or a full restore clears it. Code that changes
 * gRecHgdrWin directly must update the samples too, or a later storeRow puts old values back.
 */
#include "settings/frmFonts.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/ColorRef.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

constexpr int kFirstRow = 2;          // rows 0 and 1 are headings
constexpr int kStyleRowHeight = 500;  // twips
constexpr int kTitleRowHeight = 400;
constexpr int kColSample = 2, kColStyle = 3;
const QString kCrLf = QStringLiteral("\r\n");

// The sample a style shows; a style the print code would not use is shown
// as it will print ("david" 12, plain and black).
PrintStyle Shown(const PrintStyle& s) {
    // The upper limit is inclusive: size 60 is shown as stored, while size 72 comes out as david
    // 12. The result is a copy for display, so the row's sample keeps the stored values.
    if (s.name.isEmpty() || s.name.at(0) == QChar(0) || s.size <= 0 || s.size > 60)
        return PrintStyle{QStringLiteral("david"), 12, 0, false, false, false};
    return s;
}

// Titles have style number 0 and no entry in the styles record, so their look is fixed here.
const PrintStyle kTitleLook{QStringLiteral("David"), 14, 0, true, true, true};

} // namespace

frmFonts::frmFonts(QWidget* parent) : SettingsChildWindow(parent) {
    setObjectName(QStringLiteral("frmFonts"));
    setWindowTitle(QStringLiteral("הגדרות פונטים למסמכים ולדוחות"));
    escCloses = true;
    SetLayoutRecord(this, 2);

    vsFonts = new VsGrid(this);
    vsFonts->setObjectName(QStringLiteral("vsFonts"));
    // The list and the number label are children of the grid, so they float over its cells and are
    // moved in the grid's coordinates. Both stay hidden until a click or F7 places them.
    cboShonot = new QComboBox(vsFonts);
    cboShonot->setObjectName(QStringLiteral("cboShonot"));
    // The position of an item is the index that cboShonotClick switches on, so a new or moved item
    // needs its case changed too. Item 0 is the prompt and changes nothing.
    for (const char16_t* item : {u"הפעל את האופציה המבוקשת", u"טבלת הפונטים", u"טבלת הצבעים המורחבת",
                                 u"בטל הדגשה בשורה", u"קבע/בטל קו צמוד תחתון"})
        cboShonot->addItem(QString::fromUtf16(item));
    cboShonot->hide();
    lblNumberFont = new QLabel(vsFonts);
    lblNumberFont->setObjectName(QStringLiteral("lblNumberFont"));
    // Without a filled background the cells under the label would show through its text.
    lblNumberFont->setAutoFillBackground(true);
    lblNumberFont->hide();

    cmdChangeAllFontname = new QPushButton(QStringLiteral("קבע שם פונט זהה לכל ההגדרות"), this);
    cmdChangeAllFontname->setObjectName(QStringLiteral("cmdChangeAllFontname"));
    cmdChangeAllFontsize = new QPushButton(QStringLiteral("קבע גודל פונט זהה לכל ההגדרות"), this);
    cmdChangeAllFontsize->setObjectName(QStringLiteral("cmdChangeAllFontsize"));
    cmdCopyFromDefault = new QPushButton(QStringLiteral("שחזר את כל הטבלה מברירת המחדל"), this);
    cmdCopyFromDefault->setObjectName(QStringLiteral("cmdCopyFromDefault"));
    cmdCopyToDefault = new QPushButton(QStringLiteral("קבע את הטבלה כברירת מחדל"), this);
    cmdCopyToDefault->setObjectName(QStringLiteral("cmdCopyToDefault"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdChangeAllFontname, cmdChangeAllFontsize, cmdCopyFromDefault, cmdCopyToDefault})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vsFonts, 1);
    layout->addLayout(buttons);

    connect(vsFonts, &VsGrid::Click, this, [this] { GridClick(); });
    // An edit lives in rows_ until the cursor leaves its row. A move between columns of the same
    // row is ignored, and so is leaving a heading row.
    connect(vsFonts, &VsGrid::BeforeRowColChange, this, [this](int oldRow, int, int newRow, int, bool&) {
        if (oldRow < kFirstRow || newRow == oldRow) return;
        storeRow(oldRow);
    });
    connect(vsFonts, &VsGrid::KeyDown, this, [this](int& key, int shift) {
        if (key == 118 && shift == 0) {  // F7: the style number of the row
            const int row = vsFonts->Row();
            if (row < kFirstRow) return;
            lblNumberFont->setText(QStringLiteral("מספר ") + vsFonts->TextMatrix(row, kColStyle).trimmed());
            lblNumberFont->adjustSize();
            const QRect cell = vsFonts->visualRect(vsFonts->gridModel()->index(row, 0));
            // The label has a fixed distance from the left and follows the row only vertically,
            // 100 twips below the top of its first cell.
            lblNumberFont->move(TwipsToPixels(2000), cell.top() + TwipsToPixels(100));
            lblNumberFont->show();
            lblNumberFont->raise();
            key = 0;
        } else if (key == kKeyReturn && shift == 0) {
            key = 0;
            FocusNextField(vsFonts);
        }
    });
    connect(vsFonts, &VsGrid::MouseMove, this, [this](int, int, double, double) { lblNumberFont->hide(); });
    // activated comes from the user's choice and not from setCurrentIndex, so GridClick can reset
    // the list to its prompt without running an action.
    connect(cboShonot, &QComboBox::activated, this, [this](int index) { cboShonotClick(index); });
    connect(cmdChangeAllFontname, &QPushButton::clicked, this, [this] { cmdChangeAllFontnameClick(); });
    connect(cmdChangeAllFontsize, &QPushButton::clicked, this, [this] { cmdChangeAllFontsizeClick(); });
    connect(cmdCopyFromDefault, &QPushButton::clicked, this, [this] { cmdCopyFromDefaultClick(); });
    connect(cmdCopyToDefault, &QPushButton::clicked, this, [this] { cmdCopyToDefaultClick(); });

    // The default table as it stands now; a row restored later takes it.
    try {
        // This copy serves the one-row restore in GridClick. A file that fails to open or holds no
        // record leaves templateRead_ false, and that restore then shows a message instead.
        gCfgTemplateFile.open(PrintStylesTemplatePath(), int(sizeof(RecHgdrWin)));
        if (gCfgTemplateFile.count() >= 1) templateRead_ = gCfgTemplateFile.read(1, gRecHgdrTemplate);
    } catch (const FileError&) {
        templateRead_ = false;
    }
    // The flag is shared, so a value left from before must not make storeRow write rows that
    // nobody edited here.
    gDirty = false;
    resize(TwipsToPixels(10005), TwipsToPixels(5940));
    fillGrid();
}

frmFonts::~frmFonts() = default;

frmFonts* frmFonts::Open() {
    auto* w = new frmFonts;
    ShellShowChildWindow(w);
    return w;
}

// Builds the grid and rows_ together from kFontsRows. A style row is booked to the last title
// seen, so in that table a title must stand before its styles.
void frmFonts::fillGrid() {
    const QImage button = SettingsFormPicture(QStringLiteral("button.bmp"));
    const QImage plus = SettingsFormPicture(QStringLiteral("Plus.gif"));
    VsGrid& g = *vsFonts;
    g.setRedraw(false);
    // A full restore fills the grid a second time; going to zero rows first drops the earlier
    // ones.
    g.setRows(0);
    g.setCols(4);
    g.setRows(kFirstRow);
    g.setFixedRows(kFirstRow);
    g.setFixedCols(0);
    static const int widths[4] = {1000, 1110, 6600, 960};
    for (int c = 0; c < 4; ++c) {
        g.setColWidth(c, widths[c]);
        g.setFixedAlignment(c, CellAlign::CenterCenter);
    }
    g.setColAlignment(0, CellAlign::RightCenter);
    g.setColAlignment(1, CellAlign::CenterCenter);
    g.setColAlignment(kColSample, CellAlign::RightCenter);
    // The hidden column keeps the style number of the row, which F7 reads back for the label.
    g.setColHidden(kColStyle, true);
    g.setExtendLastCol(true);  // the samples take the rest of the width
    const char16_t* heads[2][3] = {{u"הגדר", u"שחזר ברירת", u""}, {u"פונט", u"מחדל בשורה", u"לכותרות וסיכומים להלן"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) g.setTextMatrix(r, c, QString::fromUtf16(heads[r][c]));

    // Two blank entries stand for the heading rows, so that a grid row number indexes rows_
    // without an offset.
    rows_.assign(std::size_t(kFirstRow), Row{});
    int title = 0;
    for (const FontsRow& def : kFontsRows) {
        const int r = g.Rows();
        g.setRows(r + 1);
        Row row;
        row.style = def.style;
        g.setTextMatrix(r, kColSample, QString::fromUtf16(def.label));
        g.setTextMatrix(r, kColStyle, QString::number(def.style));
        if (def.style == 0) {
            row.sample = kTitleLook;
            g.setCell(CellProp::Alignment, r, kColSample, int(CellAlign::CenterCenter));
            g.setCell(CellProp::Picture, r, kColSample, plus);
            g.setRowHeight(r, kTitleRowHeight);
            title = r;
        } else {
            row.sample = GetPrintStyle(gRecHgdrWin, def.style);
            g.setTextMatrix(r, 0, QStringLiteral("הגדר"));
            g.setTextMatrix(r, 1, QStringLiteral("שחזר"));
            g.setCell(CellProp::Picture, r, 0, r, 1, button);
            g.setRowHeight(r, kStyleRowHeight);
            // Style rows start hidden, in step with the open flag of their title, which starts
            // false.
            g.setRowHidden(r, true);
            // The push_back below can move the elements of rows_, so this reference must not be
            // used after it.
            Row& t = rows_[std::size_t(title)];
            // Row 0 is a heading, so first == 0 can mean that the group has no style row yet. A
            // title in row 2 followed by three styles gets first 3 and last 5, and the next title
            // lands in row 6.
            if (t.first == 0) t.first = r;
            t.last = r;
        }
        // The entry has to be in rows_ before showSample, which looks it up by row number.
        rows_.push_back(row);
        showSample(r);
    }
    g.setRedraw(true);
    fitRows();
}

// Draws from rows_ and not from gRecHgdrWin, so an edit is visible before it is stored. Call it
// after each change of a sample.
void frmFonts::showSample(int row) {
    const Row& r = rows_[std::size_t(row)];
    const PrintStyle s = r.style == 0 ? r.sample : Shown(r.sample);
    VsGrid& g = *vsFonts;
    g.setCell(CellProp::FontName, row, kColSample, s.name);
    g.setCell(CellProp::FontSize, row, kColSample, double(s.size));
    g.setCell(CellProp::FontBold, row, kColSample, s.bold);
    g.setCell(CellProp::FontItalic, row, kColSample, s.italic);
    g.setCell(CellProp::FontUnderline, row, kColSample, s.underline);
    g.setCell(CellProp::ForeColor, row, kColSample, ColorFromRef(quint32(s.colour)));
}

// Column 0 is left out of the measuring. The sample's font sets the height a row needs, so this
// follows a change of font or size.
void frmFonts::fitRows() { vsFonts->AutoSize(1, vsFonts->Cols() - 1, GridAutoSize::RowHeight); }

void frmFonts::setGroupOpen(int titleRow, bool open) {
    Row& t = rows_[std::size_t(titleRow)];
    t.open = open;
    // The test on first keeps a title without styles from running the loop over row 0, which would
    // hide the first heading row.
    for (int r = t.first; r <= t.last && t.first > 0; ++r) vsFonts->setRowHidden(r, !open);
    vsFonts->setCell(CellProp::Picture, titleRow, kColSample,
                     SettingsFormPicture(open ? QStringLiteral("Minus.gif") : QStringLiteral("Plus.gif")));
}

// Changes the record in memory; the caller must still save it. Headings, titles and row numbers
// outside rows_ are ignored, so the grid's current row can be passed unchecked.
void frmFonts::storeRow(int row) {
    if (row < kFirstRow || row >= int(rows_.size())) return;
    const Row& r = rows_[std::size_t(row)];
    if (!gDirty || r.style == 0) return;
    // The sample goes in as chosen, not as Shown would replace it.
    PutPrintStyle(gRecHgdrWin, r.style, r.sample);
}

void frmFonts::GridClick() {
    cboShonot->hide();
    const int row = vsFonts->Row(), col = vsFonts->Col();
    if (row < kFirstRow || row >= int(rows_.size())) return;
    // Remembered for cboShonotClick, which works on the clicked row when the user picks from the
    // list later.
    mCurRow = row;
    Row& r = rows_[std::size_t(row)];
    // A click in any column of a title opens or closes its group.
    if (r.style == 0) {
        setGroupOpen(row, !r.open);
        return;
    }
    if (col == 0) {
        cboShonot->setCurrentIndex(0);
        const QRect cell = vsFonts->visualRect(vsFonts->gridModel()->index(row, 0));
        // visualRect counts from the viewport, but the list is a child of the grid itself, so the
        // point is converted.
        const QPoint top = vsFonts->viewport()->mapTo(vsFonts, cell.topLeft());
        cboShonot->adjustSize();
        cboShonot->move(vsFonts->width() - cboShonot->width() - TwipsToPixels(250), top.y());
        cboShonot->show();
        cboShonot->raise();
    } else if (col == 1) {
        if (!templateRead_) {
            tell(QStringLiteral("טבלת ברירת המחדל של הפונטים והצבעים אינה קיימת"));
            return;
        }
        // The restored style is put into the record and saved at once, without gDirty. The sample
        // is replaced as well, so a later storeRow writes the same values again.
        r.sample = GetPrintStyle(gRecHgdrTemplate, r.style);
        PutPrintStyle(gRecHgdrWin, r.style, r.sample);
        SaveHagdarotRecord();
        showSample(row);
    }
}

void frmFonts::cboShonotClick(int index) {
    if (mCurRow < kFirstRow || mCurRow >= int(rows_.size())) return;
    Row& r = rows_[std::size_t(mCurRow)];
    if (index > 0) {
        // Set before a dialog opens, so a cancelled dialog leaves it set too; storeRow then writes
        // the unchanged sample.
        gDirty = true;
        cboShonot->hide();
    }
    switch (index) {
    case 1: {
        FontChoice f;
        // Underline and colour are not passed to the font dialog; they have cases of their own
        // below.
        f.name = r.sample.name;
        f.size = r.sample.size;
        f.bold = r.sample.bold;
        f.italic = r.sample.italic;
        if (ShowFontDialog(f)) {
            r.sample.name = f.name;
            r.sample.size = float(f.size);
            r.sample.bold = f.bold;
            r.sample.italic = f.italic;
        }
        break;
    }
    case 2: {
        quint32 colour = quint32(r.sample.colour);
        // The dialog works on a copy, and a cancel leaves the sample's colour as it was.
        if (ShowColorDialog(colour)) r.sample.colour = std::int32_t(colour);
        break;
    }
    case 3: r.sample.bold = false; break;
    case 4: r.sample.underline = !r.sample.underline; break;
    default: break;
    }
    showSample(mCurRow);
    fitRows();
}

bool frmFonts::ask(const QStringList& lines, bool beep) {
    if (beep) Beep();
    MsgBoxRequest q;
    q.text = lines.join(kCrLf);
    q.title = ProgramTitle();
    q.buttons = MsgButtons::YesNo;
    q.icon = MsgIcon::Question;
    const int answer = ShowMsgBox(q);
    // The message box took the focus; the grid gets it back whatever the answer.
    vsFonts->setFocus();
    return answer == kMsgYes;
}

void frmFonts::tell(const QString& text) {
    Beep();
    MsgBoxRequest m;
    m.text = text;
    m.title = ProgramTitle();
    ShowMsgBox(m);
}

// False means that the user declined or cancelled and nothing was stored or changed. On true, f
// holds the choice and the caller changes the record, saves it and updates the samples.
bool frmFonts::chooseForAll(const QString& line1, const QString& line2, const QString& line3, FontChoice& f) {
    if (!ask({line1, line2, line3, QString(QChar(kLrm)) + QStringLiteral("?") + QStringLiteral("האם הינך מעונין להמשיך")},
             true))
        return false;
    // The dialog starts from david 12, whichever row the cursor is on.
    f.name = QStringLiteral("david");
    f.size = 12;
    if (!ShowFontDialog(f)) return false;
    // The row under the cursor and the rows not yet on disk go with it.
    storeRow(vsFonts->Row());
    return true;
}

void frmFonts::cmdChangeAllFontnameClick() {
    FontChoice f;
    if (!chooseForAll(QStringLiteral("כל ההגדרות ישונו לשם פונט שתגדיר בהמשך"), QStringLiteral("רק שם הפונט ישתנה בהתאם להגדרתך"),
                      QStringLiteral("ולא ישונו מידות הפונטים ושאר הפרמטרים שלהם"), f))
        return;
    SetAllFontNames(gRecHgdrWin, f.name);
    SaveHagdarotRecord();
    // The samples must take the new name too, or the next storeRow would write the old one back.
    // Titles are included, but for them it is display only, since storeRow skips style 0.
    for (std::size_t r = kFirstRow; r < rows_.size(); ++r) {
        // SetAllFontNames receives the full name, while the samples and the message use its first
        // 25 characters.
        rows_[r].sample.name = f.name.left(25);
        showSample(int(r));
    }
    fitRows();
    tell(QStringLiteral("לכל ההגדרות כפי שביקשת ") + f.name.left(25) + QStringLiteral(" שם הפונט שונה ל"));
}

void frmFonts::cmdChangeAllFontsizeClick() {
    FontChoice f;
    if (!chooseForAll(QStringLiteral("כל ההגדרות ישונו לגודל פונט שתגדיר בהמשך"), QStringLiteral("רק גודל הפונט ישתנה בהתאם להגדרתך"),
                      QStringLiteral("ולא ישונו שאר הפרמטרים האחרים של הפונטים"), f))
        return;
    SetAllFontSizes(gRecHgdrWin, float(f.size));
    SaveHagdarotRecord();
    for (std::size_t r = kFirstRow; r < rows_.size(); ++r) {
        if (rows_[r].style == 0) continue;  // the titles keep their size
        rows_[r].sample.size = float(f.size);
        showSample(int(r));
    }
    fitRows();
    tell(QStringLiteral("גודל הפונט שונה ל ") + NumberText(float(f.size)) + QStringLiteral(" לכל ההגדרות כפי שביקשת"));
}

void frmFonts::cmdCopyFromDefaultClick() {
    const QString lrm = QString(QChar(kLrm));
    if (!ask({QStringLiteral("כל הגדרות הפונטים והצבעים של הטבלה"), QStringLiteral("ישונו בהתאם להגדרות של ברירות המחדל"),
              QStringLiteral("?") + lrm + QStringLiteral("האם להמשיך")},
             false))
        return;
    // Read into a local record, so a failed read leaves gRecHgdrWin and the grid untouched.
    RecHgdrWin templ;
    if (!ReadPrintStylesTemplate(templ)) {
        tell(QStringLiteral("טבלת ברירת המחדל של הפונטים והצבעים אינה קיימת"));
        return;
    }
    // gRecHgdrWin also holds settings of other windows, such as the document option flags, so the
    // styles are copied and the record is not assigned whole.
    CopyPrintStyles(gRecHgdrWin, templ);
    SaveHagdarotRecord();
    gDirty = false;  // the rows show the stored table again
    fillGrid();
}

void frmFonts::cmdCopyToDefaultClick() {
    const QString lrm = QString(QChar(kLrm));
    if (!ask({QStringLiteral("כל הגדרות הפונטים והצבעים של ברירת המחדל"),
              QStringLiteral("ישונו בהתאם להגדרות של הטבלה הנ") + QStringLiteral("ל"),
              QStringLiteral("?") + lrm + QStringLiteral("האם הינך בטוח שהינך מעונין לעדכן את ברירת המחדל")},
             true))
        return;
    // The row under the cursor has not been left yet, so its edit is stored first, or the new
    // default table would lack it. The styles themselves are saved before the template is written
    // and stay saved if that fails.
    storeRow(vsFonts->Row());
    SaveHagdarotRecord();
    if (!WritePrintStylesTemplate(gRecHgdrWin)) {
        tell(QStringLiteral("טבלת ברירת המחדל של הפונטים והצבעים אינה קיימת"));
        return;
    }
    Beep();
    MsgBoxRequest m;
    m.text = QStringLiteral("טבלת ברירת המחדל של הפונטים והצבעים עודכנה בהתאם לטבלה הנ") + QStringLiteral("ל");
    m.title = ProgramTitle();
    ShowMsgBox(m);
}

bool frmFonts::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) ShellHideMenusForForm();
    return SettingsChildWindow::event(e);
}

void frmFonts::unload() {
    gCfgTemplateFile.close();
    // No row change announces the last edited row when the window closes, so it is stored here,
    // before the save.
    storeRow(vsFonts->Row());
    SaveHagdarotRecord();
    ShellSaveFormSize(this);
    ShellBackToMainMenu();
}

} // namespace kem
