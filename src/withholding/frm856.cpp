/*
 * Takes the twelve monthly lines of form 102 in a grid, writes the form 856 file from them and
 * from the year's sums, and prints a covering letter with the file's records. load() opens the
 * data files and fills sums_, the grid and the print columns. cmdOK_Click then runs the checks,
 * stores the grid, builds and writes the file, reads it back and hands its lines to
 * printLetterAndRecords. The sender panel lies over the grid, and saving it runs cmdOK_Click. The
 * business details and the sender are shared records, gRecHkm and gRecFirma856, which the checks
 * and the printing both read.
 */
#include "withholding/frm856.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmHKM.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/WrittenFile.h"
#include "platform/cp1255.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/hkm.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/referencetables.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"
#include "vat/globals.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar Q(u'"');

// The answer overwrites the shared gMsgAnswer, so code that still needs an earlier answer has to
// take it before calling this.
void Tell(const QString& text, MsgIcon icon = MsgIcon::None) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    r.icon = icon;
    gMsgAnswer = ShowMsgBox(r);
}

// Ties a caption and a text box to a stretch of bytes in RecFirma856, so that one loop can label,
// load or save all ten. Offset and width are in bytes and must follow the record's layout. The
// rows are in screen order, not record order: the postcode at 218 comes before the telephone at
// 85.
struct SenderField {
    const char* caption;
    int offset;
    int width;
};
// Txt(0)..Txt(9) and their fields of RecFirma856.
const SenderField kSender[10] = {
    {"שם השולח", 0, 30},  {"רחוב", 30, 20},  {"מספר", 50, 10},      {"עיר", 60, 20},
    {"מיקוד", 218, 7},    {"טלפון", 85, 11}, {"נייד", 96, 11},      {"פקס", 107, 11},
    {"דואר אלק'", 118, 50}, {"שם ומספר טלפון של איש הקשר", 168, 50},
};

// Returns the field at its full width, with the padding spaces still on it; ShowSenderPanel trims
// it for the text box.
QString SenderText(int i) {
    const char* base = reinterpret_cast<const char*>(&gRecFirma856) + kSender[i].offset;
    return FromCp1255(QByteArrayView(base, kSender[i].width));
}

// Fills the whole width of the field, so nothing of a longer earlier value is left behind: a town
// of 5 letters becomes 5 bytes and 15 spaces. Text longer than the field is cut, which keeps the
// neighbouring fields intact.
void SetSenderText(int i, const QString& text) {
    char* base = reinterpret_cast<char*>(&gRecFirma856) + kSender[i].offset;
    const QByteArray b = ToCp1255(text);
    const int n = std::min(int(b.size()), kSender[i].width);
    std::memcpy(base, b.constData(), std::size_t(n));
    std::memset(base + n, ' ', std::size_t(kSender[i].width - n));
}


} // namespace

// True means the caller must return at once: the window has been closed and the business details
// window opened in its place. It looks at gRecHkm as it stands, so the caller reads the record
// first.
bool StopWithoutTaxOffice(QWidget* window) {
    if (gRecHkm.Pshooma != 0) return false;
    Tell(QStringLiteral("לא קבעת פקיד שומה לתיק הנוכחי") + kCrLf +
         QStringLiteral("יש להגדיר בעדכון פרטי התיק שבהגדרות רב שנתיות"));
    window->close();
    frmHKM::ShowHKM();
    return true;
}

frm856::frm856(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm856"));
    // Show856 creates the window with new and without a parent; this attribute is what frees it
    // when it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("הפקת טופס 856 ממוכן למס הכנסה"));
    // build() has to come first, since load() writes into the grid created there.
    build();
    load();
}

frm856::~frm856() = default;

frm856* frm856::Show856() {
    auto* w = new frm856;
    ShellShowChildWindow(w);
    return w;
}

