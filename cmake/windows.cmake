# The Windows download, from the cross build (cmake/mingw-w64.cmake):
#   - every program carries a version resource (the project's version, as
#     `quillctl version` prints it) and an application manifest: long paths,
#     the supported Windows versions, UTF-8 as the active code page;
#   - `cpack` in the build tree makes packages/quillmere-VERSION-win64.zip:
#     the three programs, the PowerShell completion module quillctl\, the
#     manuals as text in doc\, this project's licence and those of the
#     libraries linked into the programs in licenses\, and README.txt.
# tests/zip_test.sh unpacks the ZIP and runs it under Wine.
enable_language(RC)

set(quill_version4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE . , quill_version_commas ${quill_version4})
foreach(entry
    "quillctl|Quillmere command-line front end"
    "quillmd|Quillmere notes Markdown parser"
    "quillmere-sim|Simulated Quillmere service")
  string(REPLACE "|" ";" entry ${entry})
  list(GET entry 0 program)
  list(GET entry 1 description)
  set(manifest ${CMAKE_BINARY_DIR}/windows/${program}.manifest)
  configure_file(packaging/windows/program.manifest.in ${manifest} @ONLY)
  configure_file(packaging/windows/program.rc.in ${CMAKE_BINARY_DIR}/windows/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_BINARY_DIR}/windows/${program}.rc)
  # windres does not see the manifest as a dependency of the .rc.
  set_source_files_properties(${CMAKE_BINARY_DIR}/windows/${program}.rc
    TARGET_DIRECTORY ${program} PROPERTIES OBJECT_DEPENDS ${manifest})
endforeach()

install(TARGETS quillctl quillmd quillmere-sim RUNTIME DESTINATION .)
install(FILES completions/quillctl.ps1 RENAME quillctl.psm1 DESTINATION quillctl)

# The manuals as plain ASCII text (no overstriking), readable in any editor.
set(manuals "")
foreach(page quillctl quillmd quillmere-sim)
  set(out ${CMAKE_BINARY_DIR}/windows/${page}.txt)
  add_custom_command(OUTPUT ${out}
    COMMAND sh -c "groff -man -Tascii -P-cbou \"$1\" > \"$2\"" groff
            ${CMAKE_SOURCE_DIR}/doc/${page}.1 ${out}
    DEPENDS doc/${page}.1 VERBATIM)
  list(APPEND manuals ${out})
endforeach()
add_custom_target(quill_manuals ALL DEPENDS ${manuals})
install(FILES ${manuals} DESTINATION doc)

configure_file(packaging/windows/README.txt.in ${CMAKE_BINARY_DIR}/windows/README.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/windows/README.txt DESTINATION .)
install(FILES LICENSE RENAME LICENSE.txt DESTINATION .)
# The programs link RE2, utf8proc and the mingw-w64 runtime (with
# winpthreads) statically, built from the same Debian sources as the
# libraries whose copyright files these are.
foreach(entry "re2|libre2-dev" "utf8proc|libutf8proc-dev" "mingw-w64|mingw-w64-x86-64-dev")
  string(REPLACE "|" ";" entry ${entry})
  list(GET entry 0 name)
  list(GET entry 1 package)
  install(FILES /usr/share/doc/${package}/copyright RENAME ${name}.txt DESTINATION licenses)
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME quillmere-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
include(CPack)
