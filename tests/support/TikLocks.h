#pragma once
// The lock of a business file as another station sees it: whether that
// station could enter the file now, that is take the shared lock of its lock
// file (it cannot while a station holds the file for maintenance).
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include "shared/tiklock.h"

namespace kem::test {

inline bool OtherStationCouldEnter(const QString& lckHost) {
    const int fd = ::open(QFile::encodeName(lckHost).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return true;
    const bool entered = SetTikLock(fd, TikLockMode::Shared);
    ::close(fd);
    return entered;
}

} // namespace kem::test
