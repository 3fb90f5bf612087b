#pragma once
// The texts of a page of the last print job as the preview draws them, with
// the box each takes on the page, and the check that two of them do not run
// into each other.
#include <vector>

#include <QImage>
#include <QString>

#include "printengine/PageRenderer.h"
#include "printengine/SpoolJob.h"

namespace kem::test {

// Every text drawn on page `page` of the job in tilo.rpt and tilo.dfn of the
// working folder, as the preview draws it or, with `forPrinter`, as a printer
// or a PDF file gets it; `image`, when given, gets the page's picture.
inline std::vector<DrawOp> DrawnTexts(int page, QImage* image = nullptr, bool forPrinter = false, double zoom = 1.0) {
    SpoolJob job = SpoolJob::Open();
    std::vector<DrawOp> log, texts;
    if (!job.isOpen()) return texts;
    PageRenderer renderer(job);
    RenderOptions opt;
    opt.scale = 2.0 / 15.0; // twice a screen's size, to be looked at
    opt.drawLog = &log;
    opt.forPrinter = forPrinter;
    opt.zoom = zoom;
    opt.fillBackground = true;
    opt.background = Qt::white;
    const QImage picture = renderer.renderImage(page, opt);
    if (image) *image = picture;
    for (const DrawOp& op : log)
        if (op.kind == DrawOp::Text && !op.text.trimmed().isEmpty()) texts.push_back(op);
    return texts;
}

// The first drawn text equal to `text` (trimmed), or nullptr.
inline const DrawOp* DrawnText(const std::vector<DrawOp>& texts, const QString& text) {
    for (const DrawOp& op : texts)
        if (op.text.trimmed() == text) return &op;
    return nullptr;
}

// Two texts run into each other when their boxes share more than a sliver
// (a box holds the line's height, so neighbouring lines may touch).
inline bool RunInto(const DrawOp& a, const DrawOp& b) {
    const QRectF common = a.rect.intersected(b.rect);
    return common.width() > 15 && common.height() > 60;
}

} // namespace kem::test
