# cmake -P script: copies SOURCE (gallery.py) to the program PROGRAM, its
# first line naming the interpreter PYTHON, and to the module MODULE.
file(READ ${SOURCE} text)
string(REGEX REPLACE "^#![^\n]*\n" "#!${PYTHON}\n" text "${text}")
get_filename_component(program_dir ${PROGRAM} DIRECTORY)
get_filename_component(program_name ${PROGRAM} NAME)
set(staging ${program_dir}/gallery-staging)
file(WRITE ${staging}/${program_name} "${text}")
file(COPY ${staging}/${program_name} DESTINATION ${program_dir}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                      WORLD_READ WORLD_EXECUTE)
file(REMOVE_RECURSE ${staging})
configure_file(${SOURCE} ${MODULE} COPYONLY)
