# Debian packages, one per install component (cmake/install.cmake):
#   quillctl          the programs, manual pages and shell completions; its
#                     dependencies are the shared libraries the programs load,
#                     as dpkg-shlibdeps finds them (libre2, libutf8proc, libgumbo, libc,
#                     libstdc++, libgcc);
#   libquillmere-dev  the static libraries, headers, CMake package and
#                     quillmere.pc; needs the RE2, utf8proc and gumbo -dev
#                     packages that consumers compile and link against.
# Both carry what a Debian archive asks for and lintian checks: a maintainer
# with an address, section and priority, the machine-readable copyright file
# and the compressed change log of packaging/debian/, compressed manual pages,
# stripped programs.
# Build them from a build tree with: cpack -G DEB (scripts/test does, runs
# lintian on them, and installs and removes them to show they work).
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Quillmere")
# The maintainer: a placeholder address (.invalid never resolves) until the
# project has one of its own.
set(CPACK_PACKAGE_CONTACT "Quillmere developers <packages@quillmere.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Both packages come from the one source that packaging/debian/changelog
# records; a release adds its entry there.
set(CPACK_DEBIAN_PACKAGE_SOURCE quillmere)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
file(STRINGS packaging/debian/changelog quill_changelog_top LIMIT_COUNT 1)
string(FIND "${quill_changelog_top}" "quillmere (${PROJECT_VERSION}) " at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "packaging/debian/changelog does not begin with the entry of "
    "version ${PROJECT_VERSION} (dch -v ${PROJECT_VERSION} -c packaging/debian/changelog)")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# Debug information stays in the build tree, as Debian's packages leave it out.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL quillctl dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_QUILLCTL_PACKAGE_NAME quillctl)
set(CPACK_DEBIAN_QUILLCTL_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_QUILLCTL_DESCRIPTION
  "command-line front end of the Quillmere service
quillctl shows the status and the paired devices of the Quillmere service,
sends clipboard text and files to a device, lists received items and
transfers, reads settings and runs a health check, for people or, with
--json, for scripts. Also quillmd, the notes Markdown parser from a shell,
and quillmere-sim, a simulated service for trying quillctl out.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libquillmere-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libre2-dev, libutf8proc-dev, libgumbo-dev, pkg-config")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "Quillmere core libraries: notes Markdown parser and vocabulary
Static libraries and headers of the Quillmere core: the Markdown parser for
notes and the core vocabulary (identifier formats, patterns, encodings).
Found with find_package(quillmere CONFIG) or pkg-config quillmere.")

# Each package's licence and history, where Debian keeps them; cmake --install
# puts them in the same places.
foreach(component quillctl dev)
  string(TOUPPER ${component} c)
  install(FILES packaging/debian/copyright ${CMAKE_BINARY_DIR}/gz/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${c}_PACKAGE_NAME}
    COMPONENT ${component})
endforeach()

# What lintian is told to expect of quillctl (why, in the file).
install(FILES packaging/debian/quillctl.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quillctl COMPONENT quillctl)

include(CPack)
