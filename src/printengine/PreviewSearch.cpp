#include "printengine/PreviewSearch.h"

#include <vector>

#include "printengine/PrintRecords.h"
#include "printengine/PrintText.h"
#include "printengine/SpoolJob.h"

namespace kem {

std::optional<SearchHit> FindInSpool(const SpoolJob& job, const QString& searchText, std::int32_t fromItem) {
    const QString term = RTrimBlanks(searchText);
    if (term.isEmpty()) return std::nullopt;
    constexpr int kBlock = 2048;
    QString joined;
    for (int first = std::max(1, fromItem); first <= job.itemCount(); first += kBlock) {
        const std::vector<RecPrintItem> items = job.readItems(first, first + kBlock - 1);
        if (items.empty()) break;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const RecPrintItem& r = items[k];
            if (r.Kind < KindNone || r.Kind >= KindTextBetween) continue;
            const QString t = RTrimBlanks(r.Text.str());
            if (t.size() == 1) joined += t;
            else joined = t;
            if (joined.size() != term.size() && t.size() <= 1) continue;
            const qsizetype p = joined.indexOf(term, 0, Qt::CaseSensitive);
            if (p < 0) continue;
            SearchHit hit;
            hit.item = first + std::int32_t(k);
            hit.position = int(p) + 1;
            hit.joined = joined;
            hit.term = term;
            return hit;
        }
        if (int(items.size()) < kBlock) break;
    }
    return std::nullopt;
}

} // namespace kem
