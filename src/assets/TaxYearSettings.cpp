/*
 * Finds the tax rates of a year and lets the user choose the taxpayer's marginal rate. The
 * marginal rates come from text files merged into one map by year, and a year without a list can
 * borrow another year's; the company rate comes from a fixed table. The window reads the stored
 * rate when it is built, stores a default if there is none, and writes the rate shown when it
 * closes. The settings record gRecNsh is shared, so OpenFileNsh comes before its use.
 */
#include "assets/TaxYearSettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTextStream>
#include <QVBoxLayout>

#include "assets/AssetForms.h"
#include "assets/PhatFiles.h"
#include "assets/globals.h"
#include "masterdata/MasterDataLink.h"
#include "platform/RegularFile.h"
#include "platform/DriveMap.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/sourcedata.h"
#include "platform/RecordUpdate.h"
#include "shared/publisher.h"

namespace kem {

namespace {

// A line counts when it starts with a year from 1900 and has at least one rate after it; blank
// lines and lines starting with # are passed over. An empty path or a file that does not open
// leaves the lists as they were.
void ReadRateFile(const QString& hostPath, std::map<int, std::vector<int>>& lists) {
    QFile f;
    if (hostPath.isEmpty() || !OpenRegularFileForReading(f, hostPath, QIODevice::Text)) return;
    QTextStream in(&f);
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QChar('#'))) continue;
        const QStringList parts = line.split(blanks, Qt::SkipEmptyParts);
        bool ok = false;
        const int year = parts.value(0).toInt(&ok);
        if (!ok || year < 1900 || parts.size() < 2) continue;
        std::vector<int> rates;
        for (int i = 1; i < parts.size(); ++i) {
            const int r = parts[i].toInt(&ok);
            // One bad rate drops the whole line, so a list read earlier for that year stays in
            // force. The limit of 99 keeps a rate within the two characters in which it is stored.
            if (!ok || r < 0 || r > 99) {
                rates.clear();
                break;
            }
            rates.push_back(r);
        }
        if (!rates.empty()) lists[year] = rates;
    }
}

QString TwoDigits(int rate) { return QString::number(rate).rightJustified(2, QChar('0')); }

} // namespace

std::map<int, std::vector<int>> ReadMarginalRateLists() {
    std::map<int, std::vector<int>> lists;
    const QString folder = ShippedDataFolder(QStringLiteral("assets"));
    if (!folder.isEmpty()) ReadRateFile(folder + QStringLiteral("/MadregotMas.txt"), lists);
    // The user's file is read second, so its line for a year replaces the whole shipped list of
    // that year. Years it does not mention keep the shipped rates.
    ReadRateFile(HostPath(gRoot + QStringLiteral("MadregotMas.txt")), lists);
    return lists;
}

MarginalRates MarginalRatesOf(int taxYear) {
    MarginalRates m;
    const auto lists = ReadMarginalRateLists();
    if (lists.empty()) return m;
    auto it = lists.find(taxYear);
    if (it == lists.end()) {
        if (taxYear < lists.begin()->first) {
            it = lists.begin();
        } else {
            // Borrows the nearest earlier list. With lists for 2015 and 2018, the year 2016 finds
            // 2018 here and the step back lands on 2015. There is an entry to step back to because
            // the year is not before the first list.
            it = lists.upper_bound(taxYear);
            --it;
            m.borrowed = true;
        }
    }
    m.rates = it->second;
    m.listYear = it->first;
    return m;
}

QString NoRatesWarning(int taxYear, int listYear) {
    return QStringLiteral("לא קיימות הגדרות שיעורי מס לשנת המס ") + QString::number(taxYear) + QChar('\n') +
           WithMakerLine(QStringLiteral("בשלב זה התוכנה תציג שיעורי מס כמו בשנת ") + QString::number(listYear),
                         QStringLiteral("\n"), QStringLiteral("בכל מקרה נא פנה לחברת "),
                         QStringLiteral(" ודווח להם על התקלה"));
}

