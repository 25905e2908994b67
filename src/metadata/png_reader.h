#pragma once
// The PNG helpers shared by the inspection and the rewrite: chunk checksums and the whole-file
// header read that gives the decompressed ICC profile.

#include <optional>
#include <string_view>

#include "metadata/bytes.h"

namespace velmora::metadata {

inline constexpr std::size_t kPngReaderLimit = 64u << 20;

// CRC-32 over the chunk type and data, as a PNG chunk carries it.
std::uint32_t png_crc(std::string_view type, ByteView data);

// The decompressed ICC profile of a PNG whose header information reads within 64 MiB.
std::optional<Bytes> png_icc_profile(ByteView file);

}  // namespace velmora::metadata
