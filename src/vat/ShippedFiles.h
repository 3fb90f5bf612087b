#pragma once
// Files the program ships beside itself into the data root (pictures of the
// reports): found in the data root, or copied there from the program's data
// folder when they are missing.
#include <QString>

namespace kem {

// gRoot + name, after copying the shipped file there when the data root
// lacks it. The path is returned also when no shipped copy was found, so
// that the caller's own handling of a missing file applies.
QString ShippedFileInRoot(const QString& name);

} // namespace kem
