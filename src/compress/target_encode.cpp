/*
 * Finds the encoder quality that brings an image held in memory within a byte target. The public
 * functions differ only in the encoder they wrap in a lambda; each passes it to search, which runs
 * the shared quality search and repacks the winner as TargetEncoded. The notes list goes through
 * by reference, so a message about an unreachable target lands in the caller's own list.
 */
#include "compress/target_encode.h"

#include "compress/png_quantize.h"
#include "compress/target_search.h"

namespace velmora::compress {
namespace {

// Gives a plain byte vector the `bytes` member through which the search template measures each
// attempt.
struct Encoded {
  imaging::Bytes bytes;
};

template <class Encode>
Result<TargetEncoded> search(Encode&& encode, std::uint64_t target, std::vector<std::string>& notes) {
  // When quality 60 fits the target and 61 does not, the attempts run 55, 78, 66, 60, 63, 61 and
  // the output of 60 is kept. An encoder error ends the search at once, even if an earlier attempt
  // fitted.
  auto found = TRY(search_quality_for_target<Encoded>(
      [&](std::uint8_t q) -> Result<Encoded> { return Encoded{TRY(encode(q))}; }, target, notes));
  return TargetEncoded{std::move(found.encoded.bytes), found.quality};
}

}  // namespace

Result<TargetEncoded> encode_jpeg_for_target(const imaging::RgbImage& image, std::uint64_t target,
                                             const imaging::OptionalBytes& icc, const imaging::OptionalBytes& exif,
                                             std::vector<std::string>& notes) {
  return search([&](std::uint8_t q) { return imaging::encode_jpeg_bytes(image, q, icc, exif); }, target, notes);
}

Result<TargetEncoded> encode_png_for_target(const imaging::RgbaImage& image, std::uint64_t target,
                                            const imaging::OptionalBytes& icc, const imaging::OptionalBytes& exif,
                                            std::vector<std::string>& notes) {
  // Only the bytes of the quantized result go on to the search. The return type is spelled out
  // because TRY can leave the lambda with an error instead of bytes.
  return search(
      [&](std::uint8_t q) -> Result<imaging::Bytes> { return TRY(encode_png_quantized(image, q, icc, exif)).bytes; },
      target, notes);
}

Result<TargetEncoded> encode_webp_for_target(const imaging::RgbaImage& image, std::uint64_t target,
                                             const imaging::OptionalBytes& icc, const imaging::OptionalBytes& exif,
                                             std::vector<std::string>& notes) {
  return search([&](std::uint8_t q) { return imaging::encode_webp_bytes(image, q, icc, exif); }, target, notes);
}

}  // namespace velmora::compress
