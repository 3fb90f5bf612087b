// The common dialogs: scripted answers through the handler, the paths and
// filters of the desktop file dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>

#include "platform/ColorRef.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FontMap.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDrive.h"
#include "support/Waits.h"

using namespace kem;

TEST(Dialogs, ScriptedAnswersAndRecordedRequests) {
    test::ScriptedDialogs d;
    d.answerColor(RgbRef(255, 128, 0));
    d.answerColor(std::nullopt);
    quint32 color = 0x00FFFFFF;
    ASSERT_TRUE(ShowColorDialog(color));
    EXPECT_EQ(color, 0x000080FFu); // 0x00BBGGRR
    EXPECT_EQ(ColorFromRef(color), QColor(255, 128, 0));
    EXPECT_FALSE(ShowColorDialog(color)); // cancelled: the colour stays
    EXPECT_EQ(color, 0x000080FFu);
    EXPECT_EQ(d.colorRequests, (QList<quint32>{0x00FFFFFF, 0x000080FF}));

    d.answerFont(FontChoice{QStringLiteral("Miriam"), 12, true, false});
    FontChoice font{QStringLiteral("david"), 10, false, true};
    ASSERT_TRUE(ShowFontDialog(font));
    EXPECT_EQ(font.name, QStringLiteral("Miriam"));
    EXPECT_TRUE(font.bold);
    EXPECT_EQ(d.fontRequests[0].name, QStringLiteral("david"));
    EXPECT_FALSE(ShowFontDialog(font)); // nothing queued: cancelled

    FileDialogRequest open;
    open.title = QStringLiteral("סמן את הקובץ ואח'כ לחץ על 'פתח'");
    open.filter = QStringLiteral("??????.mtn|??????.mtn");
    open.filterIndex = 2;
    open.mustExist = true;
    d.answerOpen(QStringLiteral("C:\\kem_win\\0001\\000124.mtn"));
    QString path;
    ASSERT_TRUE(ShowOpenDialog(open, path));
    EXPECT_EQ(path, QStringLiteral("C:\\kem_win\\0001\\000124.mtn"));
    EXPECT_EQ(d.openRequests[0].title, open.title);
    EXPECT_FALSE(ShowSaveDialog(open, path));
    EXPECT_EQ(d.saveRequests.size(), 1);

    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    EXPECT_FALSE(ShowPrinterDialog(printer));
    EXPECT_EQ(d.printerRequests, (QList<QPageLayout::Orientation>{QPageLayout::Landscape}));
}

TEST(Dialogs, ChosenFilesComeBackInWindowsForm) {
    test::TempDrive drive;
    QDir(drive.root()).mkpath(QStringLiteral("shared/data"));
    DriveMap::setDrive(QLatin1Char('S'), drive.root() + QStringLiteral("/shared"));
    const struct {
        QString host;
        QString win;
    } cases[] = {
        {drive.root() + QStringLiteral("/kem_win/a.pdf"), QStringLiteral("C:\\kem_win\\a.pdf")},
        {drive.root(), QStringLiteral("C:\\")},
        {drive.root() + QStringLiteral("/shared/data/x.zip"), QStringLiteral("S:\\data\\x.zip")}, // the nearer drive
        {drive.root() + QStringLiteral("x/y"), drive.root() + QStringLiteral("x/y")}, // beside the root, not in it
        {QStringLiteral("/elsewhere/b.txt"), QStringLiteral("/elsewhere/b.txt")},
    };
    for (const auto& c : cases) EXPECT_EQ(WinPathFromHost(c.host), c.win) << c.host.toStdString();

    FileDialogRequest r;
    EXPECT_EQ(DialogStartPath(r), drive.host(QStringLiteral("C:\\kem_win\\"))); // the current folder
    r.initDir = QStringLiteral("C:\\kem_win\\0001");
    r.fileName = QStringLiteral("tilo.pdf");
    EXPECT_EQ(DialogStartPath(r), drive.root() + QStringLiteral("/kem_win/0001/tilo.pdf"));
    r.fileName = QStringLiteral("S:\\data\\copy.klt");
    EXPECT_EQ(DialogStartPath(r), drive.root() + QStringLiteral("/shared/data/copy.klt"));
}

