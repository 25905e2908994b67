# Case-insensitive comparison keys of file names: the full Unicode lower-case mapping.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(velmora_deps INTERFACE PkgConfig::ICU_UC)
