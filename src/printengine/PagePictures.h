#pragma once
// Pictures of the pages of a job: bitmaps named after the printed page
// numbers, and JPEG files (quality 75) made from temporary bitmaps, saved
// when the job ends as SavePagesAsBitmaps and SavePagesAsJpg asked.
#include <QString>

namespace kem {

class TiloPrintEngine;
class WrittenFile;

inline constexpr int kJpegQuality = 75;

// The job end's picture steps: the requested bitmaps, then the JPEG files,
// each followed by its notice. Called by the preview once the job has ended.
void SaveJobPagePictures(TiloPrintEngine& engine);

// Converts a bitmap to a JPEG file of quality 75: a 1-bit picture becomes
// 8 bits per pixel first, one of more than 15 bits is taken as 24-bit. A
// failure is told ("Cannot find file", "Not enough memory", "Cannot load
// file", "Cannot save file") and returns false.
bool ConvertBmpToJpg(const QString& bitmapPath, const QString& jpegPath);
// The same of a bitmap this job wrote, read back as written (WrittenFile.h):
// a name that no longer holds it is told (NotAsWrittenText) and nothing is
// made of what it holds.
bool ConvertWrittenBmpToJpg(const WrittenFile& bitmap, const QString& jpegPath);

} // namespace kem
