#pragma once
// The country list of the customer index: the stored value of an account's
// country is the index of its entry, so the order is part of the file format.
// Entry 0 asks for a choice; entries 1..242 are a two-letter ISO 3166 code,
// three blanks and the Hebrew name, in the order of the Hebrew names.
#include <QString>
#include <QStringList>

namespace kem {

inline constexpr int kCountryCount = 242;   // entries 1..242
inline constexpr int kCountryIsrael = 116;

// The entry as the list shows it ("UG   אוגנדה" followed by blanks); entry 0
// is "נא בחר מדינה"; empty outside 0..242.
QString CountryEntry(int index);
// The two-letter code ("IL"); empty for 0 and outside the list.
QString CountryCode(int index);
// The Hebrew name; empty for 0 and outside the list.
QString CountryName(int index);
// All 243 entries, index = stored value.
QStringList CountryEntries();
// The entry a list shows for a stored value: the value itself, or Israel
// when it names no country of the list (0, negative, above 242).
int CountryShownIndex(int stored);

} // namespace kem
