# The Debian package of the Linux build: `cpack -G DEB` in the build folder makes
# packlead_<version>_amd64.deb out of what `cmake --install` installs, under /usr, with the programs
# stripped, the licence in Debian's machine-readable copyright format and a Debian changelog. The
# Windows build has its own installer (app/windows/); the browser build is a site (build-web/site).
if(WIN32 OR EMSCRIPTEN)
  return()
endif()

include(GNUInstallDirs)

set(packlead_maintainer "the Packlead developers <packlead@packlead.org>")
set(packlead_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/packlead)
set(packlead_packaging_dir ${PROJECT_BINARY_DIR}/packaging)

# /usr/share/doc/packlead/copyright: the licence text of LICENSE, from its permission notice on, as
# the copyright format wants it: every line indented by one space and an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE packlead_licence)
string(FIND "${packlead_licence}" "Permission is hereby granted" packlead_notice_start)
if(packlead_notice_start LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the MIT permission notice")
endif()
string(SUBSTRING "${packlead_licence}" ${packlead_notice_start} -1 packlead_notice)
string(STRIP "${packlead_notice}" packlead_notice)
string(REPLACE "\n\n" "\n.\n" packlead_notice "${packlead_notice}")
string(REPLACE "\n" "\n " packlead_notice "${packlead_notice}")
file(CONFIGURE OUTPUT ${packlead_packaging_dir}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Packlead
Upstream-Contact: ${packlead_maintainer}

Files: *
Copyright: 2026 the Packlead developers
License: MIT

License: MIT
 ${packlead_notice}
")

# /usr/share/doc/packlead/changelog.gz: the package's history in Debian's changelog format, compressed
# as Debian has it.
# The version carries no Debian revision (the project makes its own package), so Debian counts it as
# a native package, whose changelog is changelog.gz.
file(CONFIGURE OUTPUT ${packlead_packaging_dir}/changelog CONTENT
"packlead (${PROJECT_VERSION}) unstable; urgency=medium

  * First release: the simulated dog population in the Dog Action and
    Population History views, the headless simulator packlead-sim, the
    desktop entry, AppStream metainfo, icons and manual pages.

 -- ${packlead_maintainer}  Fri, 25 Dec 2026 00:00:00 +0000
")
add_debian_gzip(${packlead_packaging_dir}/changelog.gz ${packlead_packaging_dir}/changelog
                "Compressing the Debian changelog")
add_custom_target(packlead_changelog ALL DEPENDS ${packlead_packaging_dir}/changelog.gz)
install(FILES ${packlead_packaging_dir}/copyright ${packlead_packaging_dir}/changelog.gz DESTINATION ${packlead_doc_dir})

# Every folder the install makes is rwxr-xr-x, whatever the umask of the one who builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME packlead)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Packlead developers")
set(CPACK_PACKAGE_CONTACT ${packlead_maintainer})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulated population of dogs that meet, fight and raise litters")
set(CPACK_PACKAGE_DESCRIPTION
"Packlead simulates a population of dogs that meet at random, one encounter
at a time. Two dogs greet, one proposes itself as the other's boss, and the
other accepts, strokes it or fights it, sometimes to the death. Dogs age and
die, and pack leaders without a boss of their own become fertile and have
litters.

The desktop program packlead shows the run live in two views: the Dog Action
view, with every dog, its boss and the current encounter, and the Population
History view, with the size of the population over the whole run and the
reason for each change. The headless simulator packlead-sim runs the same
model without a display and reports on the runs.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME packlead)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${packlead_maintainer})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps; the font is the one the views are drawn with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The same commit gives the same package, byte for byte, wherever, whenever and by whomever it is
# built: the programs carry no folder or time of the build (cmake/hardening.cmake), cpack dates every
# entry of the archive by SOURCE_DATE_EPOCH (cmake/package_time.cmake, which sets it when it is not
# set), and the archive's members get the same mode under any umask (cmake/package_member_modes.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_time.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_member_modes.cmake)
set(CPACK_PACKLEAD_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# Fri, 25 Dec 2026 00:00:00 +0000, the date of the changelog entry above.
set(CPACK_PACKLEAD_CHANGELOG_EPOCH 1798156800)

include(CPack)
