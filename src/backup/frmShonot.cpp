/*
 * Rebuilds ledger chains and stored balances from scratch, for the accounts or for the customers,
 * behind a small window with two progress bars. The constructor dresses the window for the mode in
 * gMiunMode, so that global has to be set before a window is made. Pressing the button, or Run()
 * without showing anything, opens the data files, hands the work to RunChains and closes the
 * window, which then deletes itself. A single flag, set when the run starts, both stops a second
 * start and lets the visible window close.
 */
#include "backup/frmShonot.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/ServiceMessages.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/optionflags.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"

namespace kem {

// With any value but 1 or 2 the window gets no title or colours, and a start opens the files and
// closes without sorting.
int gMiunMode = 0;

namespace {

// The window's two bars as the chain builder reports to them.
class ShonotProgress final : public ChainProgress {
public:
    ShonotProgress(ProgressBar* one, ProgressBar* two) : bars_{one, two} {}
    void setVisible(bool) override {}
    // Bar 2 is the second one; any other number falls to the first.
    void setRange(int bar, std::int32_t minimum, std::int32_t maximum, std::int32_t value) override {
        ProgressBar* b = bars_[bar == 2 ? 1 : 0];
        b->setMin(minimum);
        b->setMax(maximum);
        b->setValue(value);
    }
    void setValue(int bar, std::int32_t value) override { bars_[bar == 2 ? 1 : 0]->setValue(value); }

private:
    // Borrowed: the window owns the bars as their Qt parent, so this object must not outlive it.
    ProgressBar* bars_[2];
};

void Colour(QLabel* l, int r, int g, int b) {
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("QLabel { background: rgb(%1,%2,%3); }").arg(r).arg(g).arg(b));
}

} // namespace

frmShonot::frmShonot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmShonot"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    // The title bar carries no close button, in keeping with closeEvent, which refuses to close
    // before a run.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    lblKoteret = new QLabel(this);
    lblKoteret->setObjectName(QStringLiteral("lblKoteret"));
    lblKoteret->setAlignment(Qt::AlignCenter);
    lblKoteret->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lblMiun = new QLabel(QStringLiteral("מיון כרטסת"), this);
    lblMiun->setObjectName(QStringLiteral("lblMiun"));
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    lblItrot = new QLabel(QStringLiteral("בדיקת יתרות"), this);
    lblItrot->setObjectName(QStringLiteral("lblItrot"));
    Prg2 = new ProgressBar(this);
    Prg2->setObjectName(QStringLiteral("Prg2"));
    cmdStartMiun = new QPushButton(QStringLiteral("לחץ להפעלת המיון"), this);
    cmdStartMiun->setObjectName(QStringLiteral("cmdStartMiun"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblKoteret, lblMiun, Prg1, lblItrot, Prg2, cmdStartMiun})
        layout->addWidget(w);
    connect(cmdStartMiun, &QPushButton::clicked, this, [this] { cmdStartMiun_Click(); });
    load();
}

void frmShonot::load() {
    FindSystemIndexAccounts();
    // The account numbers compared here are those FindSystemIndexAccounts has just looked up. One
    // of the two is enough: with 0 and 12 and the option off, the result is true.
    lawyerBalances_ = !OptionOn(gRecHgdrWin, HgdrFlag::chkKartis3) &&
                      (gSysAccPikadon > 0 || gSysAccHotzLakoach > 0);
    mode_ = gMiunMode;
    if (mode_ == 1) {
        Colour(lblKoteret, 0, 0, 255);
        Colour(lblMiun, 255, 192, 192);
        Colour(lblItrot, 255, 128, 0);
        lblKoteret->setText(QStringLiteral("מיון כל כרטיסי הכנסות והוצאות ובדיקת יתרות"));
    } else if (mode_ == 2) {
        Colour(lblKoteret, 192, 255, 192);
        Colour(lblMiun, 255, 255, 192);
        Colour(lblItrot, 255, 255, 0);
        lblKoteret->setText(QStringLiteral("מיון כרטסת לקוחות ובדיקת יתרות"));
    }
    // The window's caption names the run as its title label does.
    setWindowTitle(lblKoteret->text());
    resize(TwipsToPixels(6000), TwipsToPixels(3000));
}

frmShonot* frmShonot::Show() {
    auto* w = new frmShonot;
    ShellShowChildWindow(w);
    PlaceFormCentred(w->parentWidget() ? w->parentWidget() : w);
    return w;
}

// The window must be on the heap, since closing deletes it. The call returns after the sort has
// ended, so a caller can set mode 1, run, then set mode 2 and run again.
void frmShonot::Run() {
    auto* w = new frmShonot;
    w->cmdStartMiun_Click();
}

void frmShonot::cmdStartMiun_Click() {
    // The flag is never cleared: one window serves one run.
    if (running_) return;
    running_ = true;
    cmdStartMiun->setEnabled(false);
    // The files are opened before the mode's work because RechainCustomers tests their record
    // counts.
    OpenFileKlt();
    OpenFileInd();
    OpenFileLkh();
    OpenFileMam();
    // The mode is taken afresh, so the run follows the global as it stands at the start.
    gMiunMode = mode_ = gMiunMode;
    if (mode_ == 1)
        RechainIndexAccounts();
    else if (mode_ == 2)
        RechainCustomers();
    close();
}

void frmShonot::RechainIndexAccounts() {
    // Lives on the stack; RunChains gets only a pointer to it, valid until this method returns.
    ShonotProgress progress(Prg1, Prg2);
    ChainOptions o;
    o.kind = ChainKind::Accounts;
    o.fromScratch = true;
    o.storeBalances = true;
    o.progress = &progress;
    RunChains(o);
    Tell(Lines({QStringLiteral("מיון כל כרטיסי הכנסות והוצאות ובדיקת יתרות"), QStringLiteral("הסתיימה בהצלחה")}), true);
}

void frmShonot::RechainCustomers() {
    // An empty journal or customer index ends the run with a message; the caller still closes the
    // window.
    if (gKltCount == 0) {
        Tell(QStringLiteral("אין נתונים של קליטת הכנסות בספר הכנסות והוצאות"), true);
        return;
    }
    if (gLkhCount == 0) {
        Tell(QStringLiteral("לא קיים אינדכס לקוחות"), true);
        return;
    }
    ShonotProgress progress(Prg1, Prg2);
    ChainOptions o;
    o.kind = ChainKind::Customers;
    o.fromScratch = true;
    o.storeBalances = true;
    o.lawyerBalances = lawyerBalances_;
    o.progress = &progress;
    RunChains(o);
    Tell(Lines({QStringLiteral("מיון כרטסת לקוחות ובדיקת יתרות לקוחות"), QStringLiteral("הסתיימה בהצלחה")}), true);
}

void frmShonot::closeEvent(QCloseEvent* e) {
    // Left only by running the sort.
    if (!running_ && isVisible()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
    // Reached after an unshown run too, as close() sends its event to hidden widgets as well.
    ShellBackToMainMenu();
}

} // namespace kem
