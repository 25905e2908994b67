#pragma once
// The interface's files, compiled into the executable as one table of Brotli streams keyed by
// their path from the site root ("/index.html", "/assets/index-1a2b3c4d.js"), and how a request of
// the application's own scheme finds its entry.

#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmora::platform {

struct AssetEntry {
  std::string_view path;    // from the site root, beginning with "/"
  std::string_view brotli;  // the file's bytes as one Brotli stream
};

// Entries sorted by path (the generator writes them so).
class AssetTable {
 public:
  explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}
  const AssetEntry* find(std::string_view path) const;
  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::string body;
};

Result<std::string> brotli_decompress(std::string_view stream);

// The content type the scheme sends for a file name, by its extension.
std::string_view content_type_for(std::string_view path);

// Serves a URL of the application's scheme ("velmora://localhost/assets/x.js?v=1"): the path
// without query or fragment, then the path, the path with ".html", the path with "/index.html",
// then "/index.html" for anything else; 500 with the error text when even that fails.
AssetResponse serve_asset(const AssetTable& table, std::string_view url);

}  // namespace velmora::platform
