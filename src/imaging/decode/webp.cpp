// WebP through libwebp: still images decode straight into the raster; animations give their
// first frame composed on the canvas (the demuxer counts the frames). ICCP and EXIF come from
// the container's chunks.

#include <cstring>
#include <optional>

#include <webp/decode.h>
#include <webp/demux.h>

#include "imaging/decode/decoder.h"
#include "imaging/exif.h"
#include "imaging/riff.h"

namespace velmora::imaging::decode {
namespace {

// Running short of data means something different at each stage, so the caller picks that status:
// ReadingHeader while parsing features, UnexpectedEof once pixels are being decoded. Callers test
// for VP8_STATUS_OK first, because success would also come out as InvalidData here.
ImageStatus status_of(VP8StatusCode code, ImageStatus on_short_data) {
  return code == VP8_STATUS_NOT_ENOUGH_DATA ? on_short_data : ImageStatus::InvalidData;
}

// read_header must run before either decode: it sets animated_, which picks the still or the
// animation path, and fills icc_. Decoding moves icc_ into its result, so a second decode has no
// profile to give.
class WebpDecoder final : public Decoder {
 public:
  WebpDecoder(ByteView bytes, const ByteSource* more) : bytes_(bytes), more_(more) {}
  SourceFormat format() const override { return SourceFormat::Webp; }

  Decoded<Header> read_header() override {
    WebPBitstreamFeatures features;
    const VP8StatusCode code = WebPGetFeatures(bytes_.data(), bytes_.size(), &features);
    if (code != VP8_STATUS_OK) return failed(status_of(code, ImageStatus::ReadingHeader));
    animated_ = features.has_animation != 0;
    Header h;
    h.width = features.width;
    h.height = features.height;
    h.has_alpha = features.has_alpha != 0;
    bool exif_flag = false;
    riff::walk_chunks(bytes_, [&](const riff::Chunk& c) {
      // The flag only announces an EXIF chunk. It is kept so that a missing chunk in cut-off bytes
      // can be told from a file that has none.
      if (c.fourcc == "VP8X" && c.payload.size() >= 4) exif_flag = (c.payload[0] & 0x08) != 0;
      if (c.fourcc == "ICCP" && icc_.empty()) icc_.assign(c.payload.begin(), c.payload.end());
      return true;
    });
    if (more_ && truncated()) {
      // The EXIF chunk and the animation frames follow the image data: walk the file's chunk
      // headers for them rather than reading it whole.
      const FileChunks chunks = walk_file();
      if (chunks.exif) h.orientation = exif_orientation(*chunks.exif).value_or(1);
      else if (exif_flag && !chunks.complete) return failed(ImageStatus::ReadingHeader);
      // A walk that stopped early has counted only some of the ANMF chunks, so its count is not
      // reported.
      if (animated_ && !chunks.complete) return failed(ImageStatus::ReadingHeader);
      if (animated_) h.frame_count = chunks.frames;
      return h;
    }
    if (const auto exif = find_exif_block(bytes_)) {
      h.orientation = exif_orientation(*exif).value_or(1);
    } else if (exif_flag && truncated()) {
      return failed(ImageStatus::ReadingHeader);  // the EXIF chunk lies past the bytes at hand
    }
    if (animated_) {
      WebPData data{bytes_.data(), bytes_.size()};
      WebPDemuxState state;
      // The partial demuxer accepts data that ends early and then counts just the frames it has
      // parsed, hence the state check after the count is taken.
      WebPDemuxer* demux = WebPDemuxPartial(&data, &state);
      if (!demux) return failed(ImageStatus::InvalidData);
      h.frame_count = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
      WebPDemuxDelete(demux);
      if (state != WEBP_DEMUX_DONE) return failed(ImageStatus::ReadingHeader);
    }
    return h;
  }

  Decoded<StoredImage> decode() override {
    if (animated_) {
      StoredImage out;
      out.icc_profile = std::move(icc_);
      return decode_first_frame(std::move(out));
    }
    return decode_still(0, 0);
  }

  // libwebp's own scaler (area averaging, alpha-weighted) runs inside the decoder. Animations
  // are composed on their full canvas first: no reduced path.
  std::optional<Decoded<StoredImage>> decode_reduced(std::uint32_t width, std::uint32_t height) override {
    if (animated_) return std::nullopt;
    return decode_still(width, height);
  }

