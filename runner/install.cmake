# Installs the runner as a CMake package: the public header and the headers it
# includes (public_headers.cmake) under include/, the layer libraries, and a
# configuration with which find_package(runner CONFIG) gives runner::runner,
# runner::main and runner::<layer>, as the build tree's aliases do.
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/public_headers.cmake)

set(RUNNER_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/runner
    CACHE STRING "Where the runner's CMake package goes, relative to the install prefix")

get_property(runner_layers GLOBAL PROPERTY RUNNER_LAYER_TARGETS)
install(TARGETS ${runner_layers} runner runner_main
    EXPORT runnerTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(header IN LISTS RUNNER_PUBLIC_HEADERS)
    cmake_path(GET header PARENT_PATH header_dir)
    install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${header_dir})
endforeach()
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
