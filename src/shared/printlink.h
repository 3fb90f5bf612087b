#pragma once
// The few print-engine calls that routines of this folder make while a report
// is being laid out. The print engine registers its implementation at
// start-up; while none is registered those routines print nothing.

namespace kem {

class ReportPrintLink {
public:
    virtual ~ReportPrintLink() = default;
    // Font size of the print job, in points.
    virtual void sFontSize(double points) = 0;
    // Moves to a new line of the current font.
    virtual void JumpToNextLine() = 0;
    // Applies printed element `element` of the fonts table.
    virtual void SetPrintStyle(int element) = 0;
};

// Registers the engine's link (nullptr removes it); the caller keeps ownership.
void SetReportPrintLink(ReportPrintLink* link);
ReportPrintLink* GetReportPrintLink();

} // namespace kem
