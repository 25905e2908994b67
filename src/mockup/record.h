#pragma once
// Declares the reader kit's field table of a mockup record in one statement.

#include "core/json_read.h"

// Inside namespace velmora::json: VELMORA_RECORD(Type, "struct Type", req(...), opt(...), ...).
#define VELMORA_RECORD(T, NAME, ...)                         \
  template <>                                                \
  struct Record<mockup::T> {                                 \
    using S = mockup::T;                                     \
    static constexpr std::string_view expecting = NAME;      \
    static constexpr auto fields = std::tuple{__VA_ARGS__};  \
  }
