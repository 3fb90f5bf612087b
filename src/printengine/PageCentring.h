#pragma once
// Page centring: each page is measured by drawing it without painting, and
// three horizontal shifts that put its content in the middle of the sheet
// are written into every item of the page.
#include <functional>

namespace kem {

class PageRenderer;
class SpoolJob;
struct RenderResult;

struct CentringShifts {
    float preview = 0;  // CenterShiftPreview
    float printer = 0;  // CenterShiftPrinter
    float zoomed = 0;   // CenterShiftZoomed
};

// The shifts of a measured page. The zoomed shift is worked out only at a
// zoom other than 100 %; at 100 % the previous one is kept.
CentringShifts ShiftsOfMeasuredPage(const RenderResult& measured, float pageScaleWidth, float leftMargin,
                                    float rightMargin, double zoom, float previousZoomed);

// Measures page `page` at the zoom and writes its shifts into every item of
// it whose orientation mark is "0" (items after sMvZero and centred ones get
// 0), marking them centred; orientation markers are left as they are.
// `progress` is told each item (item index within the page, item count).
// Returns the shifts written.
CentringShifts CentrePage(SpoolJob& job, const PageRenderer& renderer, int page, double zoom, float previousZoomed,
                          const std::function<void(int, int)>& progress = {});

} // namespace kem
