#pragma once
// The words the windows and the year check use for what the year opening's
// guard found in a file of the year.
#include <QString>

#include "issuing/mdlPtihatShana.h"

namespace kem {

// "הקובץ … מכיל 3 רשומות (הראשונה: רשומה 12) מעבר למה שפתיחת השנה כתבה בו",
// or, of a file's contents, "הקובץ … מכיל תוכן שפתיחת השנה לא כתבה בו"; of a
// file cut inside a record, "הקובץ … נקטע באמצע רשומה".
QString OpeningFindingText(const OpeningFinding& found);
// What a redo would take away with it: "רשומות אלה", or "את תוכנו".
QString OpeningFindingObject(const OpeningFinding& found);

} // namespace kem
