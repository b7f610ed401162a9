# GoogleTest compiled inside this build from a source tree (MAVO_GTEST_SOURCE), for targets
# without a matching prebuilt library, such as the -m32 build on a 64-bit Debian. The
# tests' find_package(GTest) is then answered by these targets.
include(FetchContent)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
FetchContent_Declare(GTest SOURCE_DIR ${MAVO_GTEST_SOURCE} OVERRIDE_FIND_PACKAGE)
# GoogleTest gets its own flags: not the engine's warnings, -fno-exceptions or whole-program
# optimisation.
get_directory_property(mavo_saved_options COMPILE_OPTIONS)
set(mavo_saved_ipo ${CMAKE_INTERPROCEDURAL_OPTIMIZATION})
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)
FetchContent_MakeAvailable(GTest)
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ${mavo_saved_ipo})
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${mavo_saved_options}")
