#pragma once
// The search of the preview: the job's texts are walked in recording order
// from a start item to the first text that holds the term.
#include <cstdint>
#include <optional>

#include <QString>

namespace kem {

class SpoolJob;

struct SearchHit {
    std::int32_t item = 0;  // record number of the text found
    int position = 0;       // 1-based position of the term in `joined`
    QString joined;         // the text, or the run of one-character texts, that holds it
    QString term;           // the term as searched (trailing blanks removed)
};

// Texts of kinds 1 and 2 are searched; the empty texts of the page-end
// fillers (kind 0) end a run of one-character texts, every other item is
// passed over. A run is compared once, when it has exactly the term's
// length; a longer text is compared at every position. Upper and lower case
// differ. Nothing when the term is empty or not found up to the last item.
std::optional<SearchHit> FindInSpool(const SpoolJob& job, const QString& searchText, std::int32_t fromItem);

} // namespace kem
