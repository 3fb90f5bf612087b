// Amounts of the uniform-structure files with fractions of an agora: the
// field holds whole agorot rounded half away from zero, also where the
// binary fraction falls just below the half and where the agora carries
// into the shekel.
#include <gtest/gtest.h>

#include "exports/UniformFormat.h"

using namespace kem;

TEST(UniformAgorot, SubAgoraAmountsAreRoundedToTheNearestAgora) {
    struct Case {
        double value;
        char sign;
        const char* field;
    };
    const Case cases[] = {
        {0.004, '+', "+00000000000000"},   {0.005, '+', "+00000000000001"},
        {12.344, '+', "+00000000001234"},  {12.346, '+', "+00000000001235"},
        {1.015, '+', "+00000000000102"},   {1000.005, '+', "+00000000100001"},
        {99999.999, '+', "+00000010000000"}, {-0.015, '-', "-00000000000002"},
        {-1234.5678, '-', "-00000000123457"},
    };
    for (const Case& c : cases) {
        UniformWriter w;
        w.amount(c.value, c.sign);
        EXPECT_EQ(w.pending().toStdString(), c.field) << c.value;
    }
}
