#include <gtest/gtest.h>

#include "shared/amounts.h"

using namespace kem;

// Both rules on the values around their boundary, either sign, and on what
// sums of agorot leave behind.
TEST(AmountsThatCount, BoundaryValues) {
    struct Case {
        double value;
        bool reaches; // counts from 0.009
        bool exceeds; // counts beyond 0.009
    };
    const Case cases[] = {
        {0, false, false},
        {-0.0, false, false},
        {0.004, false, false},
        {0.005, false, false},
        {-0.005, false, false},
        {0.008, false, false},
        {-0.008, false, false},
        {0.0089, false, false},
        {-0.0089, false, false},
        {0.009, true, false},
        {-0.009, true, false},
        {0.0091, true, true},
        {-0.0091, true, true},
        {0.01, true, true},
        {-0.01, true, true},
        {1, true, true},
        {-11800, true, true},
        {1e15, true, true},
        // What is left of sums that are whole in agorot is nothing.
        {0.1 + 0.2 - 0.3, false, false},
        {33.33 + 33.33 + 33.34 - 100, false, false},
        {117.0 - (50.0 + 66.99), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmountReachesTolerance(c.value), c.reaches) << c.value;
        EXPECT_EQ(AmountExceedsTolerance(c.value), c.exceeds) << c.value;
    }
}
