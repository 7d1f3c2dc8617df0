# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it.
#
# The filter finds its partners in its own directory, never on a search path: wxr-host starts
# the wxr beside it, wxr runs the wxr-display beside it, and wxr-display loads
# wxr-screen-fltk.so from beside it. That directory is the one of the program file itself
# (the kernel's /proc/self/exe, with every link resolved), so all of them live together in
# PREFIX/lib/wxr and PREFIX/bin holds relative links to the ones people run.
include(GNUInstallDirs)
# Installing and packaging take what the build made and build nothing themselves (CPack would
# otherwise build the whole tree, tests included, first; the install tests run while it is in
# use): build the programs and the man pages first (scripts/build.sh --programs man_pages).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(WXR_INSTALL_PROGRAM_DIR "lib/wxr" CACHE STRING
    "Where the programs and the screen module are installed, relative to the prefix")
set(WXR_INSTALL_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/wxr")
set(WXR_INSTALL_SAMPLE_DIR "${CMAKE_INSTALL_DATAROOTDIR}/wxr/sample")
# The programs a person or a script runs, linked from bin; wxr-display is run only by wxr.
set(WXR_LINKED_PROGRAMS wxr wxr-host wxr-dump wxr-t1asm wxr-pfmgen)

install(TARGETS wxr wxr-display wxr-host wxr-dump wxr-t1asm wxr-pfmgen
        RUNTIME DESTINATION ${WXR_INSTALL_PROGRAM_DIR})
install(TARGETS wxr-screen-fltk LIBRARY DESTINATION ${WXR_INSTALL_PROGRAM_DIR})

# Relative links (../lib/wxr/wxr), so that the tree works wherever it is unpacked: under
# DESTDIR, in a package's staging area, at another prefix given to `cmake --install --prefix`.
file(RELATIVE_PATH WXR_BIN_TO_PROGRAMS
     ${CMAKE_BINARY_DIR}/prefix/${CMAKE_INSTALL_BINDIR} ${CMAKE_BINARY_DIR}/prefix/${WXR_INSTALL_PROGRAM_DIR})
foreach(program ${WXR_LINKED_PROGRAMS})
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    message(STATUS \"Installing: \${link} -> ${WXR_BIN_TO_PROGRAMS}/${program}\")
    file(CREATE_LINK \"${WXR_BIN_TO_PROGRAMS}/${program}\" \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
  ")
endforeach()

# Man pages, made from each program's --help by help2man at build time, with the sections
# --help does not hold (description, environment, files, see also) from docs/man/NAME.h2m.
find_program(WXR_HELP2MAN help2man)
set(WXR_MAN_PAGES
    "wxr|the Type 1 font import filter"
    "wxr-host|stand-in host: import Type 1 fonts through the WXR filter"
    "wxr-dump|show a WXR exchange file as a listing, JSON, a summary or an SVG sheet"
    "wxr-t1asm|assemble a Type 1 font from source text, or disassemble one")
if(WXR_HELP2MAN)
  set(man_files)
  foreach(entry ${WXR_MAN_PAGES})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 program)
    list(GET parts 1 summary)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    set(include ${CMAKE_SOURCE_DIR}/docs/man/${program}.h2m)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${WXR_HELP2MAN} --no-info --no-discard-stderr --section=1 "--source=WXR ${PROJECT_VERSION}"
              --version-string=${PROJECT_VERSION} --name=${summary}
              --include=${include} --output=${page} $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${page}
      DEPENDS ${program} ${include}
      COMMENT "Making the man page ${program}(1)"
      VERBATIM)
    list(APPEND man_files ${page}.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_files})
  install(FILES ${man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no man pages (bash scripts/deps.sh installs it)")
endif()

install(FILES README.md docs/exchange-format.md docs/performance.md docs/ufo.md DESTINATION ${WXR_INSTALL_DOC_DIR})
# The bundled sample font with its metrics files, to try an installed filter on.
install(FILES ${CMAKE_BINARY_DIR}/sample/WxrSample.pfb ${CMAKE_BINARY_DIR}/sample/WxrSample.afm
              ${CMAKE_BINARY_DIR}/sample/WxrSample.pfm ${CMAKE_BINARY_DIR}/sample/WxrSample.inf
        DESTINATION ${WXR_INSTALL_SAMPLE_DIR})

# The Debian package: cpack -G DEB in the build directory.
set(CPACK_PACKAGE_NAME wxr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Type 1 font import filter for the font editor")
set(CPACK_PACKAGE_DESCRIPTION
    "WXR reads PostScript Type 1 fonts (PFB or PFA) with their AFM, PFM and INF metrics and
writes their outlines, hints, composites and kerning into the font editor's exchange file.
It holds the filter (wxr), a stand-in host for people and scripts (wxr-host), a viewer of
exchange files (wxr-dump) and the project's Type 1 assembler (wxr-t1asm).")
set(CPACK_PACKAGE_CONTACT "WXR developers <wxr@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries of wxr-display and the screen module (FLTK, X11) from dpkg-shlibdeps; the
# windows draw their texts with DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_GENERATOR DEB)
include(CPack)
