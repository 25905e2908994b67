#pragma once
// The warning record of the re-encoding tools: {code, detail}, the detail's key left out when
// there is none. Each tool declares its own code enumeration and record type on this shape.

#include <optional>
#include <string>

#include "core/json_typescript.h"
#include "core/json_write.h"

namespace velmora::imaging {

template <class Code>
struct ToolWarning {
  Code code{};
  std::optional<std::string> detail;
};

}  // namespace velmora::imaging

template <class Code>
struct velmora::json::Write<velmora::imaging::ToolWarning<Code>> {
  static OJson write(const velmora::imaging::ToolWarning<Code>& w) {
    OJson out;
    out["code"] = std::string(name_of(w.code));
    if (w.detail) out["detail"] = *w.detail;
    return out;
  }
};

namespace velmora::json {
// The type of a {code, detail} warning, for this record and the tools' own warning records.
template <class Code>
struct WarningTypeScript {
  static constexpr bool is_union = false;
  static std::string type(int indent) {
    return ts::object(
        {{"code", false, TypeScript<Code, Direction::Write>::type(indent + 1)}, {"detail", true, "string"}}, indent);
  }
};
template <class Code>
struct TypeScript<imaging::ToolWarning<Code>, Direction::Write> : WarningTypeScript<Code> {};
}  // namespace velmora::json
