# The Debian package of the reader: paivo_<version>_amd64.deb with the reader,
# paivo-cli, the desktop entry, the metainfo, the icons and the manual pages
# (the install rules of app/ and tools/paivo-cli/). Its dependencies are worked
# out from the binaries by dpkg-shlibdeps, plus the data OpenCC reads.
# scripts/package configures a build for it: installed under /usr, keeping the
# reader's data in the per-user folder.

set(PAIVO_PACKAGE_MAINTAINER "Paivo maintainers <maintainers@paivo.invalid>" CACHE STRING
    "Maintainer named in the package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME paivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PAIVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for long plain-text books")
set(CPACK_PACKAGE_DESCRIPTION
    "Paivo shows long plain-text books, chiefly Chinese web novels in TXT files,
one page at a time. It reads GB18030, GBK, UTF-8 and UTF-16, finds the chapter
headings while it loads, and remembers every book opened and where it was left.
The package also holds paivo-cli, the reader's core on the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # paivo_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Showing a book in simplified or traditional script reads OpenCC's configs
# and dictionaries, which no library dependency brings (libopencc1.1 itself
# comes by shlibdeps).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libopencc-data")
# The page is drawn in Noto Serif CJK where it is there; 朗读 speaks through
# speech-dispatcher's espeak-ng module (the library alone comes by shlibdeps).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, speech-dispatcher, speech-dispatcher-espeak-ng")

include(CPack)
