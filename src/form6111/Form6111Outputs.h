#pragma once
// The outputs the coding window starts after it has closed: the form's
// computation and printout, the form's file for the tax authority and the
// profit and loss report by codes. Registered with this folder's windows.
#include <functional>

namespace kem {

struct Form6111Outputs {
    // Computes and prints the form from the data the coding window left.
    std::function<void()> PrintTofes6111Form;
    // The file button's work after the window closed (computation, file, copies).
    std::function<void()> WriteForm6111File;
    // The profit and loss report by codes for gFromMonth..gToMonth.
    std::function<void()> PrintRv6111;
};
Form6111Outputs& GetForm6111Outputs();

} // namespace kem
