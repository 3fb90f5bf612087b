#pragma once
// Deleting accounts of the customer index. The kept accounts are renumbered
// from 1, so an account that any record of the year refers to by its number
// (the journal, the withholding entries, the issued documents and their
// lines and payments, the customer movements) cannot be deleted: its
// records would then belong to another account.
#include <cstdint>
#include <vector>

#include <QString>

namespace kem {

// For each account 1..count (element 0 unused): whether a record of the
// current year refers to it.
std::vector<bool> FindReferencedLkhAccounts(std::int32_t count);

// The message that refuses the deletion of these accounts (numbers 1..).
QString ReferencedLkhMessage(const std::vector<std::int32_t>& accounts);

// Rewrites the customer index without the marked records (marks[n] for
// n in 1..gLkhCount): the kept records go whole, in order, to tmp.lkh in
// the working folder, which replaces the index only when it is complete on
// disk. Record 1 keeps the zip-migration marker when the index carried it.
// The index is reopened (gLkhCount recounted) and the pick lists rebuilt.
// On a failure of the file system the old index stays and FileError reaches
// the caller.
void DeleteLkhRecords(const std::vector<bool>& marks);

// Path of the temporary file of the rewrite.
QString TmpLkhPath();

} // namespace kem
