/*
 * Provides two linked windows for customer labels: one edits the geometry of the label sheet, the
 * other lists, sorts and prints the customers. Each can lead to the other by setting a flag and
 * closing itself; its unload then runs the menu item of the other window. The geometry window
 * refuses to close while its label counts are invalid and otherwise stores its boxes in gRecKll.
 * The printing window keeps its customers in an unchanging vector, and the grid rows carry indexes
 * into it, so the order on screen becomes the order handed to printing.
 */
#include "settings/frmMadbekot.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"
#include "shared/windowregistry.h"

namespace kem {
namespace {

// The chars argument sets the visible width in average characters; it does not limit how much can
// be typed.
QLineEdit* Box(QWidget* parent, const char* name, int chars = 8) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setFixedWidth(t->fontMetrics().averageCharWidth() * chars);
    InstallEnterMovesNext(t);
    return t;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// F1 the window's help, F10 closes it; true when the key was taken.
bool HelpOrClose(QWidget* w, QKeyEvent* e) {
    // Just the bare keys count here; a combination such as Shift+F1 is left to the base class.
    if (e->modifiers() != Qt::NoModifier) return false;
    if (e->key() == Qt::Key_F1) {
        ShellShowContextHelp(0, false);
        return true;
    }
    if (e->key() == Qt::Key_F10) {
        w->close();
        return true;
    }
    return false;
}

// One way of sorting the customer grid: col is the grid column that the constructor fills, and
// order says whether its cells compare as text or as numbers.
struct SortOption {
    const char16_t* caption;
    int col;
    GridSort order;
};

// The position in this table is also the radio button's id and the option passed to OptMiunClick,
// so entries, buttons and the bounds check there must change together. Column 1 appears twice
// because codes can be compared both ways: as text "10" comes before "9", as numbers 9 comes
// first.
const SortOption kSorts[7] = {
    {u"לפי שם לקוח", 0, GridSort::TextAscending},
    {u"לפי קוד לקוח אלפא נומרי", 1, GridSort::TextAscending},
    {u"לפי קוד לקוח  נומרי", 1, GridSort::NumericAscending},
    {u"לפי מספר לקוח", 2, GridSort::NumericAscending},
    {u"לפי רחוב ומספר", 3, GridSort::TextAscending},
    {u"לפי עיר ומיקוד", 4, GridSort::TextAscending},
    {u"לפי חתך", 5, GridSort::NumericAscending},
};

} // namespace

// ---- Sheet geometry ---------------------------------------------------------------

frmHagdaratMadbekot::frmHagdaratMadbekot(QWidget* parent) : SettingsChildWindow(parent) {
    setObjectName(QStringLiteral("frmHagdaratMadbekot"));
    setWindowTitle(QStringLiteral("הגדרות למדבקות"));
    txtMisparMadbekotPerPage = Box(this, "txtMisparMadbekotPerPage");
    txtMisparMadbekotPerShoora = Box(this, "txtMisparMadbekotPerShoora");
    txtCmFromStartPage = Box(this, "txtCmFromStartPage");
    txtRightMargin = Box(this, "txtRightMargin");
    txtRohavMadbeka = Box(this, "txtRohavMadbeka");
    txtGovaMadbeka = Box(this, "txtGovaMadbeka");
    txtRohavBenMadbekot = Box(this, "txtRohavBenMadbekot");
    txtGovaBenMadbekot = Box(this, "txtGovaBenMadbekot");
    cmdHadpasatMadbekot = Button(this, "cmdHadpasatMadbekot", QStringLiteral("להדפסת מדבקות"));

    auto* g = new QGridLayout(this);
    // The order of the pairs is the order of the rows on the form; row ends one past the last
    // pair, where the button goes.
    const std::pair<const char16_t*, QLineEdit*> lines[] = {
        {u"מספר מדבקות בדף", txtMisparMadbekotPerPage},
        {u"מספר מדבקות בשורה", txtMisparMadbekotPerShoora},
        {u"מרחק מראש הדף לשורת המדבקות הראשונה (ס\"מ)", txtCmFromStartPage},
        {u"מרחק מימין הדף למדבקה הראשונה (ס\"מ)", txtRightMargin},
        {u"רוחב כל מדבקה (ס\"מ)", txtRohavMadbeka},
        {u"גובה כל מדבקה (ס\"מ)", txtGovaMadbeka},
        {u"רווח בין מדבקות סמוכות בשורה (ס\"מ)", txtRohavBenMadbekot},
        {u"רווח בין שורות המדבקות (ס\"מ)", txtGovaBenMadbekot},
    };
    int row = 0;
    for (const auto& [label, box] : lines) {
        g->addWidget(new QLabel(QString::fromUtf16(label), this), row, 0);
        g->addWidget(box, row++, 1, Qt::AlignRight);
    }
    g->addWidget(cmdHadpasatMadbekot, row, 0, 1, 2, Qt::AlignCenter);
    connect(cmdHadpasatMadbekot, &QPushButton::clicked, this, [this] { cmdHadpasatMadbekotClick(); });

    const LabelGeometryBoxes b = ReadLabelGeometry(gRecKll);
    txtMisparMadbekotPerPage->setText(b.perPage);
    txtMisparMadbekotPerShoora->setText(b.perRow);
    txtCmFromStartPage->setText(b.fromTop);
    txtRightMargin->setText(b.rightMargin);
    txtRohavMadbeka->setText(b.width);
    txtGovaMadbeka->setText(b.height);
    txtRohavBenMadbekot->setText(b.gapRow);
    txtGovaBenMadbekot->setText(b.gapColumn);
    adjustSize();
    PlaceFormCentred(this);
}

frmHagdaratMadbekot* frmHagdaratMadbekot::Open() {
    auto* w = new frmHagdaratMadbekot;
    ShellShowChildWindow(w);
    return w;
}

// The values are matched to the fields of LabelGeometryBoxes by position. All are strings, so the
// compiler would not notice two of them swapped.
LabelGeometryBoxes frmHagdaratMadbekot::boxes() const {
    return {txtMisparMadbekotPerPage->text(), txtMisparMadbekotPerShoora->text(), txtCmFromStartPage->text(),
            txtRightMargin->text(),           txtRohavMadbeka->text(),            txtGovaMadbeka->text(),
            txtRohavBenMadbekot->text(),      txtGovaBenMadbekot->text()};
}

// Checks the label counts and keeps the window open when they are refused, with the focus on the
// labels-per-page box.
bool frmHagdaratMadbekot::canClose() {
    if (LabelCountsValid(boxes())) return true;
    // Drops the pending request for the printing window. Otherwise, after a refused click on the
    // print button, correcting the count and closing with F10 would still open printing.
    openPrinting_ = false;
    Beep();
    MsgBoxRequest m;
    m.text = LabelCountsRefusal();
    m.title = ProgramTitle();
    ShowMsgBox(m);
    txtMisparMadbekotPerPage->setFocus();
    return false;
}

void frmHagdaratMadbekot::unload() {
    StoreLabelGeometry(gRecKll, boxes());
    // The shared record has been updated by now, so the new geometry is held in memory even when
    // the file is not open. Reading straight after writing makes the memory copy match what the
    // file holds.
    if (gKllFile.isOpen()) {
        gKllFile.write(1, gRecKll);
        gKllFile.read(1, gRecKll);
    }
    ShellBackToMainMenu();
    // This comes last, so the geometry is stored and the main menu restored before the printing
    // window is asked for.
    if (openPrinting_) RunMenuItem(QStringLiteral("mnuHadpasatMadbekot"));
}

void frmHagdaratMadbekot::cmdHadpasatMadbekotClick() {
    // The flag has to be set before close(), because closing leads to unload, which reads it. If
    // canClose refuses, the flag is cleared again.
    openPrinting_ = true;
    close();
}

void frmHagdaratMadbekot::keyPressEvent(QKeyEvent* e) {
    if (!HelpOrClose(this, e)) SettingsChildWindow::keyPressEvent(e);
}

// ---- Printing --------------------------------------------------------------------

frmHadpasatMadbekot::frmHadpasatMadbekot(QWidget* parent) : SettingsChildWindow(parent) {
    setObjectName(QStringLiteral("frmHadpasatMadbekot"));
    setWindowTitle(QStringLiteral("הדפסת מדבקות"));

    vsCust = new VsGrid(this);
    vsCust->setObjectName(QStringLiteral("vsCust"));
    auto* sorts = new QGroupBox(QStringLiteral("אפשרויות מיון"), this);
    auto* sl = new QVBoxLayout(sorts);
    miunGroup_ = new QButtonGroup(this);
    for (int i = 0; i < 7; ++i) {
        optMiun[i] = new QRadioButton(QString::fromUtf16(kSorts[i].caption), sorts);
        optMiun[i]->setObjectName(QStringLiteral("OptMiun(%1)").arg(i));
        // The id equals the index into kSorts, so idClicked delivers the sort option directly.
        miunGroup_->addButton(optMiun[i], i);
        sl->addWidget(optMiun[i]);
    }
    txtFromNumberCust = Box(this, "txtFromNumberCust");
    txtToNumberCust = Box(this, "txtToNumberCust");
    txtFromNameCust = Box(this, "txtFromNameCust", 14);
    txtToNameCust = Box(this, "txtToNameCust", 14);
    txtFromKod = Box(this, "txtFromKod", 12);
    txtToKod = Box(this, "txtToKod", 12);
    txtFromHatach = Box(this, "txtFromHatach");
    txtToHatach = Box(this, "txtToHatach");
    auto* ranges = new QGroupBox(QStringLiteral("טווחים"), this);
    auto* rg = new QGridLayout(ranges);
    const std::tuple<const char16_t*, QLineEdit*, const char16_t*, QLineEdit*> pairs[] = {
        {u"ממספר לקוח", txtFromNumberCust, u"עד מספר לקוח", txtToNumberCust},
        {u"משם לקוח", txtFromNameCust, u"עד שם לקוח", txtToNameCust},
        {u"מקוד לקוח", txtFromKod, u"עד קוד לקוח", txtToKod},
        {u"ממספר חתך", txtFromHatach, u"עד מספר חתך", txtToHatach},
    };
    int row = 0;
    for (const auto& [l1, b1, l2, b2] : pairs) {
        rg->addWidget(new QLabel(QString::fromUtf16(l1), ranges), row, 0);
        rg->addWidget(b1, row, 1);
        rg->addWidget(new QLabel(QString::fromUtf16(l2), ranges), row, 2);
        rg->addWidget(b2, row++, 3);
    }
    cmdPrint = Button(this, "cmdPrint", QStringLiteral("הדפסה"));
    cmdHagdaratMadbekot = Button(this, "cmdHagdaratMadbekot", QStringLiteral("להגדרות מדבקות"));

    auto* side = new QVBoxLayout;
    side->addWidget(sorts);
    side->addWidget(ranges);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdHagdaratMadbekot);
    side->addLayout(buttons);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(vsCust, 1);
    layout->addLayout(side);