void frm856::build() {
    auto* top = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("קליטת טופס 102 קבלני משנה כפי שדווח למס הכנסה"), this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: blue"));
    top->addWidget(title);
    Vs102 = new VsGrid(this);
    Vs102->setObjectName(QStringLiteral("Vs102"));
    Vs102->setCols(5);
    // Two heading rows and twelve months: month m stands on row m + 1, January on row 2 and
    // December on row 13. load() and gridYear() count on this.
    Vs102->setRows(14);
    Vs102->setFixedRows(2);
    Vs102->setFixedCols(1);
    const char* const head0[5] = {"", "מספר", "תשלומים ", "סה\"כ מס הכנסה", "מע\"מ ששולם"};
    const char* const head1[5] = {"", "המקבלים", "ששולמו", "שנוכה", "למס הכנסה"};
    const int widths[5] = {1395, 795, 1395, 1395, 1395};
    for (int c = 0; c < 5; ++c) {
        Vs102->setTextMatrix(0, c, QString::fromUtf8(head0[c]));
        Vs102->setTextMatrix(1, c, QString::fromUtf8(head1[c]));
        Vs102->setColWidth(c, widths[c]);
        Vs102->setColAlignment(c, CellAlign::RightCenter);
        if (c >= 2) Vs102->setColFormat(c, QStringLiteral("#,###"));
    }
    const char* const pairs[6] = {"ינואר-פברואר", "מרץ-אפריל", "מאי-יוני", "יולי-אוגוסט", "ספטמבר-אוקטובר", "נובמבר-דצמבר"};
    // Each pair's name goes on the row of its second month: i = 0 gives row 3, February, and i = 5
    // gives row 13, December. The rows between stay without a name unless load() finds monthly
    // reporting.
    for (int i = 0; i < 6; ++i) Vs102->setTextMatrix(3 + 2 * i, 0, QString::fromUtf8(pairs[i]));
    Vs102->setEditable(GridEditable::KeyboardMouse);
    Vs102->setMinimumHeight(TwipsToPixels(14 * 300));
    top->addWidget(Vs102);
    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("המשך"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdIdkunSender = new QPushButton(QStringLiteral("עדכון פרטי השולח במכתב לוואי"), this);
    cmdIdkunSender->setObjectName(QStringLiteral("cmdIdkunSender"));
    buttons->addWidget(cmdOK);
    buttons->addStretch();
    buttons->addWidget(cmdIdkunSender);
    top->addLayout(buttons);

    Fra1 = new QGroupBox(QStringLiteral("עדכון פרטי השולח במכתב לוואי"), this);
    Fra1->setObjectName(QStringLiteral("Fra1"));
    Fra1->setAutoFillBackground(true); // it covers the grid and the buttons
    auto* g = new QGridLayout(Fra1);
    for (int i = 0; i < 10; ++i) {
        auto* l = new QLabel(QString::fromUtf8(kSender[i].caption), Fra1);
        l->setObjectName(QStringLiteral("Lbl(%1)").arg(i));
        Txt[i] = new QLineEdit(Fra1);
        Txt[i]->setObjectName(QStringLiteral("Txt(%1)").arg(i));
        Txt[i]->setMaxLength(30);
        SetTextAlign(Txt[i], TextAlign::Right);
        g->addWidget(l, i, 0);
        g->addWidget(Txt[i], i, 1);
    }
    cmdShmor = new QPushButton(QStringLiteral("שמור וחזור לקליטת טופס 102 "), Fra1);
    cmdShmor->setObjectName(QStringLiteral("cmdShmor"));
    g->addWidget(cmdShmor, 10, 0, 1, 2);
    // The panel is in no layout, so it takes no room in the window; ShowSenderPanel gives it its
    // place and size.
    Fra1->hide();
    setFixedSize(TwipsToPixels(8820), TwipsToPixels(5655));

    installEventFilter(this);
    for (QLineEdit* t : Txt) t->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frm856::cmdOK_Click);
    connect(cmdIdkunSender, &QPushButton::clicked, this, &frm856::cmdIdkunSender_Click);
    connect(cmdShmor, &QPushButton::clicked, this, &frm856::cmdShmor_Click);
    // The limit is set anew before each edit because it depends on the column: 6 characters for
    // the number of recipients, the width that number has in record 80, and 11 for the amounts.
    connect(Vs102, &VsGrid::BeforeEdit, this, [this](int, int col, bool&) { Vs102->setEditMaxLength(col == 1 ? 6 : 11); });
    connect(Vs102, &VsGrid::KeyPressEdit, this, [](int, int, int& key) {
        if (key != kKeyReturn) return;
        // Clearing the key keeps Enter from the cell editor, and a Tab is sent in its place.
        key = 0;
        SendKeysShell(QStringLiteral("{TAB}"), false);
    });
}

