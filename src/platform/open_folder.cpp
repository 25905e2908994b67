#include "platform/open_folder.h"

#include <system_error>

#include "core/text.h"
#include "platform/process.h"

namespace velmora::platform {

Result<std::string> open_folder(const std::filesystem::path& dir, std::string_view what) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail("cannot create {} directory: {}", what, ec.message());
  const std::string text = text::to_valid_utf8(dir.native());
  // The real path goes to the program, as one argument; the text is only for messages.
  auto ran =
      run_program({"xdg-open", dir.string()}, ProgramOptions{.capture_output = false, .stdin_text = std::nullopt});
  if (!ran) return fail("cannot open Finder: {}", ran.error());
  if (!ran->succeeded()) return fail("Finder could not open {}", text);
  return text;
}

}  // namespace velmora::platform
