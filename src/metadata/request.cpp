#include "metadata/request.h"

namespace velmora::metadata {

OJson to_json(const ExifFieldItem& item) {
  OJson j;
  j["key"] = item.key;
  j["rawName"] = item.rawName;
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
  j["tagId"] = tag.tagId;
  j["name"] = tag.name;
  j["value"] = tag.value;
  return j;
}

OJson to_json(const ExifGpsInfo& gps) {
  OJson j;
  j["latitude"] = gps.latitude;
  j["longitude"] = gps.longitude;
  j["formatted"] = gps.formatted;
  if (gps.altitudeMeters) j["altitudeMeters"] = *gps.altitudeMeters;
  if (gps.timestampUtc) j["timestampUtc"] = *gps.timestampUtc;
  return j;
}

OJson to_json(const ExifFieldGroups& g) {
  OJson j;
  j["gps"] = items_json(g.gps);
  j["camera"] = items_json(g.camera);
  j["datetimeSoftware"] = items_json(g.datetimeSoftware);
  j["fileColor"] = items_json(g.fileColor);
  j["xmpIptc"] = items_json(g.xmpIptc);
  j["aiParams"] = items_json(g.aiParams);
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
  j["sizeBytes"] = r.sizeBytes;
  j["metadataBytes"] = r.metadataBytes;
  j["hasIccProfile"] = r.hasIccProfile;
  if (r.iccProfileName) j["iccProfileName"] = *r.iccProfileName;
  j["iccBytes"] = r.iccBytes;
  j["hasEmbeddedThumbnail"] = r.hasEmbeddedThumbnail;
  j["embeddedThumbnailBytes"] = r.embeddedThumbnailBytes;
  j["isAnimated"] = r.isAnimated;
  OJson flags = OJson::array();
  for (auto f : r.riskFlags) flags.push_back(json::name_of(f));
  j["riskFlags"] = std::move(flags);
  j["hasRemovableAll"] = r.hasRemovableAll;
  j["hasGps"] = r.hasGps;
  if (r.gps) j["gps"] = to_json(*r.gps);
  if (r.cameraSummary) j["cameraSummary"] = *r.cameraSummary;
  j["groups"] = to_json(r.groups);
  OJson tags = OJson::array();
  for (const auto& t : r.rawTags) tags.push_back(to_json(t));
  j["rawTags"] = std::move(tags);
  return j;
}

OJson to_json(const ExifCleanOutcome& o) {
  OJson j;
  j["input"] = o.input;
  j["output"] = o.output;
  j["overwritten"] = o.overwritten;
  j["skipped"] = o.skipped;
  if (o.skipReason) j["skipReason"] = json::name_of(*o.skipReason);
  j["sourceFormat"] = json::name_of(o.sourceFormat);
  j["outputFormat"] = json::name_of(o.outputFormat);
  j["bytesIn"] = o.bytesIn;
  j["bytesOut"] = o.bytesOut;
  j["metadataRemovedBytes"] = o.metadataRemovedBytes;
  j["lossless"] = o.lossless;
  j["iccPreserved"] = o.iccPreserved;
  j["orientationPreserved"] = o.orientationPreserved;
  j["elapsedMs"] = o.elapsedMs;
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
