// Name matching: branch on the name's length, then compare whole 8-byte words (the tail as one
// more word overlapping the one before it). No hashing, no allocation, no string copy.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/command_table.h"

namespace velmora {

namespace {

constexpr std::size_t kMaxNameLength = 32;

struct LengthIndex {
  // commands[first[n] .. first[n + 1]) have names of n bytes
  std::array<std::uint16_t, kMaxNameLength + 2> first{};
  std::vector<const CommandSpec*> commands;
};

const LengthIndex& length_index() {
  static const LengthIndex index = [] {
    LengthIndex built;
    for (const auto& spec : command_table()) built.commands.push_back(&spec);
    std::stable_sort(built.commands.begin(), built.commands.end(),
                     [](auto* a, auto* b) { return a->name.size() < b->name.size(); });
    std::size_t at = 0;
    for (std::size_t n = 0; n <= kMaxNameLength + 1; ++n) {
      while (at < built.commands.size() && built.commands[at]->name.size() < n) ++at;
      built.first[n] = static_cast<std::uint16_t>(at);
    }
    return built;
  }();
  return index;
}

inline std::uint64_t word_at(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// a and b have the same length n >= 8
bool same_words(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8)
    if (word_at(a + i) != word_at(b + i)) return false;
  return i == n || word_at(a + n - 8) == word_at(b + n - 8);
}

}  // namespace

const CommandSpec* find_command(std::string_view name) {
  const std::size_t n = name.size();
  if (n < 8 || n > kMaxNameLength) return nullptr;  // every name has 8 to 27 bytes
  const auto& index = length_index();
  for (std::size_t i = index.first[n]; i < index.first[n + 1]; ++i) {
    const CommandSpec* spec = index.commands[i];
    if (same_words(spec->name.data(), name.data(), n)) return spec;
  }
  return nullptr;
}

}  // namespace velmora
