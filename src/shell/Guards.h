#pragma once
// Checks that run before a piece of work may start: the private password of
// a business file, accounts of a kind in the customer index, the kind of the
// customer record in hand, the partners of a partnership and the reminders
// flagged for entering a file. Each tells the user why not and says so
// through its global.
namespace kem {

// gTikPassword from the store for gTikFolderNumber; with a password, asks
// for it in frmSisma (mode 2). Not given: gMustChooseTik and
// gTikPasswordFailed set, the message shown. Without a password nothing
// changes.
void CheckTikPassword();

// gCancelAction: the customer index holds no account of kind 0..3.
void CheckIndexHasKind(int kind);

// gResultOk: the group of gRecLkh belongs to gLakoachKind (4: every group;
// 5: balance-sheet items, groups 1001 and above).
void IsLakoachOfKind();

// gCancelAction: the partners of the year settings are incomplete (at least
// two, shares summing to 100); the partners window is shown then.
// gPartnerCount: the position of the last partner counted.
void CheckShootafim();

// gTizkorotPath and gTizkorotMonths from the reminders of the file and year;
// when the flag of entering the file is on, the message and the reminders
// window.
void CheckTizkorotOnEntry();

} // namespace kem
