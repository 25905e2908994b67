/*
 * Works out where an output file goes: fills the name template, cleans the result into one file
 * name, picks the folder by save mode and adds the format's extension. The clock's reading is
 * passed in, so the same arguments give the same date text. The finished path is compared with the
 * input, and the name is changed if both are the same file.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "core/text.h"
#include "pipeline/frame.h"

namespace velmora::pipeline {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Returns a view into the caller's text, which must outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The search goes on behind the inserted value, so a value that contains the token is not expanded
// again and the loop ends. The token must not be empty.
void replace_all(std::string& text, std::string_view token, std::string_view value) {
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
}

std::string_view extension_of(imaging::OutputFormat format) {
  switch (format) {
    case imaging::OutputFormat::Jpeg: return "jpg";
    case imaging::OutputFormat::Png: return "png";
    case imaging::OutputFormat::Webp: return "webp";
  }
  return "png";
}

}  // namespace

std::string sanitize_file_component(std::string_view text, std::string_view fallback) {
  // For example, " a/b. " is trimmed to "a/b.", becomes "a_b." and ends as "a_b". A name made only
  // of dots, such as "..", ends up empty and gives the fallback.
  std::string out(trim(text));
  for (char& c : out)
    if (c == '/' || c == ':' || c == '\\' || c == '\0') c = '_';
  std::string_view s = trim(out);
  while (!s.empty() && s.front() == '.') s.remove_prefix(1);
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  return s.empty() ? std::string(fallback) : std::string(s);
}

std::string utc_date_text(std::int64_t seconds) {
  using namespace std::chrono;
  // Rounds down to the whole day: 86399 is still 1970-01-01 and 86400 is 1970-01-02. A negative
  // reading is raised to 0 first.
  const sys_days day = floor<days>(sys_seconds(std::chrono::seconds(std::max<std::int64_t>(seconds, 0))));
  const year_month_day ymd(day);
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()));
}

Result<std::filesystem::path> resolve_output_path(const std::string& input, std::size_t index, std::uint32_t width,
                                                  std::uint32_t height, imaging::OutputFormat format,
                                                  const PipelineOutputConfig& output, std::int64_t now_seconds) {
  const std::filesystem::path input_path(input);
  std::string stem = text::to_valid_utf8(input_path.stem().native());
  if (stem.empty()) stem = "image";

  // A pad of 0 becomes 1 and a pad of 9 becomes 6.
  const unsigned pad = std::clamp<unsigned>(output.index_pad, 1, 6);
  // The pad is a minimum width: index 4 with a start of 1 and a pad of 3 gives "005", while longer
  // numbers are not cut. The sum is made in 64 bits.
  const std::string index_text = fmt::format("{:0{}}", std::uint64_t{index} + output.index_start, pad);
  // A blank template falls back to "{name}_out". With "{name}_{dims}", an input cat.png at 800 by
  // 600 becomes "cat_800x600".
  std::string name = trim(output.name_template).empty() ? std::string("{name}_out") : output.name_template;
  replace_all(name, "{name}", stem);
  replace_all(name, "{index}", index_text);
  replace_all(name, "{width}", std::to_string(width));
  replace_all(name, "{height}", std::to_string(height));
  replace_all(name, "{dims}", fmt::format("{}x{}", width, height));
  replace_all(name, "{date}", utc_date_text(now_seconds));
  // Cleaned only after the tokens are filled in, so a slash from the template or the stem becomes
  // "_" and cannot add a folder.
  name = sanitize_file_component(name, stem + "_out");

  std::filesystem::path folder = input_path.parent_path();
  // A bare file name has no parent, so the output goes to the current folder.
  if (folder.empty()) folder = ".";
  switch (output.save_mode) {
    case PipelineSaveMode::SameDir: break;
    // Cleaned like a file name, so the subfolder is a single level.
    case PipelineSaveMode::Subfolder: folder /= sanitize_file_component(output.subfolder_name, "velmora-output"); break;
    case PipelineSaveMode::CustomDir: {
      // A missing or blank folder fails here as it does in validate_output_config; otherwise the
      // trimmed text is used.
      const std::string_view dir = output.custom_dir ? trim(*output.custom_dir) : std::string_view();
      if (dir.empty()) return fail("please choose an output folder");
      folder = std::filesystem::path(std::string(dir));
      break;
    }
  }
  const std::string_view ext = extension_of(format);
  std::filesystem::path candidate = folder / fmt::format("{}.{}", name, ext);
  // Keeps the output from overwriting its source: photo.jpg with the template "{name}" and JPEG
  // output goes to photo-out.jpg. Only the input is compared, not other files in the folder.
  if (same_file(resolve_path(input), resolve_path(candidate.string())))
    candidate = folder / fmt::format("{}-out.{}", name, ext);
  return candidate;
}

}  // namespace velmora::pipeline
