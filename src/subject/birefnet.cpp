#include "subject/birefnet.h"

namespace velmora::subject {

// The background-removal session is not part of this build yet; a detection that needs it says so
// instead of guessing a subject.
Result<std::optional<ModelSubject>> detect_with_birefnet(const imaging::RgbaImage&, removebg::RemoveBgManager&,
                                                         const std::filesystem::path&,
                                                         const std::optional<std::filesystem::path>&) {
  return fail("background removal is not available in this build");
}

}  // namespace velmora::subject