TEST(Dialogs, FiltersInQtForm) {
    EXPECT_EQ(QtFileFilters(QStringLiteral("*.pdf|*.pdf")), (QStringList{"*.pdf (*.pdf)"}));
    EXPECT_EQ(QtFileFilters(QStringLiteral("קבצי גיבוי|*.zip;*.ZIP|כל הקבצים|*.*")),
              (QStringList{QStringLiteral("קבצי גיבוי (*.zip *.ZIP)"), QStringLiteral("כל הקבצים (*.*)")}));
    EXPECT_TRUE(QtFileFilters(QString()).isEmpty());
    EXPECT_TRUE(FilterNamesArePatterns(QStringLiteral("*.pdf|*.pdf")));
    EXPECT_TRUE(FilterNamesArePatterns(QStringLiteral("0001_KEM.zip|0001_KEM.zip")));
    EXPECT_FALSE(FilterNamesArePatterns(QStringLiteral("קבצי גיבוי|*.zip;*.ZIP|כל הקבצים|*.*")));
    EXPECT_FALSE(FilterNamesArePatterns(QString()));
}

TEST(Dialogs, FontNamesStayAsTheProgramNamesThem) {
    const QString david = MapFontName(QStringLiteral("david"));
    ASSERT_FALSE(david.isEmpty());
    // The face that stands in for "david", chosen again: still "david".
    EXPECT_EQ(ChosenFontName(QStringLiteral("david"), david), QStringLiteral("david"));
    EXPECT_EQ(ChosenFontName(QStringLiteral("david"), david.toUpper()), QStringLiteral("david"));
    // Another face: its own name.
    const QString miriam = MapFontName(QStringLiteral("Miriam"));
    EXPECT_EQ(ChosenFontName(QStringLiteral("david"), miriam), miriam);
    EXPECT_EQ(ChosenFontName(QString(), david), david);
}

// Qt's Hebrew translations loaded: the print dialog's buttons read in Hebrew.
TEST(HebrewDialogs, PrintDialogButtonsReadInHebrew) {
    ASSERT_TRUE(InstallHebrewTranslations());
    QPrinter printer;
    QPrintDialog d(&printer);
    d.setLayoutDirection(Qt::RightToLeft);
    QStringList texts;
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->isVisibleTo(&d) && !b->text().isEmpty()) texts.append(b->text());
    ASSERT_FALSE(texts.isEmpty());
    const auto hebrew = [](const QString& t) {
        return std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 0x05D0 && c.unicode() <= 0x05EA; });
    };
    for (const QString& t : texts) EXPECT_TRUE(hebrew(t)) << t.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("ביטול"))) << texts.join(QLatin1Char('|')).toStdString();
}

namespace {

// Whether a text, laid out in a right-to-left paragraph, reads left to right:
// each place between two characters (marks aside) stands to the right of the
// one before it.
bool ReadsLeftToRight(const QString& shown, const QFont& font) {
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(2000);
    layout.endLayout();
    qreal last = -1;
    for (int i = 1; i < shown.size(); ++i) {
        if (shown[i - 1].category() == QChar::Other_Format || shown[i].category() == QChar::Other_Format) continue;
        const qreal x = line.cursorToX(i);
        if (x <= last) return false;
        last = x;
    }
    return true;
}

// The row of a file of the folder a file dialog lists, once the dialog's own
// thread has read the folder; invalid, the names listed told, when it is not
// listed in time.
QModelIndex ListedRow(QAbstractItemView* view, const QString& name) {
    QModelIndex found;
    QStringList listed;
    const bool seen = test::EventsUntil([&] {
        const QModelIndex root = view->rootIndex();
        listed.clear();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex at = view->model()->index(row, 0, root);
            listed << at.data().toString();
            if (listed.last() == name) found = at;
        }
        return found.isValid();
    });
    if (!seen)
        ADD_FAILURE() << name.toStdString() << " not listed; the list holds: " << listed.join(u'|').toStdString();
    return found;
}

