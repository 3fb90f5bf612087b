#pragma once
// Tests of files that must not hold the program up (a FIFO in a file's place).
#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QThread>

#include "support/Waits.h"

namespace kem::test {

// Runs `open` against a FIFO: true when it came back in time (it does not
// wait for a writer or a reader that never comes).
// When it does not, the FIFO is given a writer and a reader that close at
// once, so the waiting attempt (to read or to write) ends and the test goes
// on.
template <class F> bool ReturnsPromptly(const QString& fifo, F&& open) {
    std::atomic<bool> done{false};
    std::thread attempt([&] {
        open();
        done = true;
    });
    const bool prompt = WaitUntil([&] { return done.load(); });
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
