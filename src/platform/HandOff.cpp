/*
 * Keeps one process-wide starter function; each start goes through it while it is set, and through
 * QProcess's detached start while it is empty.
 */
#include "platform/HandOff.h"

#include <QProcess>

namespace kem {
namespace {
HandOffStarter& Starter() {
    static HandOffStarter s;
    return s;
}
} // namespace

void SetHandOffStarter(HandOffStarter starter) { Starter() = std::move(starter); }

bool StartHandOffProgram(const QString& program, const QStringList& arguments, const QString& workFolder) {
    if (Starter()) return Starter()(program, arguments, workFolder);
    return QProcess::startDetached(program, arguments, workFolder);
}

} // namespace kem
