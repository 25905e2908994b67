# Case-insensitive comparison keys of file names: the full Unicode lower-case mapping. Only the
# headers: src/rename/paths.cpp opens the library on first use.
pkg_check_modules(ICU_UC REQUIRED icu-uc)
target_include_directories(velmora_deps SYSTEM INTERFACE ${ICU_UC_INCLUDE_DIRS})
target_link_libraries(velmora_deps INTERFACE ${CMAKE_DL_LIBS})
