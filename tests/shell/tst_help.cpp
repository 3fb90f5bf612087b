// The help book window, its context table, links, search and history, and
// the book that ships with the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPointer>
#include <QPushButton>

#include "shared/sourcedata.h"
#include "platform/FileSystem.h"
#include "platform/GridTestUtil.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shell/frmHelp.h"
#include "shell/mdlHelp.h"
#include "support/TempDrive.h"

using namespace kem;

namespace {

// One row of a test book. Fields left out stay empty, so a text alone makes a plain line. The
// lists in the tests rely on the order of the fields: text, link, file, target, marker.
struct BookLine {
    QString text{};
    QString link{};   // column 1
    QString file{};   // column 3
    int target = 0;   // column 5
    QString marker{}; // column 6
};

// Builds the bytes of a context file: the records one after another as they lie in memory, two
// 16-bit numbers each, so {3000, 5} takes four bytes. Order and repeated ids are kept, since the
// tests depend on which record comes later.
QByteArray ContextBytes(const QList<std::pair<int, int>>& records) {
    QByteArray b;
    for (const auto& [id, row] : records) {
        // The casts narrow to 16 bits. The ids and rows used here reach 10000 at most and fit; a
        // value above 32767 would come out as another number.
        const RecHadrachaKvuzot r{std::int16_t(id), std::int16_t(row)};
        b.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return b;
}

// Gives each test its own drive and a recording interaction handler. The help window outlives a
// call of HelpWindow(), so it is unloaded before and after each test; otherwise a test would meet
// the book that the one before it had loaded.
class HelpTest : public ::testing::Test {
protected:
    HelpTest() {
        SetInteractionHandler(&ui);
        gRoot = QStringLiteral("C:\\kem_win\\");
        UnloadHelpWindowForTests();
    }
    ~HelpTest() override {
        // The body of the destructor runs before the members are destroyed, so the window goes
        // while the drive and the handler still exist.
        UnloadHelpWindowForTests();
        // The handler points at the member `ui`, which is destroyed right after this; left in
        // place, the pointer would dangle.
        SetInteractionHandler(nullptr);
    }

    // A book with the given lines from row 1, then filler lines so that any
    // row can be scrolled to the top.
    void writeBook(const QList<BookLine>& lines, const QList<std::pair<int, int>>& contexts = {{1, 1}}) {
        CreateFolder(HelpFolder());
        VsGrid g;
        g.setCols(7);
        // One header row, the lines, then 80 filler rows. With 60 lines the grid has 141 rows: the
        // lines in 1 to 60 and the filler in 61 to 140.
        g.setRows(int(lines.size()) + 81);
        g.setFixedRows(1);
        g.setTextMatrix(0, 0, QStringLiteral("ספר הדרכה"));
        for (int i = 0; i < lines.size(); ++i) {
            const BookLine& l = lines[i];
            // lines[i] lands in row i + 1 because row 0 is the header. A test that wants row 10
            // therefore changes lines[9].
            g.setTextMatrix(i + 1, kHelpColText, l.text);
            g.setTextMatrix(i + 1, kHelpColLink, l.link);
            g.setTextMatrix(i + 1, kHelpColFile, l.file);
            if (l.target) g.setTextMatrix(i + 1, kHelpColTarget, QString::number(l.target));
            g.setTextMatrix(i + 1, kHelpColMarker, l.marker);
        }
        for (int r = int(lines.size()) + 1; r < g.Rows(); ++r) g.setTextMatrix(r, 0, QStringLiteral("שורה %1").arg(r));
        // A failed assert leaves only this function; the calling test runs on and fails at its own
        // checks.
        ASSERT_TRUE(g.SaveGrid(HelpFolder() + kHelpBookFile));
        // The index has two entries, leading to rows 1 and 30 of the book. A test that opens the
        // second entry needs at least 30 rows, which the filler provides for any book.
        VsGrid idx;
        idx.setCols(2);
        idx.setRows(3);
        idx.setFixedRows(1);
        idx.setTextMatrix(1, 0, QStringLiteral("תוכן הענינים"));
        idx.setTextMatrix(1, 1, QStringLiteral("1"));
        idx.setTextMatrix(2, 0, QStringLiteral("ערך באינדכס"));
        idx.setTextMatrix(2, 1, QStringLiteral("30"));
        ASSERT_TRUE(idx.SaveGrid(HelpFolder() + kHelpIndexFile));
        // The default argument gives one record, not none, because an empty context table makes
        // the window refuse the whole book.
        drive.writeFile(HelpFolder() + kHelpContextFile, ContextBytes(contexts));
    }

    // Lines "line n" for rows 1..count.
    static QList<BookLine> plainLines(int count) {
        QList<BookLine> v;
        for (int i = 1; i <= count; ++i) v.append({QStringLiteral("line %1").arg(i)});
        return v;
    }

    // Loads the window if needed, shows it and lets the pending events run, so that the grids are
    // laid out before a test clicks in them or reads the top row.
    frmHelp* shown() {
        frmHelp* h = HelpWindow();
        h->MakeVisible();
        QApplication::processEvents();
        return h;
    }

    // Looks a control up by its object name. Both the name and the type must match, or the result
    // is null.
    template <class T> T* child(QWidget* w, const char* name) { return w->findChild<T*>(QLatin1String(name)); }

    // Sends the key straight to the widget, so it need not have the focus. The events run
    // afterwards deliver whatever the key press has queued.
    void pressEnter(QWidget* w) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(w, &down);
        QApplication::processEvents();
    }

    test::TempDrive drive;
    test::ScriptedInteraction ui;
};

TEST_F(HelpTest, ContextTableLaterRecordWinsAndOutOfRangeRecordsAreSkipped) {
    // The file mixes records that count with ones that do not: ids 0, 10000 and -2 are out of
    // range, and 3000 comes twice with different rows.
    drive.writeFile(QStringLiteral("C:\\kem_win\\help\\ctx.tlq"),
                    ContextBytes({{3000, 5}, {3000, 9}, {0, 4}, {10000, 4}, {4000, 0}, {4000, 50}, {4000, 49},
                                  {-2, 3}, {9999, 2}}));
    // The 50 is the number of rows in the book. The result counts the records read, not those
    // used: all nine are counted, although three of them have ids that get no row.
    EXPECT_EQ(LoadHelpContextTable(QStringLiteral("C:\\kem_win\\help\\ctx.tlq"), 50), 9);
    // The records were {3000, 5} and then {3000, 9}; the second replaces the first.
    EXPECT_EQ(HelpRowOfContext(3000), 9);
    EXPECT_EQ(HelpRowOfContext(4000), 49); // row 50 lies past a book of 50 rows
    // 9999 still gets its row while 10000 does not, which fixes the upper end of the range.
    EXPECT_EQ(HelpRowOfContext(9999), 2);
    // Row 0 is the answer for an id without a topic. It is free for that use because row 0 is the
    // header of the book.
    EXPECT_EQ(HelpRowOfContext(0), 0);
    EXPECT_EQ(HelpRowOfContext(10000), 0);
    EXPECT_EQ(HelpRowOfContext(-2), 0);
}

TEST_F(HelpTest, F1InAWindowOpensTheBookAtItsRowEachTime) {
    // 8200 comes twice, with rows 20 and 25, so the checks below expect 25: the later record also
    // wins when the table is loaded with the window.
    writeBook(plainLines(60), {{8200, 20}, {8200, 25}, {6991, 40}});
    QWidget mavar, hkm, other;
    // The object name is what ties a window to its topic: plain QWidgets named frmMavar and frmHKM
    // are enough to get 8200 and 6991.
    mavar.setObjectName(QStringLiteral("frmMavar"));
    hkm.setObjectName(QStringLiteral("frmHKM"));
    other.setObjectName(QStringLiteral("frmSomethingElse"));

    // Window, expected top row, expected context id. The last window has a name without a topic,
    // so its id is 0 and the book opens at row 1.
    for (auto [window, row, id] : {std::tuple{&mavar, 25, 8200}, {&hkm, 40, 6991}, {&other, 1, 0}}) {
        window->show();
        // With topic 0 the help goes by the active window, so the window must be active, and the
        // events run, before the call.
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        ShowContextHelp(0, 0);
        frmHelp* h = HelpWindow();
        EXPECT_TRUE(h->loaded());
        EXPECT_EQ(gHelpFormContext, id);
        EXPECT_EQ(h->book()->TopRow(), row) << window->objectName().toStdString();
        // Closed with its button: the context is forgotten, the book stays loaded.
        child<QPushButton>(h, "cmdMinimize")->click();
        EXPECT_EQ(gHelpFormContext, 0);
        EXPECT_FALSE(h->isVisible());
        window->hide();
    }
    EXPECT_TRUE(ui.shown.isEmpty());

    // A topic given by the caller wins over the window's own.
    writeBook(plainLines(60), {{8200, 20}, {7700, 33}});
    // The loaded window still holds the earlier book and its contexts. Without unloading it, the
    // record {7700, 33} just written would not be read.
    UnloadHelpWindowForTests();
    mavar.show();
    QApplication::setActiveWindow(&mavar);
    // The active window alone would have led to row 20; the topic passed in leads to 33.
    ShowContextHelp(7700, 0);
    EXPECT_EQ(HelpWindow()->book()->TopRow(), 33);
    EXPECT_EQ(HelpContextIdOf(&mavar), 8200);
    // A HelpContextID property on the window comes before the id that its name gives: 8200 above,
    // 1234 from here on.
    mavar.setProperty("HelpContextID", 1234);
    EXPECT_EQ(HelpContextIdOf(&mavar), 1234);
}

TEST_F(HelpTest, MissingBookShowsTheMessageAndLeavesTheGridsEmpty) {
    writeBook(plainLines(5));
    // A missing book, a missing index, an empty context table.
    for (const QString& spoil : {kHelpBookFile, kHelpIndexFile, kHelpContextFile}) {
        // The whole book is written anew on each pass, so that just one of its three files is
        // spoilt at a time.
        writeBook(plainLines(5));
        if (spoil == kHelpContextFile)
            drive.writeFile(HelpFolder() + spoil, QByteArray());
        else
            QFile::remove(drive.host(HelpFolder() + spoil));
        UnloadHelpWindowForTests();
        // Messages pile up in `shown`; it is cleared so that the count below is that of this
        // loading alone.
        ui.shown.clear();
        // Fetching the window is what loads the book, so the message comes even though the window
        // is never shown here.
        frmHelp* h = HelpWindow();
        ASSERT_EQ(ui.shown.size(), 1) << spoil.toStdString();
        EXPECT_EQ(ui.lastText(), QStringLiteral("ספר הדרכה לתוכנה אינו קיים או שחל בו שיבוש\r\n"
                                                "נא הורד את קובץ ספר ההדרכה מאתר החברה\r\n"
                                                "בדף עדכוני תוכנה ללקוחות\r\n"
                                                "ואחר כך לחץ לחיצה כפולה עם העכבר על הקובץ לצורך ההתקנה"));
        EXPECT_FALSE(h->loaded());
        // Both grids stay empty whichever file is spoilt, so a sound book is not shown beside a
        // missing index.
        EXPECT_EQ(h->book()->Rows(), 0);
        EXPECT_EQ(h->index()->Rows(), 0);
    }
    // A book file that is not a grid file is as broken.
    writeBook(plainLines(5));
    drive.writeFile(HelpFolder() + kHelpBookFile, QByteArray("not a book\n"));
    UnloadHelpWindowForTests();
    ui.shown.clear();
    EXPECT_FALSE(HelpWindow()->loaded());
    EXPECT_EQ(ui.shown.size(), 1);
}

TEST_F(HelpTest, SearchMarksEachRowOnceThenReportsTheEnd) {
    QList<BookLine> lines = plainLines(60);
    // Two hits in one row: the search must stop here once and then go on to row 40.
    lines[9].text = QStringLiteral("חשבונית ועוד חשבונית באותה שורה"); // row 10
    lines[39].text = QStringLiteral("שוב חשבונית");                     // row 40
    writeBook(lines);
    frmHelp* h = shown();
    auto* field = child<QLineEdit>(h, "txtHipus");
    auto* next = child<QPushButton>(h, "cmdHemshechHipus");
    VsGrid* book = h->book();
    const QColor yellow(255, 255, 0);

    field->setText(QStringLiteral("חשבונית"));
    // Enter starts the search. The row found is scrolled to the top and marked yellow, and the
    // button for going on appears.
    pressEnter(field);
    EXPECT_EQ(book->TopRow(), 10);
    EXPECT_EQ(book->Cell(CellProp::BackColor, 10, 0).value<QColor>(), yellow);
    EXPECT_FALSE(next->isHidden());

    next->click(); // the second hit of row 10 is passed over
    EXPECT_EQ(book->TopRow(), 40);
    // Moving on takes the mark off the row before, so one row at a time is marked.
    EXPECT_NE(book->Cell(CellProp::BackColor, 10, 0).value<QColor>(), yellow);
    EXPECT_EQ(book->Cell(CellProp::BackColor, 40, 0).value<QColor>(), yellow);

    next->click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא נמצא יותר הטקסט שביקשת"));
    // The beeps have been counted since the start of the test, so 1 also shows that the two hits
    // made none.
    EXPECT_EQ(ui.beeps, 1);
    // The end of the search puts everything back: the button is hidden, the field emptied and the
    // last mark removed.
    EXPECT_TRUE(next->isHidden());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_NE(book->Cell(CellProp::BackColor, 40, 0).value<QColor>(), yellow);

    // The following search starts at the beginning again.
    field->setText(QStringLiteral("חשבונית"));
    pressEnter(field);
    EXPECT_EQ(book->TopRow(), 10);

    // An empty search text is refused.
    field->clear();
    pressEnter(field);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא רשמת כל טקסט לחיפוש"));
    // The search just before had found row 10 and had a further hit to offer; the refusal takes
    // the button away even so.
    EXPECT_TRUE(next->isHidden());
}

TEST_F(HelpTest, JumpsAndBackReturnToTheStartAndDisableBack) {
    QList<BookLine> lines = plainLines(70);
    // A link of type 2 jumps to the row in its target. Rows 2 and 30 form a chain, 2 to 30 to 50,
    // so that Back has two steps to undo.
    lines[1] = {QStringLiteral("קישור לשורה 30"), QStringLiteral("2"), QString(), 30};  // row 2
    lines[29] = {QStringLiteral("קישור לשורה 50"), QStringLiteral("2"), QString(), 50}; // row 30
    lines[0] = {QStringLiteral("שורה 1 אינה קישור"), QStringLiteral("2"), QString(), 60};
    writeBook(lines);
    frmHelp* h = shown();
    VsGrid* book = h->book();
    auto* back = child<QPushButton>(h, "cmdBack");
    EXPECT_FALSE(back->isEnabled());

    // Row 1 has to be in view for the click. It is made a link with target 60, so staying at row 1
    // shows that the row itself is passed over.
    book->setTopRow(1);
    test::click(*book, 1, 0); // rows 0 and 1 never follow a link
    EXPECT_EQ(book->TopRow(), 1);
    EXPECT_EQ(h->historyCount(), 0);

    // Each jump remembers the row that was at the top. The first stores 1 and goes to 30, the
    // second stores 30 and goes to 50; Back then returns to 30 and to 1.
    test::click(*book, 2, 0);
    EXPECT_EQ(book->TopRow(), 30);
    EXPECT_TRUE(back->isEnabled());
    test::click(*book, 30, 0);
    EXPECT_EQ(book->TopRow(), 50);

    back->click();
    EXPECT_EQ(book->TopRow(), 30);
    EXPECT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(book->TopRow(), 1);
    // With nothing left to return to, the button is disabled again, as it was when the book
    // opened.
    EXPECT_FALSE(back->isEnabled());
}

TEST_F(HelpTest, IndexViewAndBackToTheBook) {
    writeBook(plainLines(70));
    frmHelp* h = shown();
    child<QPushButton>(h, "cmdIndex")->click();
    QApplication::processEvents();
    EXPECT_TRUE(h->indexView());
    EXPECT_EQ(h->windowTitle(), kHelpIndexCaption);
    EXPECT_TRUE(h->book()->isHidden());
    EXPECT_FALSE(h->index()->isHidden());

    // An index entry opens its row in the book view, not remembered for Back.
    test::click(*h->index(), 2, 0);
    // Row 2 of the index holds 30, the row of the book it leads to.
    EXPECT_FALSE(h->indexView());
    EXPECT_EQ(h->windowTitle(), kHelpBookCaption);
    EXPECT_EQ(h->book()->TopRow(), 30);
    EXPECT_EQ(h->historyCount(), 0);

    // Back from the index view shows the book again, where a search then runs.
    h->book()->setTopRow(5);
    child<QPushButton>(h, "cmdToschen")->click(); // remembers row 5, goes to the index's current entry
    child<QPushButton>(h, "cmdIndex")->click();
    // One click on Back both leaves the index view and goes to the remembered row 5.
    child<QPushButton>(h, "cmdBack")->click();
    EXPECT_FALSE(h->indexView());
    EXPECT_EQ(h->book()->TopRow(), 5);
    auto* field = child<QLineEdit>(h, "txtHipus");
    // Of the rows in this book only row 44 contains this text, so the hit cannot be mistaken for
    // another.
    field->setText(QStringLiteral("line 44"));
    pressEnter(field);
    EXPECT_EQ(h->book()->TopRow(), 44);
}

TEST_F(HelpTest, DocumentLinksOpenOnlyWebAddressesAndFilesOfTheHelpFolder) {
    // These files are really there, so their refusal in the table is due to their place or their
    // kind and not to a missing file.
    drive.writeFile(QStringLiteral("C:\\kem_win\\help\\guide.pdf"), QByteArray("%PDF"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\secret.txt"), QByteArray("x"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\help\\setup.sh"), QByteArray("#!/bin/sh\n"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\help\\tool.desktop"), QByteArray("[Desktop Entry]\n"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\help\\run"), QByteArray("#!/bin/sh\n"));
    QTemporaryDir home;
    QFile away(home.filePath(QStringLiteral("away.pdf")));
    ASSERT_TRUE(away.open(QIODevice::WriteOnly));
    away.write("%PDF");
    away.close();
    // The link lies in the help folder and has the name of a document, but the file it leads to is
    // in another folder. QFile works on host paths, hence drive.host.
    ASSERT_TRUE(QFile::link(away.fileName(), drive.host(QStringLiteral("C:\\kem_win\\help\\away.pdf"))));
    // What the book's row names, and what must be opened for it. A bare name such as guide.pdf is
    // opened by its full path in the help folder.
    const struct {
        QString target;
        QString opened; // empty: refused with a message
    } cases[] = {
        {QStringLiteral("https://example.org/help"), QStringLiteral("https://example.org/help")},
        {QStringLiteral("http://example.org"), QStringLiteral("http://example.org")},
        {QStringLiteral("guide.pdf"), QStringLiteral("C:\\kem_win\\help\\guide.pdf")},
        {QStringLiteral("C:\\kem_win\\help\\guide.pdf"), QStringLiteral("C:\\kem_win\\help\\guide.pdf")},
        {QStringLiteral("..\\secret.txt"), QString()},
        {QStringLiteral("C:\\kem_win\\secret.txt"), QString()},
        {QStringLiteral("calc.exe"), QString()}, // not in the help folder
        // A program, a script or a desktop entry put in the shared help
        // folder, and a document reached through a link out of it.
        {QStringLiteral("setup.sh"), QString()},
        {QStringLiteral("tool.desktop"), QString()},
        {QStringLiteral("run"), QString()},
        {QStringLiteral("away.pdf"), QString()},
        {QStringLiteral("file:///etc/passwd"), QString()},
        {QStringLiteral("javascript:alert(1)"), QString()},
        {QStringLiteral("cmd /c del *.*"), QString()},
    };
    QList<BookLine> lines = plainLines(40);
    // Case i goes into lines[i + 2], which is row i + 3, so the 14 cases fill rows 3 to 16 and the
    // first two rows stay plain. Type 3 marks a link to a document.
    for (int i = 0; i < int(std::size(cases)); ++i)
        lines[i + 2] = {QStringLiteral("קישור %1").arg(i), QStringLiteral("3"), cases[i].target};
    writeBook(lines);
    frmHelp* h = shown();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ui.opened.clear();
        ui.shown.clear();
        h->book()->setTopRow(1);
        // The click handler is called with the row itself, so the row need not be in view.
        h->vsHelpClick(i + 3);
        if (cases[i].opened.isEmpty()) {
            EXPECT_TRUE(ui.opened.isEmpty()) << cases[i].target.toStdString();
            // A refusal is told exactly once. Its text may open in either of the two ways checked
            // below.
            ASSERT_EQ(ui.shown.size(), 1) << cases[i].target.toStdString();
            EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא ניתן לפתוח את הקישור")) ||
                        ui.lastText().startsWith(QStringLiteral("הקובץ ")));
        } else {
            // Compared as a whole list, so the target must be opened once and nothing else with
            // it.
            EXPECT_EQ(ui.opened, QStringList{cases[i].opened}) << cases[i].target.toStdString();
            EXPECT_TRUE(ui.shown.isEmpty());
        }
    }
}

