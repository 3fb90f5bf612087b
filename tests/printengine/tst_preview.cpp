// The preview window: paging, keys, wheel, zoom, margins, centring, search,
// clickable rows and closing, driven through its controls on the offscreen
// platform.
#include <QApplication>
#include <QFileInfo>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>
#include <QWindow>

#include <QTemporaryDir>
#include <QTest>

#include "OutputFixture.h"
#include "platform/Controls.h"
#include "platform/RecordFile.h"
#include "printengine/PreviewCommands.h"
#include "printengine/PageRenderer.h"
#include "printengine/printglobals.h"
#include "printengine/PrintText.h"
#include "printengine/SpoolJob.h"
#include "printengine/frmTiloPP1RTL.h"
#include "support/WindowGeometry.h"
#include "shared/globals.h"
#include "shared/prevyear.h"

using namespace kem;
using kem::test::EngineTest;
using kem::test::ProbeColourJet;
using kem::test::TestPrinters;

namespace {

// Input as a person gives it: press and release.
void KeyClick(QWidget* target, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(target, &release);
}
void KeyPress(QWidget* target, int qtKey, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, qtKey, mods);
    QApplication::sendEvent(target, &press);
}
void TypeText(QLineEdit* box, const QString& text) {
    box->setFocus();
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    for (QChar c : text) KeyClick(box, c.unicode() < 128 ? c.toUpper().unicode() : Qt::Key_unknown, Qt::NoModifier, QString(c));
}
void MouseMove(QWidget* target, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), target->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}
void MouseClick(QWidget* target, Qt::MouseButton button, QPoint p) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), target->mapToGlobal(QPointF(p)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), target->mapToGlobal(QPointF(p)), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

class PreviewTest : public EngineTest {
protected:
    PreviewTest() {
        gMainCaption = QStringLiteral("0001 2024 חברת בדיקה C:\\kem_win\\");
        w = std::make_unique<frmTiloPP1RTL>(*e);
        SetPrintPreviewHost(w.get());
    }
    ~PreviewTest() override {
        SetPrintPreviewHost(nullptr);
        w.reset();
    }

    // A job of `pages` pages, each with a title line and `lines` lines of text.
    void job(int pages, int lines = 40, const std::function<void(int page)>& extra = {}) {
        w->showEngineWindow(*e);
        start();
        e->sFontName(QStringLiteral("David"));
        e->sFontSize(12);
        for (int p = 1; p <= pages; ++p) {
            e->centerIT(QStringLiteral("עמוד %1").arg(p), 2);
            if (extra) extra(p);
            for (int l = 0; l < lines; ++l) {
                e->sCurrentX(1000);
                e->printText(QStringLiteral("שורה %1 בעמוד %2").arg(l + 1).arg(p), 2);
            }
            if (p < pages) e->printPage();
        }
        e->printLastPage();
        QCoreApplication::processEvents();
    }

    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) { KeyClick(w->p1, qtKey, mods); }
    void wheel(int delta) {
        QWheelEvent ev(QPointF(10, 10), w->p1->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->p1, &ev);
    }
    int vpos() const { return w->VScroll->value(); }
    // Surface twips from the top left to a point of the page picture.
    QPoint at(double xTwips, double yTwips) const { return QPoint(int(xTwips / 15.0), int(yTwips / 15.0)); }
    // The drawing width of a portrait page at the zoom shown.
    double surfaceWidth() const { return 11424.0 * e->PreviewZoom; }

    std::unique_ptr<frmTiloPP1RTL> w;
};

} // namespace

TEST_F(PreviewTest, FivePageJobOpensOnItsFirstPageAndTurnsPages) {
    job(5);
    EXPECT_EQ(w->windowTitle(), gMainCaption);
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(w->cboPage->count(), 5);
    EXPECT_EQ(w->cboPage->itemText(4), QStringLiteral("דף מספר 5"));
    EXPECT_EQ(e->ShownPage, 1);
    EXPECT_FALSE(w->p1->page().isNull());

    key(Qt::Key_F7);
    EXPECT_EQ(e->ShownPage, 2);
    EXPECT_EQ(w->cboPage->currentIndex(), 1);
    key(Qt::Key_F7);
    key(Qt::Key_F6);
    EXPECT_EQ(e->ShownPage, 2);
    // The buttons go to the ends; F5 and F8 to the top and bottom of the page.
    w->findChild<QPushButton*>(QStringLiteral("Cmd(5)"))->click();
    EXPECT_EQ(e->ShownPage, 5);
    key(Qt::Key_F7);
    EXPECT_EQ(e->ShownPage, 5);
    key(Qt::Key_F8);
    EXPECT_EQ(vpos(), w->VScroll->maximum());
    key(Qt::Key_F5);
    EXPECT_EQ(vpos(), 0);
    EXPECT_EQ(e->ShownPage, 5);
    w->findChild<QPushButton*>(QStringLiteral("Cmd(2)"))->click();
    EXPECT_EQ(e->ShownPage, 1);
    // The page list's own choice draws the page.
    w->cboPage->setCurrentIndex(3);
    EXPECT_EQ(e->ShownPage, 4);
}

