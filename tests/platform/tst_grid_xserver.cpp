// The grid's list cells under a real X server: the clicks are the server's
// (xdotool's XTest), with the server's own times, pointer grabs and windows,
// as a person gives them. The test starts an X server of its own and runs
// the grid in a child of the test program shown on it.
#include <gtest/gtest.h>

#include <set>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "platform/GridTestUtil.h"
#include "support/Waits.h"
#include "support/XServer.h"

using namespace kem;

namespace {

constexpr const char* kChildVar = "KEM_GRID_XSERVER_CHILD";
constexpr const char* kChildTest = "GridOnAnXServer.ListDoubleClicks";

// The double-click time of the child, wide enough that a loaded computer
// still gives the double-clicks as double-clicks.
constexpr int kDoubleClickMs = 700;

// The left-button releases the X server gave, each once (by its time),
// whichever widget took it.
class Releases : public QObject {
public:
    Releases() { qApp->installEventFilter(this); }
    ~Releases() override { qApp->removeEventFilter(this); }
    std::size_t count() const { return times_.size(); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease && e->spontaneous() &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            times_.insert(static_cast<QInputEvent*>(e)->timestamp());
        return false;
    }

private:
    std::set<quint64> times_;
};

// xdotool's steps, given while the child goes on with its events; returns
// when the server's releases among them have all come to the child.
void Pointer(const QStringList& steps, Releases& releases, std::size_t expected) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), steps);
    ASSERT_TRUE(xdotool.waitForStarted());
    ASSERT_TRUE(test::EventsUntil([&] { return test::HasEnded(xdotool); })) << "xdotool did not end";
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAll().toStdString();
    ASSERT_TRUE(test::EventsUntil([&] { return releases.count() >= expected; }))
        << releases.count() << " of " << expected << " releases came";
    QTest::qWait(20);
}

QStringList MoveTo(const QPoint& global) {
    return {QStringLiteral("mousemove"), QString::number(global.x()),
            QString::number(global.y())};
}
QStringList Sleep(int ms) { return {QStringLiteral("sleep"), QString::number(ms / 1000.0, 'f', 3)}; }

} // namespace

// A double-click on a list cell drops its list, whether its first click
// fell on the current cell (and dropped the list then) or made the cell
// current (the list drops with the double-click): the release that ends the
// double-click is not the list's, wherever it falls (on an entry, on the
// list's frame) and however late it comes. The list stays down and the cell
// keeps its value until the user chooses an entry.
TEST(GridOnAnXServer, ADoubleClickedListStaysDownUntilTheUserChooses) {
    if (!test::XServer::installed()) GTEST_SKIP() << "no Xvfb on this computer";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool (scripts/install-deps.sh) gives the X server's clicks";
    test::XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QString::fromLatin1(kChildVar), QStringLiteral("1"));
    // The X keyboard library copies the server's key names out of its
    // replies with strndup, which the sanitizer's strict string check reads
    // past the reply: not this program's fault, so the child goes without it.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QString::fromLatin1(kChildTest), QStringLiteral("-platform"),
                 QStringLiteral("xcb")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(180000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                out.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << out.toStdString();
}

