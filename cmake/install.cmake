# cmake --install puts the public headers, the two libraries (static, or
# shared with BUILD_SHARED_LIBS=ON), a CMake package and a pkg-config file in
# the prefix, so that a consumer writes
#   find_package(scenelib REQUIRED)
#   target_link_libraries(app PRIVATE scenelib::scenelib)
# or compiles with `pkg-config --cflags --libs scenelib`.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The public headers are those directly in scenelib/; every header in a
# folder below it (internal/, formats/) is the library's own and stays out.
file(GLOB scenelib_public_headers ${PROJECT_SOURCE_DIR}/scenelib/*.h)
install(FILES ${scenelib_public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/scenelib)
install(FILES ${PROJECT_SOURCE_DIR}/vecmath/vecmath.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vecmath)
install(TARGETS vecmath scenelib EXPORT scenelibTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT scenelibTargets NAMESPACE scenelib::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/scenelib)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/scenelibConfig.cmake.in
  ${PROJECT_BINARY_DIR}/scenelibConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/scenelib)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/scenelibConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/scenelibConfig.cmake
              ${PROJECT_BINARY_DIR}/scenelibConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/scenelib)

# The pkg-config file names its directories relative to where it lies, so
# that it holds for whatever prefix `cmake --install --prefix` is given
# (absolute directories, when configured so, are taken as they are).
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  string(REGEX REPLACE "[^/]+" ".." pc_prefix "${pkgconfig_dir}")
  set(pc_prefix "\${pcfiledir}/${pc_prefix}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(pc_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/scenelib.pc.in ${PROJECT_BINARY_DIR}/scenelib.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/scenelib.pc DESTINATION ${pkgconfig_dir})

# scenelib-gallery, with the scenedemo and the polyray stand-in it draws
# the showcase with, in libexec/scenelib where the gallery's installed
# settings (share/scenelib/scenelib-gallery.json) look for them.
if(TARGET scenelib_gallery)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/tools/scenelib-gallery DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/tools/scenelib-gallery-installed.json
          DESTINATION ${CMAKE_INSTALL_DATADIR}/scenelib RENAME scenelib-gallery.json)
  install(TARGETS scenedemo polyray RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/scenelib)
  if(BUILD_SHARED_LIBS)
    # Their libraries, from where they lie.
    file(RELATIVE_PATH gallery_libraries /prefix/${CMAKE_INSTALL_LIBEXECDIR}/scenelib
         /prefix/${CMAKE_INSTALL_LIBDIR})
    set_target_properties(scenedemo polyray PROPERTIES INSTALL_RPATH "\$ORIGIN/${gallery_libraries}")
  endif()
endif()
