# cmake -P script: the ways a user's build takes the library in, each
# building tests/install/consumer.cpp and running it.
#
#   MODE=installed   install the build tree BUILD_DIR (static libraries, or
#                    shared ones when SHARED is on) into a scratch prefix,
#                    then build the program with find_package(scenelib) and
#                    with `pkg-config --cflags --libs scenelib`
#   MODE=shared      the same for a library-only build of SCENELIB_SOURCE_DIR
#                    with BUILD_SHARED_LIBS=ON
#   MODE=subproject  a parent project that takes SCENELIB_SOURCE_DIR in with
#                    add_subdirectory (tests/install/subproject)
#
# The library-only builds must configure without looking for giflib,
# GoogleTest or Google Benchmark.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(expected "object { polygon 3, <0, 0, 0>,  <1, 0, 0>,  <0, 1, 0.5> }\n")

function(run_step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "step failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

# The CMake consumers find a shared library through the run path CMake
# gives them; the pkg-config one is run as a user would, with
# LD_LIBRARY_PATH naming the prefix.
function(expect_consumer_output)
  run_step(${CMAKE_COMMAND} -E env ${ARGN})
  if(NOT step_output STREQUAL expected)
    message(FATAL_ERROR "${ARGN} wrote:\n${step_output}\nexpected:\n${expected}")
  endif()
endfunction()

function(expect_no_test_dependencies build)
  file(STRINGS ${build}/CMakeCache.txt found REGEX "^(GIF|GTEST|GTest|GMOCK|benchmark)[_A-Za-z]*:")
  if(found)
    message(FATAL_ERROR "the library alone looked for a test or program dependency: ${found}")
  endif()
endfunction()

set(configure_options -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DSCENELIB_WERROR=ON)

if(MODE STREQUAL "subproject")
  run_step(${CMAKE_COMMAND} -S ${SOURCE_DIR}/subproject -B ${WORK_DIR}/build ${configure_options}
    -DSCENELIB_SOURCE_DIR=${SCENELIB_SOURCE_DIR})
  expect_no_test_dependencies(${WORK_DIR}/build)
  run_step(${CMAKE_COMMAND} --build ${WORK_DIR}/build -j 8)
  expect_consumer_output(${WORK_DIR}/build/consumer)
  return()
endif()

if(MODE STREQUAL "shared")
  set(BUILD_DIR ${WORK_DIR}/library)
  run_step(${CMAKE_COMMAND} -S ${SCENELIB_SOURCE_DIR} -B ${BUILD_DIR} ${configure_options}
    -DBUILD_SHARED_LIBS=ON -DSCENELIB_PROGRAMS=OFF -DSCENELIB_TESTS=OFF)
  expect_no_test_dependencies(${BUILD_DIR})
  run_step(${CMAKE_COMMAND} --build ${BUILD_DIR} -j 8)
  set(SHARED ON)
endif()
if(SHARED)
  set(libraries lib/libscenelib.so.0 lib/libvecmath.so.0)
else()
  set(libraries lib/libscenelib.a lib/libvecmath.a)
endif()

run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed include/scenelib/scenelib.h include/vecmath/vecmath.h ${libraries}
                  lib/cmake/scenelib/scenelibConfig.cmake lib/pkgconfig/scenelib.pc)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

# Only the public headers, each complete in itself: a program that includes
# any one of them alone compiles against the installed headers.
file(GLOB_RECURSE installed_headers RELATIVE ${prefix}/include ${prefix}/include/*)
list(SORT installed_headers)
set(public_headers scenelib/mesh.h scenelib/module_wide.h scenelib/scene_writer.h
                   scenelib/scenelib.h scenelib/types.h vecmath/vecmath.h)
if(NOT installed_headers STREQUAL public_headers)
  message(FATAL_ERROR "installed headers: ${installed_headers}\nthe public ones: ${public_headers}")
endif()
foreach(header ${installed_headers})
  file(WRITE ${WORK_DIR}/one_header.cpp "#include <${header}>\nint main() { return 0; }\n")
  run_step(${CXX_COMPILER} -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only
           -I${prefix}/include ${WORK_DIR}/one_header.cpp)
endforeach()

run_step(${CMAKE_COMMAND} -S ${SOURCE_DIR}/find_package -B ${WORK_DIR}/find_package
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  "-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_FLAGS}")
run_step(${CMAKE_COMMAND} --build ${WORK_DIR}/find_package)
expect_consumer_output(${WORK_DIR}/find_package/consumer)

# The compile line a user without CMake types.
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "the install test needs pkg-config (Debian package pkg-config)")
endif()
run_step(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig sh -c
  "${CXX_COMPILER} ${CONSUMER_FLAGS} -o '${WORK_DIR}/consumer-pc' '${SOURCE_DIR}/consumer.cpp' $(${PKG_CONFIG} --cflags --libs scenelib)")
expect_consumer_output(LD_LIBRARY_PATH=${prefix}/lib ${WORK_DIR}/consumer-pc)
