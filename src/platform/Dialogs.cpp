/*
 * Shows the desktop's colour, font, printer and file dialogs, and translates between what Qt shows
 * and the names and paths the program uses. Each Show function goes through Dialogs(), which picks
 * an installed handler or the desktop one. A file request is turned into a start path and Qt
 * filters, run in a Qt dialog dressed to show program paths, and its answer is turned back into
 * Windows form through the drive map. The text helpers below serve that dialog's lists and labels.
 * InstallHebrewTranslations has to run after the application object exists, as it becomes the
 * translator's parent.
 */
#include "platform/Dialogs.h"

#include <algorithm>
#include <utility>

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTranslator>
#include <QTreeView>

#include "platform/ColorRef.h"
#include "platform/DriveMap.h"
#include "platform/FontMap.h"
#include "platform/PrinterProperties.h"

namespace kem {
namespace {

// The Unicode marks that open a left-to-right embedding and close it. An opening mark without its
// closing one holds to the end of the paragraph.
const QChar kLre(0x202A), kPdf(0x202C);

// Looks for a strong right-to-left letter, Hebrew or Arabic. Digits, spaces and punctuation do not
// count, so "000126.ind" gives false, and so does an empty text.
bool HasRightToLeftLetter(const QString& text) {
    for (QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL) return true;
    }
    return false;
}

// The names, sizes and dates of the file lists, as shown.
class FileListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The marks are added only to the text drawn. The model's value stays without them, so a name
    // taken from the list still matches the file on disk.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        return LeftToRightRun(QStyledItemDelegate::displayText(value, locale));
    }
};

// The names the file-name box offers as it completes: the current one is
// drawn as chosen, as the completer's own delegate draws it.
class CompletionDelegate final : public FileListDelegate {
public:
    // The view is the parent as well, so it lives at least as long as the delegate that keeps a
    // bare pointer to it.
    explicit CompletionDelegate(QAbstractItemView* view) : FileListDelegate(view), view_(view) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        FileListDelegate::initStyleOption(option, index);
        if (view_->currentIndex() == index) option->state |= QStyle::State_HasFocus;
    }

private:
    QAbstractItemView* view_;
};

// The details of the file lists in Hebrew: a size in Hebrew units, the time
// as the program writes dates, the kind of a folder and of a file.
class FileDetailsModel final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Replaces only the displayed text of columns 1 to 3 (size, kind, time). The name column,
    // icons and other roles pass through, as does everything while no QFileSystemModel is the
    // source.
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy. The file system model accepts only indexes of its own.
        const QModelIndex at = mapToSource(index);
        const bool folder = files->isDir(at);
        switch (index.column()) {
        case 1: return folder ? QString() : FileSizeText(files->size(at));
        case 2: return folder ? QStringLiteral("תיקייה") : FileKindText(files->type(at), files->fileInfo(at).suffix());
        default: return FileTimeText(files->lastModified(at));
        }
    }
};

// The file dialog speaks of the program's paths: its folder is shown as the
// program names it (C:\kem_win\0001) in place of the host folders of the
// folder box and the side bar, names and dates in its lists read left to
// right, and the columns of its details are as wide as what they hold.
void ShowProgramPaths(QFileDialog& d) {
    // The dialog puts its own file system model under this proxy, which is what the cast in data()
    // relies on.
    d.setProxyModel(new FileDetailsModel(&d));
    // These object names are those of the widgets inside Qt's own dialog. Each lookup is tested,
    // so a widget that is not found just keeps its usual look.
    for (const char* name : {"listView", "treeView"})
        if (auto* view = d.findChild<QAbstractItemView*>(QString::fromLatin1(name)))
            view->setItemDelegate(new FileListDelegate(view));
    if (auto* tree = d.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tree->header()->setStretchLastSection(true);
    }
    if (auto* sidebar = d.findChild<QWidget*>(QStringLiteral("sidebar"))) sidebar->hide();
    auto* folder = new QLabel(&d);
    folder->setObjectName(QStringLiteral("lblProgramFolder"));
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Runs once below and then at each folder entered. Cleaning the path first removes doubled
    // slashes and dots before the drive is looked up.
    const auto show = [folder](const QString& host) {
        folder->setText(LeftToRightPath(WinPathFromHost(QDir::cleanPath(host))));
    };
    if (auto* combo = d.findChild<QComboBox*>(QStringLiteral("lookInCombo"))) {
        // The box sits in a nested layout, hence the recursive search. replaceWidget hands back
        // the old layout item, which the caller must delete; the box itself stays a child of the
        // dialog and is hidden next.
        if (d.layout()) delete d.layout()->replaceWidget(combo, folder, Qt::FindChildrenRecursively);
        combo->hide();
    }
    // directoryEntered tells only of later changes, so the starting folder is shown by hand. The
    // label is the connection's context, which ends the connection with it.
    show(d.directory().absolutePath());
    QObject::connect(&d, &QFileDialog::directoryEntered, folder, show);
    if (auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->setLayoutDirection(Qt::LeftToRight);
        if (QCompleter* completer = name->completer())
            completer->popup()->setItemDelegate(new CompletionDelegate(completer->popup()));
    }
}

