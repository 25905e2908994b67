#pragma once
// Small text helpers shared by every module.

#include <string>
#include <string_view>

namespace velmora::text {

// The text in double quotes with quotes, backslashes and control characters escaped, as the
// system writes a message inside another message.
std::string debug_quoted(std::string_view s);

// Bytes that are not valid UTF-8 become U+FFFD, one per maximal invalid sequence.
std::string to_valid_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Removes Unicode white space (decoded from UTF-8) from both ends.
std::string_view trim_unicode(std::string_view s);

// Decodes one UTF-8 code point at s[pos]; advances pos. Returns U+FFFD for an invalid sequence.
char32_t next_code_point(std::string_view s, std::size_t& pos);

bool is_unicode_whitespace(char32_t c);

std::string ascii_lower(std::string_view s);

// A fresh random (version 4) UUID in lowercase hexadecimal with hyphens.
std::string random_uuid();

// The value of a hexadecimal digit, -1 for any other character.
int hex_digit_value(char c);

// Lower-cases every code point by the Unicode case tables (invalid bytes become U+FFFD).
std::string unicode_lower(std::string_view s);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t c);

}  // namespace velmora::text