TEST_F(HelpTest, PictureLinkShowsThePictureAndAClickHidesIt) {
    // An uneven size, 20 by 10, so that swapped width and height would show in the check of the
    // picture's size.
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    CreateFolder(HelpFolder());
    // Saving an image does not create folders, so the help folder is made first.
    ASSERT_TRUE(img.save(drive.host(HelpFolder() + QStringLiteral("screen.png"))));
    QList<BookLine> lines = plainLines(40);
    // Type 1 is a picture link, with the file named relative to the help folder. This one is row
    // 5, and the missing one is row 6.
    lines[4] = {QStringLiteral("תמונה"), QStringLiteral("1"), QStringLiteral("screen.png")};
    lines[5] = {QStringLiteral("תמונה חסרה"), QStringLiteral("1"), QStringLiteral("missing.png")};
    writeBook(lines);
    frmHelp* h = shown();
    // The missing picture is tried first, while nothing is shown; after row 5 the picture would be
    // visible anyway.
    h->vsHelpClick(6);
    EXPECT_TRUE(h->picture()->isHidden()); // a missing picture does nothing
    h->vsHelpClick(5);
    ASSERT_FALSE(h->picture()->isHidden());
    EXPECT_EQ(h->picture()->size(), QSize(20, 10));
    EXPECT_EQ(h->picture()->pos(), QPoint(0, 0));
    // The press alone is sent, without a release: that is already enough to hide the picture.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(h->picture(), &press);
    EXPECT_TRUE(h->picture()->isHidden());

    // The pointer tells link rows from plain ones.
    h->vsHelpMouseMove(5);
    // Row 5 is the picture link and row 7 a plain line, so the pointer must change back as well.
    EXPECT_EQ(h->book()->MousePointer(), GridPointer::Hand);
    h->vsHelpMouseMove(7);
    EXPECT_EQ(h->book()->MousePointer(), GridPointer::Default);
}