// Makes Enter, on the main keys or the number pad, move to the next field, and returns true so
// that the key goes no further. The window itself is watched as well as the text boxes because Qt
// passes a key that a child leaves unhandled up to its parent. Enter during the editing of a grid
// cell is handled by KeyPressEdit instead.
bool frm856::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && (watched == this || qobject_cast<QLineEdit*>(watched))) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            FocusNextField(static_cast<QWidget*>(watched));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frm856::load() {
    PlaceFormCentred(this);
    OpenFileKlt();
    OpenFileLkh();
    OpenFileMam();
    const bool bimonthly = DeductionsBimonthly();
    sums_ = PrepareForm856Sums(bimonthly);
    // Without data the window still opens and the grid can be filled; cmdOK_Click is where the
    // lack of data stops the run.
    gResultOk = sums_.dataFound;
    // Monthly reporting puts a month's name on each of the twelve rows, replacing the pair names
    // from build().
    if (!bimonthly)
        for (int m = 1; m <= 12; ++m) Vs102->setTextMatrix(m + 1, 0, MonthName(m));
    const Form102Year year = ReadForm102();
    for (int m = 1; m <= 12; ++m) {
        const Form102Month& f = year[std::size_t(m)];
        Vs102->setTextMatrix(m + 1, 1, QString::number(f.recipients));
        Vs102->setTextMatrix(m + 1, 2, QString::number(f.payments));
        Vs102->setTextMatrix(m + 1, 3, QString::number(f.tax));
        Vs102->setTextMatrix(m + 1, 4, QString::number(f.vat));
        // A month with payments but no recipients gets its number from the sums: 5000 paid and 0
        // recipients becomes 7 when monthSuppliers holds 7. A number above zero is left alone. The
        // filled-in number stands only in the grid until cmdOK_Click stores it; the warning below
        // still works on the form as it was read.
        if (Vs102->ValueMatrix(m + 1, 2) > 0 && Vs102->ValueMatrix(m + 1, 1) == 0)
            Vs102->setTextMatrix(m + 1, 1, QString::number(sums_.monthSuppliers[std::size_t(m)]));
    }
    const QString warning = UnreportedMonthsMessage(sums_, year);
    if (!warning.isEmpty()) {
        MsgBoxRequest r;
        r.text = warning;
        ShowMsgBox(r);
    }
    OpenFileFirma856();
    const float widths60[13] = {560, 1000, 560, 1000, 1000, 1000, 1100, 1100, 1200, 1600, 1300, 1000, 560};
    for (int i = 0; i < 13; ++i) {
        Rec60ColWidth[i] = widths60[i];
        // Each column starts 50 after the end of the one before: 500, then 500 + 560 + 50 = 1110,
        // then 1110 + 1000 + 50 = 2160. Changing one width therefore moves all the columns after
        // it.
        Rec60ColX[i] = i == 0 ? 500 : Rec60ColX[i - 1] + Rec60ColWidth[i - 1] + 50;
    }
    const float widths70[6] = {1100, 1500, 1500, 1500, 1500, 1500};
    for (int i = 0; i < 6; ++i) {
        Rec7080ColWidth[i] = widths70[i];
        // Records 70 and 80 share these columns, 70 using all six and 80 the first five. The first
        // two start at 850.5 and 850.5 + 1100 + 50 = 2000.5.
        Rec7080ColX[i] = i == 0 ? 850.5f : Rec7080ColX[i - 1] + Rec7080ColWidth[i - 1] + 50;
    }
}

// Reads the grid back as numbers, with the month as the index; element 0 stays zero. The braces
// fill the members of Form102Month in the order of their declaration, so that order and the order
// of the grid columns must stay the same.
Form102Year frm856::gridYear() const {
    Form102Year y{};
    for (int m = 1; m <= 12; ++m)
        y[std::size_t(m)] = {Form102Value(Vs102->TextMatrix(m + 1, 1)), Form102Value(Vs102->TextMatrix(m + 1, 2)),
                             Form102Value(Vs102->TextMatrix(m + 1, 3)), Form102Value(Vs102->TextMatrix(m + 1, 4))};
    return y;
}

// isVisibleTo answers for the panel alone: it is true for a shown panel even while the window
// itself is not on the screen, where isVisible would say false.
bool frm856::senderPanelShown() const { return Fra1->isVisibleTo(this); }

