# velmora_embed(<target> <name> <file>): compiles <file> into <target> and declares
#   std::string_view velmora::embedded::<name>();
# in "embedded/<name>.h". The bytes are pulled in by the assembler (.incbin), so large files cost
# nothing at configure time; the object is rebuilt whenever the file changes.
function(velmora_embed target name file)
  get_filename_component(abs "${file}" ABSOLUTE)
  set(dir "${CMAKE_BINARY_DIR}/generated/embedded")
  file(MAKE_DIRECTORY "${dir}")
  set(header "${dir}/${name}.h")
  set(source "${dir}/${name}.cpp")
  file(CONFIGURE OUTPUT "${header}" CONTENT
"#pragma once
#include <string_view>
namespace velmora::embedded {
std::string_view ${name}();
}
")
  file(CONFIGURE OUTPUT "${source}" CONTENT
"#include \"embedded/${name}.h\"
__asm__(\".section .rodata\\n\"
        \".balign 16\\n\"
        \"velmora_embedded_${name}_begin:\\n\"
        \".incbin \\\"${abs}\\\"\\n\"
        \"velmora_embedded_${name}_end:\\n\"
        \".byte 0\\n\"
        \".previous\\n\");
extern \"C\" const char velmora_embedded_${name}_begin[];
extern \"C\" const char velmora_embedded_${name}_end[];
namespace velmora::embedded {
std::string_view ${name}() {
  return {velmora_embedded_${name}_begin,
          static_cast<std::size_t>(velmora_embedded_${name}_end - velmora_embedded_${name}_begin)};
}
}
")
  set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${abs}")
  target_sources(${target} PRIVATE "${source}")
  target_include_directories(${target} PUBLIC "${CMAKE_BINARY_DIR}/generated")
endfunction()
