#pragma once
// Clickable rows of a preview: a code per (page position, column, height in
// twips). Only the marked bands are kept, as runs of heights per page and
// column, so a long report costs memory by the rows it marks, not by its
// pages; a lookup answers as a table of every height would.
#include <cstdint>
#include <map>
#include <unordered_map>

namespace kem {

class HotRowTable {
public:
    static constexpr int kMaxHeight = 16500;

    // Heights y0..y1 (clamped to 0..kMaxHeight) of the page and column get
    // the code; a later mark overwrites an earlier one on the same heights.
    void mark(int page, int column, int y0, int y1, std::int16_t code);
    // The code at that height, 0 when nothing is marked there.
    std::int16_t code(int page, int column, int y) const;
    void clear() { bands_.clear(); }
    bool empty() const { return bands_.empty(); }
    // Number of stored runs (for tests and the benchmark).
    std::size_t runCount() const;

private:
    struct Run {
        int last;
        std::int16_t code;
    };
    using Runs = std::map<int, Run>; // first height -> run
    static std::uint64_t key(int page, int column) {
        return (std::uint64_t(std::uint32_t(page)) << 32) | std::uint32_t(column);
    }
    std::unordered_map<std::uint64_t, Runs> bands_;
};

} // namespace kem
