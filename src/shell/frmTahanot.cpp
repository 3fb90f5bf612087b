/*
 * Lists the stations 1 to gStationCount + 1 in a grid and turns a click on a free one into the
 * program's working folder. The constructor calls load(), which reads each station once into
 * states_; row k of the grid and states_[k - 1] describe the same station. A click is judged by
 * that stored state, not by a new reading. Choosing a station accepts the dialog, while the cancel
 * button rejects it and then ends the program.
 */
#include "shell/frmTahanot.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/DriveMap.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/stationname.h"
#include "shared/tikfiles.h"
#include "shared/tikhooks.h"
#include "shell/ShellForms.h"
#include "shell/Stations.h"
#include "shell/globals.h"

namespace kem {
namespace {
const QString kFree = QStringLiteral("פנויה");
const QString kTaken = QStringLiteral("תפוסה");

// Why a station the chooser shows taken cannot be chosen, as its row shows it.
QString TakenText(int station, const StationState& s) {
    const QString name = StationCaption(station);
    // The same path that vsTahanot_Click makes current for a free station, so the message names
    // the folder that would have been used.
    const QString folder = QString(CurrentDrive()) + QStringLiteral(":") + StationFolder(station);
    switch (s.taken) {
    case StationTaken::InUse: {
        QString text = name + QStringLiteral(" תפוסה: התוכנה פועלת בה כעת");
        // The details build on each other: without a file number neither the company name nor the
        // tax year is added, and the text says only that the station is in use.
        if (!s.tikNumber.trimmed().isEmpty()) {
            text += QStringLiteral(" בתיק ") + s.tikNumber.trimmed();
            if (!s.name.isEmpty()) text += QStringLiteral(" - ") + s.name;
            if (!s.shnatMas.trimmed().isEmpty()) text += QStringLiteral(", שנת המס ") + s.shnatMas.trimmed();
        }
        return text + QStringLiteral(".\r\nנא בחר תחנה פנויה.");
    }
    case StationTaken::NoFolder:
        return name + QStringLiteral(" אינה זמינה: הספריה ") + folder + QStringLiteral(" של התחנה אינה קיימת.\r\nנא בחר תחנה פנויה.");
    case StationTaken::Unreadable:
    // Both cases leave the switch for the general text below, so the function returns a message
    // for these states too.
    case StationTaken::No:
        break;
    }
    return name + QStringLiteral(" אינה זמינה: לא ניתן לקרוא את קבצי התחנה בספריה ") + folder +
           QStringLiteral(".\r\nנא בחר תחנה פנויה.");
}
}

frmTahanot::frmTahanot(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTahanot"));
    setWindowTitle(QStringLiteral("בחירת תחנה בגירסת רשת של תוכנת תבלית להנה\"ח חדצידית"));
    // The hints leave a title bar without a close button. As reject() does nothing in this class,
    // Esc does not close the window either.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setLayoutDirection(Qt::RightToLeft);
    resize(TwipsToPixels(9150), TwipsToPixels(7485));

    auto* layout = new QVBoxLayout(this);
    lblBoza = new QLabel(this);
    lblBoza->setObjectName(QStringLiteral("lblBoza"));
    lblBoza->setAlignment(Qt::AlignCenter);
    lblBoza->setStyleSheet(QStringLiteral("color: blue; background: #d3d3d3;"));
    layout->addWidget(lblBoza, 0, Qt::AlignHCenter);

    vsTahanot = new VsGrid(this);
    vsTahanot->setObjectName(QStringLiteral("vsTahanot"));
    layout->addWidget(vsTahanot, 1);

    cmdBitulMazanHadash = new QPushButton(QStringLiteral("ביטול"), this);
    cmdBitulMazanHadash->setObjectName(QStringLiteral("cmdBitulMazanHadash"));
    cmdBitulMazanHadash->setStyleSheet(QStringLiteral("background: rgb(255,128,128); font-weight: bold;"));
    layout->addWidget(cmdBitulMazanHadash, 0, Qt::AlignHCenter);
    connect(cmdBitulMazanHadash, &QPushButton::clicked, this, &frmTahanot::cmdBitulMazanHadash_Click);
    // The row is taken from the mouse position at the moment of the click and passed on, so
    // vsTahanot_Click can also be called with a row directly.
    connect(vsTahanot, &VsGrid::Click, this, [this] { vsTahanot_Click(vsTahanot->MouseRow()); });

    load();
}

void frmTahanot::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    PlaceOnScreenCentre(this);
}

