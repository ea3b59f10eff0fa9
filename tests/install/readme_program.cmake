# cmake -P script: the program that README.md shows first, compiled against
# this build tree as the README says, warning-free, and run in a folder of
# its own: the one file it leaves there (its scene, and no temporary file)
# must be the text block the README shows after it.
file(READ ${README} readme)

# The body of the first ```LANGUAGE block at or after offset start.
function(fenced_block language start out_text out_end)
  set(fence "```${language}\n")
  string(SUBSTRING "${readme}" ${start} -1 rest)
  string(FIND "${rest}" "${fence}" open)
  if(open EQUAL -1)
    message(FATAL_ERROR "README.md: no ${fence} block")
  endif()
  string(LENGTH "${fence}" fence_length)
  math(EXPR body_start "${open} + ${fence_length}")
  string(SUBSTRING "${rest}" ${body_start} -1 body)
  string(FIND "${body}" "```" close)
  string(SUBSTRING "${body}" 0 ${close} body)
  set(${out_text} "${body}" PARENT_SCOPE)
  math(EXPR end "${start} + ${body_start} + ${close}")
  set(${out_end} ${end} PARENT_SCOPE)
endfunction()

fenced_block(cpp 0 program program_end)
if(NOT program MATCHES "^#include <scenelib/scenelib.h>\n")
  message(FATAL_ERROR "README.md: the first C++ block is not a program that includes <scenelib/scenelib.h>")
endif()
fenced_block(text ${program_end} expected ignored)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/program.cpp "${program}")
separate_arguments(flags UNIX_COMMAND "${CONSUMER_FLAGS}")
execute_process(
  COMMAND ${CXX_COMPILER} -std=c++17 -Wall -Wextra -Wpedantic -Werror ${flags}
          -I${SOURCE_DIR} ${WORK_DIR}/program.cpp ${LIBRARIES} -o ${WORK_DIR}/program
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the README's program does not compile:\n${err}")
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/run)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${LIBRARY_PATH} ${WORK_DIR}/program
  WORKING_DIRECTORY ${WORK_DIR}/run
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "the README's program ended with ${status}:\n${err}")
endif()
file(GLOB written RELATIVE ${WORK_DIR}/run LIST_DIRECTORIES true ${WORK_DIR}/run/* ${WORK_DIR}/run/.*)
list(LENGTH written count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the README's program left ${count} files, not its one scene: ${written}")
endif()
file(READ ${WORK_DIR}/run/${written} scene)
if(NOT scene STREQUAL expected)
  message(FATAL_ERROR "the README's program wrote ${written}:\n${scene}\nthe README shows:\n${expected}")
endif()
