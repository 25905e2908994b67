// The parsers the mutation fuzzer drives, one entry each. A new parser of untrusted bytes adds a
// line here; the driver feeds it every mutated input and the sanitizer build reports what breaks.
#include "tools/fuzz/targets.h"

#include "imaging/decode.h"
#include "imaging/exif.h"

namespace velmora::fuzz {

const std::vector<Target>& targets() {
  static const std::vector<Target> all = {
      {"decode", [](imaging::ByteView bytes) { (void)imaging::decode_image_bytes(bytes, true); }},
      {"decode-reduced", [](imaging::ByteView bytes) { (void)imaging::decode_image_reduced(bytes, 256); }},
      {"probe", [](imaging::ByteView bytes) { (void)imaging::probe_image_bytes(bytes); }},
      {"exif", [](imaging::ByteView bytes) { (void)imaging::extract_exif_normalized(bytes); }},
      {"gif-frame", [](imaging::ByteView bytes) { (void)imaging::decode_gif_frame_bytes(bytes); }},
  };
  return all;
}

}  // namespace velmora::fuzz
