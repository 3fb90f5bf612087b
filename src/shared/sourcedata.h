#pragma once
// The data the program ships (help book, tables) in the source tree it was
// built from, for a program or a test run from its build folder.
#include <QString>

namespace kem {

// "<source tree>/data", without a closing slash.
QString SourceDataFolder();

// The first existing folder of shipped data called `name`: beside the
// program, in its share folder, or in the source tree's data folder; empty
// when there is none.
QString ShippedDataFolder(const QString& name);

// The animation clip `name` of the data root ("<gRoot>filecopy.avi"), put
// there from the shipped clips ("anim") when it is missing.
QString AnimationClipPath(const QString& name);

} // namespace kem
