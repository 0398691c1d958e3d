# Installs the runner as a CMake package: headers under include/runner/<layer>/, the
# layer libraries, and a configuration with which find_package(runner CONFIG) gives
# runner::runner and runner::<layer>, as the build tree's aliases do.
include(CMakePackageConfigHelpers)

set(RUNNER_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/runner
    CACHE STRING "Where the runner's CMake package goes, relative to the install prefix")

get_property(runner_layers GLOBAL PROPERTY RUNNER_LAYER_TARGETS)
install(TARGETS ${runner_layers} runner runner_main
    EXPORT runnerTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT runnerTargets
    NAMESPACE runner::
    DESTINATION ${RUNNER_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/runnerConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/runnerConfig.cmake
    INSTALL_DESTINATION ${RUNNER_INSTALL_CMAKEDIR}
    NO_SET_AND_CHECK_MACRO)
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/runnerConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMinorVersion)
# The CMake modules in cmake/ go beside the configuration, which includes them.
file(GLOB runner_modules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/*.cmake)
install(FILES
        ${CMAKE_CURRENT_BINARY_DIR}/runnerConfig.cmake
        ${CMAKE_CURRENT_BINARY_DIR}/runnerConfigVersion.cmake
        ${runner_modules}
    DESTINATION ${RUNNER_INSTALL_CMAKEDIR})
