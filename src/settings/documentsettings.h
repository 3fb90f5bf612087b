#pragma once
// The document settings files of a tax year: the first numbers of hms, the
// carrying of last year's settings into a new year, and the start-up flags
// file bdk of the business file.
#include <cstdint>

#include <QString>

#include "settings/records.h"

namespace kem {

// Stores the first number of a kind (1..13) in its hms record and in
// gFirstNumbers, keeping copies and remark lines.
void StoreFirstNumber(int kind, std::int32_t firstNumber);

// The settings part of opening a new document year: last year's kdd, gh, gp,
// gktl and hms are copied over this year's when they hold data (ktl is not
// carried), and every kind's first number is set to 0.
void CarryDocumentSettings();
// After open transaction accounts (kind 1) or temporary receipts (kind 5)
// were carried into this year's header file: the kind's first number becomes
// the number of the first carried document (of its first line when the
// header holds 0), so that carried documents keep their numbers.
void SetCarriedFirstNumber(int kind);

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
