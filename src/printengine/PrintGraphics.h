#pragma once
// Drawing positions of recorded shapes, shared by every surface that draws
// them.
#include <cstdint>

namespace kem {

// The left-based drawing X of a box, line (X1, X2) or circle (X1, its centre)
// from its stored X values measured from the right edge, by the item's
// alignment: 0 as stored, 1 against the right margin, 2 centred between the
// margins, 3 against the left margin; other codes leave them. SW is the
// surface's scale width, L and R the margins. The Y values never change.
void ShapeDrawingX(std::int16_t align, bool circle, float SW, float L, float R, float radius, float& X1, float& X2);

} // namespace kem
