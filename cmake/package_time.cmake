# Read by cpack before it makes the package (CPACK_PROJECT_CONFIG_FILE): the time every file, folder
# and archive member of the package carries. CPack takes it from SOURCE_DATE_EPOCH, as Debian's
# reproducible builds do; when the one who packages has not set it, it is the time of the source
# tree's last commit, so that every build of one commit gives the same bytes. A tree outside git gets
# the date of the package's changelog entry.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(packlead_epoch "")
  find_program(packlead_git git)
  if(packlead_git)
    execute_process(COMMAND ${packlead_git} -C ${CPACK_PACKLEAD_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE packlead_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    RESULT_VARIABLE packlead_git_status)
    if(NOT packlead_git_status EQUAL 0)
      set(packlead_epoch "")
    endif()
  endif()
  if(NOT packlead_epoch MATCHES "^[0-9]+$")
    set(packlead_epoch ${CPACK_PACKLEAD_CHANGELOG_EPOCH})
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${packlead_epoch})
endif()
