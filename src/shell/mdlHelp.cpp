#include "shell/mdlHelp.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "platform/ColorRef.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Pictures.h"
#include "platform/RecordFile.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/sourcedata.h"
#include "shell/PublisherSettings.h"
#include "shell/UnwiredHandlers.h"
#include "shell/frmHelp.h"
#include "shell/frmTizkorot.h"
#include "shell/mdlResize.h"

namespace kem {

std::vector<std::int16_t> gHelpRowOfContext(kHelpContextIds, 0);
int gHelpFormContext = 0;
int gHelpTopic = 0;

namespace {

QPointer<frmHelp>& HelpWindowRef() {
    static QPointer<frmHelp> w;
    return w;
}

// Files of a shipped help folder that belong in the help folder.
bool IsHelpDataFile(const QString& name) {
    const QString lower = name.toLower();
    if (lower == kHelpBookFile.toLower() || lower == kHelpIndexFile.toLower() || lower == kHelpContextFile.toLower())
        return true;
    static const char* const kPictures[] = {".gif", ".png", ".jpg", ".jpeg", ".bmp", ".pdf"};
    for (const char* ext : kPictures)
        if (lower.endsWith(QLatin1String(ext))) return true;
    return false;
}

bool HoldsBook(const QString& hostFolder) {
    return !hostFolder.isEmpty() && QFileInfo::exists(hostFolder + QChar('/') + kHelpBookFile) &&
           QFileInfo::exists(hostFolder + QChar('/') + kHelpIndexFile) &&
           QFileInfo::exists(hostFolder + QChar('/') + kHelpContextFile);
}

} // namespace

// ---- Files -------------------------------------------------------------------------

QString HelpFolder() { return gRoot + QStringLiteral("help\\"); }

std::int32_t LoadHelpContextTable(const QString& path, int bookRows) {
    std::fill(gHelpRowOfContext.begin(), gHelpRowOfContext.end(), std::int16_t(0));
    RecordFile f;
    if (f.tryOpen(path, int(sizeof(RecHadrachaKvuzot)), RecordFile::Access::ReadOnly) != 0) return 0;
    const std::int32_t n = f.count();
    RecordScanner scan(f);
    while (const auto* r = scan.nextAs<RecHadrachaKvuzot>()) {
        if (r->row > 0 && r->row <= bookRows - 1 && r->contextId > 0 && r->contextId < kHelpContextIds)
            gHelpRowOfContext[std::size_t(r->contextId)] = r->row;
    }
    return n;
}

int HelpRowOfContext(int contextId) {
    if (contextId < 0 || contextId >= kHelpContextIds) return 0;
    return gHelpRowOfContext[std::size_t(contextId)];
}

QString ShippedHelpFolder() {
    QStringList candidates;
    const QString env = qEnvironmentVariable("KEM_HELP_DATA");
    if (!env.isEmpty()) candidates << env;
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        candidates << app + QStringLiteral("/help") << app + QStringLiteral("/../share/kem_win/help");
    }
    // The source tree this program was built from (src/shell/ → data/help/).
    candidates << SourceDataFolder() + QStringLiteral("/help");
    for (const QString& c : candidates) {
        const QString folder = QDir::cleanPath(c);
        if (HoldsBook(folder)) return folder;
    }
    return QString();
}

bool InstallHelpBook(const QString& shippedFolder) {
    const QString from = shippedFolder.isEmpty() ? ShippedHelpFolder() : shippedFolder;
    const QString folder = HelpFolder();
    if (!FolderExists(folder)) CreateFolder(folder);
    if (!from.isEmpty()) {
        const QStringList names = QDir(from).entryList(QDir::Files, QDir::Name);
        for (const QString& name : names) {
            if (!IsHelpDataFile(name) || FileExists(folder + name)) continue;
            CopyFileTo(from + QChar('/') + name, folder + name, false);
        }
    }
    return FileExists(folder + kHelpBookFile) && FileExists(folder + kHelpIndexFile) &&
           FileExists(folder + kHelpContextFile);
}

// ---- Context help -------------------------------------------------------------------

int HelpContextIdOf(const QWidget* window) {
    if (!window) return 0;
    const QVariant v = window->property("HelpContextID");
    if (v.isValid()) return v.toInt();
    static const struct {
        const char* name;
        int id;
    } kIds[] = {
        {"frmTakTash", 3000},          {"frmKlitaIndex", 4000},         {"frmChooseCust", 4282},
        {"frmIL", 4282},               {"frmHagdaratMadbekot", 5810},   {"frmHadpasatMadbekot", 5815},
        {"frmKlitaMotam", 6000},       {"frmHafaka", 6150},             {"frmHKM", 6991},
        {"frmHagdarotShnatiRV", 7005}, {"frmHagdarotShnatiMotam", 7010}, {"frmFonts", 7015},
        {"frmKodForTofes6111", 7540},  {"frmPizul", 7560},              {"frmMadad", 7700},
        {"frmMavar", 8200},            {"frmGibKemwin_Zip", 9000},
        // The single card chooser and the ledger card open the book at the card.
        {"frmHdpKartisLK", 4290},      {"frmShowKartis_LK", 4290},
    };
    const QString name = window->objectName();
    for (const auto& e : kIds)
        if (name == QLatin1String(e.name)) return e.id;
    return 0;
}

