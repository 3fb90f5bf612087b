#pragma once
// Starting a program of the user's (the mail hand-off) as a separate
// process, with its arguments as a list: no command interpreter reads them.
// The program is not waited for.
#include <functional>

#include <QString>
#include <QStringList>

namespace kem {

// True when the program was started. workFolder is a host path.
bool StartHandOffProgram(const QString& program, const QStringList& arguments, const QString& workFolder);

// Tests: the starter in force; an empty function restores the real one.
using HandOffStarter = std::function<bool(const QString&, const QStringList&, const QString&)>;
void SetHandOffStarter(HandOffStarter starter);

} // namespace kem
