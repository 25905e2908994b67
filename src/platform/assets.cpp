/*
 * Answers a URL from a sorted table of compressed files. The URL is cut down to a path, the path
 * is tried under a few names, and the entry found is unpacked afresh for each request, with no
 * cache. The content type comes from the entry found, not from the URL asked for.
 */
#include "platform/assets.h"

#include <brotli/decode.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "core/paths.h"

namespace velmora::platform {

// Binary search, so an unsorted table would miss entries that are there. Lower bound gives the
// first path not less than the one sought, hence the equality test. The pointer leads into the
// table's own entries.
const AssetEntry* AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  return it != entries_.end() && it->path == path ? &*it : nullptr;
}

// Unpacks through a 64 KB buffer, so the output size need not be known beforehand. The whole input
// is given at once; a stream cut short asks for more input, which ends the loop and counts as
// damaged.
Result<std::string> brotli_decompress(std::string_view stream) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return fail("cannot start the Brotli decoder");
  std::string out;
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::size_t available_in = stream.size();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  std::array<std::uint8_t, 65536> chunk;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t* next_out = chunk.data();
    std::size_t available_out = chunk.size();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appends only what this round produced: the buffer size less the room left over.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
  }
  // Success alone is not enough, as bytes after the end of the stream also mean damage.
  const bool ok = result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0;
  // Read before the decoder is destroyed, since the error code is held in its state.
  const char* why = BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state));
  BrotliDecoderDestroyInstance(state);
  if (!ok) return fail("asset stream is damaged: {}", result == BROTLI_DECODER_RESULT_SUCCESS ? "trailing data" : why);
  return out;
}

std::string_view content_type_for(std::string_view path) {
  // Only the part after the last slash is examined, so a dot in a folder name is not taken for an
  // extension.
  const auto slash = path.rfind('/');
  const auto ext = extension_key(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (!ext) return "application/octet-stream";
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"html", "text/html"},         {"css", "text/css"},         {"js", "text/javascript"},
      {"mjs", "text/javascript"},    {"json", "application/json"}, {"svg", "image/svg+xml"},
      {"png", "image/png"},          {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},        {"gif", "image/gif"},        {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},       {"woff", "font/woff"},       {"wasm", "application/wasm"},
      {"txt", "text/plain"},
  };
  for (const auto& [e, type] : kTypes)
    if (e == *ext) return type;
  return "application/octet-stream";
}

AssetResponse serve_asset(const AssetTable& table, std::string_view url) {
  std::string_view path = url;
  if (auto scheme = path.find("://"); scheme != std::string_view::npos) {
    path.remove_prefix(scheme + 3);
    const auto slash = path.find('/');
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  path = path.substr(0, path.find_first_of("?#"));
  if (path.starts_with('/')) path.remove_prefix(1);
  const std::string key = path.empty() ? std::string("/index.html") : fmt::format("/{}", path);

  const AssetEntry* entry = nullptr;
  // Exact names win over guesses. For "/about" the order is "/about", "/about.html",
  // "/about/index.html", "/index.html".
  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")})
    if ((entry = table.find(candidate))) break;
  if (!entry) return {500, "text/plain", "asset not found: " + key};
  auto bytes = brotli_decompress(entry->brotli);
  if (!bytes) return {500, "text/plain", bytes.error()};
  // For a path that fell back to the index page this gives text/html, whatever extension was
  // requested.
  return {200, std::string(content_type_for(entry->path)), std::move(*bytes)};
}

}  // namespace velmora::platform