void SetMasHevra() {
    const int y = gShnatMasNum;
    if (y < 1992) return;
    // Years that the chain below does not catch, 2018 onwards, keep this 23. The order of the
    // tests matters: "<= 2003" means 1996 to 2003 because the earlier years were taken by the
    // tests before it.
    float r = 23;
    if (y == 1992) r = 40;
    else if (y == 1993) r = 39;
    else if (y == 1994) r = 38;
    else if (y == 1995) r = 37;
    else if (y <= 2003) r = 36;
    else if (y == 2004) r = 35;
    else if (y == 2005) r = 34;
    else if (y == 2006) r = 31;
    else if (y == 2007) r = 29;
    else if (y == 2008) r = 27;
    else if (y == 2009) r = 26;
    else if (y == 2010) r = 25;
    else if (y == 2011) r = 24;
    else if (y <= 2013) r = 25;
    else if (y <= 2015) r = 26.5f;
    else if (y == 2016) r = 25;
    else if (y == 2017) r = 24;
    gMasHevra = r;
}

int StoredMasShuli() {
    OpenFileNsh();
    return int(Val(gRecNsh.masShuli.str()));
}

frmHagdarotShnatMas::frmHagdarotShnatMas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHagdarotShnatMas"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("הגדרות לשנת המס ") + gShnatMas);
    LBL1 = new QLabel(QStringLiteral("שיעור מס שולי של הנישום לשנת המס ") + gShnatMas, this);
    LBL1->setObjectName(QStringLiteral("LBL1"));
    CboMadregotMas = new QComboBox(this);
    CboMadregotMas->setObjectName(QStringLiteral("CboMadregotMas"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LBL1);
    layout->addWidget(CboMadregotMas);
    layout->addStretch();
    setFixedSize(TwipsToPixels(5400), TwipsToPixels(1800));
    PlaceAssetForm(this);

    OpenFileNsh();
    const MarginalRates m = MarginalRatesOf(gShnatMasNum);
    if (m.borrowed) AssetMessage(NoRatesWarning(gShnatMasNum, m.listYear));
    for (int r : m.rates) CboMadregotMas->addItem(TwoDigits(r));
    // The default is the third rate, or the last one of a shorter list: two rates give index 1. An
    // empty list gives -1, which selects nothing.
    const int byDefault = std::min(2, CboMadregotMas->count() - 1);
    const QString stored = gRecNsh.masShuli.str();
    // Two blanks mean that no rate was chosen yet. The default is stored at once, without waiting
    // for the window to close.
    if (stored == QLatin1String("  ")) {
        CboMadregotMas->setCurrentIndex(byDefault);
        const QString rate = CboMadregotMas->currentText();
        UpdateRecord(gNshFile, 1, gRecNsh, [&rate](auto& r) { r.masShuli.set(rate); });
    } else {
        // findText looks for the whole text, which is why the items carry a leading zero: 5 is
        // listed as "05". A stored rate that is no longer in the list shows the default instead,
        // and closeEvent then stores that.
        const int found = CboMadregotMas->findText(stored);
        CboMadregotMas->setCurrentIndex(found >= 0 ? found : byDefault);
    }
    // Individuals and partnerships keep a rate of their own.
    CboMadregotMas->setEnabled(gBusinessKind == QLatin1String("2") || gBusinessKind == QLatin1String("3"));
}

frmHagdarotShnatMas* frmHagdarotShnatMas::Open() {
    auto* w = new frmHagdarotShnatMas;
    ShellShowChildWindow(w);
    return w;
}

void frmHagdarotShnatMas::keyPressEvent(QKeyEvent* e) {
    if (!AssetWindowKey(this, VbKeyCode(e))) QWidget::keyPressEvent(e);
}

void frmHagdarotShnatMas::closeEvent(QCloseEvent* e) {
    // The flag keeps a second close event from writing the rate and going back to the main menu
    // again. The rate is written even when the list was disabled, and gMasShuli takes it whether
    // or not the file is open.
    if (!closed_) {
        closed_ = true;
        if (gNshFile.isOpen()) {
            const QString rate = CboMadregotMas->currentText().left(2);
            UpdateRecord(gNshFile, 1, gRecNsh, [&rate](auto& r) { r.masShuli.set(rate); });
        }
        gMasShuli = int(Val(CboMadregotMas->currentText()));
        ShellBackToMainMenu();
    }
    e->accept();
}

} // namespace kem
