#pragma once
// Amounts that count. Amounts are kept as doubles and compared with a
// tolerance just below one agora rather than with 0, so that what a sum of
// agorot leaves in the last binary digits is never taken for money.
//
// The usual rule: an amount counts when it lies 0.009 or more away from zero
// (0.009 and -0.009 count); one strictly between -0.009 and 0.009 is nothing.
// A few reports and checks take only what lies beyond 0.009 (0.009 itself is
// nothing there, one agora counts). A difference of two amounts is tested the
// same way: two amounts agree when their difference does not count.

namespace kem {

inline constexpr double kAmountTolerance = 0.009;

// |v| >= 0.009: -0.009, 0.009 and one agora count; 0.0089 does not.
constexpr bool AmountReachesTolerance(double v) { return v <= -kAmountTolerance || v >= kAmountTolerance; }

// |v| > 0.009: one agora counts; 0.009 and -0.009 do not.
constexpr bool AmountExceedsTolerance(double v) { return v < -kAmountTolerance || v > kAmountTolerance; }

} // namespace kem