    connect(miunGroup_, &QButtonGroup::idClicked, this, [this](int i) { OptMiunClick(i); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(cmdHagdaratMadbekot, &QPushButton::clicked, this, [this] { cmdHagdaratMadbekotClick(); });

    // The list.
    customers_ = [] {
        HourglassScope busy;
        return ReadLabelCustomers();
    }();
    // The starting ranges are wide: numbers run from 1 to gLkhCount, and the upper name and code
    // are a run of the last Hebrew letter, while their lower ends stay empty. The upper cut is 98,
    // so cut 99 lies outside the range until the user raises it.
    txtFromNumberCust->setText(QStringLiteral("1"));
    txtToNumberCust->setText(QString::number(gLkhCount));
    txtToNameCust->setText(QStringLiteral("תתתתת"));
    txtToKod->setText(QStringLiteral("תתתתת"));
    txtFromHatach->setText(QStringLiteral("0"));
    txtToHatach->setText(QStringLiteral("98"));
    VsGrid& g = *vsCust;
    // Redrawing is off until the grid is filled and sorted, so the intermediate states are not
    // painted.
    g.setRedraw(false);
    g.setCols(7);
    // Row 0 holds the headings, so customer i starts in row i + 1, and an empty list leaves one
    // row.
    g.setRows(1 + int(customers_.size()));
    g.setFixedRows(1);
    g.setFixedCols(0);
    const std::pair<const char16_t*, int> heads[7] = {{u"שם לקוח", 1900}, {u"קוד לקוח", 960}, {u"מס' לקוח", 960},
                                                      {u"רחוב ומספר", 1800}, {u"עיר ומיקוד", 1500}, {u"חתך", 450},
                                                      {u"", 960}};
    for (int c = 0; c < 7; ++c) {
        g.setTextMatrix(0, c, QString::fromUtf16(heads[c].first));
        g.setColWidth(c, heads[c].second);
        g.setColAlignment(c, c == 2 ? CellAlign::General : CellAlign::RightCenter);
        g.setFixedAlignment(c, CellAlign::CenterCenter);
    }
    for (std::size_t i = 0; i < customers_.size(); ++i) {
        const LabelCustomer& c = customers_[i];
        const int r = int(i) + 1;
        g.setTextMatrix(r, 0, c.name);
        g.setTextMatrix(r, 1, c.code);
        g.setTextMatrix(r, 2, QString::number(c.number));
        g.setTextMatrix(r, 3, c.street.trimmed());
        g.setTextMatrix(r, 4, c.town.trimmed());
        g.setTextMatrix(r, 5, QString::number(c.cut));
        // Remembers which customer the row belongs to, since sorting moves rows while customers_
        // stays as read. The customer at index 4 starts in row 5; if sorting brings that row to
        // the top, its data is still 4.
        g.setRowData(r, qulonglong(i));
    }
    // More than two rows means at least two customers; with fewer there is nothing to sort.
    if (g.Rows() > 2) g.Sort(1, g.Rows() - 1, {SortKey{0, GridSort::TextAscending}});
    g.setRedraw(true);
    resize(TwipsToPixels(13500), TwipsToPixels(7000));
    PlaceFormCentred(this);
    // Cleared at the very end, so OptMiunClick ignores calls while the window is being built.
    loading_ = false;
}

frmHadpasatMadbekot* frmHadpasatMadbekot::Open() {
    auto* w = new frmHadpasatMadbekot;
    ShellShowChildWindow(w);
    return w;
}

// Copies the customers in the order now on screen, by following each row's stored index back into
// customers_. It relies on every row below the heading having its row data set, as the constructor
// does.
std::vector<LabelCustomer> frmHadpasatMadbekot::listed() const {
    std::vector<LabelCustomer> out;
    out.reserve(customers_.size());
    for (int r = 1; r < vsCust->Rows(); ++r) out.push_back(customers_[std::size_t(vsCust->RowData(r).toULongLong())]);
    return out;
}

void frmHadpasatMadbekot::OptMiunClick(int option) {
    // Fewer than two rows means just the heading is there, so row 1, which is sorted from and
    // selected below, would not exist.
    if (loading_ || vsCust->Rows() < 2 || option < 0 || option > 6) return;
    vsCust->Sort(1, vsCust->Rows() - 1, {SortKey{kSorts[option].col, kSorts[option].order}});
    vsCust->Select(1, 0);
}

void frmHadpasatMadbekot::cmdPrintClick() {
    // The trimmed text goes back into the boxes, so the user sees the same name and code limits
    // that are passed on.
    for (QLineEdit* t : {txtFromNameCust, txtToNameCust, txtFromKod, txtToKod}) t->setText(t->text().trimmed());
    // Filled by position in from/to pairs: number, name, code, cut.
    const LabelRanges r{txtFromNumberCust->text(), txtToNumberCust->text(), txtFromNameCust->text(),
                        txtToNameCust->text(),     txtFromKod->text(),      txtToKod->text(),
                        txtFromHatach->text(),     txtToHatach->text()};
    // The whole list goes along in screen order, with the ranges beside it as typed; nothing is
    // filtered here. The window stays open for another run.
    PrintLabels(listed(), r);
}

void frmHadpasatMadbekot::cmdHagdaratMadbekotClick() {
    openGeometry_ = true;
    close();
}

void frmHadpasatMadbekot::unload() {
    // This window has no settings to store. The main menu is restored first, and the geometry
    // window is requested after that if its button caused the closing.
    ShellBackToMainMenu();
    if (openGeometry_) RunMenuItem(QStringLiteral("mnuHagdarotMadbekot"));
}

void frmHadpasatMadbekot::keyPressEvent(QKeyEvent* e) {
    if (!HelpOrClose(this, e)) SettingsChildWindow::keyPressEvent(e);
}

} // namespace kem
