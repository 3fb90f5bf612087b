/*
 * Holds the index windows' shared state; hooks start empty, and calling an empty std::function
 * throws std::bad_function_call.
 */
#include "masterdata/indexglobals.h"

namespace kem {

int gIndFormMode = 0;
bool gIndPrintMode = false;
std::int32_t gChosenIndAccount = 0;
int gChosenIndType = 0;
int gGridPrintCount = 0;
int gChosenKod6111 = 0;
QString gChosenKod6111Text;

IndexWindowHooks& GetIndexWindowHooks() {
    static IndexWindowHooks hooks;
    return hooks;
}

} // namespace kem
