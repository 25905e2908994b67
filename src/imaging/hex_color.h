#pragma once
// Background colours written as hexadecimal text.

#include <string_view>

#include "core/result.h"
#include "imaging/image.h"

namespace velmora::imaging {

// "#rgb", "rgb", "#rrggbb" or "rrggbb" (ASCII hex digits, any case), white space trimmed at both
// ends; "f80" is (255, 136, 0). Anything else fails with "invalid background color: {}" and the
// text exactly as given.
Result<Rgb> parse_hex_color(std::string_view text);

}  // namespace velmora::imaging