// Fits the panel to the window's present size and raises it over the grid and the buttons, which
// are its siblings. The text boxes are filled from gRecFirma856 at each showing, so they start
// from the record and not from what was last typed.
void frm856::ShowSenderPanel() {
    Fra1->setGeometry(TwipsToPixels(50), TwipsToPixels(10), width() - TwipsToPixels(100), height() - TwipsToPixels(60));
    Fra1->show();
    Fra1->raise();
    for (int i = 0; i < 10; ++i) Txt[i]->setText(SenderText(i).trimmed());
    Txt[0]->setFocus();
    SetKeyboardHebrew();
}

void frm856::cmdIdkunSender_Click() { ShowSenderPanel(); }

void frm856::cmdShmor_Click() {
    // Name, street, house number, town and contact must be filled; postcode, telephones, fax and
    // e-mail may stay empty. On a missing one the panel stays open with the typed text, and
    // nothing is saved.
    for (int i : {0, 1, 2, 3, 9}) {
        if (Txt[i]->text().trimmed().isEmpty()) {
            Tell(QStringLiteral("חובה למלא את שם השולח,כתובת,ישוב ופרטי איש הקשר"));
            return;
        }
    }
    // SetSenderText fills gRecFirma856, the record as read again here.
    UpdateRecord(gFirma856File, 1, gRecFirma856, [this](auto&) {
        for (int i = 0; i < 10; ++i) SetSenderText(i, Txt[i]->text().trimmed());
    });
    gFirma856Filled = true;
    Fra1->hide();
    // Goes straight on to producing the file, whether the panel was opened by its button or by
    // cmdOK_Click for missing details.
    cmdOK_Click();
}

// Runs from the grid to the printed records. Each check that fails returns before anything is
// stored or written, so the order matters: the data, the tax office, the identity numbers and the
// sender's details all come before StoreForm102.
void frm856::cmdOK_Click() {
    // A cell still being edited has its text only in the editor; closing it first brings that text
    // into the grid for gridYear().
    if (Vs102->IsEditing()) Vs102->FinishEditing();
    if (!sums_.dataFound) {
        Tell(QStringLiteral("לא נמצאו נתונים של ניכויים לקבלני משנה"));
        return;
    }
    // Read again because the record is shared and the checks, the letter and the page headers all
    // use it; StopWithoutTaxOffice needs it first.
    gHkmFile.read(1, gRecHkm);
    if (StopWithoutTaxOffice(this)) return;
    QString deductions = gRecHkm.TikNikoiim.trimmed();
    // Zero means the number passed. The check gets a trimmed copy, so gRecHkm keeps its padded
    // field. A failure also sets the shared gCancelAction, which the other exits here leave as it
    // was.
    if (CheckIdNumber(deductions, QStringLiteral("מספר תיק ניכויים של התיק במערכת"), 1) != 0) {
        gCancelAction = true;
        return;
    }
    // One further number is required, depending on the kind of business: a partnership is checked
    // by its VAT number and not by its income tax file, and any other business the other way
    // round.
    if (IsPartnership()) {
        QString dealer = gRecHkm.OsekMorshe.trimmed();
        if (CheckIdNumber(dealer, QStringLiteral("מספר תיק מע") + Q + QStringLiteral("מ של התיק במערכת"), 1) != 0) {
            gCancelAction = true;
            return;
        }
    } else {
        QString file = gRecHkm.TikMasHachnasa.trimmed();
        if (CheckIdNumber(file, QStringLiteral("מספר תיק מס הכנסה של התיק במערכת"), 1) != 0) {
            gCancelAction = true;
            return;
        }
    }
    // A saved sender with its required details, every time.
    if (!SenderDetailsComplete()) {
        Tell(QStringLiteral("יש צורך בעדכון פרטי השולח טופס 856 למס הכנסה") + kCrLf +
             QStringLiteral("לאחר מילוי הפרטים תהיה רשאי להמשיך בהפקת טופס 856 ממוכן"));
        // Nothing waits here for the panel. Saving it calls cmdOK_Click again, and the checks
        // start over from the top.
        ShowSenderPanel();
        return;
    }
    const Form102Year year = gridYear();
    // Stored before the file is built, so the typed figures are kept even when the building or the
    // writing fails. The same year then goes into the file, and the two agree.
    StoreForm102(year);

    const Form856File file = BuildForm856File(sums_, year, DeductionsBimonthly());
    // A problem text means there is no file to write; the run ends with the form 102 figures
    // stored and nothing printed.
    if (!file.problem.isEmpty()) {
        Tell(file.problem);
        return;
    }
    // Declared outside the try because the read-back further down needs it to find the bytes of
    // this very run.
    WrittenFile written;
    try {
        written = WriteForm856File(file);
    } catch (const FileError& e) {
        Tell(QStringLiteral("אירעה שגיאה #") + QString::number(e.number()) + kCrLf + FileErrorDescription(e.number()) +
                 kCrLf + QStringLiteral("קובץ טופס 856 לא נוצר"),
             MsgIcon::Critical);
        return;
    }
    MsgBoxRequest r;
    QString folder = TikFolder();
    folder.chop(1);
    r.text = QStringLiteral("בספרית ") + folder + kCrLf + QStringLiteral("נוצר קובץ בשם ") + file.fileName;
    ShowMsgBox(r);
    // The records printed are those of the file as it was written; a file
    // put under its name since is none of this run's.
    const std::optional<QByteArray> bytes = ReadBackWrittenBytes(written);
    if (!bytes) {
        // errno is taken before any other call, since the calls that build the message may change
        // it. When ReadBackRefusalNote has nothing to say, the general description of that error
        // is shown. The file has been written by now; only the printing is given up.
        const int error = errno;
        const QString note = ReadBackRefusalNote(file.path, error);
        Tell(QStringLiteral("לא ניתן לקרוא את קובץ טופס 856") +
                 (note.isEmpty() ? kCrLf + FileErrorDescription(FileErrorFromErrno(error)) : note) + kCrLf +
                 QStringLiteral("נא הפק את הקובץ שוב"),
             MsgIcon::Critical);
        return;
    }
    printLetterAndRecords(file, Cp1255Lines(*bytes));
}

