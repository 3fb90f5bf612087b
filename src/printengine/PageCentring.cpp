/*
 * Centres a page in two passes: the renderer measures it without painting, then the shifts worked
 * out from the extents are written back into its spool items. The renderer leaves stored shifts
 * out while measuring, so a page can be centred again without adding to an earlier shift.
 */
#include "printengine/PageCentring.h"

#include <vector>

#include "printengine/PageRenderer.h"
#include "printengine/SpoolJob.h"

namespace kem {

CentringShifts ShiftsOfMeasuredPage(const RenderResult& m, float pageScaleWidth, float leftMargin, float rightMargin,
                                    double zoom, float previousZoomed) {
    CentringShifts s;
    // With a surface of 12000 and content from 1000 to 5000 the shift is (12000 - 4000) / 2 - 1000
    // = 3000, which moves the content to 4000..8000.
    s.preview = (m.surfaceScaleWidth - (m.previewExtentMax - m.previewExtentMin)) / 2 - m.previewExtentMin;
    s.printer = (pageScaleWidth - (m.pageExtentMax - m.pageExtentMin)) / 2 - m.pageExtentMin;
    s.zoomed = previousZoomed;
    if (zoom != 1.0) {
        s.zoomed = float((pageScaleWidth - rightMargin - leftMargin - (m.pageExtentMax - m.pageExtentMin) * zoom) / 2 -
                         m.pageExtentMin * zoom);
    }
    return s;
}

CentringShifts CentrePage(SpoolJob& job, const PageRenderer& renderer, int page, double zoom, float previousZoomed,
                          const std::function<void(int, int)>& progress) {
    const RenderResult m = renderer.measurePage(page, zoom);
    const PageGeometry g = job.geometry(page);
    const CentringShifts s = ShiftsOfMeasuredPage(m, g.pageScaleWidth, g.leftMargin, g.rightMargin, zoom, previousZoomed);
    const int first = job.firstItem(page), last = job.lastItem(page);
    std::vector<RecPrintItem> items = job.readItems(first, last);
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (progress) progress(int(k) + 1, int(items.size()));
        RecPrintItem& r = items[k];
        if (r.Orientation.at(0) != QChar('0')) continue;
        const bool keep = r.MvZero.at(0) == QChar('1') || r.Align == AlignCenter;
        r.CenterShiftPreview = keep ? 0.0f : s.preview;
        r.CenterShiftPrinter = keep ? 0.0f : s.printer;
        r.CenterShiftZoomed = keep ? 0.0f : s.zoomed;
        // Set for items with zero shifts too, so the mark tells that the item was handled, not
        // that it moves.
        r.Centered = -1;
        // readItems starts at first, so entry k goes back to spool item first + k.
        job.writeItem(first + int(k), r);
    }
    return s;
}

} // namespace kem
