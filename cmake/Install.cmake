# What `cmake --install build --prefix P` installs beside the Python module
# (python/CMakeLists.txt puts it into P/lib/pythonX.Y/...):
#   P/bin/vantrel, P/bin/maxsat-portfolio and the engine it runs beside
#     itself, P/bin/vantrel-maxsat;
#   P/lib/libvantrel.a and P/lib/libvantrel_core.a (the library and the
#     parts it is made of), P/include/vantrel/vantrel.h;
#   P/lib/cmake/vantrel/: find_package(vantrel) gives vantrel::vantrel and
#     finds what the library needs (zlib, MiniSat, CaDiCaL);
#   P/lib/pkgconfig/vantrel.pc: the same for pkg-config.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS vantrel maxsat-portfolio vantrel-maxsat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS libvantrel vantrel_core EXPORT vantrelTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/vantrel/vantrel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vantrel)

set(VANTREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vantrel)
install(EXPORT vantrelTargets NAMESPACE vantrel:: DESTINATION ${VANTREL_CMAKE_DIR})
# The folders where this build found MiniSat and CaDiCaL, where the package
# file looks first.
get_filename_component(VANTREL_MINISAT_DIR ${MINISAT_LIBRARY} DIRECTORY)
get_filename_component(VANTREL_CADICAL_DIR ${CADICAL_LIBRARY} DIRECTORY)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/vantrelConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/vantrelConfig.cmake INSTALL_DESTINATION ${VANTREL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/vantrelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/vantrelConfig.cmake ${CMAKE_BINARY_DIR}/cmake/vantrelConfigVersion.cmake
  DESTINATION ${VANTREL_CMAKE_DIR})

# pkg-config: the static libraries, then those they need, as this build
# linked them.
set(VANTREL_PC_DEPENDENCIES "${CADICAL_LIBRARY} ${MINISAT_LIBRARY} ${ZLIB_LIBRARIES}")
# The prefix from the file's folder, so that the installed tree can move.
file(RELATIVE_PATH VANTREL_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_SOURCE_DIR}/cmake/vantrel.pc.in ${CMAKE_BINARY_DIR}/cmake/vantrel.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cmake/vantrel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
