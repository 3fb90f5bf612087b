#include "shared/sourcedata.h"

#include "kem_source_dir.h"

namespace kem {

QString SourceDataFolder() {
    return QStringLiteral(KEM_SOURCE_DIR "/data");
}

} // namespace kem