QWidget* ActiveFormForHelp() {
    QWidget* w = QApplication::activeWindow();
    if (!w) {
        if (QWidget* f = QApplication::focusWidget()) w = f->window();
    }
    if (auto* main = qobject_cast<QMainWindow*>(w)) {
        if (auto* area = main->findChild<QMdiArea*>()) {
            QMdiSubWindow* sub = area->activeSubWindow() ? area->activeSubWindow() : area->currentSubWindow();
            if (sub && sub->widget()) return sub->widget();
        }
    }
    return w;
}

frmHelp* HelpWindow() {
    QPointer<frmHelp>& w = HelpWindowRef();
    if (!w) w = new frmHelp;
    return w;
}

void UnloadHelpWindowForTests() {
    QPointer<frmHelp>& w = HelpWindowRef();
    if (w) {
        QWidget* frame = FormFrame(w);
        delete frame;
    }
    w = nullptr;
    gHelpFormContext = 0;
    gHelpTopic = 0;
    std::fill(gHelpRowOfContext.begin(), gHelpRowOfContext.end(), std::int16_t(0));
}

void ShowContextHelp(int topic, int modal) {
    gHelpFormContext = HelpContextIdOf(ActiveFormForHelp());
    if (topic > 0) gHelpTopic = topic;
    HelpWindow()->ShowAndActivate(modal != 0);
}

void ShowHelpBook() {
    frmHelp* h = HelpWindow();
    h->MakeVisible();
    h->ShowBookView();
    h->book()->setTopRow(1);
}

void ShowHelpIndex() {
    frmHelp* h = HelpWindow();
    h->MakeVisible();
    h->ShowIndexView();
}

void ShowHelpAtContext(int contextId) {
    gHelpFormContext = contextId;
    frmHelp* h = HelpWindow();
    h->MakeVisible();
    h->book()->setTopRow(std::max(HelpRowOfContext(contextId), 1));
    h->book()->setFocus(Qt::OtherFocusReason);
}

void SetHelpCaption(const QString& caption) { HelpWindow()->setWindowTitle(caption); }

// ---- Printing -------------------------------------------------------------------------

PublisherLines CurrentPublisherLines() {
    const PublisherSettings p = ReadPublisherSettings();
    const auto join = [](const QStringList& parts, const QString& sep) {
        QStringList kept;
        for (const QString& x : parts)
            if (!x.trimmed().isEmpty()) kept << x.trimmed();
        return kept.join(sep);
    };
    QString phone = p.phone.trimmed().isEmpty() ? QString() : QStringLiteral("טל' ") + p.phone.trimmed();
    if (!p.fax.trimmed().isEmpty()) phone = join({phone, QStringLiteral("פקס ") + p.fax.trimmed()}, QStringLiteral("  "));
    return {p.name.trimmed(), join({p.street, p.postalAddress, phone}, QStringLiteral("  ")),
            join({p.webSite, p.mail}, QStringLiteral("  ")), p.notice.trimmed()};
}

