// Drawing of spooled pages: positions from the right edge, alignment, zoom,
// footers, rules, shapes, pictures, the job read back from the working
// folder, the search walk and page centring.
#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>

#include "EngineFixture.h"
#include "printengine/PageCentring.h"
#include "printengine/PageRenderer.h"
#include "printengine/PreviewSearch.h"
#include "printengine/PrintSurface.h"
#include "printengine/PrintText.h"
#include "printengine/RuleLayout.h"
#include "printengine/SpoolJob.h"
#include "support/Waits.h"

using namespace kem;
using kem::test::EngineTest;

namespace {

// In twips, with 16354 as the other side of the page; a landscape page swaps the two. At a zoom,
// multiply it before using it as the page width.
constexpr double kSW = 11424; // portrait drawing width

// Spools a small job through the engine, draws it and checks the log of drawing operations instead
// of pixels. Recorded X runs from the right edge of the page while logged rectangles run from the
// left, so expected values have to be turned round.
class RendererTest : public EngineTest {
protected:
    // Fixes the font, size and first Y, so that the tests can state positions as numbers and
    // measure the same widths on a surface of their own.
    void startDavid() {
        start();
        e->sFontName(QStringLiteral("David"));
        e->sFontSize(12);
        e->sCurrentY(1500);
    }
    // Every drawing operation of a page.
    static std::vector<DrawOp> Draw(const PageRenderer& r, int page, double zoom, bool forPrinter = false,
                                    RenderResult* result = nullptr, const SearchMark* mark = nullptr,
                                    bool blackAndWhite = false) {
        // The renderer fills this through the pointer in the options; the image it returns is not
        // needed here and is dropped.
        std::vector<DrawOp> log;
        RenderOptions opt;
        opt.zoom = zoom;
        opt.forPrinter = forPrinter;
        opt.blackAndWhite = blackAndWhite;
        opt.drawLog = &log;
        opt.result = result;
        opt.search = mark;
        r.renderImage(page, opt);
        return log;
    }
    // Gives the first operation whose whole text matches, or null. The pointer leads into log and
    // is good only as long as that vector lives and is not changed.
    static const DrawOp* Find(const std::vector<DrawOp>& log, const QString& text) {
        for (const DrawOp& op : log)
            if (op.text == text) return &op;
        return nullptr;
    }
    static int Count(const std::vector<DrawOp>& log, const QString& text) {
        int n = 0;
        for (const DrawOp& op : log) n += op.text == text ? 1 : 0;
        return n;
    }
    // Turns a logged rectangle back into the recorded X: on a page 11424 wide, a right edge at
    // 10424 gives 1000. sw must be the width at the zoom drawn.
    static double FromRight(const DrawOp& op, double sw) { return sw - op.rect.right(); }
};

} // namespace

TEST_F(RendererTest, TextsStandByTheirRightEdgeAndTheirAlignment) {
    startDavid();
    e->sCurrentX(1000);
    e->printText(QStringLiteral("הכנסות ממכירות"), 1);
    e->sCurrentX(7000);
    e->printText(QStringLiteral("12,345.00"), 2);
    e->RightIT(QStringLiteral("מימין"), 2);
    e->LeftIT(QStringLiteral("משמאל"), 2);
    e->centerIT(QStringLiteral("כותרת"), 2);
    e->sCurrentX(-50);
    e->printText(QStringLiteral("שלילי"), 2);
    e->printLastPage();
    SpoolJob job = SpoolJob::FromEngine(*e);
    PageRenderer r(job);
    const std::vector<DrawOp> log = Draw(r, 1, 1.0);
    const float R = e->RightMargin, L = e->LeftMargin;

    const DrawOp* first = Find(log, QStringLiteral("הכנסות ממכירות"));
    ASSERT_TRUE(first);
    EXPECT_NEAR(FromRight(*first, kSW), 1000, 0.01);
    EXPECT_NEAR(first->rect.top(), 1500, 0.01);
    EXPECT_NEAR(FromRight(*Find(log, QStringLiteral("12,345.00")), kSW), 7000, 0.01);
    EXPECT_NEAR(FromRight(*Find(log, QStringLiteral("מימין")), kSW), R, 0.01);
    // The fixed edge of a text is its right one; the left edge also depends on the measured width,
    // so it gets a wider tolerance.
    EXPECT_NEAR(Find(log, QStringLiteral("משמאל"))->rect.left(), L, 0.5);
    const DrawOp* title = Find(log, QStringLiteral("כותרת"));
    // The centre lies midway between the margins, not midway across the page; the two differ when
    // the margins are unequal.
    EXPECT_NEAR(title->rect.center().x(), L + (kSW - L - R) / 2, 0.5);
    EXPECT_NEAR(FromRight(*Find(log, QStringLiteral("שלילי")), kSW), R, 0.01); // a negative X starts at the margin
    EXPECT_DOUBLE_EQ(first->fontSize, 12.0);
}

