/*
 * Measures text for the print engine and keeps a position that moves as texts and new lines are
 * drawn. A surface turns its font settings into a FontMeasure on first need and holds a pointer to
 * it until a setting really changes. The FontMeasure objects sit in one cache shared by all
 * surfaces, each with the widths already measured in its font. Entries are never removed from that
 * cache, which is what keeps the held pointers valid.
 */
#include "printengine/PrintSurface.h"

#include <cmath>
#include <memory>
#include <unordered_map>

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include "platform/FontMap.h"

namespace kem {
namespace {

// The paint device that fixes the resolution of every measurement.
const QImage& measuringDevice() {
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        // Qt takes the resolution in dots per metre: 1440 / 0.0254 = 56692.9, rounded to 56693.
        const int dpm = int(std::lround(PrintSurface::kDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

QFont makeFont(const QString& family, float size, bool bold, bool italic, bool underline, bool strike) {
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    // Hinting would fit glyphs to the pixel grid and could alter the measured widths.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Texts measured in one font kept at the most; more, and they are measured
// anew.
constexpr qsizetype kMostWidthsKept = 1 << 16;

} // namespace

// A font's metrics and the widths of the texts measured in it so far: a
// report measures the same texts (dates, marks, headings, names) over and
// over, and measuring one shapes it whole.
struct FontMeasure {
    // Without the device the metrics would use the screen's resolution, and widths would no longer
    // be in twips.
    explicit FontMeasure(const QFont& f) : metrics(f, &measuringDevice()) {}
    QFontMetricsF metrics;
    QHash<QString, double> widths;
};

namespace {

// Every font met so far, by family and attributes. Never destroyed:
// surfaces that are globals measure to the end.
std::unordered_map<std::string, std::unique_ptr<FontMeasure>>& measures() {
    static auto* cache = new std::unordered_map<std::string, std::unique_ptr<FontMeasure>>;
    return *cache;
}

// Each FontMeasure has its own allocation, so the reference returned stays good when the map
// grows.
FontMeasure& cachedMeasure(const QFont& f) {
    auto& cache = measures();
    const std::string key = f.key().toStdString();
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, std::make_unique<FontMeasure>(f)).first;
    return *it->second;
}

} // namespace

// Empties the widths but keeps the objects, because surfaces still point to them.
void ForgetTextWidths() {
    for (auto& [key, measure] : measures()) measure->widths.clear();
}

qsizetype TextWidthsKept() {
    qsizetype kept = 0;
    for (const auto& [key, measure] : measures()) kept += measure->widths.size();
    return kept;
}

// The value is compared unsigned, since system colours are negative as signed numbers. 0x80000018
// (index 24) passes; 0x80000019 and 0x01000000 do not.
bool IsValidColor(std::int32_t rgb) {
    const std::uint32_t u = std::uint32_t(rgb);
    if (u <= 0xFFFFFFu) return true;
    return (u & 0xFFFFFF00u) == 0x80000000u && (u & 0xFFu) <= 24u;
}

PrintSurface::PrintSurface() {
    fontName_ = QStringLiteral("MS Sans Serif");
    family_ = MapFontName(fontName_);
}

bool PrintSurface::setFontName(const QString& name) {
    const QString family = MapFontName(name);
    if (family.isEmpty()) return false;
    fontName_ = name;
    // Two names may map to one family. The new name is then kept, but the measurements stay valid
    // and are not dropped.
    if (family != family_) {
        family_ = family;
        fontChanged();
    }
    return true;
}

bool PrintSurface::setFontSize(double points) {
    // NaN and infinity are refused here too. The comparison below is made in float, as the size is
    // stored; in double, a size such as 8.1 would look changed on each call.
    if (!std::isfinite(points) || points <= 0.0 || points > 2160.0) return false;
    if (float(points) != fontSize_) {
        fontSize_ = float(points);
        fontChanged();
    }
    return true;
}

bool PrintSurface::setForeColor(std::int32_t rgb) {
    if (!IsValidColor(rgb)) return false;
    foreColor_ = rgb;
    return true;
}

void PrintSurface::setFontBold(bool on) {
    if (on != bold_) bold_ = on, fontChanged();
}
void PrintSurface::setFontItalic(bool on) {
    if (on != italic_) italic_ = on, fontChanged();
}
void PrintSurface::setFontUnderline(bool on) {
    if (on != underline_) underline_ = on, fontChanged();
}
void PrintSurface::setFontStrikethru(bool on) {
    if (on != strike_) strike_ = on, fontChanged();
}

QFont PrintSurface::qfont() const {
    return makeFont(family_.isEmpty() ? FallbackFontFamily() : family_, fontSize_, bold_, italic_, underline_, strike_);
}

// fontChanged only clears the pointer, so several setters in a row cost a single lookup, made at
// the next measurement.
FontMeasure& PrintSurface::measure() const {
    if (!measure_) measure_ = &cachedMeasure(qfont());
    return *measure_;
}

const QFontMetricsF& PrintSurface::metrics() const { return measure().metrics; }

double PrintSurface::textWidth(const QString& text) const {
    if (text.isEmpty()) return 0.0;
    FontMeasure& m = measure();
    if (const auto it = m.widths.constFind(text); it != m.widths.cend()) return *it;
    const double width = m.metrics.horizontalAdvance(text);
    // A full table is emptied whole before the new width goes in, which bounds memory at 65536
    // texts per font.
    if (m.widths.size() >= kMostWidthsKept) m.widths.clear();
    m.widths.insert(text, width);
    return width;
}

double PrintSurface::lineHeight() const { return metrics().lineSpacing(); }

// An empty text counts as one line, and a line break at the end adds another.
double PrintSurface::textHeight(const QString& text) const {
    const qsizetype lines = 1 + text.count(QChar('\n'));
    return lineHeight() * double(lines);
}

void PrintSurface::newLine() {
    CurrentY = float(CurrentY + lineHeight());
    // X 0 is the right edge of the page, not the right margin.
    CurrentX = 0;
}

} // namespace kem
