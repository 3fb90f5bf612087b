#pragma once
// Where a widget's text is drawn: the columns and rows of the dark pixels
// ("ink") of its picture, found by grabbing it as the screen would show it.
#include <algorithm>
#include <climits>

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

namespace kem::test {

inline bool IsInk(QRgb p) { return qGray(p) < 110; }

// The bounding box of the ink inside `area` of the image; empty when none.
inline QRect InkBox(const QImage& image, const QRect& area) {
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (IsInk(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The ink of the widget's own picture (without its frame's outer pixels).
inline QRect WidgetInk(QWidget* w, int inset = 3) {
    const QImage img = w->grab().toImage();
    return InkBox(img, img.rect().adjusted(inset, inset, -inset, -inset));
}

// The ink of each text line of the image: bands of rows with ink, split by
// empty rows; the horizontal extent of each band.
inline QList<QRect> InkLines(const QImage& image) {
    QList<QRect> lines;
    int start = -1;
    for (int y = 0; y <= image.height(); ++y) {
        bool ink = false;
        for (int x = 0; y < image.height() && x < image.width() && !ink; ++x) ink = IsInk(image.pixel(x, y));
        if (ink && start < 0) start = y;
        if (!ink && start >= 0) {
            lines.append(InkBox(image, QRect(0, start, image.width(), y - start)));
            start = -1;
        }
    }
    // The bars of a sign such as "=" are one line, not two.
    for (int i = 0; i + 1 < lines.size();) {
        const QRect a = lines[i], b = lines[i + 1];
        if (b.top() - a.bottom() <= 3 && (a.height() < 4 || b.height() < 4)) {
            lines[i] = a.united(b);
            lines.removeAt(i + 1);
        } else {
            ++i;
        }
    }
    return lines;
}

} // namespace kem::test
