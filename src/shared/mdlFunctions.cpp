#include "shared/mdlFunctions.h"

#include "shared/globals.h"

namespace kem {

int YearFromTwoDigits(int& year) {
    year = (year >= 0 && year <= 69) ? year + 2000 : year + 1900;
    return year;
}

} // namespace kem