// Past 32,767 pages the page counters must not wrap.
TEST_F(PreviewTest, JobOfMoreThan32767PagesShowsItsLastPage) {
    constexpr int kPages = 32800;
    job(kPages, 0);
    EXPECT_EQ(w->cboPage->count(), kPages);
    EXPECT_EQ(w->cboPage->itemText(kPages - 1), QStringLiteral("דף מספר 32800"));
    w->findChild<QPushButton*>(QStringLiteral("Cmd(5)"))->click();
    EXPECT_EQ(e->ShownPage, kPages);
    EXPECT_EQ(w->cboPage->currentIndex(), kPages - 1);
    key(Qt::Key_F6);
    EXPECT_EQ(e->ShownPage, kPages - 1);
    EXPECT_FALSE(w->p1->page().isNull());
}

TEST_F(PreviewTest, UpAndPageUpAtTheTopTurnBackDownAtTheLastBottomDoesNothing) {
    job(5);
    ASSERT_GT(w->VScroll->maximum(), 0);
    w->cboPage->setCurrentIndex(2);
    w->VScroll->setValue(0);
    KeyPress(w->p1, Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(e->ShownPage, 2);
    EXPECT_EQ(vpos(), w->VScroll->maximum()); // page 2 at its bottom
    // An arrow acts again when it is released.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(w->p1, &release);
    EXPECT_EQ(vpos(), w->VScroll->maximum() - 240);

    w->cboPage->setCurrentIndex(2);
    w->VScroll->setValue(0);
    key(Qt::Key_PageUp);
    EXPECT_EQ(e->ShownPage, 2);
    EXPECT_EQ(vpos(), 0); // page 2 at its top

    w->findChild<QPushButton*>(QStringLiteral("Cmd(5)"))->click();
    w->VScroll->setValue(w->VScroll->maximum());
    key(Qt::Key_Down);
    key(Qt::Key_PageDown);
    EXPECT_EQ(e->ShownPage, 5);
    EXPECT_EQ(vpos(), w->VScroll->maximum());
    EXPECT_TRUE(w->p1->hasFocus() || !QApplication::focusWidget());
}

TEST_F(PreviewTest, WheelNotchesAddUpAndCtrlOneStopsTheWheel) {
    job(2);
    w->VScroll->setValue(1000);
    wheel(40);
    wheel(40);
    EXPECT_EQ(vpos(), 1000);
    wheel(40);
    EXPECT_EQ(vpos(), 760);
    EXPECT_EQ(w->WheelDeltaSum, 0);
    wheel(-240); // two notches, one step
    EXPECT_EQ(vpos(), 1000);
    EXPECT_EQ(w->WheelDeltaSum, 0);

    KeyPress(w->p1, Qt::Key_1, Qt::ControlModifier);
    EXPECT_FALSE(w->wheelHooked());
    wheel(120);
    EXPECT_EQ(vpos(), 1000);
    KeyPress(w->p1, Qt::Key_2, Qt::ControlModifier);
    KeyPress(w->p1, Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(w->wheelHooked());
    wheel(120);
    EXPECT_EQ(vpos(), 760);
}

TEST_F(PreviewTest, OnePageJobTurnsNoPage) {
    job(1, 60);
    key(Qt::Key_F7);
    EXPECT_EQ(e->ShownPage, 1);
    w->VScroll->setValue(0);
    key(Qt::Key_PageUp);
    EXPECT_EQ(vpos(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(vpos(), w->VScroll->maximum());
    key(Qt::Key_PageDown);
    EXPECT_EQ(vpos(), w->VScroll->maximum());
    EXPECT_EQ(e->ShownPage, 1);
}

TEST_F(PreviewTest, ZoomListRedrawsImagesStepAndStopAtTheEnds) {
    job(2);
    const int width100 = w->p1->width();
    EXPECT_EQ(w->cboZoom->currentIndex(), 8);
    w->cboZoom->setCurrentIndex(13); // 150 %
    EXPECT_FLOAT_EQ(e->PreviewZoom, 1.5f);
    EXPECT_NEAR(w->p1->width(), width100 * 1.5, 2);
    QLabel* in = w->findChild<QLabel*>(QStringLiteral("Image1"));
    QLabel* out = w->findChild<QLabel*>(QStringLiteral("Image2"));
    MouseClick(in, Qt::LeftButton, QPoint(2, 2));
    EXPECT_EQ(w->cboZoom->currentIndex(), 14);
    w->cboZoom->setCurrentIndex(18);
    MouseClick(in, Qt::LeftButton, QPoint(2, 2));
    EXPECT_EQ(w->cboZoom->currentIndex(), 18);
    w->cboZoom->setCurrentIndex(0);
    MouseClick(out, Qt::LeftButton, QPoint(2, 2));
    EXPECT_EQ(w->cboZoom->currentIndex(), 0);
    EXPECT_FLOAT_EQ(e->PreviewZoom, 0.2f);
}

TEST_F(PreviewTest, MarginsStoredThroughOkApplyToTheNextJob) {
    job(2);
    w->cboMoreOptions->setCurrentIndex(1);
    emit w->cboMoreOptions->activated(1);
    ASSERT_TRUE(w->fraMarginsSetup->isVisible());
    EXPECT_EQ(w->cboRightMargin->count(), 401);
    EXPECT_EQ(w->cboRightMargin->currentIndex(), 150);
    w->cboRightMargin->setCurrentIndex(200);
    emit w->cboRightMargin->activated(200);
    w->cmdOKMarginsSetup->click();
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("ייכנסו לתוקף בהדפסה הבאה")));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_FALSE(w->isVisible()); // the preview closed
    EXPECT_EQ(e->FirstPageNumber, 0);

    RecordFile defs;
    defs.open(QStringLiteral("tilo.dfn"), int(sizeof(RecPrintDefs)), RecordFile::Access::ReadOnly);
    RecPrintDefs d;
    defs.read(1, d);
    EXPECT_DOUBLE_EQ(d.DefsMargin[1], 2.0);
    EXPECT_DOUBLE_EQ(d.DefsMargin[0], 1.5);
    defs.close();

    w->showEngineWindow(*e);
    start();
    EXPECT_FLOAT_EQ(e->RightMargin, 1134.0f);
    EXPECT_FLOAT_EQ(e->LeftMargin, 850.5f);
}

TEST_F(PreviewTest, DefaultMarginsAndCancel) {
    job(1);
    e->MarginIndex = {200, 200, 200, 200};
    e->SetMarginsFromCombos();
    emit w->cboMoreOptions->activated(1);
    w->chkDefaultMargins->setChecked(true);
    w->chkDefaultMargins_Click();
    EXPECT_EQ(w->cboBottomMargin->currentIndex(), 350);
    EXPECT_FLOAT_EQ(e->BottomMargin, 1984.5f);
    EXPECT_FLOAT_EQ(e->SavedLeftMargin, 850.5f);
    // A change undone by cancel goes back to the saved margin.
    w->cboLeftMargin->setCurrentIndex(300);
    emit w->cboLeftMargin->activated(300);
    w->cmdCancelMarginsSetup->click();
    EXPECT_EQ(w->cboLeftMargin->currentIndex(), 150);
    EXPECT_FALSE(w->chkDefaultMargins->isChecked());
    EXPECT_FALSE(w->fraMarginsSetup->isVisible());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(PreviewTest, SearchFindsOnPageThreeHighlightsAndRunsOut) {
    job(4, 10, [this](int p) {
        if (p == 3) {
            e->sCurrentX(1000);
            e->printText(QStringLiteral("מע\"מ abc תשלומים"), 2);
        }
    });
    key(Qt::Key_F3);
    ASSERT_TRUE(w->fraSearch->isVisible());
    TypeText(w->txtSearch, QStringLiteral("Abc"));
    KeyClick(w->txtSearch, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(ui.beeps, 1); // "Abc" is not "abc"
    EXPECT_TRUE(ui.lastText().endsWith(QStringLiteral("לא נמצא יותר")));
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("Abc")));
    EXPECT_EQ(e->ShownPage, 1);
    // The emptied term makes Enter do nothing until the text changes.
    KeyClick(w->txtSearch, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(ui.beeps, 1);

    w->findChild<QPushButton*>(QStringLiteral("Cmd(6)"))->click();
    TypeText(w->txtSearch, QStringLiteral("abc"));
    w->cmdSearch->click();
    EXPECT_EQ(e->ShownPage, 3);
    EXPECT_EQ(w->cboPage->currentIndex(), 2);
    EXPECT_FALSE(w->fraSearch->isVisible());
    // The term is overprinted in magenta.
    const QImage img = w->p1->page().convertToFormat(QImage::Format_RGB32);
    int magenta = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qRed(img.pixel(x, y)) > 200 && qBlue(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 120) ++magenta;
    EXPECT_GT(magenta, 5);

    key(Qt::Key_F3); // continue: nothing more
    EXPECT_EQ(ui.beeps, 2);
    EXPECT_EQ(ui.shown.back().icon, MsgIcon::Information);
    EXPECT_TRUE(w->SearchText.isEmpty()); // the next F3 opens a new search
    key(Qt::Key_F3);
    EXPECT_TRUE(w->fraSearch->isVisible());
    EXPECT_EQ(w->SearchFromItem, 1);
}

TEST_F(PreviewTest, ReplacedNotFoundMessage) {
    job(1);
    w->fxMessage(4, QStringLiteral("x"));
    w->fxMessage(2, QStringLiteral("nothing more"));
    w->cmd_Click(6);
    TypeText(w->txtSearch, QStringLiteral("zzz"));
    w->SearchInJob();
    EXPECT_EQ(ui.lastText(), QStringLiteral("zzz\r\nnothing more"));
    w->fxCaption_cmdOK(QStringLiteral("OK"));
    EXPECT_EQ(w->lblOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(w->cmdOKMarginsSetup->text(), QStringLiteral("OK"));
}

TEST_F(PreviewTest, DeclaredRowOpensItsCardAtEveryZoomRightClickNever) {
    std::vector<std::int32_t> cards;
    int disabled = 0;
    KartisPreviewHooks& hooks = GetKartisPreviewHooks();
    const KartisPreviewHooks kept = hooks;
    hooks.ShowKartisRvex = [&] { cards.push_back(gKartisRvexAccount); };
    hooks.DisableMainMenus = [&] { ++disabled; };
    const int keptKind = gRvPreviewKind, keptCount = gIndCount;
    gRvPreviewKind = 1;
    gIndCount = 100;

    w->showEngineWindow(*e);
    start();
    e->fxCurxMaxTur(2);
    e->fxCurxTur(1, 5000, 6100);
    e->sFontName(QStringLiteral("David"));
    e->sFontSize(12);
    e->sCurrentY(3000);
    e->sCurrentX(5000);
    e->printText(QStringLiteral("1,234.00"), 1);
    e->stCurYmousemove(17, 1);
    e->JumpToNextLine();
    e->printLastPage();

    auto clickAt = [&](double xFromRight100, double y100, Qt::MouseButton button) {
        const double z = e->PreviewZoom;
        const QPoint p = at(surfaceWidth() - xFromRight100 * z, (y100 + 20) * z);
        MouseMove(w->p1, p);
        MouseClick(w->p1, button, p);
    };
    clickAt(5500, 3000, Qt::LeftButton);
    EXPECT_EQ(cards, std::vector<std::int32_t>{17});
    EXPECT_EQ(w->HotRowColumn, 1);
    EXPECT_EQ(w->p1->cursor().shape(), Qt::PointingHandCursor);

    w->cboZoom->setCurrentIndex(13);
    ASSERT_FLOAT_EQ(e->PreviewZoom, 1.5f);
    clickAt(5500, 3000, Qt::LeftButton);
    EXPECT_EQ(cards, (std::vector<std::int32_t>{17, 17}));

    clickAt(5500, 3000, Qt::RightButton);
    EXPECT_EQ(cards.size(), 2u);
    clickAt(5500, 3000, Qt::LeftButton); // the next left click works again
    EXPECT_EQ(cards.size(), 3u);
    // Outside the column: nothing.
    clickAt(4000, 3000, Qt::LeftButton);
    EXPECT_EQ(cards.size(), 3u);
    EXPECT_EQ(w->p1->cursor().shape(), Qt::ArrowCursor);

    hooks = kept;
    gRvPreviewKind = keptKind;
    gIndCount = keptCount;
}

TEST_F(PreviewTest, ColumnZeroTooltipsAndTheCoordinatesAid) {
    w->showEngineWindow(*e);
    start();
    e->fxCurxMaxTur(0);
    e->fxCurxTur(0, 1000, 3000);
    e->sFontName(QStringLiteral("David"));
    e->sFontSize(12);
    e->sCurrentY(2000);
    e->sCurrentX(1000);
    e->printText(QStringLiteral("באור"), 1);
    e->stCurYmousemove(7, 0);
    e->JumpToNextLine();
    e->sCurrentY(4000);
    e->printText(QStringLiteral("התאמה"), 1);
    e->stCurYmousemove(44, 0);
    e->JumpToNextLine();
    e->ShowXYinPreview();
    e->printLastPage();
    MouseMove(w->p1, at(surfaceWidth() - 2000, 2030));
    EXPECT_EQ(w->p1->toolTip(), QStringLiteral("לחץ עם העכבר אם ברצונך לעדכן את באור מילולי 7"));
    MouseMove(w->p1, at(surfaceWidth() - 2000, 4030));
    EXPECT_EQ(w->p1->toolTip(), QStringLiteral("לחץ עם העכבר אם ברצונך לעדכן תנועות של דוח התאמה למס הכנסה"));
    // Off the rows the coordinates stay; a right press copies them, X from the right edge.
    MouseMove(w->p1, QPoint(10, 20));
    EXPECT_EQ(w->p1->toolTip(), QStringLiteral("X = 150 Y = 300"));
    w->p1_MouseDown(2, 0, surfaceWidth() - 1234.5, 678);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("**1234.5   **678      **"));
    EXPECT_FALSE(w->IgnoreNextClick);
}

TEST_F(PreviewTest, PicturePageOpensOnlyPicturesInsideTheDataRoot) {
    QImage pic(20, 20, QImage::Format_RGB32);
    pic.fill(Qt::red);
    drive.writeFile(QStringLiteral("C:\\kem_win\\pics\\a.png"), QByteArray());
    pic.save(drive.host(QStringLiteral("C:\\kem_win\\pics\\a.png")));
    drive.writeFile(QStringLiteral("C:\\kem_win\\tool.sh"), QByteArray("echo"));
    drive.writeFile(QStringLiteral("C:\\outside.png"), QByteArray());
    pic.save(drive.host(QStringLiteral("C:\\outside.png")));

    EXPECT_TRUE(PictureFileOpenable(QStringLiteral("C:\\kem_win\\pics\\a.png")));
    EXPECT_FALSE(PictureFileOpenable(QStringLiteral("C:\\kem_win\\tool.sh")));
    EXPECT_FALSE(PictureFileOpenable(QStringLiteral("C:\\outside.png")));
    EXPECT_FALSE(PictureFileOpenable(QStringLiteral("C:\\kem_win\\pics\\..\\..\\outside.png")));
    EXPECT_FALSE(PictureFileOpenable(QStringLiteral("C:\\kem_win\\pics\\missing.png")));

    for (const QString& file : {QStringLiteral("C:\\kem_win\\tool.sh"), QStringLiteral("C:\\kem_win\\pics\\a.png")}) {
        w->showEngineWindow(*e);
        start();
        e->printPicFitToPage(file, 2000);
        e->printLastPage();
        EXPECT_EQ(e->PictureFileOnPage, file);
        MouseMove(w->p1, QPoint(100, 100));
        MouseClick(w->p1, Qt::RightButton, QPoint(100, 100));
        MouseClick(w->p1, Qt::LeftButton, QPoint(100, 100));
    }
    EXPECT_EQ(ui.opened, QStringList{QStringLiteral("C:\\kem_win\\pics\\a.png")});
}

// The picture a job names comes back out of the spool, which every station
// user can write: one outside the data root (her home, a drive not mapped, a
// link in the data leading to her home) is never handed to the desktop, and the click says why.
TEST_F(PreviewTest, APictureTheJobNamesOutsideTheDataIsRefusedAndTold) {
    QTemporaryDir home;  // this user's own files, outside every drive
    ASSERT_TRUE(home.isValid());
    QImage secret(20, 20, QImage::Format_RGB32);
    secret.fill(Qt::green);
    const QString secretPath = home.filePath(QStringLiteral("secret.png"));
    ASSERT_TRUE(secret.save(secretPath));
    const QByteArray secretBytes = [&] {
        QFile f(secretPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    drive.writeFile(QStringLiteral("C:\\kem_win\\pics\\a.png"), QByteArray());
    ASSERT_TRUE(QFile::link(secretPath, drive.host(QStringLiteral("C:\\kem_win\\pics\\l.png"))));
    const QString refused = QStringLiteral("הקובץ אינו בתיקיית הנתונים ולכן לא ייפתח");
    const struct {
        const char* what;
        QString file;
    } cases[] = {
        {"her home", secretPath},
        {"a drive not mapped", QStringLiteral("Q:\\secret.png")},
        {"a link in the data", QStringLiteral("C:\\kem_win\\pics\\l.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->showEngineWindow(*e);
        start();
        e->printPicFitToPage(c.file, 2000);
        e->printLastPage();
        ASSERT_EQ(e->PictureFileOnPage, c.file);
        ui.shown.clear();
        MouseMove(w->p1, QPoint(100, 100));
        MouseClick(w->p1, Qt::LeftButton, QPoint(100, 100));
        EXPECT_TRUE(ui.opened.isEmpty()) << ui.opened.join(u' ').toStdString();
        if (ui.shown.isEmpty()) {
            ADD_FAILURE() << "not told";
            continue;
        }
        EXPECT_TRUE(ui.lastText().contains(refused)) << ui.lastText().toStdString();
        EXPECT_TRUE(ui.lastText().contains(c.file)) << ui.lastText().toStdString();
    }
    QFile f(secretPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), secretBytes) << "her file is left as it was";
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("secret.png")});
}

// The original of a document that reached no printer and no PDF file is
// lost once its preview closes: every way out asks, the default prints, and
// only a "no" to printing closes.
TEST_F(PreviewTest, AnUnprintedOriginalAsksToPrintOnEveryWayOut) {
    TestPrinters printers;
    QTemporaryDir queues;
    printers.folder = queues.path();
    SetPrinterProvider(&printers);
    ProbeColourJet();
    const auto restore = qScopeGuard([] { SetPrinterProvider(nullptr); });
    int returns = 0;
    SetAfterPrintPreviewHandler([&] { ++returns; });
    const QString warning = QStringLiteral("נא הדפס את המסמכים כעת\r\nאחרת לא תוכל להדפיס יותר מסמך מקור");
    const QString leaveWarning = warning + QStringLiteral("\r\nהאם הינך מעונין לצאת בכל אופן ללא הדפסה?");

    enum class Way { F10, Button, Esc, TitleBarX };
    const auto leave = [this](Way way) {
        switch (way) {
        case Way::F10: QTest::keyClick(w->p1, Qt::Key_F10); break;
        case Way::Button: QTest::mouseClick(w->Cmd[0], Qt::LeftButton); break;
        case Way::Esc: QTest::keyClick(w->p1, Qt::Key_Escape); break;
        case Way::TitleBarX: w->windowHandle()->close(); break; // the window system's close
        }
    };
    const struct {
        const char* how;
        Way way;
        std::int16_t kind;
    } ways[] = {{"F10", Way::F10, 0},          {"button", Way::Button, 0}, {"Esc", Way::Esc, 0},
                {"X", Way::TitleBarX, 0},      {"F10", Way::F10, 1},       {"Esc", Way::Esc, 1},
                {"button", Way::Button, 1},    {"X", Way::TitleBarX, 1}};
    for (const auto& c : ways) {
        SCOPED_TRACE(std::string(c.how) + " kind " + std::to_string(c.kind));
        job(1);
        w->p1->setFocus();
        e->fxForcePrint(c.kind == 1 ? leaveWarning : warning, c.kind);
        // The default answer prints: the preview stays, with the printer panel.
        qsizetype before = ui.shown.size();
        leave(c.way);
        ASSERT_EQ(ui.shown.size(), before + 1);
        const MsgBoxRequest asked = ui.shown.back();
        EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
        if (c.kind == 1) {
            EXPECT_EQ(asked.text, leaveWarning);
            EXPECT_EQ(asked.defaultButton, 1) << "the default is not to leave";
        } else {
            EXPECT_EQ(asked.text, warning + QStringLiteral("\r\nהאם להדפיס את המסמך כעת?"));
            EXPECT_EQ(asked.defaultButton, 0) << "the default is to print";
        }
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->fraPrinter->isVisible());
        EXPECT_TRUE(e->ForcePrintPending);
        EXPECT_EQ(returns, 0);
        // The panel's cancel and the same way out again; now "no" to printing.
        w->fraPrinter->findChild<QPushButton*>(QStringLiteral("lblCancel"))->click();
        ui.answer(c.kind == 1 ? kMsgYes : kMsgNo);
        before = ui.shown.size();
        leave(c.way);
        EXPECT_EQ(ui.shown.size(), before + 1);
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(e->ForcePrintPending);
        EXPECT_EQ(returns, 1);
        returns = 0;
    }

    // Printed on paper, the preview closes without a word.
    job(1);
    e->fxForcePrint(warning, 0);
    ui.answer(kMsgYes);
    QTest::keyClick(w->p1, Qt::Key_F10);
    ASSERT_TRUE(w->fraPrinter->isVisible());
    w->lblOK->click();
    EXPECT_TRUE(QFileInfo::exists(printers.queueFile(QStringLiteral("Colour Jet"))));
    EXPECT_FALSE(e->ForcePrintPending);
    const qsizetype boxes = ui.shown.size();
    QTest::keyClick(w->p1, Qt::Key_F10);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ui.shown.size(), boxes) << "a printed job closes without a word";
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(gPreviewReturnTag, QStringLiteral("PrintPreview"));

    // With no printer set up, "print" says so and the preview stays for the
    // PDF button.
    SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
    job(1);
    e->fxForcePrint(warning, 0);
    ui.answer(kMsgYes);
    QTest::keyClick(w->p1, Qt::Key_F10);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אף מדפסת לא מחוברת למחשב")));
    ui.answer(kMsgNo);
    QTest::keyClick(w->p1, Qt::Key_F10);
    EXPECT_FALSE(w->isVisible());

    returns = 0;
    gNoReturnAfterPreview = true;
    job(1);
    w->cmd_Click(0);
    EXPECT_EQ(returns, 0);
    EXPECT_FALSE(gNoReturnAfterPreview);
    SetAfterPrintPreviewHandler({});
}

TEST_F(PreviewTest, AJustIssuedDocumentWrittenToPdfStaysInItsPreviewUntilF10) {
    // The original of a document just saved: the forced print and the close
    // after printing, as its header registers them; no program opens PDF files.
    int returns = 0;
    SetAfterPrintPreviewHandler([&] { ++returns; });
    // Closing after printing closes this window, as the program's preview does.
    SetPreviewCloseHandler([this](TiloPrintEngine&) { w->cmd_Click(0); });
    const auto noHandler = qScopeGuard([] { SetPreviewCloseHandler({}); });
    const QString keptTik = gTikFolderNumber;
    gTikFolderNumber = QStringLiteral("0001");
    ui.desktopOpens = false;
    job(2);
    e->fxForcePrint(QStringLiteral("נא הדפס את המסמכים כעת"), 0);
    e->sCloseAfterPrintingToPrinter();
    w->cmd_Click(8);
    ASSERT_TRUE(w->FraPdf->isVisible());
    w->cmdOK1->click();
    const QString pdf = gPdfFolder + QChar('\\') + gPdfName;
    EXPECT_EQ(ui.opened, QStringList{pdf});
    EXPECT_GT(QFileInfo(drive.host(pdf)).size(), 0);
    // The file is written and the preview is still the window in front: the
    // F10 that follows closes the preview, not the window behind it.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(returns, 0);
    EXPECT_FALSE(e->ForcePrintPending);
    const qsizetype boxes = ui.shown.size();
    key(Qt::Key_F10);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(ui.shown.size(), boxes) << "a job written to PDF closes without the warning";
    SetAfterPrintPreviewHandler({});
    gTikFolderNumber = keptTik;
}

TEST_F(PreviewTest, CentringThisPageMovesItsItemsKeepsCentredOnes) {
    job(2, 3);
    const std::vector<RecPrintItem> before = items();
    emit w->cboMoreOptions->activated(2);
    const std::vector<RecPrintItem> after = items();
    ASSERT_EQ(before.size(), after.size());
    SpoolJob sj = SpoolJob::FromEngine(*e);
    bool shifted = false;
    for (int n = sj.firstItem(1); n <= sj.lastItem(1); ++n) {
        const RecPrintItem& r = after[std::size_t(n - 1)];
        if (r.Orientation.at(0) != QChar('0')) {
            EXPECT_EQ(r.Centered, 0);
            continue;
        }
        EXPECT_EQ(r.Centered, -1) << n;
        if (r.Align == AlignCenter) EXPECT_EQ(r.CenterShiftPreview, 0.0f);
        else if (r.Kind == KindTextNewLine && r.CenterShiftPreview > 100) shifted = true;
    }
    EXPECT_TRUE(shifted);
    for (int n = sj.firstItem(2); n <= sj.lastItem(2); ++n) EXPECT_EQ(after[std::size_t(n - 1)].Centered, 0);
    EXPECT_EQ(e->ShownPage, 1);
}

TEST_F(PreviewTest, CentringAllPagesFromALaterPageEndsOnTheFirst) {
    job(3, 3);
    w->cboPage->setCurrentIndex(2);
    emit w->cboMoreOptions->activated(3);
    EXPECT_EQ(e->ShownPage, 1);
    const std::vector<RecPrintItem> v = items();
    int centred = 0;
    for (const RecPrintItem& r : v)
        if (r.Centered == -1) ++centred;
    EXPECT_GT(centred, 12);
    EXPECT_EQ(v[0].Centered, 0); // the job's first orientation marker
    EXPECT_FALSE(w->Prg1->isVisible());
}

TEST_F(PreviewTest, SecondStartRefillsListsAndScalesTheToolbarAgain) {
    job(1);
    job(1);
    EXPECT_EQ(w->cboLeftMargin->count(), 401);
    EXPECT_EQ(w->cboQuality->count(), 12);
    EXPECT_EQ(w->cboZoomPrinting->count(), 2);
    EXPECT_EQ(w->cboMoreOptions->count(), 4);
    // After each start the right edge of the zoom-out image lies 100 twips
    // inside the window, which fills the screen.
    QLabel* out = w->findChild<QLabel*>(QStringLiteral("Image2"));
    EXPECT_NEAR((out->geometry().x() + out->width()) * 15.0, w->width() * 15.0 - 100, 30);
    // Every start lays the toolbar out for the screen as designed: after many
    // previews the buttons have not grown into the lists beside them.
    QWidget* strip = w->findChild<QWidget*>(QStringLiteral("Picture1"));
    ASSERT_NE(strip, nullptr);
    QHash<QString, QRect> first;
    for (QWidget* c : strip->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) first[c->objectName()] = c->geometry();
    for (int i = 0; i < 12; ++i) job(1);
    for (QWidget* c : strip->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_EQ(c->geometry(), first.value(c->objectName())) << c->objectName().toStdString();
}

// The strip is laid out for the window it stands in: in a window narrower
// than the screen (the frame a window manager gives it) no control of the
// strip is cut at the window's right edge.
TEST_F(PreviewTest, TheToolbarFitsTheWindowItStandsIn) {
    job(1);
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    w->setWindowState(Qt::WindowNoState);
    w->resize(screenWidth - 300, 700);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->width(), screenWidth - 300);
    QWidget* strip = w->findChild<QWidget*>(QStringLiteral("Picture1"));
    ASSERT_NE(strip, nullptr);
    for (QWidget* c : strip->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisibleTo(w.get())) EXPECT_LE(c->geometry().right(), w->width() - 1) << c->objectName().toStdString();
    QLabel* out = w->findChild<QLabel*>(QStringLiteral("Image2"));
    EXPECT_NEAR((out->geometry().x() + out->width()) * 15.0, w->width() * 15.0 - 100, 30);
    // Wider again, the strip follows.
    w->resize(screenWidth - 100, 700);
    QCoreApplication::processEvents();
    EXPECT_NEAR((out->geometry().x() + out->width()) * 15.0, w->width() * 15.0 - 100, 30);
}

// In a narrow window (its restored size, 800 pixels, or 1024) each
// caption of the strip's buttons and lists shows whole ("הדפסה ל PDF" read
// "דפסה ל DF", the zoom "%0"); wide again, they take their designed size.
TEST_F(PreviewTest, ANarrowWindowKeepsEveryCaptionOfItsStripWhole) {
    job(1);
    w->setWindowState(Qt::WindowNoState);
    const auto whole = [this] {
        for (QPushButton* b : w->Cmd)
            if (b && b->isVisibleTo(w.get()))
                EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->contentsRect().width())
                    << b->text().toStdString() << " in a window of " << w->width();
        for (QComboBox* c : {w->cboZoom, w->cboPage, w->cboMoreOptions}) {
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            EXPECT_LE(c->fontMetrics().horizontalAdvance(c->currentText()), field.width())
                << c->currentText().toStdString() << " in a window of " << w->width();
        }
    };
    const double designed = w->Cmd[0]->font().pointSizeF();
    for (int width : {800, 1024}) {
        w->resize(width, 600);
        QCoreApplication::processEvents();
        ASSERT_EQ(w->width(), width);
        whole();
    }
    w->resize(QGuiApplication::primaryScreen()->geometry().width() * 3, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Cmd[0]->font().pointSizeF(), designed);
}

// A preview that opens narrower than the screen and stays so (a window
// manager that does not maximise it): its first job lays the strip out for
// the window it opened in, not for the screen.
TEST_F(PreviewTest, TheToolbarFitsAWindowThatOpensNarrowerThanTheScreen) {
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    w->resize(screenWidth - 150, 620);
    // As it opens, before the window manager had a word.
    w->showEngineWindow(*e);
    ASSERT_EQ(w->width(), screenWidth - 150);
    QWidget* strip = w->findChild<QWidget*>(QStringLiteral("Picture1"));
    ASSERT_NE(strip, nullptr);
    for (QWidget* c : strip->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisibleTo(w.get())) EXPECT_LE(c->geometry().right(), w->width() - 1) << c->objectName().toStdString();
}

// Each panel of the preview stands over the page whole: inside it no pixel
// of the page's text colour shows, where before it opened the text was.
// The duplex options stand together in their own captioned frame of the
// printer panel, and choosing one tells the job.
TEST_F(PreviewTest, TheDuplexOptionsStandInTheirFrame) {
    auto* frame = w->fraPrinter->findChild<QGroupBox*>(QStringLiteral("Frame1"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QStringLiteral("Duplex הדפסה משני צידי הדף"));
    for (int i = 0; i < 3; ++i) {
        auto* option = frame->findChild<QRadioButton*>(QStringLiteral("optDuplex(%1)").arg(i));
        ASSERT_NE(option, nullptr) << i;
        option->click();
        EXPECT_EQ(e->DuplexChoice, i);
    }
}

// The printer panel as the print button opens it: every caption whole, at
// the program's fonts, and none drawn over another.
TEST_F(PreviewTest, ThePrinterPanelShowsEveryCaptionWholeAndApart) {
    TestPrinters printers;
    SetPrinterProvider(&printers);
    ProbeColourJet();
    const auto restore = qScopeGuard([] { SetPrinterProvider(nullptr); });
    w->resize(1200, 900);
    job(2);
    QTest::mouseClick(w->Cmd[1], Qt::LeftButton);
    ASSERT_TRUE(w->fraPrinter->isVisible());
    EXPECT_TRUE(test::LaidOutWhole(w->fraPrinter));
    EXPECT_TRUE(test::CaptionsWhole(w->fraPrinter));
}

TEST_F(PreviewTest, PanelsHideThePageTextBehindThem) {
    const std::int32_t red = 0x0000FF; // stored 0x00BBGGRR
    w->resize(1200, 900);
    w->showEngineWindow(*e);
    start();
    e->sFontName(QStringLiteral("David"));
    e->sFontSize(12);
    e->sForeColor(red);
    const QString words = QStringLiteral("שורה מלאה של טקסט בעמוד ");
    for (int l = 0; l < 60; ++l) {
        e->sCurrentX(300);
        e->printText(words.repeated(6), 2);
    }
    e->printLastPage();
    QCoreApplication::processEvents();
    const auto isPageText = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90; };
    const auto countText = [&](const QRect& area) {
        const QImage shot = w->grab().toImage();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shot.rect().contains(x, y) && isPageText(shot.pixel(x, y))) ++n;
        return n;
    };
    for (QGroupBox* panel : {w->fraMarginsSetup, w->fraSearch, w->fraPrinter, w->FraPdf}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        panel->move((w->width() - panel->width()) / 2, w->height() / 3);
        const QRect area(panel->geometry());
        ASSERT_GT(countText(area), 50); // the page's text is there
        panel->show();
        panel->raise();
        EXPECT_EQ(countText(area), 0);
        panel->hide();
    }
}

