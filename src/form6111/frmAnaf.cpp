/*
 * Lets the user pick an economic branch from a grid and leaves its number in gChosenKod6111.
 * EnsureAnafGrid keeps a grid file built from the branch table, loadList shows it, and a click in
 * the sub-branch column closes the dialog with the choice. Searches go through SearchAnaf, which
 * takes its text from txtHipus even while that box is hidden and remembers the highlighted row in
 * marked_, so that a later step can remove the colour.
 */
#include "form6111/frmAnaf.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "form6111/AnafTable.h"
#include "form6111/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/indexglobals.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {
namespace {

const QColor kYellow(255, 255, 0), kWhite(255, 255, 255);

} // namespace

// The grid file is rebuilt only when it is missing or older than the table. LoadAnafKalkali runs
// first because the loop below walks gAnafIndex.
void EnsureAnafGrid() {
    LoadAnafKalkali();
    const QString grid = AnafGridPath();
    const QString table = gRoot + QStringLiteral("anafKalkali11.hsb");
    if (FileExists(grid) && FileLastModified(grid) >= FileLastModified(table)) return;
    VsGrid g;
    g.setCols(4);
    g.setRows(1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    const char* headings[4] = {"ענף ראשי", "ענף", "תיאור", "תת ענף"};
    const int widths[4] = {900, 900, 3000, 6000};
    for (int c = 0; c < 4; ++c) {
        g.setTextMatrix(0, c, QString::fromUtf8(headings[c]));
        g.setColWidth(c, widths[c]);
        g.setColAlignment(c, CellAlign::RightCenter);
    }
    for (std::size_t code = 1; code < gAnafIndex.size(); ++code) {
        QString name;
        if (!AnafName(int(code), name)) continue;
        // Padding to four digits makes the prefixes line up: code 112 becomes "0112", with main
        // branch "01" and branch "011".
        const QString digits = PadZeros(qint64(code), 4);
        // description1 is read from gRecAnaf, so this relies on the AnafName call just above for
        // the same code.
        g.AddItem(digits.left(2) + QChar('\t') + digits.left(3) + QChar('\t') + gRecAnaf.description1.trimmed() +
                  QChar('\t') + AnafGridText(std::int16_t(code), name));
    }
    CreateFolder(gRoot + QStringLiteral("help"));
    g.SaveGrid(HostPath(grid));
}

frmAnaf::frmAnaf(QWidget* parent) : GridSearchDialog(parent) {
    setObjectName(QStringLiteral("frmAnaf"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("טבלת ענפים כלכליים לפי הסיווג האחיד של ענפי הכלכלה"));
    setFixedSize(TwipsToPixels(11475), TwipsToPixels(7125));

    vsAnaf = new VsGrid(this);
    vsAnaf->setObjectName(QStringLiteral("vsAnaf"));
    Label1 = new QLabel(QStringLiteral("נא לחץ עם העכבר על שורה בטור תת ענף לשליפת הענף הכלכלי המבוקש"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    AddSearchControls(QStringLiteral("חיפוש חדש"), QStringLiteral("רשום טקסט לחיפוש בטור תת ענף והקש אנטר"));
    cmdHapes = new QPushButton(QStringLiteral("חפש"), this);
    cmdHapes->setObjectName(QStringLiteral("cmdHapes"));
    cmdBitul = new QPushButton(QStringLiteral("צא ללא בחירת ענף כלכלי"), this);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));
    // In a Qt dialog an auto-default button is pressed by Enter; switching this off leaves Enter
    // in the search box to the search itself.
    for (QPushButton* b : {cmdHipus, cmdHemshechHipus, cmdHapes, cmdBitul}) b->setAutoDefault(false);
    cmdHapes->hide();

    auto* search = new QHBoxLayout;
    search->addWidget(cmdHipus);
    search->addWidget(lblHipus);
    search->addWidget(txtHipus, 1);
    search->addWidget(cmdHapes);
    search->addWidget(cmdHemshechHipus);
    search->addStretch();
    search->addWidget(cmdBitul);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(vsAnaf, 1);
    layout->addLayout(search);

    connect(cmdHipus, &QPushButton::clicked, this, [this] { cmdHipus_Click(); });
    connect(cmdHapes, &QPushButton::clicked, this, [this] { cmdHapes_Click(); });
    connect(cmdHemshechHipus, &QPushButton::clicked, this, [this] { cmdHemshechHipus_Click(); });
    connect(cmdBitul, &QPushButton::clicked, this, [this] { reject(); });
    connect(vsAnaf, &VsGrid::Click, this, [this] { vsAnaf_Click(); });
    // Comes last because it fills vsAnaf and may extend the text of Label1.
    loadList();
}

// Leaving without a choice does not touch gChosenKod6111, so a caller that must tell the two
// endings apart has to reset it beforehand.
void frmAnaf::ShowAnaf(QWidget* parent) {
    frmAnaf w(parent);
    PlaceFormCentred(&w);
    RunModal(&w);
}

void frmAnaf::loadList() {
    EnsureAnafGrid();
    vsAnaf->LoadGrid(HostPath(AnafGridPath()));
    vsAnaf->setEditable(GridEditable::None);
    // With nothing but heading rows the window still opens, and the label tells the user that the
    // list is not installed and the number can be typed by hand.
    if (vsAnaf->Rows() <= vsAnaf->FixedRows())
        Label1->setText(Label1->text() + QChar('\n') +
                        QStringLiteral("רשימת הענפים הכלכליים אינה מותקנת (הקובץ anafKalkali11.txt בספרית התוכנה);") +
                        QChar(' ') + QStringLiteral("ניתן לרשום את מספר הענף ידנית"));
}

void frmAnaf::showSearchBox(bool on) {
    txtHipus->setVisible(on);
    cmdHapes->setVisible(on);
    lblHipus->setVisible(on);
}

void frmAnaf::vsAnaf_Click() {
    const int r = vsAnaf->Row();
    if (vsAnaf->Col() != kAnafColSubBranch || r < vsAnaf->FixedRows()) return;
    // The cell text has to begin with the four-digit code: "0112" at its start gives 112.
    gChosenKod6111 = int(Val(vsAnaf->TextMatrix(r, kAnafColSubBranch).left(4)));
    accept();
}

// The old highlight is removed before RestartSearch, while marked_ still names its row. The
// continue button stays hidden until there is a text to search for.
void frmAnaf::cmdHipus_Click() {
    ClearAnafMark();
    txtHipus->clear();
    showSearchBox(true);
    cmdHemshechHipus->hide();
    RestartSearch();
    txtHipus->setFocus();
}

void frmAnaf::cmdHapes_Click() { SearchAnaf(); }

void frmAnaf::cmdHemshechHipus_Click() {
    ClearAnafMark();
    SearchAnaf();
}

void frmAnaf::txtHipus_Enter() {
    if (txtHipus->text().isEmpty()) {
        // Hides the box but leaves cmdHapes visible; pressing it runs SearchAnaf, whose branch for
        // an empty text brings the box back.
        showSearchBox(false);
        cmdHapes->show();
        cmdHemshechHipus->hide();
        TellNoSearchText();
        return;
    }
    cmdHemshechHipus->show();
    txtHipus->hide();
    lblHipus->hide();
    SearchAnaf();
}

// Each call looks for the next matching row. The box is hidden on a hit but keeps its text, which
// cmdHemshechHipus uses again; when no further row matches, the text is cleared and the focus
// returns to cmdHipus for a new search.
void frmAnaf::SearchAnaf() {
    const QString text = txtHipus->text();
    if (text.isEmpty()) {
        showSearchBox(true);
        cmdHemshechHipus->hide();
        TellNoSearchText();
        txtHipus->setFocus();
        return;
    }
    cmdHemshechHipus->show();
    showSearchBox(false);
    if (const int r = FindNextRow(vsAnaf, kAnafColSubBranch, text); r >= 0) {
        vsAnaf->setCell(CellProp::BackColor, r, kAnafColSubBranch, kYellow);
        marked_ = r;
        cmdHemshechHipus->setFocus();
        return;
    }
    ClearAnafMark();
    txtHipus->clear();
    cmdHipus->setFocus();
}

void frmAnaf::ClearAnafMark() {
    // Row 0 is a heading, so 0 can stand for "no row marked".
    if (marked_ <= 0) return;
    // The row test guards against a mark left from a longer list.
    if (marked_ < vsAnaf->Rows()) vsAnaf->setCell(CellProp::BackColor, marked_, kAnafColSubBranch, kWhite);
    marked_ = 0;
}

} // namespace kem
