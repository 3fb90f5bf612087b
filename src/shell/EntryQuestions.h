#pragma once
// The questions an entry into a business file asks the user, in the
// program's words: waiting for another station's maintenance, a lock that
// cannot be had, a restore cut off that waits for the other stations, a
// restore whose journal is damaged; and what the recovery of a restore
// cut off did.
namespace kem {

// Registers the questions for every entry of the program; until then an
// entry asks nothing and gives up where it would ask.
void RegisterEntryQuestions();

} // namespace kem