TEST_F(RendererTest, ZoomScalesTextsAndThePageNumberFollowsThePage) {
    startDavid();
    e->sCurrentX(2000);
    e->sCurrentY(4000);
    e->printText(QStringLiteral("שורה"), 2);
    e->printPage();
    e->printText(QStringLiteral("עמוד שני"), 2);
    e->printLastPage();
    SpoolJob job = SpoolJob::FromEngine(*e);
    PageRenderer r(job);
    const std::vector<DrawOp> a = Draw(r, 1, 1.0), b = Draw(r, 1, 1.5);
    const DrawOp *t1 = Find(a, QStringLiteral("שורה")), *t2 = Find(b, QStringLiteral("שורה"));
    ASSERT_TRUE(t1 && t2);
    // Both the page and the distance grow: at 1.5 the page is 17136 wide and the text stands 3000
    // from its right edge.
    EXPECT_NEAR(FromRight(*t2, kSW * 1.5), 2000 * 1.5, 0.01);
    EXPECT_NEAR(t2->rect.top(), 4000 * 1.5, 0.01);
    EXPECT_DOUBLE_EQ(t2->fontSize, 18.0);
    // Letter widths at 18 points need not be exactly 1.5 times those at 12, so 5 % of the width at
    // 100 % is allowed.
    EXPECT_NEAR(t2->rect.width(), t1->rect.width() * 1.5, t1->rect.width() * 0.05);
    const DrawOp* f1 = Find(a, QStringLiteral("-1-"));
    ASSERT_TRUE(f1);
    // The page number is placed by its distance above the line, 500 here, not by a fixed Y.
    EXPECT_NEAR(f1->rect.top(), job.geometry(1).pageNumberLineY - 500, 0.01);
    // At every zoom the page number keeps its place on the page drawn: its
    // distance below the text is the 100 % one times the zoom.
    for (const double z : {0.2, 0.5, 1.0, 1.5}) {
        const std::vector<DrawOp> log = Draw(r, 1, z);
        const DrawOp *t = Find(log, QStringLiteral("שורה")), *f = Find(log, QStringLiteral("-1-"));
        ASSERT_TRUE(t && f) << z;
        EXPECT_NEAR(f->rect.top(), f1->rect.top() * z, 0.5) << z;
        EXPECT_NEAR(f->rect.top() - t->rect.top(), (f1->rect.top() - t1->rect.top()) * z, 0.5) << z;
    }
    // The surface grows with the zoom; its height never shrinks below the page.
    EXPECT_EQ(r.surfaceSizeTwips(1, 1.5), QSizeF(kSW * 1.5, 16354 * 1.5));
    // At half size the width shrinks to 5712 but the height stays at 16354, so code that scales by
    // the surface height would go wrong below 100 %.
    EXPECT_EQ(r.surfaceSizeTwips(1, 0.5), QSizeF(kSW * 0.5, 16354));
}