// ---- The book that ships with the program -----------------------------------------

QString SourceHelpFolder() {
    return QDir::cleanPath(SourceDataFolder() + QStringLiteral("/help"));
}

TEST_F(HelpTest, ShippedBookInstallsAndCoversEveryMenuAndWindow) {
    ASSERT_TRUE(QFileInfo::exists(SourceHelpFolder() + QStringLiteral("/GridHelp.tlq")));
    // An existing file of the help folder is kept.
    drive.writeFile(HelpFolder() + QStringLiteral("old.png"), QByteArray("mine"));
    ASSERT_TRUE(InstallHelpBook(SourceHelpFolder()));
    EXPECT_FALSE(FileExists(HelpFolder() + QStringLiteral("book.txt")));
    // The index just installed is replaced with other bytes. The second install must succeed and
    // still leave them alone.
    drive.writeFile(HelpFolder() + kHelpIndexFile, QByteArray("local copy"));
    ASSERT_TRUE(InstallHelpBook(SourceHelpFolder()));
    EXPECT_EQ(drive.readFile(HelpFolder() + kHelpIndexFile), QByteArray("local copy"));
    // The bytes put in above are no grid, and the window would refuse the book with them; once the
    // file is gone, the third install brings the real index back.
    QFile::remove(drive.host(HelpFolder() + kHelpIndexFile));
    ASSERT_TRUE(InstallHelpBook(SourceHelpFolder()));

    frmHelp* h = HelpWindow();
    ASSERT_TRUE(h->loaded());
    EXPECT_TRUE(ui.shown.isEmpty());
    VsGrid* book = h->book();

    // A topic for every window with a help id.
    for (int id : {3000, 3400, 4000, 4282, 4290, 5810, 5815, 6000, 6150, 6991, 7005, 7010, 7015, 7540, 7560, 7700,
                   8200, 9000}) {
        const int row = HelpRowOfContext(id);
        // Row 0 would mean that the id is unknown, and row 1 is where a window without a topic
        // opens, so a topic of its own must lie below both.
        ASSERT_GT(row, 1) << id;
        EXPECT_FALSE(book->TextMatrix(row, 0).trimmed().isEmpty()) << id;
        EXPECT_FALSE(book->TextMatrix(row + 1, 0).trimmed().isEmpty()) << id; // the topic has text
    }
    // The single card chooser and the card open the book at the card.
    for (const char* name : {"frmHdpKartisLK", "frmShowKartis_LK"}) {
        QWidget window;
        // The lookup goes by the object name, so a plain QWidget can stand in for each of the two
        // windows.
        window.setObjectName(QString::fromLatin1(name));
        EXPECT_EQ(HelpContextIdOf(&window), 4290) << name;
    }
    EXPECT_TRUE(book->TextMatrix(HelpRowOfContext(4290), 0).startsWith(QStringLiteral("כרטיס בודד של לקוח")));

    // A chapter per top menu; the contents list them in order; jumps land inside the book.
    QStringList chapters, listed;
    // The row of the heading of the contents. That heading may carry the marker tochen like the
    // entries below it, so its row is remembered in order to leave it out of `listed`.
    int title = 0;
    for (int r = 1; r < book->Rows(); ++r) {
        const QString marker = book->TextMatrix(r, kHelpColMarker);
        const QString text = book->TextMatrix(r, kHelpColText);
        if (r <= 3 && text == QStringLiteral("תוכן הענינים")) title = r;
        if (marker == QLatin1String("koteret")) chapters << text;
        if (marker == QLatin1String("tochen") && r != title && !text.trimmed().isEmpty()) {
            listed << text;
            // The target of an entry must be a row marked koteret, and the entry must end with
            // that row's text; the entry may thus have something in front of the chapter's name.
            const int target = int(book->ValueMatrix(r, kHelpColTarget));
            EXPECT_EQ(book->TextMatrix(target, kHelpColMarker), QStringLiteral("koteret"));
            EXPECT_TRUE(text.endsWith(book->TextMatrix(target, 0)));
        }
        // Checked for every row of the book, not only in the contents: row 0 and rows past the end
        // are no valid targets.
        if (book->TextMatrix(r, kHelpColLink) == QLatin1String("2")) {
            const int target = int(book->ValueMatrix(r, kHelpColTarget));
            EXPECT_TRUE(target > 0 && target < book->Rows()) << r;
        }
    }
    EXPECT_GT(title, 0);
    EXPECT_EQ(listed.size(), chapters.size());
    for (const char* menu : {"הפקת מסמכים", "קליטה ודוחות שונים", "הדפסות", "הגדרות", "מעבר", "גיבויים ושיחזורים",
                             "מס הכנסה", "שרות", "שונות", "עזרה", "סיום", "שינוי גודל הטופס"})
        EXPECT_TRUE(chapters.contains(QString::fromUtf8(menu))) << menu;
    // The contents must be closed by exactly one row marked softochen.
    int softochen = 0;
    for (int r = 1; r < book->Rows(); ++r)
        if (book->TextMatrix(r, kHelpColMarker) == QLatin1String("softochen")) ++softochen;
    EXPECT_EQ(softochen, 1);
    // Index entries point at rows of the book with text.
    VsGrid* index = h->index();
    // Also guards the loop below, which would pass without checking anything if the index were
    // empty.
    ASSERT_GT(index->Rows(), 20);
    for (int r = 1; r < index->Rows(); ++r) {
        const int row = int(index->ValueMatrix(r, kHelpIndexColRow));
        EXPECT_FALSE(book->TextMatrix(row, 0).isEmpty()) << index->TextMatrix(r, 0).toStdString();
    }
}

} // namespace

