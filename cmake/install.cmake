# cmake --install puts the public headers, the two static libraries and a
# CMake package in the prefix, so that a consumer writes
#   find_package(scenelib REQUIRED)
#   target_link_libraries(app PRIVATE scenelib::scenelib)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/scenelib/scenelib.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/scenelib)
install(FILES ${PROJECT_SOURCE_DIR}/vecmath/vecmath.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vecmath)
install(TARGETS vecmath scenelib EXPORT scenelibTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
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
