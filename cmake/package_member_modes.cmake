# Run by cpack once it has made the package (CPACK_POST_BUILD_SCRIPTS). CPack writes the package's
# three ar members (debian-binary, control.tar.gz, data.tar.gz) with the modes its temporary files
# got from the umask of the one who packages, so the same tree gave other bytes under another
# umask. This sets every member's mode to 100644, as dpkg-deb writes it. An ar member's header is 60
# bytes of text after the 8-byte magic "!<arch>\n": the name in 16 bytes, the time in 12, the owner
# and group in 6 each, the mode in octal in 8 (at 40) and the size in 10 (at 48); the member's data
# follows, padded to an even length.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} package_size)
  set(offset 8)
  while(offset LESS package_size)
    file(READ ${package} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$" OR NOT mode MATCHES "^[0-7]+ *$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    if(NOT mode STREQUAL "100644  ")
      math(EXPR mode_offset "${offset} + 40")
      execute_process(COMMAND sh -c "printf '100644  ' | dd of=\"$0\" bs=1 seek=\"$1\" conv=notrunc status=none"
                              ${package} ${mode_offset}
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${package}: cannot write the mode of the ar member at byte ${offset}")
      endif()
    endif()
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
