// Clickable-row bands, bounded rule loops and line justification.
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "printengine/HotRowTable.h"
#include "printengine/RuleLayout.h"

using namespace kem;

TEST(HotRowTable, AnswersAsATableOfEveryHeight) {
    // Random overlapping marks against a dense reference table.
    std::mt19937 rng(7);
    HotRowTable t;
    std::map<std::pair<int, int>, std::vector<std::int16_t>> dense;
    for (int k = 0; k < 400; ++k) {
        const int page = int(rng() % 3) + 1, col = int(rng() % 2);
        const int y0 = int(rng() % 17000) - 200, y1 = y0 + int(rng() % 600);
        const std::int16_t code = std::int16_t(rng() % 90 + 1);
        t.mark(page, col, y0, y1, code);
        auto& d = dense[{page, col}];
        d.resize(HotRowTable::kMaxHeight + 1, 0);
        for (int y = std::max(y0, 0); y <= std::min(y1, HotRowTable::kMaxHeight); ++y) d[std::size_t(y)] = code;
    }
    for (const auto& [key, d] : dense)
        for (int y = 0; y <= HotRowTable::kMaxHeight; ++y)
            ASSERT_EQ(t.code(key.first, key.second, y), d[std::size_t(y)]) << key.first << ' ' << key.second << ' ' << y;
    EXPECT_EQ(t.code(9, 0, 100), 0);
    EXPECT_LT(t.runCount(), 1000u);
}

TEST(HotRowTable, LaterMarksOverwrite) {
    HotRowTable t;
    t.mark(1, 1, 100, 200, 5);
    t.mark(1, 1, 150, 160, 6);
    EXPECT_EQ(t.code(1, 1, 149), 5);
    EXPECT_EQ(t.code(1, 1, 150), 6);
    EXPECT_EQ(t.code(1, 1, 160), 6);
    EXPECT_EQ(t.code(1, 1, 161), 5);
    EXPECT_EQ(t.code(1, 1, 201), 0);
    t.mark(1, 1, 50, 300, 7);
    EXPECT_EQ(t.runCount(), 1u);
    EXPECT_EQ(t.code(1, 1, 155), 7);
}

TEST(RuleLayout, RuleLoopsStopEvenWithoutWidth) {
    EXPECT_EQ(RuleRepeatCount(0, 110, 10), 10); // drawn while X < 100
    EXPECT_EQ(RuleRepeatCount(0, 111, 10), 11);
    EXPECT_EQ(RuleRepeatCount(500, 500, 10), 0);
    EXPECT_EQ(RuleRepeatCount(0, 10000, 0), 0);
    EXPECT_EQ(RuleRepeatCount(0, 10000, -3), 0);
    EXPECT_EQ(RuleRepeatCount(0, 1e9, 0.001), kMaxRuleSteps);
}

namespace {
// Every character is 10 units wide, a blank 4.
double Width(const QString& s) {
    double w = 0;
    for (QChar c : s) w += c == QChar(' ') ? 4 : 10;
    return w;
}
} // namespace

TEST(RuleLayout, JustifyFromTheSecondWord) {
    const QString three = QStringLiteral("aa bb cc");   // 6 x 10 + 2 x 4 = 68
    EXPECT_EQ(JustifyLine(QStringLiteral("word"), 500, Width), QStringLiteral("word"));
    EXPECT_EQ(JustifyLine(QStringLiteral("    "), 500, Width), QStringLiteral("    "));
    EXPECT_EQ(JustifyLine(three, 60, Width), three);
    // Only the gap before the third word grows.
    EXPECT_EQ(JustifyLine(three, 80, Width), QStringLiteral("aa bb    cc"));
    // Half a blank between two candidates: the narrower one.
    EXPECT_EQ(JustifyLine(three, 74, Width), QStringLiteral("aa bb  cc"));
    EXPECT_EQ(JustifyLine(three, 75, Width), QStringLiteral("aa bb   cc"));
    // Room for fewer blanks than gaps: the first gaps from the second word on.
    const QString four = QStringLiteral("a b c d e"); // 50 + 16 = 66
    EXPECT_EQ(JustifyLine(four, 70, Width), QStringLiteral("a b  c d e"));
    EXPECT_EQ(JustifyLine(four, 82, Width), QStringLiteral("a b   c  d  e"));
    // A blank without width cannot widen the line: the loop still ends.
    const QString out = JustifyLine(three, 500, [](const QString& s) {
        double w = 0;
        for (QChar c : s) w += c == QChar(' ') ? 0 : 10;
        return w;
    });
    EXPECT_TRUE(out.startsWith(QStringLiteral("aa bb")));
    EXPECT_LE(out.size(), three.size() + kMaxRuleSteps);
}
