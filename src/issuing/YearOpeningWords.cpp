/*
 * Turns a finding of the year opening's guard into Hebrew phrases without closing punctuation,
 * chosen by the finding's kind.
 */
#include "issuing/YearOpeningWords.h"

namespace kem {

QString OpeningFindingText(const OpeningFinding& found) {
    if (found.kind == OpeningFinding::Kind::Cut)
        return QStringLiteral("הקובץ ") + found.path + QStringLiteral(" נקטע באמצע רשומה");
    if (found.kind == OpeningFinding::Kind::Contents)
        return QStringLiteral("הקובץ ") + found.path + QStringLiteral(" מכיל תוכן שפתיחת השנה לא כתבה בו");
    // The remaining kind is surplus records; the two wordings above return before count and first
    // are read.
    return QStringLiteral("הקובץ ") + found.path + QStringLiteral(" מכיל ") + QString::number(found.count) +
           QStringLiteral(" רשומות (הראשונה: רשומה ") + QString::number(found.first) +
           QStringLiteral(") מעבר למה שפתיחת השנה כתבה בו");
}

// A cut file gets the wording of surplus records.
QString OpeningFindingObject(const OpeningFinding& found) {
    return found.kind == OpeningFinding::Kind::Contents ? QStringLiteral("את תוכנו") : QStringLiteral("רשומות אלה");
}

} // namespace kem
