/*
 * Builds the JSON form of a scanned file and of the execute and undo results. Both results put
 * their pairs and failures through the same two helpers, so an applied pair has the same shape as
 * a restored one.
 */
#include "rename/request.h"

namespace velmora::rename {
namespace {

OJson pairs_json(const std::vector<RenameAppliedPair>& pairs) {
  // Starting from an array keeps an empty list an array in the reply.
  OJson out = OJson::array();
  for (const auto& p : pairs) out.push_back(OJson{{"source", p.source}, {"target", p.target}});
  return out;
}

OJson failed_json(const std::vector<RenameFailedItem>& items) {
  OJson out = OJson::array();
  for (const auto& f : items) out.push_back(OJson{{"source", f.source}, {"target", f.target}, {"error", f.error}});
  return out;
}

}  // namespace

OJson to_json(const RenameFileInfo& f) {
  OJson j;
  j["path"] = f.path;
  j["name"] = f.name;
  j["directory"] = f.directory;
  j["parentFolder"] = f.parentFolder;
  j["sizeBytes"] = f.sizeBytes;
  j["width"] = f.width;
  j["height"] = f.height;
  // These values can be absent, as when the file system reports no birth time; their keys are
  // written all the same.
  j["createdMs"] = or_null(f.createdMs);
  j["modifiedMs"] = or_null(f.modifiedMs);
  j["takenDate"] = or_null(f.takenDate);
  j["cameraModel"] = or_null(f.cameraModel);
  return j;
}

OJson to_json(const RenameExecuteResult& r) {
  OJson j;
  j["batchId"] = r.batchId;
  j["mode"] = json::name_of(r.mode);
  j["applied"] = pairs_json(r.applied);
  OJson skipped = OJson::array();
  // Skipped items carry a reason instead of an error, so failed_json does not fit them.
  for (const auto& s : r.skipped) skipped.push_back(OJson{{"source", s.source}, {"target", s.target}, {"reason", s.reason}});
  j["skipped"] = std::move(skipped);
  j["failed"] = failed_json(r.failed);
  j["undoCount"] = r.undoCount;
  return j;
}

OJson to_json(const RenameUndoResult& r) {
  OJson j;
  j["batchId"] = r.batchId;
  j["mode"] = json::name_of(r.mode);
  j["restored"] = pairs_json(r.restored);
  j["failed"] = failed_json(r.failed);
  j["remainingUndoCount"] = r.remainingUndoCount;
  return j;
}

}  // namespace velmora::rename