TEST_F(PreviewTest, ANewJobOpensAtTheTopOfItsFirstPage) {
    job(3);
    ASSERT_GT(w->VScroll->maximum(), 0);
    key(Qt::Key_F8);
    ASSERT_EQ(vpos(), w->VScroll->maximum());
    job(3);
    EXPECT_EQ(e->ShownPage, 1);
    EXPECT_EQ(vpos(), 0);
    EXPECT_EQ(w->p1->y(), 0);
}

// A page wider than the preview opens across where its report asked: the
// right edge, where a right-to-left page begins, the middle (the printed
// cards of all accounts), the left edge, or where the bar stood.
TEST_F(PreviewTest, AJobOpensAcrossWhereItsReportAsked) {
    // At 200 % the page is wider than the preview.
    const auto wide = [this](int) {
        e->sZoom(18);
        e->sZoom(18);
    };
    job(1, 40, wide);
    const int hmax = w->HScroll->maximum();
    ASSERT_GT(hmax, 100) << "the page is wider than the preview";
    const struct {
        int asked;
        int value;
    } cases[] = {{0, hmax}, {2, hmax - hmax / 2}, {1, hmax}, {3, 0}, {5, 0}, {4, hmax}};
    for (const auto& c : cases) {
        e->fxHscrollValue(c.asked);
        job(1, 40, wide);
        ASSERT_EQ(w->HScroll->maximum(), hmax);
        EXPECT_EQ(w->HScroll->value(), c.value) << "asked " << c.asked;
        EXPECT_EQ(w->p1->x(), -int(std::lround(w->HScroll->value() / 15.0))) << "asked " << c.asked;
    }
}

