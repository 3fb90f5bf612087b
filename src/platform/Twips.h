#pragma once
// Positions and sizes given in twips (1440 to the inch; 15 to a pixel at 96 dpi).
namespace kem {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int TwipsToPixels(double twips) { return int(twips / kTwipsPerPixel + (twips >= 0 ? 0.5 : -0.5)); }
inline constexpr int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

} // namespace kem
