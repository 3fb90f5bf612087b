#pragma once
// The data the program ships (help book, tables) in the source tree it was
// built from, for a program or a test run from its build folder.
#include <QString>

namespace kem {

// "<source tree>/data", without a closing slash.
QString SourceDataFolder();

} // namespace kem
