/*
 * Presents a recorded print job as numbered pages of item records, with an orientation and a
 * drawing size for each page. A job is built either by scanning an item file, with margins from
 * the definitions file, or by borrowing the engine's open file and copying its index and options.
 * Both ways fill the same lists of first and last items, on which the page lookups, the
 * orientation walk and the range reads rest. Items and pages count from 1, while the lists are
 * indexed by page minus 1.
 */
#include "printengine/SpoolJob.h"

#include <algorithm>
#include <cmath>

#include "platform/RecordFile.h"
#include "printengine/TiloPrintEngine.h"

namespace kem {
namespace {

constexpr double kTwipsPerCm = 567.0;

// A margin of the definitions file in twips, through its list entry
// (hundredths of a centimetre, 0 to 4 cm).
float MarginTwips(double cm) {
    // A stored 1.5 cm becomes entry 150 and then 850.5 twips. NaN and infinity are caught first,
    // as lround has no defined result for them, and give a margin of 0.
    long idx = std::isfinite(cm) ? std::lround(cm / 0.01) : 0;
    idx = std::clamp<long>(idx, 0, 400);
    return float(double(idx) * 0.01 * kTwipsPerCm);
}

// The index pass and the orientation walk both rest on this answer. A new kind that puts nothing
// on paper must be added to the list, because the default counts an item as drawing unless its
// OnlySheetMark starts with 1.
bool DrawsSomething(const RecPrintItem& r) {
    switch (r.Kind) {
    case KindNone: case KindLinkedFileName: case KindSheetSkip: case KindSheetRowForce:
    case KindSheetStart: case KindSheetRow: case KindOrientation:
        return false;
    default:
        return r.OnlySheetMark.at(0) != QChar('1');
    }
}

} // namespace

// These members are defined here, where RecordFile is a complete type: the header only declares
// it, and unique_ptr needs the full type to delete it.
SpoolJob::SpoolJob() = default;
SpoolJob::~SpoolJob() = default;
// file_ stays right after a move, as the RecordFile lives on the heap and only its owner changes.
SpoolJob::SpoolJob(SpoolJob&&) noexcept = default;
SpoolJob& SpoolJob::operator=(SpoolJob&&) noexcept = default;

SpoolJob SpoolJob::Open() { return Open(SpoolItemFile(), QStringLiteral("tilo.dfn")); }

SpoolJob SpoolJob::Open(const QString& itemFile, const QString& defsFile) {
    SpoolJob job;
    {
        RecordFile defs;
        // When the definitions cannot be opened or read, the job still opens, with the default
        // margins and colour of JobSettings.
        if (defs.tryOpen(defsFile, int(sizeof(RecPrintDefs)), RecordFile::Access::ReadOnly) == 0 &&
            defs.read(1, job.defs_)) {
            JobSettings& s = job.settings_;
            s.leftMargin = MarginTwips(job.defs_.DefsMargin[0]);
            s.rightMargin = MarginTwips(job.defs_.DefsMargin[1]);
            s.topMargin = MarginTwips(job.defs_.DefsMargin[2]);
            s.bottomMargin = MarginTwips(job.defs_.DefsMargin[3]);
            if (job.defs_.DefsLong[0] != 0) s.backColor = job.defs_.DefsLong[0];
        }
    }
    job.own_ = std::make_unique<RecordFile>();
    if (const int err = job.own_->tryOpen(itemFile, int(sizeof(RecPrintItem)), RecordFile::Access::ReadOnly)) {
        job.error_ = QStringLiteral("%1: error %2").arg(itemFile).arg(err);
        job.own_.reset();
        return job;
    }
    job.file_ = job.own_.get();
    job.itemCount_ = job.file_->count();

    // The index pass: items of a page lie in consecutive records.
    int lastDrawingPage = 0;
    std::int16_t prevPage = 0;
    RecordScanner scan(*job.file_, 1, job.itemCount_);
    while (const RecPrintItem* r = scan.nextAs<RecPrintItem>()) {
        const int n = scan.number();
        // The test for an empty index covers a first item on page 0, which equals the starting
        // prevPage. Items on pages 1, 1, 2, 2, 2 give first items 1 and 3 and last items 2 and 5.
        if (job.firstItem_.empty() || r->Page != prevPage) {
            if (!job.firstItem_.empty()) job.lastItem_.back() = n - 1;
            job.firstItem_.push_back(n);
            job.lastItem_.push_back(n);
            prevPage = r->Page;
        }
        job.lastItem_.back() = n;
        if (DrawsSomething(*r)) lastDrawingPage = int(job.firstItem_.size());
    }
    // A trailing page that draws nothing (the empty page after the last
    // break) belongs to the page before it, as the job end drops it.
    const std::size_t keep = std::size_t(std::max(1, lastDrawingPage));
    if (job.firstItem_.size() > keep) {
        // The end must be moved before the lists are cut. With first items 1, 6, 9, last items 5,
        // 8, 9 and page 2 the last to draw, two pages remain and page 2 ends at item 9.
        job.lastItem_[keep - 1] = job.lastItem_.back();
        job.firstItem_.resize(keep);
        job.lastItem_.resize(keep);
    }
    return job;
}

// The engine must outlive the job and keep its file open while items are read. The count and index
// are copies, so items recorded later are not seen.
SpoolJob SpoolJob::FromEngine(TiloPrintEngine& e) {
    SpoolJob job;
    job.file_ = &e.ItemFile;
    job.itemCount_ = e.ItemCount;
    job.defs_ = e.Defs;
    JobSettings& s = job.settings_;
    s.leftMargin = e.SavedLeftMargin;
    s.rightMargin = e.SavedRightMargin;
    s.topMargin = e.SavedTopMargin;
    s.bottomMargin = e.SavedBottomMargin;
    s.firstPageNumber = e.FirstPageNumber;
    s.dontPrintNumberIfOnly1Page = e.DontPrintNumberPageIfOnly1Page;
    s.blackWhiteTexts = e.BlackWhiteFlag;
    s.backgroundPictureFile = e.BackgroundPictureFile;
    s.backgroundAtEnd = e.BackgroundAtEnd;
    s.jobEnded = e.JobEnded;
    s.pageSaveMark = e.PageSaveMark;
    s.saveBmpAsJpg = e.SaveBmpAsJpgMode;
    s.backColor = e.BackColor;
    s.madePictures = e.MadePictures;
    if (e.ItemCount <= 0) return job;
    // Page i + 1 runs from the item after PageLastItem[i] (item 1 for the
    // first page) to PageLastItem[i + 1], the last page to the last item.
    const int pages = std::max<int>(1, e.LastPageIndex + 1);
    // With PageLastItem 0, 5 and 12 items on two pages, page 1 gets items 1 to 5 and page 2 items
    // 6 to 12.
    for (int i = 0; i < pages; ++i) {
        const std::size_t si = std::size_t(i);
        const int first = i > 0 && si < e.PageLastItem.size() ? e.PageLastItem[si] + 1 : 1;
        int last = e.ItemCount;
        if (i < pages - 1 && si + 1 < e.PageLastItem.size()) last = e.PageLastItem[si + 1];
        job.firstItem_.push_back(std::clamp(first, 1, e.ItemCount));
        job.lastItem_.push_back(std::clamp(last, 0, e.ItemCount));
    }
    return job;
}

bool SpoolJob::isOpen() const { return file_ && file_->isOpen(); }

// For a page out of range, 0 here and -1 from lastItem make a loop from first to last run no
// times.
int SpoolJob::firstItem(int page) const {
    if (page < 1 || page > pageCount()) return 0;
    return firstItem_[std::size_t(page - 1)];
}

int SpoolJob::lastItem(int page) const {
    if (page < 1 || page > pageCount()) return -1;
    return lastItem_[std::size_t(page - 1)];
}

int SpoolJob::pageOfItem(int n) const {
    if (n < 1 || n > itemCount_ || lastItem_.empty()) return 0;
    // Finds the first page whose last item is not before n, which needs the list in ascending
    // order. With last items 5 and 9, item 5 is on page 1 and item 6 on page 2.
    const auto it = std::lower_bound(lastItem_.begin(), lastItem_.end(), n);
    if (it == lastItem_.end()) return 0;
    return int(it - lastItem_.begin()) + 1;
}

void SpoolJob::orientationUpTo(int page) const {
    // One forward walk over the markers, kept between calls: pages are
    // usually asked for in order, and each item is looked at once.
    if (int(landscape_.size()) >= page) return;
    const int pages = pageCount();
    while (int(landscape_.size()) < page && int(landscape_.size()) < pages) {
        const int p = int(landscape_.size()) + 1;
        const int first = firstItem(p), last = lastItem(p);
        bool decided = false;
        if (orientationItem_ < first - 1) orientationItem_ = first - 1;
        const std::vector<RecPrintItem> items = readItems(orientationItem_ + 1, last);
        int n = orientationItem_;
        for (const RecPrintItem& r : items) {
            ++n;
            const QChar o = r.Orientation.at(0);
            if (o == QChar('1') || o == QChar('2')) {
                // Before anything is drawn the latest marker wins, so a 2 followed by a text makes
                // this page landscape, and a 1 after that text turns only the following pages to
                // portrait.
                if (!decided) orientationState_ = o == QChar('2');
                else { // a switch after the page began: it counts from the next page
                    orientationState_ = o == QChar('2');
                    continue;
                }
            } else if (!decided && DrawsSomething(r)) {
                landscape_.push_back(orientationState_ ? 1 : 0);
                decided = true;
            }
        }
        orientationItem_ = std::max(orientationItem_, last);
        // A page that draws nothing takes the orientation in force at its end. Each pass adds
        // exactly one entry, even after a short read, so the loop ends and landscape() finds its
        // index.
        if (!decided) landscape_.push_back(orientationState_ ? 1 : 0);
    }
}

bool SpoolJob::landscape(int page) const {
    if (page < 1 || page > pageCount() || !isOpen()) return false;
    orientationUpTo(page);
    return landscape_[std::size_t(page - 1)] != 0;
}

PageGeometry SpoolJob::geometry(bool landscape) const {
    PageGeometry g;
    g.landscape = landscape;
    g.leftMargin = settings_.leftMargin;
    g.rightMargin = settings_.rightMargin;
    if (landscape) {
        g.scaleWidth = g.pageScaleWidth = 16354;
        g.scaleHeight = 11424;
        g.topMargin = 300;
        g.bottomMargin = 0;
        g.pageNumberLineY = 10704;
    } else {
        g.scaleWidth = g.pageScaleWidth = 11424;
        g.scaleHeight = settings_.saveBmpAsJpg ? 11834 : 16354;
        g.topMargin = settings_.topMargin;
        g.bottomMargin = settings_.bottomMargin;
        // A bottom margin of 1984.5 puts the line at 14424.5.
        g.pageNumberLineY = 16834 - settings_.bottomMargin - 425;
    }
    return g;
}

PageGeometry SpoolJob::geometry(int page) const { return geometry(landscape(page)); }

bool SpoolJob::readItem(int n, RecPrintItem& out) const {
    if (n < 1 || n > itemCount_ || !isOpen()) return false;
    return file_->read(n, out);
}

std::vector<RecPrintItem> SpoolJob::readItems(int first, int last) const {
    std::vector<RecPrintItem> out;
    first = std::max(first, 1);
    last = std::min(last, itemCount_);
    if (!isOpen() || last < first) return out;
    out.resize(std::size_t(last - first + 1));
    const std::int64_t bytes = std::int64_t(out.size()) * std::int64_t(sizeof(RecPrintItem));
    const std::int64_t got = file_->readAt(std::int64_t(first - 1) * std::int64_t(sizeof(RecPrintItem)),
                                           out.data(), bytes);
    // Only whole records that were really read are kept, so the result can be shorter than the
    // range asked for, and is empty when the read fails.
    out.resize(std::size_t(std::max<std::int64_t>(0, got) / std::int64_t(sizeof(RecPrintItem))));
    return out;
}

// The page index and the cached orientation are not rebuilt, so the new item must keep its page
// and its orientation mark.
bool SpoolJob::writeItem(int n, const RecPrintItem& item) {
    if (n < 1 || n > itemCount_ || !isOpen()) return false;
    file_->write(n, item);
    return true;
}

} // namespace kem
