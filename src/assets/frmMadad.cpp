/*
 * Shows, edits and prints a table of monthly price-index values kept as one record a year.
 * Choosing a year fills twelve boxes from its record, and save writes the boxes back under year_.
 * loaded_ is off while the program fills the boxes, and changed_ drives the save button, the
 * question on a change of year and the save on closing. The printout reads the stored table and
 * not the boxes, so the print command closes the window first, which saves pending edits.
 */
#include "assets/frmMadad.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "assets/AssetForms.h"
#include "assets/AssetSettings.h"
#include "assets/MadadTable.h"
#include "assets/globals.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/WindowLook.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shell/PublisherSettings.h"

namespace kem {

namespace {

const char16_t* const kMonths[12] = {u"ינואר", u"פברואר", u"מרץ",     u"אפריל",   u"מאי",    u"יוני",
                                     u"יולי",  u"אוגוסט", u"ספטמבר", u"אוקטובר", u"נובמבר", u"דצמבר"};

// Columns, blocks and pages are counted from this year. Blocks start at 1951, 1959, 1967, 1975 and
// so on, so the page starts 1975 and 1999, 24 and 48 years later, also start blocks.
constexpr int kFirstPrintedYear = 1951;

// 1951 stands at 1500 and 1958 at 1500 + 7 * 1200 = 9900; 1959 starts again at 1500. A year before
// 1951 would give a negative remainder and fall left of the first column.
float YearColumnX(int year) { return float(1500 + ((year - kFirstPrintedYear) % 8) * 1200); }

void PrintMadadTitle(TiloPrintEngine& e) {
    e.JumpToNextLine();
    e.JumpToNextLine();
    e.sFontName(QStringLiteral("Arial"));
    e.sFontSize(18);
    e.sFontbold(true);
    e.sForeColor(255);
    e.sFontunderline(true);
    e.centerIT(QStringLiteral("מדד המחירים לצרכן לפי בסיס ספטמבר 1951"), 2);
}

// The block's heading; the Y of its first month line.
float PrintMadadBlockHeader(TiloPrintEngine& e, int firstYear) {
    // The font settings are all set again here because the title or the previous block's months
    // may have left others. All eight years get a heading, even those past the last year printed.
    e.sFontName(QStringLiteral("Arial"));
    e.sFontSize(14);
    e.sFontbold(true);
    e.sFontunderline(true);
    e.sForeColor(0x008000);
    for (int k = 0; k < 8; ++k) {
        e.sCurrentX(YearColumnX(firstYear + k));
        // The eight headings share one line, so the last one alone is printed with 2, as the month
        // lines below are, to move down.
        e.printText(QString::number(firstYear + k), k == 7 ? 2 : 1);
    }
    const float top = e.gCurrentY() + 100;
    e.sFontSize(8);
    e.sFontbold(false);
    e.sForeColor(0);
    e.sFontunderline(false);
    e.sCurrentY(top);
    for (int m = 1; m <= 12; ++m) {
        e.sCurrentX(700);
        e.printText(MonthName(m), 2);
    }
    return top;
}

} // namespace

QString MadadBoxText(double value) { return value > 0 ? Format(value, QStringLiteral("##0.#0")) : QString(); }

// "1,234.5" keeps "1234.5" before it is formatted. A text without a digit is not treated as empty:
// it becomes the formatted value 0.
QString CleanMadadText(const QString& text) {
    if (text.isEmpty()) return text;
    QString kept;
    for (const QChar c : text)
        if ((c >= QChar('0') && c <= QChar('9')) || c == QChar('.')) kept += c;
    return Format(Val(kept), QStringLiteral("##0.#0"));
}

void PrintMadadTable() {
    OpenMadadTable();
    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.tfCenterPages(true);
    float top = 0;
    // Record n holds the year n + 1949, so record 2 is 1951, the first year printed.
    for (std::int32_t n = 2; n <= gMadadCount; ++n) {
        const int year = int(n) + 1949;
        if (year > gMaxShana2) break;
        if (year == 1951 || year == 1975 || year == 1999) {
            if (year != 1951) e.printPage();
            PrintMadadTitle(e);
        }
        // The heading is drawn at a block's first year, and top then serves the seven years after
        // it as well.
        if ((year - kFirstPrintedYear) % 8 == 0) {
            e.JumpToNextLine();
            top = PrintMadadBlockHeader(e, year);
        }
        RecMadad rec{};
        ReadMadadYear(year, rec);
        // Each year's column goes back up to the block's first month line, so its values stand
        // level with the month names.
        e.sCurrentY(top);
        for (int m = 0; m < 12; ++m) {
            e.sCurrentX(YearColumnX(year));
            e.printText(Format(rec.month[m], QStringLiteral("##0.#0")), 2);
        }
    }
    e.printLastPage();
}

// Builds the controls, then opens the table and selects the current year, which shows its values
// through cboShana_Click. The table must be open before that selection.
frmMadad::frmMadad(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMadad"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("קליטה והדפסת מדדים לפי בסיס ספטמבר 1951"));
    setFixedSize(TwipsToPixels(7500), TwipsToPixels(5640));

    cboShana = new QComboBox(this);
    cboShana->setObjectName(QStringLiteral("cboShana"));
    auto* grid = new QGridLayout;
    // The arrays are indexed by month number. Box 0 exists only to keep that numbering, is hidden
    // and stays out of the grid.
    for (int i = 0; i <= 12; ++i) {
        txtMadad[i] = new QLineEdit(this);
        txtMadad[i]->setObjectName(QStringLiteral("txtMadad%1").arg(i));
        SetTextAlign(txtMadad[i], TextAlign::Right);
        txtMadad[i]->installEventFilter(this);
        lblMonth[i] = new QLabel(i > 0 ? QString::fromUtf16(kMonths[i - 1]) : QString(), this);
        lblMonth[i]->setObjectName(QStringLiteral("lblMonth%1").arg(i));
        if (i == 0) {
            txtMadad[i]->hide();
            lblMonth[i]->hide();
            continue;
        }
        // Months 1 to 6 in the right column, 7 to 12 in the left one.
        const int row = (i - 1) % 6, col = i <= 6 ? 0 : 2;
        grid->addWidget(lblMonth[i], row, col);
        grid->addWidget(txtMadad[i], row, col + 1);
        connect(txtMadad[i], &QLineEdit::textEdited, this, [this] {
            if (!loaded_) return;
            changed_ = true;
            cmdShmor->setEnabled(true);
        });
    }
    cmdShmor = new QPushButton(QStringLiteral("שמירה"), this);
    cmdShmor->setObjectName(QStringLiteral("cmdShmor"));
    cmdShmor->setStyleSheet(QStringLiteral("background-color: rgb(0, 160, 0); color: white;"));
    cmdPrint = new QPushButton(QStringLiteral("הדפסת המדדים"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setStyleSheet(QStringLiteral("background-color: rgb(200, 0, 0); color: white;"));
    cmdWWW = new QPushButton(this);
    cmdWWW->setObjectName(QStringLiteral("cmdWWW"));
    cmdWWW->setText(QStringLiteral("הצג את טבלת המדדים של אתר הלשכה המכזית לסטטיסטיקה\n"
                                   "לצורך העתק/הדבק (נדרש כמובן חיבור לאינטרנט)"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("שנה:"), this));
    top->addWidget(cboShana);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdShmor);
    buttons->addWidget(cmdPrint);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(cmdWWW);

    connect(cmdShmor, &QPushButton::clicked, this, [this] { cmdShmor_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdWWW, &QPushButton::clicked, this, [this] { cmdWWW_Click(); });

    // The load.
    PlaceAssetForm(this);
    changed_ = false;
    cmdShmor->setEnabled(false);
    loaded_ = false;
    OpenMadadTable();
    const int thisYear = ProgramToday().year();
    for (int y = thisYear - 3; y <= thisYear; ++y) cboShana->addItem(QString::number(y));
    // Connected after the list is filled, since the first item added to an empty combo box becomes
    // current and would already raise the signal. Selecting the last of the four years then moves
    // the index from 0 to 3 and raises it once.
    connect(cboShana, &QComboBox::currentIndexChanged, this, &frmMadad::cboShana_Click);
    cboShana->setCurrentIndex(cboShana->count() - 1);
    loaded_ = true;
}

frmMadad* frmMadad::Open() {
    auto* w = new frmMadad;
    ShellShowChildWindow(w);
    return w;
}

// The save has to come before year_ moves on, because save writes under year_. Answering no drops
// the edits when ShowMadadYear refills the boxes.
void frmMadad::cboShana_Click(int index) {
    if (index < 0 || index == shownIndex_) return;
    if (changed_ && shownIndex_ >= 0) {
        // The edits of the year shown are saved or dropped before another year shows.
        AskYesNo(QStringLiteral("האם לשמור את המדדים שהקלדת לשנת ") + QString::number(year_) + QChar(0x200E) +
                     QStringLiteral("?"),
                 QString(), 0);
        if (gMsgAnswer == kMsgYes) save(true);
        changed_ = false;
        cmdShmor->setEnabled(false);
    }
    shownIndex_ = index;
    year_ = int(Val(cboShana->itemText(index)));
    ShowMadadYear();
}

void frmMadad::ShowMadadYear() {
    // Put back as it was and not set to true, because the first call comes from the constructor,
    // where loaded_ is still false.
    const bool wasLoaded = loaded_;
    loaded_ = false;
    RecMadad rec{};
    ReadMadadYear(year_, rec);
    gRecMadad = rec;
    for (int i = 1; i <= 12; ++i) txtMadad[i]->setText(MadadBoxText(rec.month[i - 1]));
    loaded_ = wasLoaded;
}

// The record is read first so that only its months are replaced. An empty box is stored as 0,
// which MadadBoxText shows as empty again.
void frmMadad::save(bool withMessage) {
    RecMadad rec{};
    ReadMadadYear(year_, rec);
    for (int i = 1; i <= 12; ++i) rec.month[i - 1] = Val(txtMadad[i]->text());
    WriteMadadYear(year_, rec);
    gRecMadad = rec;
    changed_ = false;
    cmdShmor->setEnabled(false);
    if (withMessage) ShowMessage(QStringLiteral("המדדים נשמרו"), QString(), true);
}

void frmMadad::cmdShmor_Click() { save(true); }

void frmMadad::cmdPrint_Click() {
    gCallerFormName.clear();
    // close() runs closeEvent at once, so edits are in the table before it is printed. The window
    // object itself is deleted later, from the event loop.
    close();
    PrintMadadTable();
}

void frmMadad::cmdWWW_Click() { OpenWebPage(MadadPageAddress()); }

// Cleans a month's box when the focus leaves it, and hands F1 and F10 pressed in a box to the
// window's own key handler, which ends their way there.
bool frmMadad::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut && loaded_) {
        for (int i = 1; i <= 12; ++i) {
            if (watched != txtMadad[i] || txtMadad[i]->text().isEmpty()) continue;
            const QString clean = CleanMadadText(txtMadad[i]->text());
            if (clean != txtMadad[i]->text()) txtMadad[i]->setText(clean);
        }
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = VbKeyCode(static_cast<QKeyEvent*>(e));
        if (key == kKeyF1 || key == kKeyF10) {
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmMadad::keyPressEvent(QKeyEvent* e) {
    if (!AssetWindowKey(this, VbKeyCode(e))) QWidget::keyPressEvent(e);
}

// closed_ keeps a second close event from saving and returning to the menu again. Pending edits
// are saved here without a question, unlike on a change of year.
void frmMadad::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        closed_ = true;
        // A box still being typed in is taken as leaving it would take it.
        for (int i = 1; i <= 12; ++i)
            if (txtMadad[i]->hasFocus() && !txtMadad[i]->text().isEmpty())
                txtMadad[i]->setText(CleanMadadText(txtMadad[i]->text()));
        if (changed_) save(true);
        ShellBackToMainMenu();
    }
    e->accept();
}

} // namespace kem
