# The browser build's test programs (included by tests/CMakeLists.txt when EMSCRIPTEN).
#
# add_web_test(target) links a GoogleTest program for where it runs and registers it with CTest as
# one test: the programs that never draw text run in node; every other one needs the canvas 2D API
# for its text (the canvas raster driver) and runs in headless Chromium through run_in_chromium.mjs,
# which serves it with the page's font on 127.0.0.1 and passes its output and exit code on.
set(packlead_node_tests test-model test-reference-model test-soak-stream test-soak-fault-lines)
find_program(PACKLEAD_NODE node REQUIRED)
set(packlead_web_modules ${CMAKE_BINARY_DIR}/node_modules)

function(add_web_test target)
  target_link_options(${target} PRIVATE -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
  if(target IN_LIST packlead_node_tests)
    target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0)
    add_test(NAME ${target} COMMAND ${PACKLEAD_NODE} $<TARGET_FILE:${target}>)
    set_tests_properties(${target} PROPERTIES LABELS node)
  else()
    target_link_options(${target} PRIVATE -sENVIRONMENT=web)
    add_test(NAME ${target}
             COMMAND ${PACKLEAD_NODE} ${PROJECT_SOURCE_DIR}/tests/web/run_in_chromium.mjs $<TARGET_FILE:${target}>)
    set_tests_properties(${target} PROPERTIES LABELS chromium ENVIRONMENT "NODE_PATH=${packlead_web_modules}"
                                              TIMEOUT 300)
  endif()
endfunction()

# The page end to end (page_test.mjs): the site served by python3 -m http.server, the user's input
# in headless Chromium. tools/build-web.sh gives it the Linux build's picture to compare with
# (PACKLEAD_LINUX_REFERENCE) and a folder for its screenshots (PACKLEAD_PAGE_SHOTS). It runs alone:
# beside a dozen other Chromium processes starting at once, the page's first window once took more
# than ten seconds, and the waits for what the page shows are meant for one browser at a time.
function(add_page_test)
  add_test(NAME packlead-page COMMAND ${PACKLEAD_NODE} ${PROJECT_SOURCE_DIR}/tests/web/page_test.mjs ${CMAKE_BINARY_DIR}/site)
  set_tests_properties(packlead-page PROPERTIES LABELS chromium ENVIRONMENT "NODE_PATH=${packlead_web_modules}"
                                                TIMEOUT 300 RUN_SERIAL TRUE)
endfunction()