TEST(GridOnAnXServer, ListDoubleClicks) {
    if (qEnvironmentVariableIsEmpty(kChildVar)) GTEST_SKIP() << "runs as a child process only";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QApplication::setDoubleClickInterval(kDoubleClickMs);
    VsGrid g;
    test::fillGrid(g, 6, 4, 1);
    g.setEditable(GridEditable::KeyboardMouse);
    g.setColComboList(1, QStringLiteral("#1;אחד|#2;שתיים|#3;שלוש"));
    for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, 1, QStringLiteral("1"));
    g.move(40, 40);
    test::showGrid(g);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g, test::kWaitMs));
    int dbl = 0;
    QObject::connect(&g, &VsGrid::DblClick, [&] { ++dbl; });
    const auto dropped = [&]() -> QComboBox* {
        auto* cb = qobject_cast<QComboBox*>(g.EditWindow());
        return cb && cb->view()->isVisible() && QApplication::activePopupWidget() == cb->view()->window() ? cb : nullptr;
    };
    Releases releases;

    // The second release comes a little after the double-click time, as a
    // hand that holds the button a moment gives it.
    enum class Release { Spot, Entry, Frame };
    struct Case {
        const char* name;
        bool onCurrent;  // the first click falls on the current cell
        Release where;   // the second release: where it pressed, or moved to an entry or to the frame
    };
    const Case cases[] = {
        {"on the current cell", true, Release::Spot},
        {"on the current cell, let go on an entry", true, Release::Entry},
        {"on another cell", false, Release::Spot},
        {"on another cell, let go on an entry", false, Release::Entry},
        {"on another cell, let go on the frame", false, Release::Frame},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row = row % (g.Rows() - 2) + 1;
        // Where the list of the row's cell lies when it is down: its third
        // entry, and a point of its frame outside the entries.
        g.Select(row, 1);
        QTest::keyClick(&g, Qt::Key_F4);
        ASSERT_NE(dropped(), nullptr);
        QAbstractItemView* v = dropped()->view();
        QWidget* frame = v->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, test::kWaitMs)) << "the list is not shown";
        QCoreApplication::processEvents();  // laid out as it shows
        const QPoint third = v->viewport()->mapToGlobal(
            QPoint(v->viewport()->width() / 2, v->visualRect(v->model()->index(2, 0)).center().y()));
        const QRect entries(v->mapTo(frame, QPoint(0, 0)), v->size());
        const QPoint onFrame = entries.top() > 0 ? QPoint(frame->width() / 2, entries.top() / 2)
                                                 : QPoint(entries.left() / 2, frame->height() / 2);
        ASSERT_TRUE(frame->rect().contains(onFrame) && !entries.contains(onFrame))
            << "the list has a frame about its entries";
        const QPoint frameAt = frame->mapToGlobal(onFrame);
        dropped()->hidePopup();
        g.FinishEditing(true);
        QTest::qWait(kDoubleClickMs + 100);  // what comes next is no double-click with this

        const QPoint cell = g.viewport()->mapToGlobal(test::cellCenter(g, row, 1));
        if (c.onCurrent)
            g.Select(row, 1);
        else
            g.Select(row + 1, 2);
        const int dblBefore = dbl;
        const std::size_t before = releases.count();
        QStringList steps = MoveTo(cell);
        steps << QStringLiteral("mousedown") << QStringLiteral("1") << Sleep(50) << QStringLiteral("mouseup")
              << QStringLiteral("1") << Sleep(150) << QStringLiteral("mousedown") << QStringLiteral("1") << Sleep(50);
        if (c.where == Release::Entry) steps << MoveTo(third);
        if (c.where == Release::Frame) steps << MoveTo(frameAt);
        steps << Sleep(kDoubleClickMs + 300) << QStringLiteral("mouseup") << QStringLiteral("1");
        Pointer(steps, releases, before + 2);
        if (HasFatalFailure()) return;
        const auto putAway = [&] {
            if (dropped()) dropped()->hidePopup();
            if (g.EditWindow()) g.FinishEditing(true);
            g.setTextMatrix(row, 1, QStringLiteral("1"));
            QTest::qWait(kDoubleClickMs + 100);
        };
        EXPECT_EQ(g.TextMatrix(row, 1).toStdString(), "1");
        EXPECT_EQ(g.Row(), row);
        EXPECT_EQ(dbl - dblBefore, c.onCurrent ? 0 : 1) << "a double-click on a cell not current is one";
        if (!dropped()) {
            ADD_FAILURE() << "the list went up at the release of the double-click";
            putAway();
            continue;
        }
        EXPECT_EQ(dropped()->currentText().toStdString(), "אחד");

        // The user chooses the third entry.
        steps = Sleep(kDoubleClickMs + 100) + MoveTo(third);
        steps << QStringLiteral("click") << QStringLiteral("1");
        Pointer(steps, releases, before + 3);
        if (HasFatalFailure()) return;
        EXPECT_EQ(dropped(), nullptr);
        EXPECT_EQ(g.TextMatrix(row, 1).toStdString(), "3");
        putAway();
    }
}
