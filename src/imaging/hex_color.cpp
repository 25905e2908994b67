/*
 * Turns trimmed text, with at most one leading # removed, into a colour.
 */
#include "imaging/hex_color.h"

#include "core/text.h"

namespace velmora::imaging {
Result<Rgb> parse_hex_color(std::string_view text) {
  std::string_view s = text::trim_unicode(text);
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  int v[6];
  // The length is tested first, so the loop cannot write past the six slots of v.
  const bool digits = (s.size() == 3 || s.size() == 6) && [&] {
    for (std::size_t i = 0; i < s.size(); ++i)
      if ((v[i] = text::hex_digit_value(s[i])) < 0) return false;
    return true;
  }();
  if (!digits) return fail("invalid background color: {}", text);
  // Multiplying by 17 doubles a digit: 8 becomes 8 * 16 + 8 = 136.
  if (s.size() == 3) return Rgb{std::uint8_t(v[0] * 17), std::uint8_t(v[1] * 17), std::uint8_t(v[2] * 17)};
  return Rgb{std::uint8_t(v[0] * 16 + v[1]), std::uint8_t(v[2] * 16 + v[3]), std::uint8_t(v[4] * 16 + v[5])};
}

}  // namespace velmora::imaging
