/*
 * Stores the marked heights of a page and column as runs that do not overlap. mark first cuts
 * older runs out of the new band and then inserts it, and code relies on that to look at a single
 * run.
 */
#include "printengine/HotRowTable.h"

#include <algorithm>

namespace kem {

void HotRowTable::mark(int page, int column, int y0, int y1, std::int16_t code) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, kMaxHeight);
    // Returning before bands_ is indexed keeps a band wholly out of range from leaving an empty
    // entry.
    if (y0 > y1) return;
    Runs& runs = bands_[key(page, column)];
    // Cut every run that overlaps [y0, y1] to the part outside it.
    auto it = runs.lower_bound(y0);
    if (it != runs.begin()) {
        auto prev = std::prev(it);
        if (prev->second.last >= y0) {
            // Copied because last is overwritten next. Marking 10..20 over a run 0..30 leaves
            // 0..9, 10..20 and 21..30.
            const Run old = prev->second;
            prev->second.last = y0 - 1;
            if (old.last > y1) runs.emplace(y1 + 1, Run{old.last, old.code});
        }
    }
    while (it != runs.end() && it->first <= y1) {
        const Run old = it->second;
        it = runs.erase(it);
        if (old.last > y1) {
            runs.emplace(y1 + 1, Run{old.last, old.code});
            break;
        }
    }
    runs.emplace(y0, Run{y1, code});
}

std::int16_t HotRowTable::code(int page, int column, int y) const {
    const auto b = bands_.find(key(page, column));
    if (b == bands_.end()) return 0;
    const Runs& runs = b->second;
    // The run before the first one starting above y is the sole candidate.
    auto it = runs.upper_bound(y);
    if (it == runs.begin()) return 0;
    --it;
    return y <= it->second.last ? it->second.code : std::int16_t(0);
}

std::size_t HotRowTable::runCount() const {
    std::size_t n = 0;
    for (const auto& [k, runs] : bands_) n += runs.size();
    return n;
}

} // namespace kem