// F1 in a modal window: the book comes in front of that window, where the
// user can read it, and goes back among the child windows when it closes.
TEST_F(HelpTest, F1InAModalWindowShowsTheBookInFrontOfIt) {
    writeBook(plainLines(60));
    {
        // The dialog lives in this inner block, so the checks after it run once the dialog is
        // destroyed. Qt destroys children with their parent, so the book must have left the dialog
        // by then.
        QDialog modal;
        // Set before show(), since Qt does not apply a change of modality to a window that is
        // already visible.
        modal.setModal(true);
        modal.show();
        QApplication::setActiveWindow(&modal);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeModalWidget(), &modal);
        ShowContextHelp(0, 0);
        frmHelp* h = HelpWindow();
        EXPECT_TRUE(h->isVisible());
        // The book has a parent and is a window of its own all the same, not a control inside the
        // dialog.
        EXPECT_TRUE(h->isWindow());
        EXPECT_EQ(h->parentWidget(), &modal); // a window of the modal one: not blocked by it
        EXPECT_FALSE(h->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        modal.hide();
        QApplication::processEvents();
        // Hiding the dialog is enough to move the book away from it; the dialog itself still
        // exists at this point.
        EXPECT_NE(h->parentWidget(), &modal);
    }
    QPointer<frmHelp> h = HelpWindow();
    EXPECT_TRUE(h);
    EXPECT_TRUE(h->loaded());
}