TEST_F(RendererTest, PageNumberOfASinglePageLeftOutOnlyWhenAsked) {
    // The same request is made for both lengths. Whether page 1 gets its number depends on the
    // number of pages in the whole job, which is settled only at the last page.
    for (const int pages : {1, 2}) {
        startDavid();
        e->sDontPrintNumberPage_IfOnly1Page();
        e->printText(QStringLiteral("א"), 2);
        if (pages == 2) {
            e->printPage();
            e->printText(QStringLiteral("ב"), 2);
        }
        e->printLastPage();
        SpoolJob job = SpoolJob::FromEngine(*e);
        PageRenderer r(job);
        EXPECT_EQ(Count(Draw(r, 1, 1.0), QStringLiteral("-1-")), pages == 2 ? 1 : 0) << pages;
        if (pages == 2) {
            EXPECT_EQ(Count(Draw(r, 2, 1.0), QStringLiteral("-2-")), 1);
        }
        // Closes this round's spool before the next round starts a new job on the same engine.
        e->CloseSpoolFiles();
    }
}

TEST_F(RendererTest, CharacterRulesKeepTheirSizeAndStopBeforeTheirEnd) {
    startDavid();
    // Both are passed as variables and are set again before the second rule, so nothing the first
    // call may have left in them counts.
    std::int32_t entr = 2, kind = 0;
    e->fxPrintingChars(1000, 6000, '-', 0, entr, kind);
    entr = 2;
    kind = 0;
    e->fxPrintingChars(1000, 6000, '#', 0, entr, kind);
    e->printLastPage();
    SpoolJob job = SpoolJob::FromEngine(*e);
    PageRenderer r(job);
    for (const double z : {1.0, 1.5}) {
        const std::vector<DrawOp> log = Draw(r, 1, z);
        const DrawOp* dash = nullptr;
        const DrawOp* hash = nullptr;
        for (const DrawOp& op : log) {
            // The length check keeps out the page number "-1-", which also starts with a dash but
            // has just 3 characters.
            if (op.text.startsWith(QChar('-')) && op.text.size() > 3) dash = &op;
            if (op.text.startsWith(QChar('#'))) hash = &op;
        }
        ASSERT_TRUE(dash && hash) << z;
        // Dashes stay at 8 points at both zooms and their number changes to fill the span, whereas
        // the other rule's characters grow, to 12 points at 1.5.
        EXPECT_DOUBLE_EQ(dash->fontSize, 8.0);
        EXPECT_DOUBLE_EQ(hash->fontSize, 8.0 * z); // the recorded size, zoomed
        const double sw = kSW * z;
        EXPECT_NEAR(FromRight(*dash, sw), 1000 * z, 0.01);
        // The width of one character, taken from the rule as drawn; the count must then agree with
        // RuleRepeatCount for the zoomed ends.
        const double w = dash->rect.width() / dash->text.size();
        EXPECT_EQ(int(dash->text.size()), RuleRepeatCount(1000 * z, 6000 * z, w));
        // Taking off one character width gives the place where the last character begins. That
        // must lie more than 10 before the end, though the character itself may reach further.
        EXPECT_LT(FromRight(*dash, sw) + dash->rect.width() - w, 6000 * z - 10);
    }
}

