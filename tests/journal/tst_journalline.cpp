// The texts and values of the journal grid's number cells.
#include <gtest/gtest.h>

#include <random>

#include "journal/JournalLine.h"
#include "platform/VsGridModel.h"
#include "shared/runtime.h"

using namespace kem;

// CellNumber is held to NumberText and CellValue to VsGridModel::parseNumber, with exact equality
// and no tolerance, so a difference in the last bit of a double fails.
TEST(JournalCells, NumbersReadAndWriteAsTheGridAndTheProgramDo) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> cents(-99'999'999'999, 99'999'999'999);
    std::vector<double> values = {0, -0.0, 1, -1, 0.1, 0.07, 1170, 1170.5, -200.25, 0.005, 1e-7, 123456789012.34,
                                  1e14, 1e15, 12345678901234567.0, 3.14159265358979};
    // Whole cents divided by 100 give amounts up to 999,999,999.99 either way; the fixed seed
    // repeats them on each run.
    for (int i = 0; i < 20000; ++i) values.push_back(double(cents(random)) / 100);
    for (double v : values) {
        const QString text = CellNumber(v);
        EXPECT_EQ(text, NumberText(v)) << v;
        double grid = 0;
        // Text the grid cannot parse counts as 0, so CellValue must return 0 for it too.
        if (!VsGridModel::parseNumber(text, &grid)) grid = 0;
        EXPECT_EQ(CellValue(text), grid) << text.toStdString();
    }
    for (const char* t : {"", " ", "abc", "1,234.50", " 12 ", "-", ".", "1.2.3", "12abc", "1e3", "-.5", "0012",
                          "123456789012345678"}) {
        double grid = 0;
        if (!VsGridModel::parseNumber(QString::fromLatin1(t), &grid)) grid = 0;
        EXPECT_EQ(CellValue(QString::fromLatin1(t)), grid) << t;
    }
}
