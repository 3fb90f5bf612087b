#pragma once
// The canvas of the form-1399 pages: the hidden window frmPicForFillBitmap
// and its picture box Pic1. A page picture is loaded, texts are drawn on it
// at positions of its own scale (11150 units across, 16171 down, whatever
// the picture's pixel size), and the result is saved as a picture file that
// the print engine prints fitted to the page.
//
// The surface is right-to-left: X is measured from the right edge of the
// page leftwards, Y from the top down. A text written at (X, Y) has its
// right end at X and its top at Y, reads right to left, and leaves the
// position at its left end. Font sizes are points of a 96-dpi screen, as on
// the window the pictures are made for.
#include <cstdint>

#include <QImage>
#include <QString>

namespace kem {

class WrittenFile;

class PictureCanvas {
public:
    PictureCanvas();

    // The surface's physical size in twips (11952 x 16848 on creation); a
    // loaded picture gives it the picture's size.
    void setSizeTwips(float width, float height);
    float widthTwips() const { return float(image_.width()) * 15.0f; }
    float heightTwips() const { return float(image_.height()) * 15.0f; }

    // Loads a page picture (a Windows-style path); false when it cannot be
    // read, the surface then stays as it was.
    bool loadPicture(const QString& path);
    // Takes a picture already read (a page printed again).
    void setPicture(const QImage& picture);

    float ScaleWidth() const { return 11150.0f; }
    float ScaleHeight() const { return 16171.0f; }

    float CurrentX = 0;
    float CurrentY = 0;
    QString FontName = QStringLiteral("David");
    float FontSize = 8;
    bool FontBold = false;
    bool FontUnderline = false;
    std::int32_t FontCharset = 177;
    std::int32_t ForeColor = 0;       // RGB value as the engine takes it (red low byte)

    // Draws the text at the position; X moves to its far (left) end.
    void printText(const QString& text);
    // Width of a text in the current font, in canvas units.
    float textWidth(const QString& text) const;

    // The picture with everything drawn on it.
    const QImage& image() const { return image_; }
    // Writes the picture to a file (format by the extension, JPEG for
    // ".jpg"); false on failure.
    // What was put in place is given in `written` when asked.
    bool save(const QString& path, WrittenFile* written = nullptr) const;

    // Canvas units per pixel, across and down.
    double unitsPerPixelX() const { return double(ScaleWidth()) / double(image_.width()); }
    double unitsPerPixelY() const { return double(ScaleHeight()) / double(image_.height()); }

private:
    QImage image_;
};

// The window: never shown, it only holds the canvas.
class frmPicForFillBitmap {
public:
    // The load: an A4 surface (11952 x 16848 twips), white.
    frmPicForFillBitmap();
    PictureCanvas Pic1;
};

} // namespace kem
