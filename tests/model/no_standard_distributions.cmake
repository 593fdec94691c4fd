# Fails when a file in the model folder names one of the standard library's random distributions:
# their numbers differ from one standard library to another, so the model draws only through
# model/distributions.h.
file(GLOB_RECURSE sources "${MODEL_DIR}/*.h" "${MODEL_DIR}/*.cpp")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "std::[a-z_]*(distribution|generate_canonical)")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${source}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "standard distributions in the model:${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} model files, none names a standard distribution")
