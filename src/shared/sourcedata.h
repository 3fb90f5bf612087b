#pragma once
// The data the program ships (help book, tables) in the source tree it was
// built from, for a program or a test run from its build folder.
#include <functional>

#include <QString>

namespace kem {

// "<source tree>/data", without a closing slash.
QString SourceDataFolder();

// The first existing folder of shipped data called `name`: beside the
// program, in its share folder, or in the source tree's data folder; empty
// when there is none.
QString ShippedDataFolder(const QString& name);

// Host path of the shipped data file `folder`/`name`, or empty when there is
// none.
QString ShippedDataFile(const QString& folder, const QString& name);

// The text a table of the data root is to be built from: the user's text
// <gRoot>`textName` when it is newer than the table (or the table is missing
// or empty), else `shippedText` when the table is missing or empty; empty
// when the table stands as it is.
QString TableTextSource(const QString& table, const QString& textName, const QString& shippedText);

// ---- Tables shipped with the program ------------------------------------------
// Every table the program ships is put into the data root at start-up, beside
// the help book: each folder that ships one registers its installer, which
// builds or copies the table when the data root lacks it or holds it empty
// (or the user keeps a newer text of it there) and leaves a table that stands
// alone. A second registration under the same name replaces the first.
void RegisterShippedTable(const QString& name, std::function<void()> install);
// Builds the assessing-offices table of this folder, then runs every
// registered installer in the order of registration.
void InstallShippedTables();

// The animation clip `name` of the data root ("<gRoot>filecopy.avi"), put
// there from the shipped clips ("anim") when it is missing.
QString AnimationClipPath(const QString& name);

} // namespace kem
