#include "assets/frmPicForFillBitmap.h"

#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextOption>

#include "platform/DriveMap.h"
#include "platform/Pictures.h"
#include "platform/FontMap.h"
#include "platform/TextAlign.h"

namespace kem {

namespace {

constexpr int kScreenDotsPerMeter = 3780; // 96 dpi

void ScreenResolution(QImage& image) {
    image.setDotsPerMeterX(kScreenDotsPerMeter);
    image.setDotsPerMeterY(kScreenDotsPerMeter);
}

QFont CanvasFont(const PictureCanvas& c) {
    QString family = MapFontName(c.FontName);
    if (family.isEmpty()) family = FallbackFontFamily();
    QFont f(family);
    f.setPointSizeF(c.FontSize > 0 ? double(c.FontSize) : 8.0);
    f.setBold(c.FontBold);
    f.setUnderline(c.FontUnderline);
    return f;
}

QColor RgbColor(std::int32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

} // namespace

PictureCanvas::PictureCanvas() { setSizeTwips(11952, 16848); }

void PictureCanvas::setSizeTwips(float width, float height) {
    const int w = std::max(1, int(std::lround(width / 15.0f)));
    const int h = std::max(1, int(std::lround(height / 15.0f)));
    image_ = QImage(w, h, QImage::Format_RGB32);
    image_.fill(Qt::white);
    ScreenResolution(image_);
}

bool PictureCanvas::loadPicture(const QString& path) {
    // Read through the data folder's checks, never by the name.
    const QImage picture = ReadPictureFile(StoredName(path));
    if (picture.isNull()) return false;
    image_ = picture.convertToFormat(QImage::Format_RGB32);
    ScreenResolution(image_);
    return true;
}

void PictureCanvas::setPicture(const QImage& picture) {
    image_ = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    ScreenResolution(image_);
}

float PictureCanvas::textWidth(const QString& text) const {
    const QFontMetricsF fm(CanvasFont(*this), &image_);
    return float(fm.horizontalAdvance(text) * unitsPerPixelX());
}

void PictureCanvas::printText(const QString& text) {
    const QFont font = CanvasFont(*this);
    const QFontMetricsF fm(font, &image_);
    const double width = fm.horizontalAdvance(text);
    const double right = image_.width() - CurrentX / unitsPerPixelX();
    const double top = CurrentY / unitsPerPixelY();
    {
        QPainter p(&image_);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(RgbColor(ForeColor));
        // A negative amount keeps its minus sign on the left.
        static const QRegularExpression negative(QStringLiteral("^\\s*-[0-9][0-9,.]*\\s*$"));
        const Qt::LayoutDirection direction =
            negative.match(text).hasMatch() ? Qt::LeftToRight : Qt::RightToLeft;
        p.setLayoutDirection(direction);
        QTextOption option(AlignFlags(TextAlign::Right, Qt::AlignTop));
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(QRectF(right - width, top, width + 1, fm.height() + 1), text, option);
    }
    CurrentX = float(CurrentX + width * unitsPerPixelX());
}

bool PictureCanvas::save(const QString& path, WrittenFile* written) const {
    if (HostPath(path).isEmpty()) return false;
    return SavePictureFile(image_, path, nullptr, 90, written);
}

frmPicForFillBitmap::frmPicForFillBitmap() = default;

} // namespace kem