void PrintHelpBook() {
    frmHelp* help = HelpWindow();
    VsGrid* book = help->book();

    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.tfCenterPages(true);

    // The logo, to learn its size; without a logo the title page has none.
    help->picture()->hide();
    const QString logo = gRoot + QStringLiteral("tilosh1.gif");
    QImage logoImage;
    if (FileExists(logo)) logoImage = ReadPictureFile(StoredName(logo));
    const float logoW = logoImage.isNull() ? 0.0f : float(PixelsToTwips(logoImage.width()));
    const float logoH = logoImage.isNull() ? 0.0f : float(PixelsToTwips(logoImage.height()));
    const PublisherLines pub = CurrentPublisherLines();
    constexpr std::int32_t kStay = 1, kNewLine = 2;
    const std::int32_t black = 0, blue = std::int32_t(RgbRef(0, 0, 255));

    // Title page.
    e.sFontName(QStringLiteral("David"));
    e.sFontSize(20);
    e.sCurrentX(e.gtRightMargin() + 1200);
    e.sCurrentY(e.gtTopMargin());
    if (!logoImage.isNull()) e.printPicture(logo, 0, 0);
    e.sCurrentX(e.gtRightMargin() + 1000 + logoW + 300);
    e.sCurrentY(e.gtTopMargin() + logoH - 400);
    e.printText(pub.name, kNewLine);
    e.sFontSize(12);
    e.sCurrentX(e.gtRightMargin());
    e.centerIT(pub.addressPhone, kNewLine);
    e.sFontName(QStringLiteral("times new roman"));
    e.sFontSize(12);
    e.centerIT(pub.webMail, kNewLine);
    std::int32_t entr = kNewLine, kind = 1;
    e.fxPrintingChars(0, 0, 175, 0, entr, kind);
    e.centerIT(pub.notice, kNewLine);
    e.sForeColor(blue);
    e.sFontName(QStringLiteral("David"));
    e.sFontSize(24);
    e.centerIT(QStringLiteral("ספר הדרכה"), kNewLine);
    e.sFontSize(18);
    e.centerIT(QStringLiteral("לתוכנת הנה'ח חד צדדית + הפקת חש/קבלות"), kNewLine);
    e.sForeColor(black);

    // Contents: page numbers in a column near the left margin.
    e.sDontPrintFirstlineOfContent(true);
    const float column = e.gScaleWidth() - e.gtLeftMargin() - 850;
    e.fxParameterOfContent(column, e.gTextWidth(QStringLiteral("דף")), false);

    const QString contentsTitle = QStringLiteral("תוכן הענינים");
    bool chaptersBegun = false;
    for (int r = 1; r < book->Rows(); ++r) {
        const QString marker = book->TextMatrix(r, kHelpColMarker).trimmed();
        const QString link = book->TextMatrix(r, kHelpColLink).trimmed();
        const QString text = book->TextMatrix(r, kHelpColText);
        const bool tochen = marker == QLatin1String("tochen");

        if (marker == QLatin1String("softochen")) {
            e.printPage();
            e.fxBreakPointForContent();
        } else if (marker == QLatin1String("koteret")) {
            if (!chaptersBegun) {
                chaptersBegun = true;
            } else {
                e.printPage();
                e.fxBreakPointForContent();
            }
        } else if (ColorToRef(book->Cell(CellProp::ForeColor, r, 0).value<QColor>()) == RgbRef(0, 0, 255)) {
            float reserve = 800;
            NewPageIfNeeded(reserve);
        }

        if ((link == QLatin1String("1") || link == QLatin1String("2")) && !tochen) {
            e.sFontName(QStringLiteral("arial"));
            e.sFontSize(12);
            e.sForeColor(black);
        } else {
            e.sFontName(book->Cell(CellProp::FontName, r, 0).toString());
            e.sForeColor(std::int32_t(ColorToRef(book->Cell(CellProp::ForeColor, r, 0).value<QColor>())));
            e.sFontSize(e.gtPageNumber() != 0 ? float(book->Cell(CellProp::FontSize, r, 0).toDouble()) : 14.0f);
        }
        e.sFontbold(book->Cell(CellProp::FontBold, r, 0).toBool());
        e.sFontunderline(book->Cell(CellProp::FontUnderline, r, 0).toBool());
        e.sFontitalic(book->Cell(CellProp::FontItalic, r, 0).toBool());

        const bool isTitle = r <= 3 && text == contentsTitle;
        if (isTitle) {
            e.centerIT(text, kStay);
            e.JumpToNextLine();
            e.sCurrentX(column);
            e.printText(QStringLiteral("דף"), kNewLine);
            e.sCurrentX(e.gtRightMargin());
            e.printText(QString(), kStay);
            e.printPagenumberOfContent(kStay);
        } else {
            e.sCurrentX(e.gtRightMargin());
            e.printText(text, kStay);
        }

        if (tochen) {
            if (text.trimmed() != contentsTitle && !text.trimmed().isEmpty()) e.printPagenumberOfContent(kNewLine);
        } else if (text != contentsTitle) {
            e.JumpToNextLine();
            float reserve = 0;
            NewPageIfNeeded(reserve);
        }
    }
    e.fxBreakPointForContent();
    e.printLastPage();
}

// ---- Start-up ---------------------------------------------------------------------------

void RegisterHelpHandlers() {
    ShellHandlers& h = GetShellHandlers();
    h.ShowContextHelp = [](int topic, bool modal) { ShowContextHelp(topic, modal ? 1 : 0); };
    h.ShowHelpBook = [] {
        frmHelp* w = HelpWindow();
        w->MakeVisible();
        w->Activate();
    };
    h.SetHelpCaption = [](const QString& caption) { SetHelpCaption(caption); };
    h.ShowTizkorot = [] { frmTizkorot::ShowTizkorot(); };
    h.EndFormResize = [] { EndFormResize(); };
    h.SaveFormSize = [](QWidget* window) { LayoutFormUnload(window); };
    // The book is one of the data the program ships and installs at start-up.
    RegisterShippedTable(QStringLiteral("help"), [] { InstallHelpBook(); });
}

} // namespace kem
