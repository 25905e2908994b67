/*
 * Pairs plain value types with the tables that map their members to JSON keys. A manifest nests
 * categories, devices, their variants and, inside a variant, sizes, the screen rectangle and three
 * asset references; the renderer later takes the rectangle, insets and hashes from there. The
 * tables in velmora::json separate required from optional keys for documents that are read, and
 * list plain fields for command answers. A member added to a struct reaches the JSON once its
 * table names it too, so the two halves change together.
 */
#pragma once
// The device-frame catalog documents: the manifest (served, stored and built in), its sync
// metadata, and the answers of the catalog commands. Read with the reader kit's document rules,
// written back with every field (the device's `rotatable` only when it was given).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "core/json_write.h"
#include "mockup/record.h"

namespace velmora::mockup {

struct FrameDims {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// In pixels of the unrotated frame image: draw_raster uses x and y as offsets into the frame's
// mask. It swaps the axes itself for a rotated device, so the stored values stay those of the
// upright frame.
struct ScreenRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The member order is top, right, bottom, left, and draw_raster relies on it when it rebuilds the
// value by position for a turned device. Reordering the members would silently mix up the sides.
struct ScreenSafeInsets {
  std::uint32_t top = 0;
  std::uint32_t right = 0;
  std::uint32_t bottom = 0;
  std::uint32_t left = 0;
};

// The frame's and mask's hashes go to load_decoded_frame along with the local paths.
struct AssetRef {
  std::string file;
  std::string sha256;
  std::uint64_t size_bytes = 0;
};

// The renderer finds a variant by device id and variant id together, so the id has to be unique
// within its device. The insets are optional: an absent value differs from four zeros, and it is
// passed on as absent to the frame loader.
struct MockupVariantEntry {
  std::string id;
  std::string display_name;
  std::string orientation;
  std::string hex_color;
  FrameDims frame_size;
  ScreenRect screen;
  std::optional<ScreenSafeInsets> safe_insets;
  AssetRef frame;
  AssetRef mask;
  AssetRef thumb;
  bool builtin_fallback = false;
};

// The optional members keep "not given" apart from a real value. For `rotatable` this shows in the
// output: absent leaves the key out, while false is written as false.
struct MockupDeviceEntry {
  std::string id;
  std::string category;
  std::string brand;
  std::string display_name;
  std::optional<std::uint32_t> release_year;
  std::int32_t sort_order = 0;
  bool featured = false;
  std::optional<bool> rotatable;
  std::optional<std::string> min_app_version;
  std::vector<MockupVariantEntry> variants;
};

// The order is signed, so an entry can carry a value below the default of 0.
struct MockupCategoryEntry {
  std::string id;
  std::int32_t sort_order = 0;
};

// The version, date and base URL are required keys, but both lists are optional. A document
// without "devices" therefore reads as a manifest with no devices, the same as one with an empty
// list.
struct MockupManifest {
  std::uint32_t schema_version = 0;
  std::string manifest_version;
  std::string updated_at;
  std::string assets_base_url;
  std::vector<MockupCategoryEntry> categories;
  std::vector<MockupDeviceEntry> devices;
};

// Every member is optional, so metadata from before the first check or update can be represented
// without invented values.
struct ManifestMeta {
  std::optional<std::string> etag;
  std::optional<std::uint64_t> last_checked_at_ms;
  std::optional<std::uint64_t> last_updated_at_ms;
  std::optional<std::string> manifest_version;
};

// Carries the whole manifest by value together with the state of the local cache, so the answer
// stands on its own.
struct MockupCatalog {
  MockupManifest manifest;
  std::string source;  // "cached" or "snapshot"
  std::optional<std::uint64_t> last_checked_at_ms;
  std::optional<std::uint64_t> last_updated_at_ms;
  std::vector<std::string> cached_variant_keys;
  std::vector<std::string> cached_thumb_keys;
  std::uint64_t cache_bytes = 0;
  std::string cache_dir;
};

// The error is separate from the status and absent when there is nothing to report; the catalog is
// a plain member, so it is present whatever the status.
struct MockupSyncResponse {
  std::string status;  // "skippedTtl", "notModified", "updated", "offlineFallback"
  std::string manifest_version;
  std::optional<std::string> error;
  MockupCatalog catalog;
};

// The three paths are optional independently of one another, so a thumbnail can be reported
// without its frame or mask.
struct MockupAssetPaths {
  std::string device_id;
  std::string variant_id;
  std::optional<std::string> frame_path{};
  std::optional<std::string> mask_path{};
  std::optional<std::string> thumb_path{};
  bool cached = false;
};

struct MockupCacheClearResult {
  std::uint64_t freed_bytes = 0;
  std::uint64_t removed_files = 0;
  std::uint64_t remaining_bytes = 0;
};

// Gives the number of devices, not the devices themselves; a receiver that needs them has to get
// the catalog.
struct MockupCatalogUpdated {
  std::string manifest_version;
  std::string updated_at;
  std::uint64_t device_count = 0;
};

// A manifest document (server answer, stored file or snapshot): the reader's message on failure.
Result<MockupManifest> parse_manifest(std::string_view text);

}  // namespace velmora::mockup

namespace velmora::json {

// The quoted keys are the document's spelling, the member pointers the C++ side. Renaming a member
// is harmless to stored files, while changing a key stops existing documents from matching.
VELMORA_RECORD(FrameDims, "struct FrameDims", req("width", &S::width), req("height", &S::height));
VELMORA_RECORD(ScreenRect, "struct ScreenRect", req("x", &S::x), req("y", &S::y), req("width", &S::width),
               req("height", &S::height));
VELMORA_RECORD(ScreenSafeInsets, "struct ScreenSafeInsets", opt("top", &S::top), opt("right", &S::right),
               opt("bottom", &S::bottom), opt("left", &S::left));
VELMORA_RECORD(AssetRef, "struct AssetRef", req("file", &S::file), req("sha256", &S::sha256),
               req("sizeBytes", &S::size_bytes));
VELMORA_RECORD(MockupVariantEntry, "struct MockupVariantEntry", req("id", &S::id),
               req("displayName", &S::display_name), req("orientation", &S::orientation),
               req("hexColor", &S::hex_color), req("frameSize", &S::frame_size), req("screen", &S::screen),
               opt("safeInsets", &S::safe_insets), req("frame", &S::frame), req("mask", &S::mask),
               req("thumb", &S::thumb), opt("builtinFallback", &S::builtin_fallback));
VELMORA_RECORD(MockupDeviceEntry, "struct MockupDeviceEntry", req("id", &S::id), req("category", &S::category),
               req("brand", &S::brand), req("displayName", &S::display_name),
               opt("releaseYear", &S::release_year), opt("sortOrder", &S::sort_order),
               opt("featured", &S::featured), opt("rotatable", &S::rotatable),
               opt("minAppVersion", &S::min_app_version), req("variants", &S::variants));
VELMORA_RECORD(MockupCategoryEntry, "struct MockupCategoryEntry", req("id", &S::id),
               opt("sortOrder", &S::sort_order));
VELMORA_RECORD(MockupManifest, "struct MockupManifest", req("schemaVersion", &S::schema_version),
               req("manifestVersion", &S::manifest_version), req("updatedAt", &S::updated_at),
               req("assetsBaseUrl", &S::assets_base_url), opt("categories", &S::categories),
               opt("devices", &S::devices));
VELMORA_RECORD(ManifestMeta, "struct ManifestMeta", opt("etag", &S::etag),
               opt("lastCheckedAtMs", &S::last_checked_at_ms), opt("lastUpdatedAtMs", &S::last_updated_at_ms),
               opt("manifestVersion", &S::manifest_version));
VELMORA_RECORD(MockupCatalog, "struct MockupCatalog", field("manifest", &S::manifest), field("source", &S::source),
               field("lastCheckedAtMs", &S::last_checked_at_ms), field("lastUpdatedAtMs", &S::last_updated_at_ms),
               field("cachedVariantKeys", &S::cached_variant_keys),
               field("cachedThumbKeys", &S::cached_thumb_keys), field("cacheBytes", &S::cache_bytes),
               field("cacheDir", &S::cache_dir));
VELMORA_RECORD(MockupSyncResponse, "struct MockupSyncResponse", field("status", &S::status),
               field("manifestVersion", &S::manifest_version), field("error", &S::error),
               field("catalog", &S::catalog));
VELMORA_RECORD(MockupAssetPaths, "struct MockupAssetPaths", field("deviceId", &S::device_id),
               field("variantId", &S::variant_id), field("framePath", &S::frame_path),
               field("maskPath", &S::mask_path), field("thumbPath", &S::thumb_path), field("cached", &S::cached));
VELMORA_RECORD(MockupCacheClearResult, "struct MockupCacheClearResult", field("freedBytes", &S::freed_bytes),
               field("removedFiles", &S::removed_files), field("remainingBytes", &S::remaining_bytes));
VELMORA_RECORD(MockupCatalogUpdated, "struct MockupCatalogUpdated", field("manifestVersion", &S::manifest_version),
               field("updatedAt", &S::updated_at), field("deviceCount", &S::device_count));

// A device is written with every field except `rotatable`, which appears only when it was given.
template <>
struct Write<mockup::MockupDeviceEntry> {
  // Walks the same field table as the reader, so a new entry in the record is written without a
  // change here. The specialisation has to be visible before the first use that writes a device,
  // which is why it sits in the header.
  static OJson write(const mockup::MockupDeviceEntry& device) {
    OJson out = OJson::object();
    std::apply([&](const auto&... entry) { (detail::write_entry(out, device, entry), ...); },
               Record<mockup::MockupDeviceEntry>::fields);
    // The key has to match the one in the record above; if one is renamed alone, an absent value
    // would stay in the output.
    if (!device.rotatable) out.erase("rotatable");
    return out;
  }
};

}  // namespace velmora::json
