#pragma once
// The loops that grow a rule or a justified line one character at a time,
// with a bound: a glyph without width (or a line no higher than the overlap
// of a vertical rule) must not keep them going for ever.
#include <functional>

#include <QString>

namespace kem {

inline constexpr int kMaxRuleSteps = 20000;

// How many times a rule's character is drawn when drawing starts at `from`,
// each drawing moves the position on by `step`, and drawing goes on while the
// position is less than `to` - 10. A step of 0 or less draws nothing; never
// more than kMaxRuleSteps.
int RuleRepeatCount(double from, double to, double step);

// A spread line justified to `target`: blanks are added to the gaps from the
// second word on, one per gap per pass, until the line's width reaches the
// target, ending on the candidate nearer the target (the narrower one when
// both are as near). A single word or a line of blanks is returned as it is.
// `width` measures a text on the surface that draws it.
QString JustifyLine(const QString& line, double target, const std::function<double(const QString&)>& width);

} // namespace kem