// ---- The letter and the records ------------------------------------------------------

void frm856::PrintForm856PageHeader() {
    TiloPrintEngine& e = ReportEngine();
    e.sFontSize(11);
    e.sFontunderline(true);
    e.centerIT(QStringLiteral("דין וחשבון על ניכוי במקור מתשלומים שאינם משכורת או שכ") + Q +
                   QStringLiteral("ע לשנת המס ") + gShnatMas,
               2);
    e.JumpToNextLine();
    e.centerIT(QStringLiteral("טופס 856"), 2);
    e.sFontunderline(false);
    e.JumpToNextLine();
    e.sCurrentX(850.5f);
    e.printText(QStringLiteral("שם הלשכה: ____________________    שם העובד האחראי: ____________________"), 2);
    e.JumpToNextLine();
    e.centerIT(QStringLiteral("שם המשלם: ") + gRecHkm.ShamHevra.trimmed(), 2);
    e.centerIT(QStringLiteral("מס' תיק הניכויים: ") + gRecHkm.TikNikoiim.str() + QString(17, QChar(' ')) +
                   QStringLiteral("האם קיים דו'ח ידני?  לא"),
               2);
    e.JumpToNextLine();
}

// Opens a page of records 60, both the first and each one after a page break. The thirteen columns
// reach 13520 + 560 = 14080, hence the landscape page.
void frm856::PrintRec60Headings() {
    TiloPrintEngine& e = ReportEngine();
    e.stPrinterLandscape(true);
    PrintForm856PageHeader();
    e.centerIT(QStringLiteral("מבנה תדפיס רשומה 60"), 2);
    e.JumpToNextLine();
    e.sFontSize(8);
    const QString line1[13] = {QStringLiteral("סוג"), QStringLiteral("עיסוק"), QStringLiteral("אחוז"),
                               QStringLiteral("יתרות לזכות"), QStringLiteral("מע") + Q + QStringLiteral("מ"),
                               QStringLiteral("מס"), QStringLiteral("סה") + Q + QStringLiteral("כ"),
                               QStringLiteral("עיר/"), QStringLiteral("רחוב/"), QStringLiteral("שם משפחה"),
                               QStringLiteral("מס'"), QStringLiteral("מס' תיק/"), QStringLiteral("מעמד")};
    const QString line2[13] = {QStringLiteral("ניכוי"), QStringLiteral("המקבל"), QStringLiteral("ניכוי"),
                               QStringLiteral("המקבל"), QStringLiteral("שהועבר"), QStringLiteral("שנוכה"),
                               QStringLiteral("תשלומים"), QStringLiteral("ישוב"), QStringLiteral("מס' הבית"),
                               QStringLiteral("שם פרטי"), QStringLiteral("ספק"), QStringLiteral("מס' זיהוי"),
                               QStringLiteral("המשלם")};
    for (const QString* line : {line1, line2})
        for (int c = 0; c < 13; ++c) {
            e.sCurrentX(Rec60ColX[c]);
            // The last cell passes 2 to end the line; the cells before it pass 1 to stay on it.
            e.printText(line[c], c == 12 ? 2 : 1);
        }
    e.sCurrentY(e.gCurrentY() + 60);
    for (int c = 0; c < 13; ++c) {
        std::int32_t entr = c == 12 ? 2 : 1, kind = 0;
        // The rule under a heading stops 300 short of the column's end, which keeps neighbouring
        // rules apart: the first runs from 500 to 760.
        e.fxPrintingChars(Rec60ColX[c], Rec60ColX[c] + Rec60ColWidth[c] - 300, 175, 0, entr, kind);
    }
}

