/*
 * Calculates how often a rule's character is repeated and widens a line of text to a target width
 * by adding blanks. Neither function draws: the caller supplies measures, or a function that
 * measures text, and gets back a count or a new string. Both are bounded by kMaxRuleSteps.
 */
#include "printengine/RuleLayout.h"

#include <cmath>
#include <vector>

namespace kem {

int RuleRepeatCount(double from, double to, double step) {
    const double end = to - 10.0;
    // Written as negated comparisons so that a NaN also ends here with 0.
    if (!(step > 0.0) || !(from < end)) return 0;
    // From 0 to 110 with step 30 the end is 100 and the count is 4: drawings at 0, 30, 60 and 90.
    const double n = std::ceil((end - from) / step);
    // Compared as double first, since a very large quotient would not fit an int.
    return n >= double(kMaxRuleSteps) ? kMaxRuleSteps : int(n);
}

QString JustifyLine(const QString& line, double target, const std::function<double(const QString&)>& width) {
    const QChar blank(' ');
    // 1. The first character of the second word.
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && line[i] == blank) ++i;
    while (i < n && line[i] != blank) ++i;
    while (i < n && line[i] == blank) ++i;
    if (i >= n) return line;
    const qsizetype start = i;

    QString cur = line;
    double curWidth = width(cur);
    double W = curWidth;
    const double blankWidth = width(QString(blank));
    int insertions = 0;
    while (curWidth < target && insertions < kMaxRuleSteps) {
        // 3. The gaps that still have room for one more blank.
        std::vector<qsizetype> positions;
        for (qsizetype k = start; k < cur.size(); ++k) {
            if (cur[k] != blank) continue;
            // W foretells the width with one more blank per gap and limits how many gaps are used.
            // With width 90, target 100 and blanks 4 wide it goes 94, 98, 102, so two gaps are
            // taken.
            W += blankWidth;
            if (W > target) break;
            positions.push_back(k);
            if (W == target) break;
        }
        if (positions.empty()) break;
        // 4. Widen, pass after pass, until the target is reached.
        bool reached = false;
        while (!reached && insertions < kMaxRuleSteps) {
            const double passStart = curWidth;
            QString prev;
            double prevWidth = 0;
            for (std::size_t j = 0; j < positions.size(); ++j) {
                if (curWidth >= target) {
                    if (curWidth > target && !prev.isNull() &&
                        std::fabs(prevWidth - target) <= std::fabs(curWidth - target)) {
                        cur = prev;
                        curWidth = prevWidth;
                    }
                    reached = true;
                    break;
                }
                prev = cur;
                prevWidth = curWidth;
                cur.insert(positions[j] + 1, blank);
                // Each inserted blank moves the later gaps one character on.
                for (std::size_t k = j + 1; k < positions.size(); ++k) ++positions[k];
                curWidth = width(cur);
                ++insertions;
            }
            // The test inside the loop runs only before an insertion, so the last one of a pass is
            // judged here.
            if (!reached && curWidth >= target) {
                if (curWidth > target && !prev.isNull() &&
                    std::fabs(prevWidth - target) <= std::fabs(curWidth - target)) {
                    cur = prev;
                    curWidth = prevWidth;
                }
                reached = true;
            }
            // A pass that made the line no wider can never reach the target.
            if (!reached && !(curWidth > passStart)) return cur;
        }
        if (reached) break;
    }
    return cur;
}

} // namespace kem
