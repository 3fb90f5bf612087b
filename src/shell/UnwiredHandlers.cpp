/*
 * Holds the program's one ShellHandlers table, created empty on first use.
 */
#include "shell/UnwiredHandlers.h"

namespace kem {

ShellHandlers& GetShellHandlers() {
    static ShellHandlers handlers;
    return handlers;
}

} // namespace kem
