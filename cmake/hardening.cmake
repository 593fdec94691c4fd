# Hardened and reproducible Linux builds, with the flags Debian's own packages get from
# `dpkg-buildflags` (with DEB_BUILD_MAINT_OPTIONS=hardening=+all, which adds immediate binding):
#   -fstack-protector-strong            a canary in every function with arrays or addressed locals
#   -D_FORTIFY_SOURCE=2                 the checked variants of memcpy, snprintf, read, ... where the
#                                       compiler knows the buffer's size; it needs optimisation, so only
#                                       the optimising build types (Release, RelWithDebInfo - the default -
#                                       and MinSizeRel) get it
#   -Wformat -Werror=format-security    a printf-style call whose format is not a literal is an error
#   -Wdate-time                         __DATE__ and __TIME__ would make the bytes depend on the build time
#   -fPIE, -pie                         position-independent programs, which ASLR can place anywhere
#   -Wl,-z,relro -Wl,-z,now             every symbol bound at start-up and the relocated data read-only
# and, for builds that give the same bytes in any folder, the source and build folders replaced in
# debugging information, __FILE__ and the like by "." and "build". The linker's build-id, which
# strip keeps, hashes the unstripped program, so a folder name in the debugging information would
# change the stripped, packaged program too. gdb started in the source folder finds the sources
# (elsewhere: `directory SOURCE_FOLDER`).
#
# The Windows cross build gets none of this: its linker makes the programs relocatable (ASLR with
# high-entropy addresses) and non-executable-data (DEP) by default, which tests/app/windows/ checks.
#
# PACKLEAD_FORTIFIED is 1 where the programs are built with _FORTIFY_SOURCE and 0 where not (a
# generator expression: it depends on the build type); the package test reads it.
set(PACKLEAD_FORTIFIED 0)
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time -fPIE)
# Every library is static and linked into a program, so position-independent executable code is
# enough; a shared library's -fPIC would keep the compiler from inlining across exported functions.
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie> -Wl,-z,relro -Wl,-z,now)

# AddressSanitizer does not work with _FORTIFY_SOURCE: the checked variants bypass its interceptors,
# so it can miss errors or report false ones. The sanitizer build, which is never shipped, leaves it
# out. Some compilers define _FORTIFY_SOURCE themselves; -U first keeps the level at Debian's 2
# without a redefinition warning.
if(NOT PACKLEAD_SANITIZE)
  set(packlead_optimising $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_options($<${packlead_optimising}:-U_FORTIFY_SOURCE> $<${packlead_optimising}:-D_FORTIFY_SOURCE=2>)
  set(PACKLEAD_FORTIFIED $<IF:${packlead_optimising},1,0>)
endif()

# The source folder first, the build folder last: the compiler tries the last mapping first, so a
# build folder inside the source folder becomes "build" too, not "./" and its own name.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
