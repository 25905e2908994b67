#pragma once
// Assembly of the inspection report from the container walk, the image properties and the
// EXIF block.

#include "metadata/exif_reader.h"
#include "metadata/inspect.h"

namespace velmora::metadata {

struct ImageFacts {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t orientation = 1;
  std::uint8_t bit_depth = 8;
};

ExifInspectReport assemble_report(std::string_view path, SourceFormat format, std::uint64_t size,
                                  ImageFacts facts, ExifContainerScan scan, const ExifData* exif);

}  // namespace velmora::metadata
