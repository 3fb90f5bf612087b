// The common dialogs: scripted answers through the handler, the paths and
// filters of the desktop file dialogs.
#include <gtest/gtest.h>

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>

#include "platform/ColorRef.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FontMap.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDrive.h"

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