// The text a file list of the dialog shows in a cell.
QString Shown(QAbstractItemView* view, const QModelIndex& index) {
    auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index));
    return delegate ? delegate->displayText(index.data(), QLocale()) : index.data().toString();
}

} // namespace

// The desktop's open dialog, in its right-to-left window: the program's own
// folder, and names and dates that read left to right.
TEST(Dialogs, TheFileDialogShowsProgramPathsAndReadsNamesLeftToRight) {
    test::TempDrive drive;
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\000126.ind"), "x");
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\דוח שנתי.pdf"), "x");
    FileDialogRequest r;
    r.title = QStringLiteral("בחר קובץ");
    r.initDir = QStringLiteral("C:\\kem_win\\0001");
    r.filter = QStringLiteral("??????.ind|??????.ind");
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        const auto closeDialog = qScopeGuard([d] { d->reject(); });
        auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* list = d->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_TRUE(tree && list);
        // The file system is read in the background.
        const QModelIndex name = ListedRow(list, QStringLiteral("000126.ind"));
        ASSERT_TRUE(name.isValid());
        inspected = true;
        for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list), static_cast<QAbstractItemView*>(tree)}) {
            const QString shown = Shown(view, name);
            EXPECT_TRUE(ReadsLeftToRight(shown, view->font())) << view->objectName().toStdString();
            EXPECT_EQ(QString(shown).remove(QChar(0x202A)).remove(QChar(0x202C)), QStringLiteral("000126.ind"));
        }
        // The filter reads left to right in its box, and still filters.
        auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_TRUE(ReadsLeftToRight(types->currentText(), types->font())) << types->currentText().toStdString();
        // A filter named by its own pattern is shown once ("*.pdf", not "*.pdf (*.pdf)").
        EXPECT_EQ(QString(types->currentText()).remove(QChar(0x202A)).trimmed(), QStringLiteral("??????.ind"));
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            EXPECT_NE(list->model()->index(row, 0, list->rootIndex()).data().toString(), QStringLiteral("דוח שנתי.pdf"));
        // The time it was written, in the details.
        const QModelIndex date = name.sibling(name.row(), 3);
        ASSERT_FALSE(date.data().toString().isEmpty());
        EXPECT_TRUE(ReadsLeftToRight(Shown(tree, date), tree->font())) << date.data().toString().toStdString();

        // The folder as the program names it; the host folders nowhere.
        auto* folder = d->findChild<QLabel*>(QStringLiteral("lblProgramFolder"));
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->isVisibleTo(d));
        EXPECT_EQ(QString(folder->text()).remove(QChar(0x202A)).remove(QChar(0x202C)),
                  QStringLiteral("C:\\kem_win\\0001"));
        EXPECT_TRUE(ReadsLeftToRight(folder->text(), folder->font()));
        QStringList shownTexts;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->isVisibleTo(d)) shownTexts << l->text();
        for (QComboBox* c : d->findChildren<QComboBox*>())
            if (c->isVisibleTo(d)) shownTexts << c->currentText();
        for (QLineEdit* e : d->findChildren<QLineEdit*>())
            if (e->isVisibleTo(d)) shownTexts << e->text();
        for (QAbstractItemView* v : d->findChildren<QAbstractItemView*>())
            if (v->isVisibleTo(d) && v != list && v != tree)
                for (int row = 0; row < v->model()->rowCount(); ++row) shownTexts << v->model()->index(row, 0).data().toString();
        for (const QString& t : shownTexts)
            EXPECT_FALSE(t.contains(drive.root())) << t.toStdString();
    });
    QString path;
    EXPECT_FALSE(ShowOpenDialog(r, path));
    EXPECT_TRUE(inspected);
}