void frmTahanot::load() {
    // The office's name from the letterhead; without one the caption is left out.
    const QString office = gRecLgo.officeName.trimmed();
    lblBoza->setText(QStringLiteral("שם המשרד: ") + office);
    lblBoza->setVisible(!office.isEmpty());
    lblBoza->adjustSize();

    VsGrid* g = vsTahanot;
    g->setCols(5);
    g->setFixedCols(0);
    // Starts with the header row alone, so that the rows added below become 1, 2 and so on, and a
    // row number is also a station number.
    g->setRows(1);
    g->setFixedRows(1);
    const char* headers[] = {"בחירת תחנה", "פנויה/תפוסה", "שם החברה שבעבודה בתחנה", "מס' חברה", "שנת המס"};
    const int widths[] = {1230, 1200, 3210, 870, 1200};
    const CellAlign aligns[] = {CellAlign::RightCenter, CellAlign::CenterCenter, CellAlign::RightCenter,
                                CellAlign::CenterCenter, CellAlign::CenterCenter};
    for (int c = 0; c < 5; ++c) {
        g->setTextMatrix(0, c, QString::fromUtf8(headers[c]));
        g->setColWidth(c, widths[c]);
        g->setColAlignment(c, aligns[c]);
    }
    // One more than the shared count: with gStationCount 3 the grid shows stations 1 to 4.
    const int stations = gStationCount + 1;
    for (int k = 1; k <= stations; ++k) g->AddItem(StationCaption(k));
    for (int k = 1; k <= stations; ++k) {
        const StationState s = ReadStation(k);
        // Appended in station order, which keeps the index one below the row. The list is not
        // emptied here, so load() may run only once for a window.
        states_.append(s);
        // The text and the colour follow free; the reason in taken is used only when a click has
        // to be explained.
        g->setTextMatrix(k, 1, s.free ? kFree : kTaken);
        g->setCell(CellProp::ForeColor, k, 1, s.free ? QColor(0, 128, 0) : QColor(255, 0, 0));
        g->setTextMatrix(k, 2, s.name);
        g->setTextMatrix(k, 3, s.tikNumber);
        g->setTextMatrix(k, 4, s.shnatMas);
    }
}

void frmTahanot::vsTahanot_Click(int row) {
    // Row 0 is the header. With four stations Rows() is 5, so rows 1 to 4 pass.
    if (row < 1 || row >= vsTahanot->Rows()) return;
    // A row equal to the size is still valid, because the index used is row - 1.
    if (row > states_.size()) return;
    if (!states_[row - 1].free) {
        Beep();
        MsgBoxRequest r;
        r.text = TakenText(row, states_[row - 1]);
        r.title = ProgramTitle();
        r.icon = MsgIcon::Exclamation;
        ShowMsgBox(r);
        return;
    }
    SetCurrentFolder(QString(CurrentDrive()) + QStringLiteral(":") + StationFolder(row));
    // Read back after the folder was changed, so this order must stay: asked earlier, it would
    // give the folder the program was in before.
    gWorkFolderName = CurrentFolderShown();
    gCaptionFolder = gWorkFolderName;
    accept();
}

void frmTahanot::cmdBitulMazanHadash_Click() {
    // Calls done() because the empty reject() would leave the window open; the dialog is closed
    // before the program is ended.
    done(QDialog::Rejected);
    EndProgram();
}

} // namespace kem
