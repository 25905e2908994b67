#pragma once
// ISO base-media boxes of a HEIF file as the metadata tool needs them: the items of the
// top-level "meta" boxes (their types, where "iloc" puts them) and the largest spatial extent.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "metadata/inspect.h"

namespace velmora::metadata {

struct HeifItemLocation {
  std::uint32_t id = 0;
  std::uint64_t offset = 0;  // base offset + first extent offset, saturating
  std::uint64_t length = 0;  // sum of extent lengths, saturating
};

struct HeifMeta {
  std::vector<std::uint32_t> exif_items;
  std::vector<std::uint32_t> xmp_items;
  std::vector<HeifItemLocation> locations;  // construction method 0, non-zero length
  std::optional<std::pair<std::uint32_t, std::uint32_t>> extent;
  std::vector<ByteView> profiles;  // "prof" / "rICC" colour properties, in order
};

// Every top-level "meta" box of the file, merged.
HeifMeta read_heif_meta(ByteView file);

// The TIFF block of the first EXIF item: its data starts with a 4-byte offset to the header.
std::optional<ByteView> heif_exif_block(ByteView file, const HeifMeta& meta);

}  // namespace velmora::metadata
