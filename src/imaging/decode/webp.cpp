// WebP through libwebp: still images decode straight into the raster; animations give their
// first frame composed on the canvas (the demuxer counts the frames). ICCP and EXIF come from
// the container's chunks.

#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>

#include "imaging/decode/decoder.h"
#include "imaging/exif.h"
#include "imaging/riff.h"

namespace velmora::imaging::decode {
namespace {

ImageStatus status_of(VP8StatusCode code, ImageStatus on_short_data) {
  return code == VP8_STATUS_NOT_ENOUGH_DATA ? on_short_data : ImageStatus::invalid_data;
}

class WebpDecoder final : public Decoder {
 public:
  explicit WebpDecoder(ByteView bytes) : bytes_(bytes) {}
  SourceFormat format() const override { return SourceFormat::webp; }

  Decoded<Header> read_header() override {
    WebPBitstreamFeatures features;
    const VP8StatusCode code = WebPGetFeatures(bytes_.data(), bytes_.size(), &features);
    if (code != VP8_STATUS_OK) return failed(status_of(code, ImageStatus::reading_header));
    animated_ = features.has_animation != 0;
    Header h;
    h.width = features.width;
    h.height = features.height;
    h.has_alpha = features.has_alpha != 0;
    bool exif_flag = false;
    riff::walk_chunks(bytes_, [&](const riff::Chunk& c) {
      if (c.fourcc == "VP8X" && c.payload.size() >= 4) exif_flag = (c.payload[0] & 0x08) != 0;
      if (c.fourcc == "ICCP" && icc_.empty()) icc_.assign(c.payload.begin(), c.payload.end());
      return true;
    });
    if (const auto exif = find_exif_block(bytes_)) {
      h.orientation = exif_orientation(*exif).value_or(1);
    } else if (exif_flag && truncated()) {
      return failed(ImageStatus::reading_header);  // the EXIF chunk lies past the bytes at hand
    }
    if (animated_) {
      WebPData data{bytes_.data(), bytes_.size()};
      WebPDemuxState state;
      WebPDemuxer* demux = WebPDemuxPartial(&data, &state);
      if (!demux) return failed(ImageStatus::invalid_data);
      h.frame_count = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
      WebPDemuxDelete(demux);
      if (state != WEBP_DEMUX_DONE) return failed(ImageStatus::reading_header);
    }
    return h;
  }

  Decoded<StoredImage> decode() override {
    StoredImage out;
    out.icc_profile = std::move(icc_);
    if (animated_) return decode_first_frame(std::move(out));
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return failed(ImageStatus::invalid_data);
    VP8StatusCode code = WebPGetFeatures(bytes_.data(), bytes_.size(), &config.input);
    if (code != VP8_STATUS_OK) return failed(status_of(code, ImageStatus::reading_header));
    out.rgba = RgbaImage::uninitialised(config.input.width, config.input.height);
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out.rgba.pixels.data();
    config.output.u.RGBA.stride = static_cast<int>(out.rgba.stride());
    config.output.u.RGBA.size = out.rgba.pixels.size();
    code = WebPDecode(bytes_.data(), bytes_.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (code != VP8_STATUS_OK) return failed(status_of(code, ImageStatus::unexpected_eof));
    return out;
  }

 private:
  bool truncated() const {
    return riff::walk_chunks(bytes_, [](const riff::Chunk&) { return true; }) == riff::Walk::overrun;
  }

  Decoded<StoredImage> decode_first_frame(StoredImage out) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return failed(ImageStatus::invalid_data);
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPData data{bytes_.data(), bytes_.size()};
    WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &options);
    if (!dec) return failed(truncated() ? ImageStatus::unexpected_eof : ImageStatus::invalid_data);
    WebPAnimInfo info;
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    const bool ok = WebPAnimDecoderGetInfo(dec, &info) && WebPAnimDecoderGetNext(dec, &frame, &timestamp) && frame;
    if (ok) {
      out.rgba = RgbaImage::uninitialised(info.canvas_width, info.canvas_height);
      std::memcpy(out.rgba.pixels.data(), frame, out.rgba.pixels.size());
    }
    WebPAnimDecoderDelete(dec);
    if (!ok) return failed(truncated() ? ImageStatus::unexpected_eof : ImageStatus::invalid_data);
    return out;
  }

  ByteView bytes_;
  bool animated_ = false;
  Bytes icc_;
};

}  // namespace

std::unique_ptr<Decoder> make_webp_decoder(ByteView bytes) { return std::make_unique<WebpDecoder>(bytes); }

}  // namespace velmora::imaging::decode
