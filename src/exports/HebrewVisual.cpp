/*
 * Reorders a line through FriBidi, working on whole UCS-4 code points so that surrogate pairs stay
 * together.
 */
#include "exports/HebrewVisual.h"

#include <vector>

#include <fribidi.h>

namespace kem {

QString HebrewToVisual(const QString& text) {
    if (text.isEmpty()) return {};
    const QList<uint> ucs = text.toUcs4();
    std::vector<FriBidiChar> in(ucs.begin(), ucs.end()), out(in.size() + 1);
    FriBidiParType base = FRIBIDI_PAR_RTL;
    // Zero means the reordering failed: the text then comes back in logical order, only trimmed.
    if (!fribidi_log2vis(in.data(), FriBidiStrIndex(in.size()), &base, out.data(), nullptr, nullptr, nullptr))
        return text.trimmed();
    QString visual;
    for (std::size_t i = 0; i < in.size(); ++i) visual += QString::fromUcs4(reinterpret_cast<const char32_t*>(&out[i]), 1);
    return visual.trimmed();
}

} // namespace kem