namespace {
// A part of the help window that is destroyed with its controls, after the
// window's own part: it notes whether the window still follows the
// program's focus at that moment.
class FocusWatchProbe : public QObject {
public:
    // Being a child of the help window, the probe is deleted with it. The result goes into a
    // variable of the test, because the probe is gone by the time it is read.
    FocusWatchProbe(QWidget* help, bool& watching) : QObject(help), help_(help), watching_(watching) {}
    ~FocusWatchProbe() override {
        // disconnect returns true if it found a connection to break, so its result tells whether
        // one was still there. QObject drops the remaining connections only later in the
        // destruction, so one found here has outlived frmHelp's own destructor.
        watching_ = QObject::disconnect(qApp, SIGNAL(focusChanged(QWidget*,QWidget*)), help_, nullptr);
    }

private:
    QWidget* help_;
    bool& watching_;
};
} // namespace

TEST_F(HelpTest, AWindowBeingDestroyedNoLongerFollowsTheFocus) {
    writeBook(plainLines(20));
    // Made directly and not through HelpWindow(), so that the test owns the window and may delete
    // it.
    auto* help = new frmHelp;
    // Starts as true, so the test also fails if the probe never runs.
    bool watching = true;
    new FocusWatchProbe(help, watching);
    delete help;
    EXPECT_FALSE(watching);
}
