#pragma once
// Tests of files that must not hold the program up (a FIFO in a file's place).
#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

namespace kem::test {

// Runs `open` against a FIFO: true when it came back within a few seconds.
// When it does not, the FIFO is given a writer and a reader that close at
// once, so the waiting attempt (to read or to write) ends and the test goes
// on.
template <class F> bool ReturnsPromptly(const QString& fifo, F&& open) {
    std::atomic<bool> done{false};
    std::thread attempt([&] {
        open();
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 3000) QThread::msleep(5);
    const bool prompt = done;
    while (!done) {
        const int w = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (w >= 0) ::close(w);
        const int r = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        if (r >= 0) ::close(r);
        QThread::msleep(5);
    }
    attempt.join();
    return prompt;
}

} // namespace kem::test
