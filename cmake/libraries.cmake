# With BUILD_SHARED_LIBS=ON, scenelib and vecmath are shared libraries: a
# soname carrying the major version, and an installed libscenelib that finds
# libvecmath beside itself, wherever the prefix is.
set_target_properties(vecmath scenelib PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  INSTALL_RPATH "$ORIGIN")
