// fmt's compiled part, built into the runner in place of libfmt.so: that library would load
// libstdc++.so, which the runner links in (see CMakeLists.txt). The rest of the system links
// libfmt.so as before; both are built from the same installed fmt headers.
#include <fmt/format-inl.h>

FMT_BEGIN_NAMESPACE
namespace detail {
// Declared for the library to provide (extern templates in fmt/format.h).
template FMT_API auto thousands_sep_impl<char>(locale_ref) -> thousands_sep_result<char>;
template FMT_API auto decimal_point_impl(locale_ref) -> char;
}  // namespace detail
FMT_END_NAMESPACE