TEST_F(RendererTest, BoxesFromTheRightEdgeAndPrinterShifts) {
    startDavid();
    std::int16_t width = 1;
    e->printBox(1000, 2000, 3000, 2500, 255, 0, 13, width, 1, 0, QString());
    e->sCurrentX(1000);
    e->sForeColor(0x404040);
    e->printText(QStringLiteral("אפור"), 1);
    e->sForeColor(255);
    e->printText(QStringLiteral("אדום"), 2);
    e->printLastPage();
    // A shift of the printer only.
    std::vector<RecPrintItem> v = items();
    SpoolJob job = SpoolJob::FromEngine(*e);
    // The shift is written into the spooled items themselves, and into the printer's field alone,
    // so that the two drawings below can differ only where they should.
    for (int n = 1; n <= job.itemCount(); ++n) {
        RecPrintItem rec;
        job.readItem(n, rec);
        rec.CenterShiftPrinter = 300;
        job.writeItem(n, rec);
    }
    PageRenderer r(job);
    const std::vector<DrawOp> preview = Draw(r, 1, 1.0);
    const DrawOp* box = nullptr;
    for (const DrawOp& op : preview)
        if (op.kind == DrawOp::Box) box = &op;
    ASSERT_TRUE(box);
    // X values of 1000 and 3000 from the right become 11424 - 3000 = 8424 for the left side and
    // 11424 - 1000 = 10424 for the right one.
    EXPECT_NEAR(box->rect.left(), 8424, 0.01);
    EXPECT_NEAR(box->rect.right(), 10424, 0.01);
    // Recorded colours hold red in the lowest byte, so 255 is pure red.
    EXPECT_EQ(box->color, QColor(255, 0, 0));
    EXPECT_NEAR(FromRight(*Find(preview, QStringLiteral("אפור")), kSW), 1000, 0.01);

    const std::vector<DrawOp> paper = Draw(r, 1, 1.0, true, nullptr, nullptr, true);
    // The printer shift is added to the distance from the right edge, 1000 + 300, which moves the
    // text to the left. The preview above stays at 1000.
    EXPECT_NEAR(FromRight(*Find(paper, QStringLiteral("אפור")), kSW), 1300, 0.01);
    // Drawing in black and white keeps a grey as it is and turns the red of the text and the box
    // into black.
    EXPECT_EQ(Find(paper, QStringLiteral("אפור"))->color, QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(Find(paper, QStringLiteral("אדום"))->color, QColor(0, 0, 0));
    for (const DrawOp& op : paper)
        if (op.kind == DrawOp::Box) EXPECT_EQ(op.color, QColor(0, 0, 0));
}

TEST_F(RendererTest, FittedPictureFilesBySizeAndAMissingOneTold) {
    QImage big(867, 400, QImage::Format_RGB32), small(600, 600, QImage::Format_RGB32);
    big.fill(Qt::blue);
    small.fill(Qt::green);
    drive.writeFile(QStringLiteral("C:\\kem_win\\big.png"), QByteArray());
    drive.writeFile(QStringLiteral("C:\\kem_win\\small.png"), QByteArray());
    // Writes the real picture over the empty file just made, at the path on the host that stands
    // behind the drive path.
    big.save(drive.host(QStringLiteral("C:\\kem_win\\big.png")));
    small.save(drive.host(QStringLiteral("C:\\kem_win\\small.png")));
    startDavid();
    e->printPicFitToPage(QStringLiteral("C:\\kem_win\\big.png"), 2000);
    e->printPicFitToPage(QStringLiteral("C:\\kem_win\\small.png"), 3000);
    e->printPicFitToPage(QStringLiteral("C:\\kem_win\\gone.png"), 3000);
    e->printLastPage();
    SpoolJob job = SpoolJob::FromEngine(*e);
    PageRenderer r(job);
    std::vector<DrawOp> log;
    RenderOptions opt;
    opt.drawLog = &log;
    // The helper Draw leaves this at its default; here it is set so that the missing file is
    // reported to the user, with one beep.
    opt.pictureMessages = true;
    RenderResult res;
    opt.result = &res;
    r.renderImage(1, opt);
    std::vector<QRectF> pics;
    for (const DrawOp& op : log)
        if (op.kind == DrawOp::Picture) pics.push_back(op.rect);
    ASSERT_EQ(pics.size(), 2u);
    // At 15 twips a pixel this picture would be 867 * 15 = 13005 wide, more than the 10700
    // available, so it is stretched to the full area without keeping its proportions. The small
    // one keeps its size, 600 * 15 = 9000.
    EXPECT_EQ(pics[0], QRectF(500, 2000, 10700, 13600));
    EXPECT_EQ(pics[1], QRectF(500, 3000, 9000, 9000));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אינו קיים ולכן לא יודפס")));
    // The result names the last picture asked for on the page, even though that file is missing
    // and nothing was drawn for it.
    EXPECT_EQ(res.pictureFileOnPage, QStringLiteral("C:\\kem_win\\gone.png"));
    // The printer always fits the picture into the page.
    const std::vector<DrawOp> paper = Draw(r, 1, 1.0, true);
    int fitted = 0;
    // Only a fitted picture is exactly 10700 wide, so a count of 2 means that the small one, 9000
    // in the preview, was enlarged as well.
    for (const DrawOp& op : paper)
        if (op.kind == DrawOp::Picture && op.rect.width() == 10700) ++fitted;
    EXPECT_EQ(fitted, 2);
}

// A pipe under a picture's name would block the drawing for ever.
TEST_F(RendererTest, PicturesThatAreNoFilesAreNotRead) {
    QImage big(300, 200, QImage::Format_RGB32);
    big.fill(Qt::blue);
    const QString pic = QStringLiteral("C:\\kem_win\\pipe.png");
    drive.writeFile(pic, QByteArray());
    big.save(drive.host(pic));
    // The path still holds a real picture while the items are recorded; it is swapped for a pipe
    // afterwards, so that the drawing is what meets it.
    startDavid();
    e->printPicFitToPage(pic, 2000);
    e->printPicture(pic, 2, 2);
    e->printLastPage();
    const QString host = drive.host(pic);
    // mkfifo fails on a path that already exists, so the picture has to go first.
    QFile::remove(host);
    ASSERT_EQ(::mkfifo(QFile::encodeName(host).constData(), 0600), 0);
    // Lets a reader that waits on the pipe go in the end.
    std::atomic<bool> done{false};
    // Opening the writing end wakes a reader stuck in its open, and closing it gives that reader
    // the end of the file. With O_NONBLOCK the open fails at once if nobody reads, so this thread
    // cannot get stuck itself.
    std::thread release([&] {
        (void)test::WaitUntil([&] { return done.load(); });
        const int fd = ::open(QFile::encodeName(host).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    SpoolJob job = SpoolJob::FromEngine(*e);
    PageRenderer r(job);
    QElapsedTimer t;
    t.start();
    const std::vector<DrawOp> log = Draw(r, 1, 1.0);
    const qint64 ms = t.elapsed();
    // Set after the time is taken, so that the wait for the thread does not count. The thread must
    // be joined before it goes out of scope, or the program would be terminated.
    done = true;
    release.join();
    // A drawing stuck on the pipe is let go only when the thread's own wait runs out, so it would
    // show up here as a long time and not as a test that hangs.
    EXPECT_LT(ms, test::kWaitMs) << "the drawing waited on the pipe";
    for (const DrawOp& op : log) EXPECT_NE(op.kind, DrawOp::Picture);
}

// A spool read back from a file may hold any size.
TEST_F(RendererTest, HugePenRadiusAndCoordinatesStayWithinThePage) {
    startDavid();
    std::int16_t w = 1;
    e->printCircle(6000, 4000, 0, 0, 13, w, 1, 400, 0, 255, 0, 0, QString(), 1);
    e->printBox(1000, 3000, 4000, 3500, 255, 0, 13, w, 1, 0, QString());
    e->printLastPage();
    SpoolJob job = SpoolJob::FromEngine(*e);
    // The engine is given ordinary sizes, and the huge ones are then written into the stored
    // records, past any check made while recording.
    for (int n = 1; n <= job.itemCount(); ++n) {
        RecPrintItem rec;
        job.readItem(n, rec);
        if (rec.Kind != KindCircle && rec.Kind != KindBox) continue;
        QString t = rec.Text.str();
        // Each replacement is as long as the field it covers, so the columns behind it stay where
        // they are. The ten nines for the far corner are also more than a 32-bit integer can hold.
        t.replace(40, 5, QStringLiteral("99999"));           // pen width, pixels
        if (rec.Kind == KindCircle) t.replace(61, 5, QStringLiteral("99999")); // radius
        else t.replace(20, 10, QStringLiteral("9999999999"));                  // far corner
        rec.Text.set(t);
        job.writeItem(n, rec);
    }
    PageRenderer r(job);
    // The largest zoom in these tests, which multiplies the huge values once more.
    const std::vector<DrawOp> log = Draw(r, 1, 5.0);
    int shapes = 0;
    for (const DrawOp& op : log) {
        if (op.kind != DrawOp::Circle && op.kind != DrawOp::Box) continue;
        ++shapes;
        // The longer side of the zoomed page, 16354 * 5 = 81770. Coordinates may go beyond the
        // page, up to ten times this, but a pen may not be wider than it.
        const double page = std::max(kSW * 5.0, 16354.0 * 5.0);
        EXPECT_LE(op.rect.width(), 10 * page);
        EXPECT_GE(op.rect.left(), -10 * page);
        EXPECT_LE(op.rect.right(), 10 * page);
        EXPECT_GT(op.penWidth, 0);
        EXPECT_LE(op.penWidth, page); // a pen wider than the page costs the painter dearly and draws no more
    }
    // Both shapes must still be drawn; otherwise the limits above would hold simply because
    // nothing was checked.
    EXPECT_EQ(shapes, 2);
}

TEST_F(RendererTest, SpreadLineIsJustifiedToItsWidth) {
    // Its widths are its own, measured anew, whatever ran before it.
    EXPECT_EQ(TextWidthsKept(), 0);
    startDavid();
    e->fStartReshoomaSpread();
    e->SpreadTextToLeft(QStringLiteral("אחת שתיים שלוש ארבע"), 2);
    // Width first, then the share a line must reach to be spread: 0.3 of 6000 is 1800, and the
    // second block's short text stays below that.
    e->fEndReshoomaSpread(6000, 0.3f);
    e->fStartReshoomaSpread();
    e->SpreadTextToLeft(QStringLiteral("קצר מדי"), 2);
    e->fEndReshoomaSpread(6000, 0.3f);
    e->printLastPage();
    SpoolJob job = SpoolJob::FromEngine(*e);
    PageRenderer r(job);
    const std::vector<DrawOp> log = Draw(r, 1, 1.0);
    const DrawOp* line = nullptr;
    for (const DrawOp& op : log)
        if (op.text.startsWith(QStringLiteral("אחת"))) line = &op;
    ASSERT_TRUE(line);
    // The line is widened by putting more blanks between its words, so the drawn text is longer
    // than the recorded one and cannot be found by its original wording.
    EXPECT_GT(line->text.size(), QStringLiteral("אחת שתיים שלוש ארבע").size());
    EXPECT_TRUE(line->text.startsWith(QStringLiteral("אחת שתיים "))); // the first gap never grows
    // Whole blanks seldom add up to the exact width, so 120 either way is accepted.
    EXPECT_NEAR(line->rect.width(), 6000, 120);
    EXPECT_TRUE(Find(log, QStringLiteral("קצר מדי"))); // narrower than 0.3 of the width: as it is
}

TEST_F(RendererTest, JobReadBackFromTheWorkingFolderHasTheEnginesPages) {
    startDavid();
    e->printText(QStringLiteral("א"), 2);
    e->printPage();
    // The orientation is changed after the page break and before the new page's first text, so it
    // applies to page 2 and leaves page 1 upright.
    e->stPrinterLandscape(true);
    e->printText(QStringLiteral("ב"), 2);
    e->printPage();
    e->stPrinterPortrait(true);
    e->sCurrentY(1500);
    e->printText(QStringLiteral("ג"), 2);
    e->printLastPage();
    SpoolJob fromEngine = SpoolJob::FromEngine(*e);
    // Built from the files alone, without the engine, so it has to work out pages, orientations
    // and settings from what was written. It is opened after printLastPage, when the job is
    // complete.
    SpoolJob fromFiles = SpoolJob::Open();
    ASSERT_TRUE(fromFiles.isOpen()) << fromFiles.error().toStdString();
    ASSERT_EQ(fromFiles.pageCount(), 3);
    ASSERT_EQ(fromEngine.pageCount(), 3);
    EXPECT_EQ(fromFiles.firstItem(1), 1);
    // Pages cover the items without loss at either end: the first begins at item 1 and the last
    // ends at the engine's own count.
    EXPECT_EQ(fromFiles.lastItem(3), e->ItemCount);
    EXPECT_EQ(fromEngine.lastItem(3), e->ItemCount);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(fromFiles.landscape(p), p == 2) << p;
        EXPECT_EQ(fromEngine.landscape(p), p == 2) << p;
    }
    PageRenderer r(fromFiles);
    EXPECT_EQ(r.pageSizeTwips(2), QSizeF(16354, 11424));
    EXPECT_EQ(r.pageSizeTwips(3), QSizeF(kSW, 16354));
    EXPECT_EQ(Count(Draw(r, 2, 1.0), QStringLiteral("ב")), 1);
    EXPECT_FLOAT_EQ(fromFiles.settings().rightMargin, e->SavedRightMargin);
}

TEST_F(RendererTest, RightAlignedInkEndsAtTheRightMargin) {
    startDavid();
    e->sFontSize(24);
    e->RightIT(QStringLiteral("שלום"), 2);
    e->printLastPage();
    SpoolJob job = SpoolJob::FromEngine(*e);
    PageRenderer r(job);
    RenderOptions opt;
    // One pixel for 15 twips, so positions in the image are twips divided by 15.
    opt.scale = 1.0 / 15.0;
    const QImage img = r.renderImage(1, opt).convertToFormat(QImage::Format_RGB32);
    int right = -1;
    // Rows 100 to 152, which hold the line that starts at Y 1500 and keep the page number far
    // below out of the search.
    for (int y = 1500 / 15; y < 2300 / 15; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 100) right = std::max(right, x);
    ASSERT_GE(right, 0);
    // This looks at the ink and not at the logged rectangle, so it also notices letters that are
    // drawn away from their box. The 4 pixels allowed are 60 twips.
    EXPECT_NEAR(right, (kSW - e->RightMargin) / 15.0, 4.0);
}

TEST_F(RendererTest, SearchMarkOverprintsTheTermWhereItStands) {
    startDavid();
    e->sCurrentX(1000);
    e->printText(QStringLiteral("דוח מעמ לשנה"), 2);
    e->printLastPage();
    SpoolJob job = SpoolJob::FromEngine(*e);
    // The two blanks at the end of the term are cut before searching, and the hit returns the term
    // as it was used.
    const std::optional<SearchHit> hit = FindInSpool(job, QStringLiteral("מעמ  "), 1);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->term, QStringLiteral("מעמ"));
    // Positions count from 1: three letters and a blank stand before the term, so it starts at 5.
    EXPECT_EQ(hit->position, 5);
    SearchMark mark;
    mark.item = hit->item;
    mark.term = hit->term;
    mark.joined = hit->joined;
    mark.position = hit->position;
    PageRenderer r(job);
    const std::vector<DrawOp> log = Draw(r, 1, 1.0, false, nullptr, &mark);
    const DrawOp* m = nullptr;
    // The mark is drawn over the text as an operation of its own, told apart from the ordinary
    // text by its colour.
    for (const DrawOp& op : log)
        if (op.color == QColor(255, 0, 255)) m = &op;
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text, QStringLiteral("מעמ"));
    PrintSurface s;
    s.setFontName(QStringLiteral("David"));
    s.setFontSize(12);
    // In a line read from the right, the mark is moved by the width of the four characters before
    // it, measured in the same font and size.
    EXPECT_NEAR(FromRight(*m, kSW), 1000 + s.textWidth(QStringLiteral("דוח ")), 0.5);
}

TEST_F(RendererTest, SearchWalkRunsCaseAndContinuation) {
    startDavid();
    // These texts share a line, so the search joins them into one run; the new line after them
    // ends it.
    for (const char* c : {"a", "b", "c"}) e->printText(QString::fromLatin1(c), 1);
    e->JumpToNextLine();
    e->printText(QStringLiteral("xyz and xyz"), 2);
    e->printText(QStringLiteral(" lead"), 2);
    e->SpecialCenter(1000, 5000, QStringLiteral("between"), 2, 0.0f, 0, 0);
    e->printLastPage();
    SpoolJob job = SpoolJob::FromEngine(*e);
    EXPECT_TRUE(FindInSpool(job, QStringLiteral("abc"), 1)); // the run, once it has the term's length
    EXPECT_FALSE(FindInSpool(job, QStringLiteral("bc"), 1));  // a term inside the run
    EXPECT_FALSE(FindInSpool(job, QStringLiteral("XYZ"), 1));
    EXPECT_FALSE(FindInSpool(job, QStringLiteral("between"), 1)); // texts between two X are not searched
    EXPECT_FALSE(FindInSpool(job, QStringLiteral("   "), 1));
    EXPECT_TRUE(FindInSpool(job, QStringLiteral(" lead"), 1)); // leading blanks belong to the term
    // The last argument is the item to begin at. To go on after a hit, the search is called again
    // with the item after it, which is why one item yields one hit at most.
    const std::optional<SearchHit> first = FindInSpool(job, QStringLiteral("xyz"), 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->position, 1);
    EXPECT_FALSE(FindInSpool(job, QStringLiteral("xyz"), first->item + 1)); // the second one in the item is not found
}

TEST_F(RendererTest, CentringShiftsFromTheMeasuredExtents) {
    startDavid();
    e->sCurrentX(1000);
    e->printText(QStringLiteral("ימין"), 2);
    e->sCurrentX(3000);
    // Were this long text measured, its far end would set the largest extent; left out, that is
    // set by the text at 2000.
    e->sDontConsiderForCenter(true);
    e->printText(QStringLiteral("לא נמדד ומאוד ארוך מאוד מאוד ארוך"), 2);
    // This keeps the next text from being shifted but not from being measured: it still sets the
    // largest extent below.
    e->sMvZero();
    e->sCurrentX(2000);
    e->printText(QStringLiteral("אפס"), 2);
    e->printLastPage();
    SpoolJob job = SpoolJob::FromEngine(*e);
    PageRenderer r(job);
    const RenderResult m = r.measurePage(1, 1.0);
    PrintSurface s;
    s.setFontName(QStringLiteral("David"));
    s.setFontSize(12);
    EXPECT_FLOAT_EQ(m.previewExtentMin, 1000.0f);
    EXPECT_NEAR(m.previewExtentMax, 2000 + s.textWidth(QStringLiteral("אפס")), 0.5);
    const CentringShifts shifts = CentrePage(job, r, 1, 1.0, 0);
    // Puts equal space on both sides of the measured block. With extents of 1000 and 2600, the
    // shift is (11424 - 1600) / 2 - 1000 = 3912, which leaves 4912 at either side.
    const double expected = (kSW - (m.previewExtentMax - m.previewExtentMin)) / 2 - m.previewExtentMin;
    EXPECT_NEAR(shifts.preview, expected, 0.01);
    EXPECT_NEAR(shifts.printer, expected, 0.01);
    EXPECT_EQ(shifts.zoomed, 0.0f);
    // Written into the items; the item after sMvZero keeps 0.
    for (int n = 1; n <= job.itemCount(); ++n) {
        RecPrintItem rec;
        job.readItem(n, rec);
        // Orientation items have nothing to place, so they are passed over and keep 0.
        if (rec.Kind == KindOrientation) {
            EXPECT_EQ(rec.Centered, 0);
        } else if (rec.Orientation.at(0) == QChar('0')) {
            EXPECT_EQ(rec.Centered, -1);
            // Texts already centred between the margins get no shift either, since moving them
            // with the block would take them off the centre.
            const bool zero = rec.MvZero.at(0) == QChar('1') || rec.Align == AlignCenter;
            EXPECT_FLOAT_EQ(rec.CenterShiftPreview, zero ? 0.0f : float(expected)) << n;
        }
    }
    // Measuring again ignores the shifts: the same values.
    const CentringShifts again = CentrePage(job, r, 1, 1.0, 0);
    EXPECT_FLOAT_EQ(again.preview, shifts.preview);
    const std::vector<DrawOp> log = Draw(r, 1, 1.0);
    // The renderer was made before the shifts were written and still draws with them, so it reads
    // the items from the job when it draws.
    EXPECT_NEAR(FromRight(*Find(log, QStringLiteral("ימין")), kSW), 1000 + expected, 0.01);
    EXPECT_NEAR(FromRight(*Find(log, QStringLiteral("אפס")), kSW), 2000, 0.01);
}
