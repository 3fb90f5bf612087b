// In this test program an entry into a business file asks the user as the
// program does (the restore's and the stations' tests answer those boxes),
// in every test and in the other stations' processes it starts.
#include <gtest/gtest.h>

#include "shared/tikentryquestions.h"
#include "shell/EntryQuestions.h"

namespace {

class EntryAsks : public ::testing::Environment {
public:
    void SetUp() override { kem::RegisterEntryQuestions(); }
    void TearDown() override { kem::SetTikEntryQuestions(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const gEntryAsks = ::testing::AddGlobalTestEnvironment(new EntryAsks);

} // namespace
