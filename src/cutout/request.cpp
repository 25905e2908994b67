#include "cutout/request.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace velmora::cutout {

OJson write_f32(float value) {
  if (!std::isfinite(value)) return nullptr;
  // The shortest text for the float, then held as the double of that text, so the JSON writer
  // prints the same short text (a float widened to double would print all its binary digits).
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

std::string selection_key(const SelectionSpec& spec) {
  OJson key = OJson::array();
  key.push_back(json::write(spec.regions));
  key.push_back(spec.invert);
  key.push_back(json::write(spec.strokes));
  key.push_back(spec.refine_edges);
  key.push_back(json::write(spec.edge_width));
  return key.dump();
}

std::string region_prompt_key(const CutoutRegion& region) {
  std::string key;
  // The exact value of a float is a double, so this rounds the float itself, not a rounded copy.
  auto d = [](float v) { return static_cast<double>(v); };
  if (region.bbox) {
    const auto& b = *region.bbox;
    key += fmt::format("B:{:.1f},{:.1f},{:.1f},{:.1f};", d(b.x1), d(b.y1), d(b.x2), d(b.y2));
  }
  for (const auto& p : region.points) key += fmt::format("P:{:.1f},{:.1f},{};", d(p.x), d(p.y), p.label);
  return key;
}

}  // namespace velmora::cutout

namespace velmora::json {

OJson Write<cutout::CutoutPoint>::write(const cutout::CutoutPoint& p) {
  OJson out = OJson::object();
  out["x"] = cutout::write_f32(p.x);
  out["y"] = cutout::write_f32(p.y);
  out["label"] = p.label;
  return out;
}

OJson Write<cutout::CutoutBox>::write(const cutout::CutoutBox& b) {
  OJson out = OJson::object();
  out["x1"] = cutout::write_f32(b.x1);
  out["y1"] = cutout::write_f32(b.y1);
  out["x2"] = cutout::write_f32(b.x2);
  out["y2"] = cutout::write_f32(b.y2);
  return out;
}

OJson Write<cutout::StrokePoint>::write(const cutout::StrokePoint& p) {
  return OJson::array({cutout::write_f32(p.x), cutout::write_f32(p.y)});
}

OJson Write<cutout::BrushStroke>::write(const cutout::BrushStroke& s) {
  OJson out = OJson::object();
  out["mode"] = json::write(s.mode);
  out["radius"] = cutout::write_f32(s.radius);
  out["hardness"] = cutout::write_f32(s.hardness);
  out["points"] = json::write(s.points);
  return out;
}

}  // namespace velmora::json
