# What `cmake --install` puts where, in two components:
#   quillctl  the programs, their manual pages and shell completions;
#   dev       the notes Markdown and vocabulary libraries with their headers, a
#             CMake package configuration (find_package(quillmere CONFIG) gives
#             quillmere::markdown, quillmere::proto, ...) and quillmere.pc.
# Included last from the top-level CMakeLists, once every target exists.
# Debian keeps architecture-dependent libraries, with the pkg-config and CMake
# files that name them, under lib/<multiarch tuple>, whatever the prefix;
# pkg-config and find_package look there.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS quillctl quillmd quillmere-sim
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT quillctl)

# Manual pages (and the change log, cmake/packaging.cmake) install compressed,
# as Debian wants them and man reads them; gzip -n leaves out the time, so
# every build gives the same bytes.
set(quill_gzipped "")
foreach(file doc/quillctl.1 doc/quillmd.1 doc/quillmere-sim.1 packaging/debian/changelog)
  get_filename_component(name ${file} NAME)
  set(out ${CMAKE_BINARY_DIR}/gz/${name})
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${file} ${out}
    COMMAND gzip -9nf ${out}
    DEPENDS ${file} VERBATIM)
  list(APPEND quill_gzipped ${out}.gz)
endforeach()
add_custom_target(quill_gzipped ALL DEPENDS ${quill_gzipped})
list(FILTER quill_gzipped INCLUDE REGEX "\\.1\\.gz$")
install(FILES ${quill_gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT quillctl)

install(FILES completions/quillctl.bash RENAME quillctl
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT quillctl)
install(FILES completions/quillmd.bash RENAME quillmd
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT quillctl)
# Debian's zsh reads vendor-completions; elsewhere add the folder to $fpath.
install(FILES completions/_quillctl
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT quillctl)
install(FILES completions/quillctl.ps1 RENAME quillctl.psm1
  DESTINATION ${CMAKE_INSTALL_DATADIR}/powershell/Modules/quillctl COMPONENT quillctl)

# The libraries, each dependency after the libraries that need it (the link
# order of quillmere.pc). Headers keep their repository paths under
# include/quillmere, so `#include "core/notes/markdown/markdown.h"` works in
# the repository and against an installed tree alike.
set(quill_libraries
  quill_noteindex quill_markdown quill_notefiles quill_identity quill_notes quill_pairing
  quill_vault quill_vsync quill_xfer quill_clip quill_intro quill_manifest quill_peer quill_proto
  quill_text)
set(quill_includedir ${CMAKE_INSTALL_INCLUDEDIR}/quillmere)
set(quill_pc_libs "")
foreach(lib ${quill_libraries})
  string(REGEX REPLACE "^quill_" "" name ${lib})
  set_target_properties(${lib} PROPERTIES EXPORT_NAME ${name})
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${quill_includedir}>)
  # The public headers use C++23 (std::expected, std::span).
  target_compile_features(${lib} INTERFACE cxx_std_23)
  get_target_property(type ${lib} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    string(APPEND quill_pc_libs " -l${lib}")
  endif()

  get_target_property(dir ${lib} SOURCE_DIR)
  file(RELATIVE_PATH reldir ${CMAKE_SOURCE_DIR} ${dir})
  # A library's public headers are the ones beside its sources; what lies in
  # its internal/ folder is not installed.
  file(GLOB headers ${dir}/*.h)
  list(FILTER headers EXCLUDE REGEX "_test\\.h$")
  install(FILES ${headers} DESTINATION ${quill_includedir}/${reldir} COMPONENT dev)
endforeach()

install(TARGETS ${quill_libraries} EXPORT quillmereTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)

set(quill_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/quillmere)
install(EXPORT quillmereTargets NAMESPACE quillmere::
  DESTINATION ${quill_cmakedir} COMPONENT dev)
configure_package_config_file(cmake/quillmereConfig.cmake.in
  ${CMAKE_BINARY_DIR}/quillmereConfig.cmake INSTALL_DESTINATION ${quill_cmakedir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/quillmereConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/quillmereConfig.cmake
              ${CMAKE_BINARY_DIR}/quillmereConfigVersion.cmake
  DESTINATION ${quill_cmakedir} COMPONENT dev)

# quillmere.pc finds its prefix from its own place, so the tree can be moved.
file(RELATIVE_PATH quill_pc_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" quill_pc_prefix ${quill_pc_prefix})
configure_file(cmake/quillmere.pc.in ${CMAKE_BINARY_DIR}/quillmere.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/quillmere.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