 private:
  // At its own size, or scaled to width × height when both are given.
  Decoded<StoredImage> decode_still(std::uint32_t width, std::uint32_t height) {
    StoredImage out;
    out.icc_profile = std::move(icc_);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return failed(ImageStatus::InvalidData);
    VP8StatusCode code = WebPGetFeatures(bytes_.data(), bytes_.size(), &config.input);
    if (code != VP8_STATUS_OK) return failed(status_of(code, ImageStatus::ReadingHeader));
    // Scaling needs both sides given and a size other than the image's own: for a 4000x3000 image,
    // 1000x750 scales, while 4000x3000 or 0x0 decodes at full size.
    const bool scale = width && height && (width != std::uint32_t(config.input.width) || height != std::uint32_t(config.input.height));
    const std::uint32_t w = scale ? width : config.input.width, h = scale ? height : config.input.height;
    if (scale) {
      config.options.use_scaling = 1;
      config.options.scaled_width = static_cast<int>(w);
      config.options.scaled_height = static_cast<int>(h);
    }
    out.rgba = RgbaImage::uninitialised(w, h);
    config.output.colorspace = MODE_RGBA;
    // libwebp writes straight into out.rgba, so pointer, stride and size must all describe that
    // raster. The flag also keeps WebPFreeDecBuffer from freeing the pixels.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out.rgba.pixels.data();
    config.output.u.RGBA.stride = static_cast<int>(out.rgba.stride());
    config.output.u.RGBA.size = out.rgba.pixels.size();
    code = WebPDecode(bytes_.data(), bytes_.size(), &config);
    WebPFreeDecBuffer(&config.output);
    // The features were parsed above, so a shortage at this point means the image data itself is
    // cut off.
    if (code != VP8_STATUS_OK) return failed(status_of(code, ImageStatus::UnexpectedEof));
    return out;
  }

  struct FileChunks {
    std::optional<Bytes> exif;  // the first EXIF chunk's block
    std::uint64_t frames = 0;   // ANMF chunks
    bool complete = false;      // the walk reached the end of the file
  };

  // Reads the 8-byte chunk headers and skips the payloads, except that of the first EXIF chunk. A
  // failed read or an oversized chunk returns early with complete still false and whatever was
  // gathered so far.
  FileChunks walk_file() const {
    FileChunks out;
    Bytes head;
    const std::uint64_t end = more_->size();
    // Chunks start after the 12 bytes of "RIFF", the size and "WEBP". Fewer than 8 bytes left over
    // at the end still count as a complete walk.
    for (std::uint64_t at = 12; end >= at + 8;) {
      if (!more_->read(at, 8, head) || head.size() < 8) return out;
      const std::uint32_t size = riff::le32(head.data() + 4);
      // The loop condition guarantees at + 8 <= end, so this subtraction cannot wrap.
      if (size > end - at - 8) return out;
      const std::string_view fourcc(reinterpret_cast<const char*>(head.data()), 4);
      if (fourcc == "ANMF") ++out.frames;
      if (fourcc == "EXIF" && !out.exif) {
        Bytes payload;
        if (!more_->read(at + 8, size, payload) || payload.size() != size) return out;
        const ByteView block = without_exif_prefix(payload);
        out.exif = Bytes(block.begin(), block.end());
      }
      // RIFF pads odd payloads to an even length: a 5-byte payload at 12 puts the next chunk at 12
      // + 8 + 5 + 1 = 26. The sum is 64-bit, so a size near 2^32 does not wrap.
      at += 8 + std::uint64_t{size} + (size & 1);
    }
    out.complete = true;
    return out;
  }

  // The callback never stops the walk, so the answer depends only on how the chunks fit the bytes
  // at hand.
  bool truncated() const {
    return riff::walk_chunks(bytes_, [](const riff::Chunk&) { return true; }) == riff::Walk::Overrun;
  }

  Decoded<StoredImage> decode_first_frame(StoredImage out) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return failed(ImageStatus::InvalidData);
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPData data{bytes_.data(), bytes_.size()};
    WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &options);
    if (!dec) return failed(truncated() ? ImageStatus::UnexpectedEof : ImageStatus::InvalidData);
    WebPAnimInfo info;
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    const bool ok = WebPAnimDecoderGetInfo(dec, &info) && WebPAnimDecoderGetNext(dec, &frame, &timestamp) && frame;
    if (ok) {
      out.rgba = RgbaImage::uninitialised(info.canvas_width, info.canvas_height);
      // The frame lives in the decoder's own canvas buffer, so it has to be copied before
      // WebPAnimDecoderDelete releases it.
      std::memcpy(out.rgba.pixels.data(), frame, out.rgba.pixels.size());
    }
    WebPAnimDecoderDelete(dec);
    // The animation decoder gives no status code, so the chunk walk decides between data cut short
    // and data that is broken.
    if (!ok) return failed(truncated() ? ImageStatus::UnexpectedEof : ImageStatus::InvalidData);
    return out;
  }

  ByteView bytes_;
  // Null when bytes_ is all there is; not owned, so it must outlive the decoder.
  const ByteSource* more_;
  bool animated_ = false;
  Bytes icc_;
};

}  // namespace

std::unique_ptr<Decoder> make_webp_decoder(ByteView bytes, const ByteSource* more) {
  return std::make_unique<WebpDecoder>(bytes, more);
}

}  // namespace velmora::imaging::decode
