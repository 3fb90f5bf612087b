#pragma once
// Waits for what happens in the background (another process, a thread, a
// timer, a file dialog's model filled by its own thread, an X server) by the
// clock, to a deadline of seconds: a loaded computer (the whole suite beside
// other builds, the sanitizers) takes seconds for what takes milliseconds
// here. A round of the event loop returns at once when nothing is pending,
// so no wait counts rounds. Each says whether what it waited for came; the
// test asserts it and says what it saw.
//
//     ASSERT_TRUE(WaitUntil([&] { return QFile::exists(ready); })) << child.readAll().toStdString();
//     ASSERT_TRUE(EventsUntil([&] { return view->model()->rowCount() > 0; })) << "nothing listed";
#include <chrono>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace kem::test {

// How long a wait gives the background before the test fails.
inline constexpr int kWaitMs = 30000;

// Checks `done` until it holds or `ms` have passed, sleeping `poll` between
// two checks (no event runs meanwhile); whether it held.
template <class Done>
[[nodiscard]] bool WaitUntil(Done&& done, int ms = kWaitMs,
                             std::chrono::microseconds poll = std::chrono::milliseconds(1)) {
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QThread::usleep(static_cast<unsigned long>(poll.count()));
    }
    return true;
}

// The same for what reaches this thread as events (a model filled by a
// thread, a timer, a window the X server shows): the event loop runs between
// two checks.
template <class Done>
[[nodiscard]] bool EventsUntil(Done&& done, int ms = kWaitMs) {
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!done()) QThread::msleep(2);
    }
    return true;
}

// Whether `path` is there, or comes before `ms` have passed (a mark another
// process or a thread makes).
[[nodiscard]] inline bool FileAppears(const QString& path, int ms = kWaitMs,
                                      std::chrono::microseconds poll = std::chrono::milliseconds(1)) {
    return WaitUntil([&] { return QFileInfo::exists(path); }, ms, poll);
}

// Whether a child process has ended, also where no event runs to tell it.
inline bool HasEnded(QProcess& child) {
    return child.state() == QProcess::NotRunning || child.waitForFinished(0);
}

} // namespace kem::test
