#pragma once
// EXIF blocks: finding one in a JPEG, PNG or WebP file, reading its orientation, and resetting
// the orientation to upright for blocks carried over onto upright rasters.

#include <cstdint>
#include <optional>

#include "imaging/image.h"

namespace velmora::imaging {

// The raw TIFF structure ("II"/"MM", 42, IFDs) of the file's first EXIF block, without any
// container prefix, with its IFD0 Orientation (SHORT, count 1) set to 1. Never fails: anything
// it cannot use gives no block. HEIF, TIFF and other files give none.
std::optional<Bytes> extract_exif_normalized(ByteView file);

// The same block as stored, orientation untouched (the decoders read the orientation from it).
std::optional<ByteView> find_exif_block(ByteView file);

// IFD0's Orientation value in a raw TIFF-structured block (SHORT or LONG, count 1), if present.
std::optional<std::int64_t> exif_orientation(ByteView block);

// Sets IFD0's first Orientation entry (SHORT, count 1) to 1 in place; other blocks are untouched.
void reset_exif_orientation(std::span<std::uint8_t> block);

}  // namespace velmora::imaging
