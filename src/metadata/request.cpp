#include "metadata/request.h"

namespace velmora::metadata {

OJson to_json(const ExifFieldItem& item) {
  OJson j;
  j["key"] = item.key;
  j["rawName"] = item.raw_name;
  j["value"] = item.value;
  if (item.sensitive) j["sensitive"] = true;
  if (item.multiline) j["multiline"] = true;
  return j;
}

namespace {

OJson items_json(const std::vector<ExifFieldItem>& items) {
  OJson list = OJson::array();
  for (const auto& item : items) list.push_back(to_json(item));
  return list;
}

OJson to_json(const ExifRawTag& tag) {
  OJson j;
  j["ifd"] = tag.ifd;
  j["tagId"] = tag.tag_id;
  j["name"] = tag.name;
  j["value"] = tag.value;
  return j;
}

OJson to_json(const ExifGpsInfo& gps) {
  OJson j;
  j["latitude"] = gps.latitude;
  j["longitude"] = gps.longitude;
  j["formatted"] = gps.formatted;
  if (gps.altitude_meters) j["altitudeMeters"] = *gps.altitude_meters;
  if (gps.timestamp_utc) j["timestampUtc"] = *gps.timestamp_utc;
  return j;
}

OJson to_json(const ExifFieldGroups& g) {
  OJson j;
  j["gps"] = items_json(g.gps);
  j["camera"] = items_json(g.camera);
  j["datetimeSoftware"] = items_json(g.datetime_software);
  j["fileColor"] = items_json(g.file_color);
  j["xmpIptc"] = items_json(g.xmp_iptc);
  j["aiParams"] = items_json(g.ai_params);
  return j;
}

}  // namespace

OJson to_json(const ExifInspectReport& r) {
  OJson j;
  j["path"] = r.path;
  j["format"] = json::name_of(r.format);
  j["width"] = r.width;
  j["height"] = r.height;
  j["orientation"] = r.orientation;
  j["sizeBytes"] = r.size_bytes;
  j["metadataBytes"] = r.metadata_bytes;
  j["hasIccProfile"] = r.has_icc_profile;
  if (r.icc_profile_name) j["iccProfileName"] = *r.icc_profile_name;
  j["iccBytes"] = r.icc_bytes;
  j["hasEmbeddedThumbnail"] = r.has_embedded_thumbnail;
  j["embeddedThumbnailBytes"] = r.embedded_thumbnail_bytes;
  j["isAnimated"] = r.is_animated;
  OJson flags = OJson::array();
  for (auto f : r.risk_flags) flags.push_back(json::name_of(f));
  j["riskFlags"] = std::move(flags);
  j["hasRemovableAll"] = r.has_removable_all;
  j["hasGps"] = r.has_gps;
  if (r.gps) j["gps"] = to_json(*r.gps);
  if (r.camera_summary) j["cameraSummary"] = *r.camera_summary;
  j["groups"] = to_json(r.groups);
  OJson tags = OJson::array();
  for (const auto& t : r.raw_tags) tags.push_back(to_json(t));
  j["rawTags"] = std::move(tags);
  return j;
}

OJson to_json(const ExifCleanOutcome& o) {
  OJson j;
  j["input"] = o.input;
  j["output"] = o.output;
  j["overwritten"] = o.overwritten;
  j["skipped"] = o.skipped;
  if (o.skip_reason) j["skipReason"] = json::name_of(*o.skip_reason);
  j["sourceFormat"] = json::name_of(o.source_format);
  j["outputFormat"] = json::name_of(o.output_format);
  j["bytesIn"] = o.bytes_in;
  j["bytesOut"] = o.bytes_out;
  j["metadataRemovedBytes"] = o.metadata_removed_bytes;
  j["lossless"] = o.lossless;
  j["iccPreserved"] = o.icc_preserved;
  j["orientationPreserved"] = o.orientation_preserved;
  j["elapsedMs"] = o.elapsed_ms;
  j["warnings"] = o.warnings;
  return j;
}

OJson to_json(const ExifCleanBatchItem& item) {
  OJson j;
  j["index"] = item.index;
  j["total"] = item.total;
  j["input"] = item.input;
  if (item.outcome) j["outcome"] = to_json(*item.outcome);
  if (item.error) j["error"] = *item.error;
  j["cancelled"] = item.cancelled;
  return j;
}

OJson to_json(const ExifInspectBatchItem& item) {
  OJson j;
  j["index"] = item.index;
  j["total"] = item.total;
  j["path"] = item.path;
  if (item.report) j["report"] = to_json(*item.report);
  if (item.error) j["error"] = *item.error;
  j["cancelled"] = item.cancelled;
  return j;
}

}  // namespace velmora::metadata