// Prints the covering letter, a page of the payer's details, the records 60 in landscape, and one
// portrait section each for records 70 and 80. Records 60 and 80 are cut from the lines read back,
// while the figures of record 70 come from the totals in file. It relies on load() for the column
// positions and on cmdOK_Click for a fresh gRecHkm.
void frm856::printLetterAndRecords(const Form856File& file, const QStringList& lines) {
    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.tfCenterPages(true);
    e.stPrinterPortrait(true);
    e.sFontName(QStringLiteral("arial"));
    e.sFontSize(11);
    const auto at = [&](float x, const QString& text, std::int32_t entr) {
        e.sCurrentX(x);
        e.printText(text, entr);
    };
    const auto blank = [&] { e.JumpToNextLine(); };
    const RecFirma856& s = gRecFirma856;

    // The covering letter, page 1.
    for (const char* line : {"לכבוד", "נציבות מס הכנסה", "מוקד הניכויים", "ת.ד. 2648"})
        at(850.5f, QString::fromUtf8(line), 2);
    e.sFontunderline(true);
    at(850.5f, QStringLiteral("ירושלים 91026"), 1);
    e.sFontunderline(false);
    e.JumpToNextLine();
    blank();
    blank();
    e.sFontSize(14);
    e.sFontbold(true);
    e.sFontunderline(true);
    e.centerIT(QStringLiteral("מכתב לואי"), 2);
    blank();
    blank();
    e.sFontSize(11);
    e.sFontbold(false);
    e.centerIT(QStringLiteral("דיווח ממוכן - ניכוי במקור מתשלומים שאינם משכורת"), 1);
    // The subject is centred first and its label then set in front of it, so the line has to stay
    // open; that is why the call above passes 1.
    e.PrintTextBeforeLasttextprinted(QStringLiteral("arial"), 11, false, false, false, 0, QStringLiteral("הנדון:"), 2);
    e.sFontunderline(true);
    e.centerIT(QStringLiteral("או שכר עבודה לשנת מס ") + gShnatMas + QStringLiteral(" - ") + QStringLiteral("טופס 0856"), 2);
    e.sFontunderline(false);
    blank();
    at(850.5f, QStringLiteral("1.  מצורף בזה דו") + Q + QStringLiteral("ח כדלהלן:"), 2);
    blank();
    at(850.5f, QStringLiteral("א)    דיסקט - שם הקובץ ") + file.fileName, 2);
    blank();
    at(850.5f, QStringLiteral("ב)    תדפיס של רשומות 60 70 ו - 80"), 2);
    blank();
    at(850.5f, QStringLiteral("2.  שם השולח:"), 1);
    // Measured from where the label just printed ends, so this must follow that print. The values
    // on the lines below reuse it and stand under one another; the fax number takes its place from
    // the end of its own label.
    const float valueX = e.gCurrentX() + 300;
    at(valueX, s.name.trimmed(), 2);
    blank();
    at(850.5f, QStringLiteral("     כתובת:"), 1);
    at(valueX, s.street.trimmed() + QStringLiteral(" ") + s.house.trimmed(), 2);
    blank();
    at(850.5f, QStringLiteral("     ישוב:"), 1);
    at(valueX, s.town.trimmed(), 2);
    blank();
    at(850.5f, QStringLiteral("     מיקוד:"), 1);
    at(valueX, s.text218.trimmed() + QStringLiteral("   ") + QStringLiteral("טלפון: ") + s.phone.str() + QStringLiteral(" ") +
                   QStringLiteral("נייד: ") + s.mobile.str(),
       2);
    blank();
    at(850.5f, QStringLiteral("     מספר פקס:"), 1);
    at(e.gCurrentX() + 200, s.fax.trimmed() + QStringLiteral("   ") + QStringLiteral("E-mail: ") + s.email.str(), 2);
    blank();
    at(850.5f, QStringLiteral("     שם ומספר טלפון של איש הקשר לצורך בירורים: "), 2);
    at(valueX, s.contact.str(), 2);
    blank();
    e.printPage();

    // Page 2.
    e.stPrinterPortrait(true);
    e.sFontbold(false);
    const RecHkm& h = gRecHkm;
    at(850.5f, QStringLiteral("3."), 1);
    const float labelX = e.gCurrentX() + 150;
    at(labelX, QStringLiteral("שם המשלם (המנכה):"), 1);
    // The value column of this page, again measured after a printed label. The income tax file
    // number below has a longer label and is placed by the end of that label instead.
    const float valueX2 = e.gCurrentX() + 200;
    at(valueX2, h.ShamHevra.trimmed(), 2);
    blank();
    const auto pair = [&](const QString& label, const QString& value) {
        at(labelX, label, 1);
        at(valueX2, value, 2);
        blank();
    };
    pair(QStringLiteral("מס' תיק הניכויים:"), h.TikNikoiim.trimmed());
    pair(QStringLiteral("כתובת:"), h.Street.trimmed() + QStringLiteral(" ") + h.MisparBait.trimmed());
    pair(QStringLiteral("ישוב:"), h.Town.trimmed());
    // The postcode the business details window edits.
    pair(QStringLiteral("מיקוד:"), h.Mikood.isBlank() ? h.Mikood5.trimmed() : h.Mikood.trimmed());
    pair(QStringLiteral("טלפון:"), h.Tel1.trimmed());
    pair(QStringLiteral("פקס:"), h.Fax.trimmed());
    at(labelX, QStringLiteral("מס' התיק במס הכנסה:"), 1);
    at(e.gCurrentX() + 100, h.TikMasHachnasa.trimmed(), 2);
    blank();
    at(labelX, QStringLiteral("משרד השומה בו מתנהל תיק זה והחוליה:"), 2);
    const QString office = PshoomaName(h.Pshooma);
    at(valueX2, QStringLiteral("פקיד שומה ") + office + QStringLiteral("  ") + QStringLiteral("חוליה: ") + h.Hoolia.str(), 2);
    for (int i = 0; i < 5; ++i) blank();
    e.sFontSize(8);
    at(labelX + 500, QString(23, QChar('_')) + QString(15, QChar(' ')) + QString(29, QChar('_')), 1);
    e.sFontSize(11);
    at(labelX + 1400, QStringLiteral("שם") + QString(37, QChar(' ')) + QStringLiteral("חתימה וחותמת"), 2);
    e.printPage();

    // The records 60, read back from the file.
    PrintRec60Headings();
    for (const QString& line : lines) {
        // The record type is in the two characters at index 214, so a line needs at least 216
        // characters to have one. Shorter lines and other types are passed over.
        if (line.size() < 216 || line.mid(214, 2) != QLatin1String("60")) continue;
        float reserve = 500;
        NewPageIfNeeded(reserve);
        // After a page break the headings are printed again before the record, so that no page of
        // records 60 starts without them.
        if (e.gtAfterPage()) PrintRec60Headings();
        e.sFontSize(8);
        // Positions count from 1 here, while mid counts from 0: field(213, 2) is mid(212, 2). The
        // cells follow the order of the headings, which runs through the record from its end
        // towards its start.
        const auto field = [&](int pos, int len) { return line.mid(pos - 1, len); };
        QString name = field(41, 22).trimmed();
        std::reverse(name.begin(), name.end());
        const QString cells[12] = {field(213, 2), field(147, 14), field(133, 2), field(125, 8), field(117, 8), field(108, 9),
                                   field(97, 11), field(84, 13),  field(63, 21), name,          field(27, 14), field(18, 9)};
        for (int c = 0; c < 12; ++c) at(Rec60ColX[c], cells[c], 1);
        // This column is not cut from the line: payerKind is one value for the whole file, so it
        // is the same on each row.
        at(Rec60ColX[12] + 100, QString(file.payerKind), 2);
    }
    // When the last record has just filled a page, that page is already out, and printing again
    // would add an empty one.
    if (!e.gtAfterPage()) e.printPage();

    // Record 70.
    e.stPrinterPortrait(true);
    PrintForm856PageHeader();
    e.centerIT(QStringLiteral("מבנה תדפיס רשומה 70"), 2);
    e.JumpToNextLine();
    e.sFontSize(8);
    const QString total = QStringLiteral("סה") + Q + QStringLiteral("כ");
    // Column 4 is left out because its own heading in the next line already begins with this word.
    for (int c : {0, 1, 2, 3, 5}) at(Rec7080ColX[c], total, c == 5 ? 2 : 1);
    const QString line70[6] = {QStringLiteral("מקבלים"), QStringLiteral("רשומות"), QStringLiteral("תשלומים"),
                               QStringLiteral("ניכויים"), total + QStringLiteral(" מע") + Q + QStringLiteral("מ"),
                               QStringLiteral("יתרות")};
    for (int c = 0; c < 6; ++c) at(Rec7080ColX[c], line70[c], c == 5 ? 2 : 1);
    // Draws the rules under the headings of the first columns only, so that record 70 with six and
    // record 80 with five can share it. Like the headings of records 60, each stops 300 before the
    // column's end.
    const auto rules = [&](int columns) {
        e.sCurrentY(e.gCurrentY() + 60);
        for (int c = 0; c < columns; ++c) {
            std::int32_t entr = c == columns - 1 ? 2 : 1, kind = 0;
            e.fxPrintingChars(Rec7080ColX[c], Rec7080ColX[c] + Rec7080ColWidth[c] - 300, 175, 0, entr, kind);
        }
    };
    rules(6);
    e.sCurrentY(e.gCurrentY() + 40);
    // Recipients and records both print rec60Count. The second argument is the width filled with
    // zeros: 37 records print as 000037.
    const QString figures[6] = {PadZeros(qint64(file.rec60Count), 6), PadZeros(qint64(file.rec60Count), 6),
                                PadZeros(qint64(file.paymentsTotal), 12), PadZeros(qint64(file.taxTotal), 10),
                                PadZeros(qint64(file.vatTotal), 9), PadZeros(qint64(file.creditBalanceTotal), 9)};
    for (int c = 0; c < 6; ++c) at(Rec7080ColX[c], figures[c], c == 5 ? 2 : 1);
    e.printPage();

    // Records 80.
    e.stPrinterPortrait(true);
    PrintForm856PageHeader();
    e.centerIT(QStringLiteral("מבנה תדפיס רשומה 80"), 2);
    e.JumpToNextLine();
    e.sFontSize(8);
    const QString head1[5] = {QStringLiteral("חודש"), QStringLiteral("מספר"), QStringLiteral("תשלומים"),
                              total + QStringLiteral(" מס"), QStringLiteral("מע") + Q + QStringLiteral("מ שהועבר")};
    const QString head2[5] = {QStringLiteral("משכורת"), QStringLiteral("מנוכים"), QStringLiteral("ששולמו"),
                              QStringLiteral("הכנסה שנוכה"), QStringLiteral("למס הכנסה")};
    for (const QString* line : {head1, head2})
        for (int c = 0; c < 5; ++c) at(Rec7080ColX[c], line[c], c == 4 ? 2 : 1);
    rules(5);
    for (const QString& line : lines) {
        if (line.size() < 216 || line.mid(214, 2) != QLatin1String("80")) continue;
        // Here the positions count from 0, and the fields follow one another without a gap: 15 + 2
        // = 17, 17 + 6 = 23, 23 + 12 = 35 and 35 + 12 = 47.
        const QString cells[5] = {line.mid(15, 2), line.mid(17, 6), line.mid(23, 12), line.mid(35, 12), line.mid(47, 12)};
        for (int c = 0; c < 5; ++c) at(Rec7080ColX[c], cells[c], c == 4 ? 2 : 1);
    }
    // Closes the whole report, so it has to stay the last call to the engine; the earlier sections
    // end with printPage.
    e.printLastPage();
}

// Any close of the window leads back to the main menu, including the one in StopWithoutTaxOffice,
// which opens the business details after close() has returned.
void frm856::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    ShellBackToMainMenu();
}

} // namespace kem
