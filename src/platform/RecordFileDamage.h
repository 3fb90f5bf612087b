#pragma once
// Damaged record files. A check of the data (the year opening's) marks a file
// it found damaged: cut inside a record, or shorter than the files beside it
// show (a header file shorter than its lines). Nothing is written into a
// marked file: every write, append and cut of a RecordFile, and every
// rewrite of it whole (FileRewrite, WriteFileAtomically, CopyFileTo), throws
// FileError kErrBadRecordLength, whichever object opened it, until it is
// repaired. It can still be read. No record is appended to a file cut inside a record,
// marked or not: it would land at a number that is already taken.
#include <cstdint>
#include <functional>

#include <QString>

namespace kem {

// The error of a write into a damaged record file ("Bad record length").
constexpr int kErrBadRecordLength = 59;

void MarkRecordFileDamaged(const QString& hostPath, const QString& reason);
void ClearRecordFileDamage(const QString& hostPath);
// Why a file is marked damaged; empty when it is not marked.
QString RecordFileDamage(const QString& hostPath);
// How a record cut short is made whole: `record` holds the `kept` bytes that
// were written and zero bytes after them; the filler gives the rest what a
// blank record of its file holds (it may blank kept bytes too, such as a
// field cut in the middle). `number` is the record's number.
using CutRecordFiller = std::function<void(char* record, int kept, std::int32_t number)>;

// The repair of a file cut inside a record: its last record is made whole by
// `fill` (zero bytes without one), so that no record number is given twice,
// and its mark is cleared. Throws FileError.
void CompleteCutRecord(const QString& path, int recordLength, const CutRecordFiller& fill = {});

} // namespace kem