// A program path typed into the file-name box is taken as the file it names.
class ProgramFileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // The base class reads the file name from this box, so the host path must be in it before the
    // base accept() runs. Otherwise a backslash would be taken as an ordinary character of a name.
    void accept() override {
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            const QString host = TypedHostPath(name->text(), directory().absolutePath());
            if (host != name->text()) name->setText(host);
        }
        QFileDialog::accept();
    }
};

// The handler used when none is installed. Its methods write to the caller's values only after the
// user accepted, so a cancelled dialog leaves them as they were.
class DesktopDialogs final : public DialogsHandler {
public:
    bool chooseColor(quint32& color) override {
        const QColor c = QColorDialog::getColor(ColorFromRef(color));
        // A cancelled colour dialog is told by an invalid colour, not by a separate flag.
        if (!c.isValid()) return false;
        color = ColorToRef(c);
        return true;
    }
    bool chooseFont(FontChoice& font) override {
        QString family = MapFontName(font.name);
        if (family.isEmpty()) family = FallbackFontFamily();
        QFont start(family);
        // A point size must be above zero; a zero or negative size starts at 8.25, the default of
        // FontChoice.
        start.setPointSizeF(font.size > 0 ? font.size : 8.25);
        start.setBold(font.bold);
        start.setItalic(font.italic);
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, start);
        if (!ok) return false;
        font.name = ChosenFontName(font.name, f.family());
        font.size = f.pointSizeF();
        font.bold = f.bold();
        font.italic = f.italic();
        return true;
    }
    bool choosePrinter(QPrinter& printer) override {
        QPrintDialog d(&printer);
        d.setLayoutDirection(Qt::RightToLeft);
        return d.exec() == QDialog::Accepted;
    }
    bool printerProperties(QPrinter& printer) override {
        // The dialog works on settings read from the printer, and they are applied to it only
        // after acceptance.
        PrinterPropertiesDialog d(ReadPrinterOwnSettings(printer), QApplication::activeWindow());
        if (d.exec() != QDialog::Accepted) return false;
        ApplyPrinterOwnSettings(printer, d.chosen());
        return true;
    }
    bool openFile(const FileDialogRequest& r, QString& path) override { return run(r, path, false); }
    bool saveFile(const FileDialogRequest& r, QString& path) override { return run(r, path, true); }

private:
    static bool run(const FileDialogRequest& r, QString& path, bool save) {
        ProgramFileDialog d(nullptr, r.title, DialogStartPath(r));
        // Comes before ShowProgramPaths, which looks for widgets that belong to Qt's own dialog
        // and not to a native one.
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setLayoutDirection(Qt::RightToLeft);
        ShowProgramPaths(d);
        // A filter of Latin letters and marks ("??????.ind (??????.ind)")
        // reads left to right in its right-to-left box; the mark goes
        // before it only, as the patterns must close the text.
        QStringList filters = QtFileFilters(r.filter);
        for (QString& f : filters)
            if (!HasRightToLeftLetter(f)) f.prepend(kLre);
        if (!filters.isEmpty()) {
            if (FilterNamesArePatterns(r.filter)) d.setOption(QFileDialog::HideNameFilterDetails);
            d.setNameFilters(filters);
            // The request counts from 1 and the list from 0. With three filters, 0 and 1 give the
            // first, 2 the second and 9 the last. The clamp needs a list that is not empty, which
            // the enclosing test ensures.
            d.selectNameFilter(filters.value(std::clamp(r.filterIndex - 1, 0, int(filters.size()) - 1)));
        }
        d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving must accept a name that does not exist yet, so mustExist matters only for
        // opening.
        d.setFileMode(save || !r.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Qt asks before replacing a file unless told not to, so the option is set when the
        // request does not want the question.
        if (save && !r.overwritePrompt) d.setOption(QFileDialog::DontConfirmOverwrite);
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
        path = WinPathFromHost(d.selectedFiles().constFirst());
        return true;
    }
};

