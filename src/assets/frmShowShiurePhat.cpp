#include "assets/frmShowShiurePhat.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

#include "assets/globals.h"
#include "masterdata/FormSupport.h"
#include "platform/RegularFile.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "shared/sourcedata.h"
#include "shell/globals.h"

namespace kem {

QList<RateEntry> ReadRatesTable(const QString& hostPath) {
    QList<RateEntry> out;
    QFile f;
    if (hostPath.isEmpty() || !OpenRegularFileForReading(f, hostPath, QIODevice::Text)) return out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QChar('#'))) continue;
        RateEntry e;
        const int tab = int(line.lastIndexOf(QChar('\t')));
        e.description = (tab < 0 ? line : line.left(tab)).trimmed();
        if (tab >= 0) {
            bool ok = false;
            const QString rate = line.mid(tab + 1).trimmed();
            rate.toDouble(&ok);
            if (ok) e.rate = rate;
            else e.description = line.trimmed();
        }
        out.append(e);
    }
    return out;
}

QString RatesTablePath() {
    const QString path = gHelpRoot + QStringLiteral("help\\GridPhat.tlq");
    // A table without an entry (missing, empty, or only comments) is the
    // shipped one's place; a table with entries is the user's and stays.
    if (ReadRatesTable(HostPath(path)).isEmpty()) {
        const QString shipped = ShippedDataFile(QStringLiteral("assets"), QStringLiteral("GridPhat.tlq"));
        if (!shipped.isEmpty()) {
            CreateFolder(gHelpRoot + QStringLiteral("help"));
            CopyFileTo(shipped, path, true);
        }
    }
    return path;
}

frmShowShiurePhat::frmShowShiurePhat(QWidget* parent) : GridSearchDialog(parent) {
    setObjectName(QStringLiteral("frmShowShiurePhat"));
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("טבלת שיעורי פחת לפי תקנות מס הכנסה"));
    setFixedSize(TwipsToPixels(9360), TwipsToPixels(7050));

    vsPhat = new VsGrid(this);
    vsPhat->setObjectName(QStringLiteral("vsPhat"));
    AddSearchControls(QStringLiteral("חיפוש"), QStringLiteral("רשום טקסט לחיפוש והקש אנטר"));

    auto* search = new QHBoxLayout;
    search->addWidget(cmdHipus);
    search->addStretch();
    search->addWidget(lblHipus);
    search->addWidget(txtHipus, 1);
    search->addWidget(cmdHemshechHipus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vsPhat);
    layout->addLayout(search);

    // The load.
    vsPhat->setCols(2);
    vsPhat->setRows(1);
    vsPhat->setFixedRows(1);
    vsPhat->setFixedCols(0);
    vsPhat->setTextMatrix(0, 0, QStringLiteral("תאור הנכסים"));
    vsPhat->setTextMatrix(0, 1, QStringLiteral("% הפחת"));
    vsPhat->setColWidth(0, 7500);
    // Wider than 705 twips, so that the heading in 12 points bold shows whole.
    vsPhat->setColWidth(1, 1200);
    vsPhat->setColAlignment(0, CellAlign::RightCenter);
    vsPhat->setColAlignment(1, CellAlign::CenterCenter);
    vsPhat->setFixedAlignment(0, CellAlign::CenterCenter);
    vsPhat->setFixedAlignment(1, CellAlign::CenterCenter);
    vsPhat->setCell(CellProp::FontSize, 0, 0, 0, 1, 12.0);
    vsPhat->setCell(CellProp::FontBold, 0, 0, 0, 1, true);
    vsPhat->setRowHeight(0, 400);
    gPickedShiurPhat = 0;
    const QList<RateEntry> entries = ReadRatesTable(HostPath(RatesTablePath()));
    vsPhat->setRedraw(false);
    for (const RateEntry& e : entries) vsPhat->AddItem(e.description + QChar('\t') + e.rate);
    vsPhat->setRedraw(true);

    connect(cmdHipus, &QPushButton::clicked, this, [this] { cmdHipus_Click(); });
    connect(cmdHemshechHipus, &QPushButton::clicked, this, [this] { cmdHemshechHipus_Click(); });
    connect(vsPhat, &VsGrid::DblClick, this, [this] {
        const int r = vsPhat->Row();
        if (r < 1 || vsPhat->Col() != 1) return;
        gPickedShiurPhat = float(vsPhat->ValueMatrix(r, 1));
        if (gPickedShiurPhat > 0) close();
    });
}

void frmShowShiurePhat::ShowModal() {
    frmShowShiurePhat w;
    RunModal(&w);
}

void frmShowShiurePhat::cmdHipus_Click() {
    txtHipus->clear();
    txtHipus->show();
    lblHipus->show();
    cmdHemshechHipus->show();
    RestartSearch();
    txtHipus->setFocus();
}

void frmShowShiurePhat::cmdHemshechHipus_Click() { FindNextInRates(); }

void frmShowShiurePhat::txtHipus_Enter() {
    if (txtHipus->text().isEmpty()) {
        txtHipus->hide();
        lblHipus->hide();
        cmdHemshechHipus->hide();
        TellNoSearchText();
        return;
    }
    txtHipus->hide();
    lblHipus->hide();
    cmdHemshechHipus->show();
    searchText_ = txtHipus->text();
    FindNextInRates();
}

void frmShowShiurePhat::FindNextInRates() {
    if (const int r = FindNextRow(vsPhat, 0, searchText_); r >= 0) {
        cmdHemshechHipus->show();
        vsPhat->Select(r, 0);
    }
}

} // namespace kem
