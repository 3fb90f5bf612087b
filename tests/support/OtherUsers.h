#pragma once
// Station users of one computer for the tests that run as two real OS users:
// uids of no account, a group of their own each and the group of the data
// folder beside it.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace kem::test {

inline constexpr gid_t kSharedGroup = 61000;

// The calling process becomes the station user: her uid, her group and the
// shared one, and her umask.
inline void BecomeUser(uid_t uid, mode_t mask = 022) {
    const gid_t groups[] = {gid_t(uid), kSharedGroup};
    ASSERT_EQ(::setgroups(2, groups), 0);
    ASSERT_EQ(::setgid(gid_t(uid)), 0);
    ASSERT_EQ(::setuid(uid), 0);
    ::umask(mask);
}

} // namespace kem::test
