#pragma once
// A drawing surface of the print engine as the recorder and the renderers see
// it: a current position in twips (X from the right edge, growing leftwards;
// Y from the top), a logical size, and a font whose text is measured at a
// fixed 1440 dots per inch, so one device unit is one twip and no result
// depends on the screen. Drawing a text advances the current X by its width;
// a new line moves Y down one line of the font and X back to 0.
#include <cstdint>

#include <QFont>
#include <QString>

class QFontMetricsF;

namespace kem {

struct FontMeasure; // a font's metrics and the widths measured in it

class PrintSurface {
public:
    PrintSurface();

    float CurrentX = 0;
    float CurrentY = 0;
    float Width = 0;
    float Height = 0;
    float ScaleWidth = 0;
    float ScaleHeight = 0;
    std::int32_t Charset = 0;

    // Each setter returns false when the surface refuses the value; the
    // surface then keeps what it had.
    bool setFontName(const QString& name);      // a name of the program, trimmed
    bool setFontSize(double points);
    bool setForeColor(std::int32_t rgb);
    void setFontBold(bool on);
    void setFontItalic(bool on);
    void setFontUnderline(bool on);
    void setFontStrikethru(bool on);
    void setFontTransparent(bool on) { fontTransparent_ = on; }

    const QString& fontName() const { return fontName_; }
    float fontSize() const { return fontSize_; }
    std::int32_t foreColor() const { return foreColor_; }
    bool fontBold() const { return bold_; }
    bool fontItalic() const { return italic_; }
    bool fontUnderline() const { return underline_; }
    bool fontStrikethru() const { return strike_; }
    bool fontTransparent() const { return fontTransparent_; }

    // Width and height in twips of a text in the current font. The height is
    // one line of the font for each line of the text.
    double textWidth(const QString& text) const;
    double textHeight(const QString& text) const;
    // Height of one line: how far a new line moves down.
    double lineHeight() const;

    // Draws (measures) a text at the current position: X advances by its width.
    void print(const QString& text) { CurrentX = float(CurrentX + textWidth(text)); }
    void newLine();
    // Empties the surface: the position goes back to the top right corner.
    void clear() { CurrentX = 0; CurrentY = 0; }

    // The font to paint with: the installed family, the size in points.
    QFont qfont() const;

    // Logical resolution of every measurement.
    static constexpr int kDpi = 1440;

private:
    FontMeasure& measure() const;
    const QFontMetricsF& metrics() const;
    void fontChanged() { measure_ = nullptr; }

    QString fontName_;
    QString family_;
    float fontSize_ = 8.25f;
    std::int32_t foreColor_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    bool strike_ = false;
    bool fontTransparent_ = true;
    mutable FontMeasure* measure_ = nullptr;
};

// The widths of texts measured so far, kept for every font (a text measured
// again takes its width from there): how many there are, and forgetting
// them all, so that a test starts from none.
qsizetype TextWidthsKept();
void ForgetTextWidths();

// True for a colour a surface takes: an RGB value, or a system colour
// (0x80000000 + index 0 to 24).
bool IsValidColor(std::int32_t rgb);

} // namespace kem
