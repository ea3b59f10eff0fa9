# cmake -P script: the library's headers include only what lies below them.
# Each header belongs to a layer, numbered from the bottom; an include may
# point to a lower layer, or to the same layer in the same folder or the
# folder above it (a format's shared helper to format.h).  A
# format's source file includes nothing above the formats.
#
#   SOURCE_DIR  the top of the tree
#
# The layers, bottom up, as path patterns (regular expressions).  A new
# header takes its place here.
set(layers
  "^vecmath/vecmath\\.h$" 0
  "^scenelib/types\\.h$" 1
  "^scenelib/internal/(number_format|atomic_file|threads)\\.h$" 2
  "^scenelib/internal/output\\.h$" 3
  "^scenelib/formats/.*\\.h$" 4
  "^scenelib/internal/shapes\\.h$" 4
  "^scenelib/internal/(writer|module_wide_state)\\.h$" 5
  "^scenelib/internal/checks\\.h$" 6
  "^scenelib/(mesh|scene_writer|module_wide)\\.h$" 7
  "^scenelib/scenelib\\.h$" 8)

function(layer_of path out)
  set(rest ${layers})
  while(rest)
    list(POP_FRONT rest pattern number)
    if(path MATCHES "${pattern}")
      set(${out} ${number} PARENT_SCOPE)
      return()
    endif()
  endwhile()
  message(FATAL_ERROR "${path} has no layer: give it one in tests/scenelib/header_layers.cmake")
endfunction()

set(faults "")
function(check_includes file layer)
  get_filename_component(folder ${file} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^#include \"(scenelib|vecmath)/")
  foreach(line ${lines})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    layer_of(${included} below)
    get_filename_component(included_folder ${included} DIRECTORY)
    if(below GREATER layer OR (below EQUAL layer AND NOT included_folder STREQUAL folder AND
                               NOT folder MATCHES "^${included_folder}/"))
      set(faults "${faults}\n  ${file} (layer ${layer}) includes ${included} (layer ${below})")
    endif()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/scenelib/*.h ${SOURCE_DIR}/vecmath/*.h)
foreach(header ${headers})
  layer_of(${header} layer)
  check_includes(${header} ${layer})
endforeach()

layer_of(scenelib/formats/format.h formats_layer)
file(GLOB_RECURSE format_sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/scenelib/formats/*.cpp)
foreach(source ${format_sources})
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^#include \"(scenelib|vecmath)/")
  foreach(line ${lines})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    layer_of(${included} below)
    if(below GREATER formats_layer OR
       (below EQUAL formats_layer AND NOT included MATCHES "^scenelib/formats/"))
      set(faults "${faults}\n  ${source} includes ${included} (layer ${below})")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "includes that point up or across:${faults}")
endif()
list(LENGTH headers count)
message(STATUS "${count} headers, every include pointing down")