// The details of the file lists in Hebrew: units, dates, kinds.
TEST(Dialogs, FileDetailsInHebrew) {
    const struct {
        qint64 bytes;
        const char* shown;
    } sizes[] = {{0, "0 בתים"}, {1023, "1023 בתים"}, {5000, "4.88 ק\"ב"}, {3 << 20, "3.00 מ\"ב"},
                 {qint64(5) << 30, "5.00 ג\"ב"}};
    for (const auto& s : sizes) EXPECT_EQ(FileSizeText(s.bytes), QString::fromUtf8(s.shown)) << s.bytes;
    const QString unknown = QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")).comment();
    EXPECT_EQ(FileKindText(unknown, QStringLiteral("klt")), QStringLiteral("קובץ KLT"));
    EXPECT_EQ(FileKindText(QString(), QString()), QStringLiteral("קובץ"));
    EXPECT_EQ(FileKindText(QStringLiteral("ארכיון Zip"), QStringLiteral("zip")), QStringLiteral("ארכיון Zip"));
    EXPECT_EQ(FileTimeText(QDateTime(QDate(2026, 12, 17), QTime(9, 1, 44))), QStringLiteral("17/12/2026 09:01"));
}

// A name typed in a file dialog in the program's form names the file the
// program means: a whole path, one from the drive's root, one under the
// folder shown; other names stay as typed.
TEST(Dialogs, TypedProgramPathsNameHostFiles) {
    test::TempDrive drive;
    QDir(drive.root()).mkpath(QStringLiteral("kem_win/gibuy"));
    const QString folder = drive.root() + QStringLiteral("/kem_win/temp");
    const QString gibuy = drive.root() + QStringLiteral("/kem_win/gibuy/0001_KEM.zip");
    const struct {
        QString typed;
        QString host;
    } cases[] = {
        {QStringLiteral("C:\\kem_win\\gibuy\\0001_KEM.zip"), gibuy},
        {QStringLiteral("  c:\\KEM_WIN\\Gibuy\\0001_KEM.zip"), gibuy}, // the folders as they are spelled
        {QStringLiteral("\\kem_win\\gibuy\\0001_KEM.zip"), gibuy},
        {QStringLiteral("..\\gibuy\\0001_KEM.zip"), gibuy},
        {QStringLiteral("0001_KEM.zip"), QStringLiteral("0001_KEM.zip")},
        {QStringLiteral("/tmp/a.zip"), QStringLiteral("/tmp/a.zip")},
    };
    for (const auto& c : cases) EXPECT_EQ(TypedHostPath(c.typed, folder), c.host) << c.typed.toStdString();
}

namespace {

bool HasHebrewLetter(const QString& t) {
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 0x05D0 && c.unicode() <= 0x05EA; });
}

} // namespace

