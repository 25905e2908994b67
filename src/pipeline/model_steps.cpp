#include "pipeline/model_steps.h"

namespace velmora::pipeline {

// These tools' raster entries are not in this build yet; each step answers as their commands do.

Result<imaging::RgbaImage> upscale_rgba(upscale::UpscaleManager&, const std::filesystem::path&,
                                        const std::optional<std::filesystem::path>&, const imaging::RgbaImage&,
                                        UpscaleScale, const CancelFlag&, const TileReporter&) {
  return fail("{} is not available in this build", "upscale_images");
}

Result<imaging::RgbaImage> process_white_bg_rgba(removebg::RemoveBgManager*,
                                                 const std::optional<std::filesystem::path>&,
                                                 const std::optional<std::filesystem::path>&, const imaging::RgbaImage&,
                                                 bool, const WhiteBgStepConfig&, const CancelFlag&) {
  return fail("{} is not available in this build", "white_bg_images");
}

Result<imaging::RgbaImage> auto_mosaic_rgba(const imaging::RgbaImage&, const MosaicGlobalStyle&,
                                            mosaic::FaceMosaicManager&) {
  return fail("{} is not available in this build", "face_mosaic_images");
}

}  // namespace velmora::pipeline

namespace velmora::json {

// Until the tools' own readers take over: an object or an array, as the records are given;
// `autoCutout` (the eleventh value of the array form) must be a boolean when present.
Result<pipeline::WhiteBgStepConfig> Read<pipeline::WhiteBgStepConfig>::read(const Json& v, Source) {
  if (!v.is_object() && !v.is_array()) return fail(invalid_type(v, "struct WhiteBgStepConfig"));
  pipeline::WhiteBgStepConfig config;
  config.content = v;
  const Json* flag = nullptr;
  if (v.is_object()) {
    if (auto it = v.find("autoCutout"); it != v.end()) flag = &*it;
  } else if (v.size() > 10) {
    flag = &v[10];
  }
  if (flag && !flag->is_null()) config.auto_cutout = TRY(json::read<bool>(*flag));
  return config;
}

Result<pipeline::MosaicGlobalStyle> Read<pipeline::MosaicGlobalStyle>::read(const Json& v, Source) {
  if (!v.is_object() && !v.is_array()) return fail(invalid_type(v, "struct MosaicGlobalStyle"));
  return pipeline::MosaicGlobalStyle{v};
}

}  // namespace velmora::json