// A page narrower than the preview stands in the middle of it, at every
// zoom and after the window is resized; a wider one fills it from the
// scroll bar's place.
TEST_F(PreviewTest, APageNarrowerThanThePreviewStandsInItsMiddle) {
    w->resize(1280, 900);
    job(2);
    QWidget* view = w->Mainpicture;
    const auto centred = [&] {
        const QRect page = w->p1->geometry();
        return std::abs(page.left() - (view->width() - page.right() - 1)) <= 1;
    };
    ASSERT_LT(w->p1->width(), view->width());
    EXPECT_TRUE(centred()) << w->p1->x() << " in " << view->width();
    w->cboZoom->setCurrentIndex(4); // 60 %
    ASSERT_LT(w->p1->width(), view->width());
    EXPECT_TRUE(centred()) << w->p1->x() << " in " << view->width();
    w->resize(1000, 900);
    QCoreApplication::processEvents();
    EXPECT_TRUE(centred()) << w->p1->x() << " in " << view->width();
    w->cboZoom->setCurrentIndex(18);
    ASSERT_GT(w->p1->width(), view->width());
    EXPECT_EQ(w->p1->x(), -int(std::lround(w->HScroll->value() / 15.0)));
}

// The program's preview is a window of the main window's: the window system
// keeps it in front of the main window, also when the main window is clicked.
TEST(PreviewOwner, TheProgramsPreviewStaysInFrontOfTheMainWindow) {
    auto owner = std::make_unique<QWidget>();
    owner->show();
    frmTiloPP1RTL& preview = InstallPrintPreview(owner.get());
    EXPECT_EQ(&InstallPrintPreview(owner.get()), &preview);
    EXPECT_EQ(preview.parentWidget(), owner.get());
    EXPECT_EQ(preview.windowType(), Qt::Dialog); // a window the window system keeps over its owner
    EXPECT_TRUE(preview.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    preview.show();
    QCoreApplication::processEvents();
    ASSERT_NE(preview.windowHandle(), nullptr);
    EXPECT_EQ(preview.windowHandle()->transientParent(), owner->windowHandle());
    // It goes with the main window.
    owner.reset();
    EXPECT_EQ(PrintPreviewWindow(), nullptr);
    EXPECT_EQ(CurrentPrintPreviewHost(), nullptr);
}