DesktopDialogs& desktop() {
    static DesktopDialogs d;
    return d;
}

// Not owned: whoever installs a handler keeps it alive until another one or nullptr takes its
// place.
DialogsHandler* gHandler = nullptr;

} // namespace

// Looked up at each call, so a change of handler takes effect with the next dialog. The desktop
// handler is built on first use.
DialogsHandler& Dialogs() { return gHandler ? *gHandler : desktop(); }
void SetDialogsHandler(DialogsHandler* handler) { gHandler = handler; }

bool ShowColorDialog(quint32& color) { return Dialogs().chooseColor(color); }
bool ShowFontDialog(FontChoice& font) { return Dialogs().chooseFont(font); }
bool ShowPrinterDialog(QPrinter& printer) { return Dialogs().choosePrinter(printer); }
bool ShowPrinterProperties(QPrinter& printer) { return Dialogs().printerProperties(printer); }
bool ShowOpenDialog(const FileDialogRequest& request, QString& path) { return Dialogs().openFile(request, path); }
bool ShowSaveDialog(const FileDialogRequest& request, QString& path) { return Dialogs().saveFile(request, path); }

// Cleared first, so that a false return never leaves an earlier choice in path. The handler
// answers in Windows form for a mapped drive, so the answer goes back through HostPath, and an
// empty result counts as no choice.
bool ShowOpenDialog(const FileDialogRequest& request, std::optional<ChosenPath>& path) {
    path.reset();
    QString chosen;
    if (!Dialogs().openFile(request, chosen)) return false;
    const QString host = HostPath(chosen);
    if (host.isEmpty()) return false;
    path = ChosenPath::FromDialog(host);
    return true;
}

bool InstallHebrewTranslations() {
    // Set only after success: later calls then return at once, while a failed load is tried again
    // at the next call.
    static QTranslator* installed = nullptr;
    if (installed) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Hebrew, QLocale::Israel), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    // The names Qt takes from the system's tables (the kinds of files) in
    // Hebrew as well.
    QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel));
    installed = t;
    return true;
}

QString ChosenFontName(const QString& startName, const QString& chosenFamily) {
    const QString startFamily = MapFontName(startName);
    // With "david" as the start name, choosing the family it maps to, in whatever letter case,
    // gives back "david". A blank start name stands for no family, so the chosen one is returned.
    if (!startName.trimmed().isEmpty() && !startFamily.isEmpty() &&
        chosenFamily.compare(startFamily, Qt::CaseInsensitive) == 0)
        return startName;
    return chosenFamily;
}

namespace {

// The name and the patterns of each filter of "desc|*.a;*.b|desc2|*.c".
QList<std::pair<QString, QStringList>> FilterEntries(const QString& filter) {
    QList<std::pair<QString, QStringList>> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps by pairs, and a last part without a partner is dropped: "PDF|*.pdf|All" gives one
    // entry. An empty filter splits into a single part and gives none.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        out.append({parts[i].trimmed(), patterns});
    }
    return out;
}

} // namespace

QStringList QtFileFilters(const QString& filter) {
    QStringList out;
    for (const auto& [name, patterns] : FilterEntries(filter))
        out.append(QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' '))));
    return out;
}

bool FilterNamesArePatterns(const QString& filter) {
    const auto entries = FilterEntries(filter);
    // all_of is true for an empty list, hence the first test. The patterns are compared joined by
    // spaces: "*.a *.b|*.a;*.b" matches, while "*.a;*.b|*.a;*.b" does not.
    return !entries.isEmpty() && std::all_of(entries.begin(), entries.end(), [](const auto& e) {
        return e.first == e.second.join(QLatin1Char(' '));
    });
}