// The details a user reads in the dialog: sizes, kinds and times in Hebrew,
// each column as wide as its texts (none cut in the middle).
TEST(HebrewDialogs, TheFileDialogsDetailsSpeakHebrewInColumnsThatHoldThem) {
    ASSERT_TRUE(InstallHebrewTranslations());
    test::TempDrive drive;
    QByteArray records(5000, ' '); // blanks and binary numbers, as a record file holds
    for (int i = 0; i < records.size(); i += 7) records[i] = (i / 7) % 2 ? char(0x80 + i % 97) : char(0);
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\000126.ind"), records);
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\notes.txt"), "a plain text, written by hand\n");
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\0001_KEM.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    QDir(drive.host(QStringLiteral("C:\\kem_win\\0001"))).mkpath(QStringLiteral("PDF"));
    FileDialogRequest r;
    r.initDir = QStringLiteral("C:\\kem_win\\0001");
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        const auto closeDialog = qScopeGuard([d] { d->reject(); });
        d->resize(700, 400);
        auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        const QModelIndex ind = ListedRow(tree, QStringLiteral("000126.ind"));
        const QModelIndex txt = ListedRow(tree, QStringLiteral("notes.txt"));
        const QModelIndex zip = ListedRow(tree, QStringLiteral("0001_KEM.zip"));
        const QModelIndex pdf = ListedRow(tree, QStringLiteral("PDF"));
        ASSERT_TRUE(ind.isValid() && txt.isValid() && zip.isValid() && pdf.isValid());
        // The kinds of the files are found in the background.
        const auto shown = [](const QModelIndex& at, int column) { return at.siblingAtColumn(column).data().toString(); };
        ASSERT_TRUE(test::EventsUntil([&] { return !shown(txt, 2).isEmpty(); })) << "no kind found for notes.txt";
        EXPECT_EQ(shown(ind, 1), QStringLiteral("4.88 ק\"ב"));
        EXPECT_EQ(shown(ind, 2), QStringLiteral("קובץ IND"));
        EXPECT_EQ(shown(pdf, 1), QString());
        EXPECT_EQ(shown(pdf, 2), QStringLiteral("תיקייה"));
        EXPECT_TRUE(HasHebrewLetter(shown(txt, 2))) << shown(txt, 2).toStdString();
        EXPECT_TRUE(HasHebrewLetter(shown(zip, 2))) << shown(zip, 2).toStdString();
        const QDateTime written = QFileInfo(drive.host(QStringLiteral("C:\\kem_win\\0001\\000126.ind"))).lastModified();
        EXPECT_EQ(shown(ind, 3), FileTimeText(written));
        // Every column is at least as wide as the widest text it shows.
        QCoreApplication::processEvents();
        for (int c = 0; c < 4; ++c)
            EXPECT_GE(tree->header()->sectionSize(c), static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c))
                << "column " << c << ": " << tree->model()->headerData(c, Qt::Horizontal).toString().toStdString();
        inspected = true;
    });
    QString path;
    EXPECT_FALSE(ShowOpenDialog(r, path));
    EXPECT_TRUE(inspected);
}

// Typing into the save dialog as the user does: the names offered read left
// to right, and a path in the program's form is the file the dialog gives.
TEST(Dialogs, TheSaveDialogOffersNamesLeftToRightAndTakesATypedProgramPath) {
    test::TempDrive drive;
    drive.writeFile(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"), "zip");
    QDir(drive.root()).mkpath(QStringLiteral("kem_win/gibuy"));
    FileDialogRequest r;
    r.initDir = QStringLiteral("C:\\kem_win\\temp");
    r.fileName = QStringLiteral("0001_KEM.zip");
    r.filter = QStringLiteral("0001_KEM.zip|0001_KEM.zip");
    bool typed = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto closeDialog = qScopeGuard([d] { d->reject(); });
        auto* list = d->findChild<QListView*>(QStringLiteral("listView"));
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(list && name && name->completer());
        ASSERT_TRUE(ListedRow(list, QStringLiteral("0001_KEM.zip")).isValid());
        QCompleter* completer = name->completer();
        completer->setCompletionPrefix(QStringLiteral("00"));
        completer->complete();
        QAbstractItemView* popup = completer->popup();
        ASSERT_TRUE(test::EventsUntil([&] { return popup->model()->rowCount() > 0; })) << "nothing offered for \"00\"";
        const QModelIndex offered = popup->model()->index(0, 0);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(popup->itemDelegate());
        const QString text = delegate ? delegate->displayText(offered.data(), QLocale()) : offered.data().toString();
        EXPECT_EQ(QString(text).remove(QChar(0x202A)).remove(QChar(0x202C)), QStringLiteral("0001_KEM.zip"));
        EXPECT_TRUE(ReadsLeftToRight(text, popup->font())) << text.toStdString();
        popup->hide();

        name->setText(QStringLiteral("C:\\kem_win\\gibuy\\0001_KEM.zip"));
        auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        closeDialog.dismiss();
        typed = true;
        buttons->button(QDialogButtonBox::Save)->click();
        if (d->isVisible()) d->reject();
    });
    QString path;
    EXPECT_TRUE(ShowSaveDialog(r, path));
    EXPECT_TRUE(typed);
    EXPECT_EQ(path, QStringLiteral("C:\\kem_win\\gibuy\\0001_KEM.zip"));
}
