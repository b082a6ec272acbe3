# Installs the build into PREFIX and checks the tool folder: exactly FILES
# (comma-separated) in its root, and none of them with a library the dynamic
# loader cannot find once the build folder is out of the picture.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()

string(REPLACE "," ";" expected "${FILES}")
list(REMOVE_ITEM expected "")
list(SORT expected)
file(GLOB installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "tool folder holds [${installed}], expected [${expected}]")
endif()

foreach(name IN LISTS expected)
  execute_process(COMMAND ldd ${PREFIX}/${name} OUTPUT_VARIABLE linked RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR linked MATCHES "not found")
    message(FATAL_ERROR "${name} does not load from the tool folder:\n${linked}")
  endif()
endforeach()
