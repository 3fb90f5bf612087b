#pragma once
// The document settings files of a tax year: the first numbers of hms, the
// carrying of last year's settings into a new year, and the start-up flags
// file bdk of the business file.
#include <cstdint>

#include <QString>
#include <QStringList>

#include "issuing/records.h"
#include "settings/records.h"

namespace kem {

// Stores the first number of a kind (1..13) in its hms record and in
// gFirstNumbers, keeping copies and remark lines.
void StoreFirstNumber(int kind, std::int32_t firstNumber);

// ---- The first-number window's kinds ---------------------------------------
// The entries of the kind list: 0 the prompt, 1..13 the kinds by MismachKind.
inline constexpr int kFirstNumberKindCount = 14;
QString FirstNumberKindText(int index);
// gMismachPath + the kind's header file ("hir" .. "shr").
QString KindHeaderPath(int kind);
// The kind's header file holds at least one document (1024 bytes or more).
bool KindHasDocuments(int kind);
// The kind's record of hms, as stored.
RecHms ReadKindSettings(int kind);

enum class StoreKindResult { Stored, BadFirstNumber, FirstNumberLocked };
// Stores what the window shows for a kind: the first number (digits only,
// 0 = not set), the first character typed in the copies box (a blank when
// it holds none) and the eight remark lines cut to 60 characters; also the
// kind's element of gFirstNumbers. A first number that is not a whole number of
// digits is refused, and so is any change of it once the kind has a document
// (every issued number would move): nothing is written then.
StoreKindResult StoreKindSettings(int kind, const QString& firstNumber, const QString& copies,
                                  const QStringList& remarks);
// The message of a refusal; storedFirst is the number the kind keeps.
QString StoreKindRefusal(StoreKindResult result, std::int32_t storedFirst);

// <gRoot><tik>\bdk of the current business file.
QString BdkPath();
// The two flags from the first line of bdk; a missing file is created as the
// line "00".
RecBdk ReadBdk();
// Writes the flags as record 1 (2 bytes) of bdk, leaving what follows.
void WriteBdk(const RecBdk& flags);

// Makes the creation of missing settings grid files the one that opening a
// business file calls.
void RegisterSettingsHooks();

} // namespace kem