QString DialogStartPath(const FileDialogRequest& r) {
    QString dir = HostPath(r.initDir.isEmpty() ? CurrentFolder() : r.initDir);
    if (r.fileName.isEmpty()) return dir;
    // A proposed name that carries a folder or drive is resolved by itself, and initDir plays no
    // part.
    if (r.fileName.contains(QLatin1Char('\\')) || r.fileName.contains(QLatin1Char('/')) ||
        r.fileName.contains(QLatin1Char(':')))
        return HostPath(r.fileName);
    // Keeps the join to one slash; a folder of "/" becomes empty here and gives "/a.pdf".
    if (dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    return dir + QLatin1Char('/') + r.fileName;
}

QString LeftToRightRun(const QString& text) {
    // A text with a Hebrew letter keeps its natural order; forcing it left to right would misplace
    // its words.
    if (text.isEmpty() || HasRightToLeftLetter(text)) return text;
    return kLre + text + kPdf;
}

QString LeftToRightPath(const QString& path) {
    if (path.isEmpty()) return path;
    return kLre + path + kPdf;
}

QString FileSizeText(qint64 bytes) {
    // The units as Qt's Hebrew translation names them.
    static const char16_t* const units[] = {u"בתים", u"ק\"ב", u"מ\"ב", u"ג\"ב", u"ט\"ב"};
    if (bytes < 1024) return QString::number(bytes) + QLatin1Char(' ') + QString::fromUtf16(units[0]);
    double value = double(bytes);
    int unit = 0;
    // 5000 bytes is divided once and gives 4.88. The units stop at index 4, so larger sizes just
    // grow in number. Rounding comes after the loop, so 1048575 bytes shows as 1024.00 of the
    // second unit.
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value, 'f', 2) + QLatin1Char(' ') + QString::fromUtf16(units[unit]);
}

QString FileKindText(const QString& kind, const QString& suffix) {
    // A kind the system does not know says only that: its name's ending
    // tells more ("קובץ KLT").
    // (The name in the language of the moment.)
    const QString unknown = QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")).comment();
    if (!kind.isEmpty() && kind != unknown) return kind;
    return suffix.isEmpty() ? QStringLiteral("קובץ") : QStringLiteral("קובץ ") + suffix.toUpper();
}

// An invalid time gives an empty text.
QString FileTimeText(const QDateTime& time) { return time.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

// With C:\kem_win shown, "gib\a.zip" becomes C:\kem_win\gib\a.zip and "\gib\a.zip" becomes
// C:\gib\a.zip, each then mapped to its host path. Text that is neither comes back untrimmed, so
// accept() sees no change and leaves the box alone.
QString TypedHostPath(const QString& typed, const QString& folderHost) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    const QString t = typed.trimmed();
    QString win;
    if (drive.match(t).hasMatch()) {
        win = t;
    } else if (t.contains(QLatin1Char('\\')) && !t.startsWith(QLatin1Char('/'))) {
        // Under the folder shown, or from the root of its drive.
        const QString folder = WinPathFromHost(QDir::cleanPath(folderHost));
        // The folder shown lies on no mapped drive, so there is no drive to build on: only the
        // slashes are turned, and the dialog resolves the name itself.
        if (!drive.match(folder).hasMatch()) return QString(t).replace(QLatin1Char('\\'), QLatin1Char('/'));
        win = t.startsWith(QLatin1Char('\\')) ? folder.left(2) + t
                                                : folder + (folder.endsWith(QLatin1Char('\\')) ? QString() : QStringLiteral("\\")) + t;
    } else {
        return typed;
    }
    const QString host = HostPath(win);
    return host.isEmpty() ? typed : host;
}

// Picks the mapped folder that holds the path most closely. With C at /srv/kem and D at
// /srv/kem/data, /srv/kem/data/a.pdf fits both; D's root is longer, so the result is D:\a.pdf. Of
// two letters with the same folder, the first listed wins.
QString WinPathFromHost(const QString& hostPath) {
    const QString host = QDir::cleanPath(hostPath);
    QChar best;
    qsizetype bestLength = -1;
    for (QChar letter : DriveMap::letters()) {
        const QString root = QDir::cleanPath(DriveMap::hostFolder(letter));
        if (root.isEmpty()) continue;
        // The slash after the root keeps /srv/kem2 from counting as inside /srv/kem. A root of "/"
        // already ends in one.
        const bool inside = host == root || host.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (inside && root.size() > bestLength) {
            best = letter;
            bestLength = root.size();
        }
    }
    if (bestLength < 0) return hostPath;
    QString rest = host.mid(bestLength);
    // The slash is left over unless the root was "/" or the path is the root itself; the latter
    // gives just "C:\".
    if (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QString(best.toUpper()) + QStringLiteral(":\\") + rest;
}

} // namespace kem
