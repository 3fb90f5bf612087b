#pragma once
// The profit and loss report by form-6111 codes (PrintRv6111): the code
// amounts of the chosen months arranged as the form's profit and loss part,
// each section with the texts of its codes and a subtotal, the running result
// under the wording of its sign, the partners' division of a partnership;
// a run over the whole journal stores the net result as the year's profit.
#include <cstdint>

namespace kem {

// Runs the report for gFromMonth..gToMonth on what the coding window's load
// left; returns the net result R.
std::int32_t PrintRv6111();

// A partner's part of the net result: R x share / 100, to the nearest whole
// shekel, a half to the even one.
std::int32_t PartnerPart6111(std::int32_t result, double share);

} // namespace kem
