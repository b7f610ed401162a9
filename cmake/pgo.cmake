# Profile-guided optimisation trained on the bench. A Release build first builds an
# instrumented engine in a build of its own (pgo-generate/ inside this one), runs its bench,
# and then compiles the engine with that profile: one configure and one build, no extra step.
# The bench is the training run because it is what the engine does: searches of openings,
# middlegames and endgames, with every table and cache in play.
#
# GCC (11 and later) and Clang with its llvm-profdata are set up; any other compiler, a
# cross build (the instrumented engine could not run here), a sanitizer or fuzzing build
# and every build type but Release get the plain build. -DMAVO_PGO=OFF turns it off.
#
# Sets MAVO_PGO_USED and provides mavo_pgo_use(<target>...), which compiles and links the
# targets with the profile when it is used.

option(MAVO_PGO "Profile-guided optimisation of Release builds, trained on the bench" ON)
# Set only in the instrumented build that this file configures.
set(MAVO_PGO_PHASE "" CACHE INTERNAL "GENERATE in the instrumented build")
set(MAVO_PGO_DATA "" CACHE INTERNAL "where the instrumented build writes its profile")

set(MAVO_PGO_USED OFF)
set(mavo_pgo_why "")
if(NOT MAVO_PGO)
  set(mavo_pgo_why "MAVO_PGO is OFF")
elseif(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  set(mavo_pgo_why "only Release builds use it")
elseif(CMAKE_CROSSCOMPILING OR EMSCRIPTEN)
  set(mavo_pgo_why "a cross build cannot run its training here")
elseif(MAVO_SANITIZE OR MAVO_FUZZ)
  set(mavo_pgo_why "not with sanitizers or fuzzing")
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 11)
    set(mavo_pgo_why "GCC before 11 has no -fprofile-prefix-path")
  else()
    set(MAVO_PGO_USED ON)
  endif()
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The profile's format follows the compiler's version: take the tool of the same version.
  string(REGEX MATCH "^[0-9]+" mavo_clang_major "${CMAKE_CXX_COMPILER_VERSION}")
  get_filename_component(mavo_compiler_dir "${CMAKE_CXX_COMPILER}" DIRECTORY)
  find_program(MAVO_LLVM_PROFDATA NAMES llvm-profdata-${mavo_clang_major} llvm-profdata
    HINTS "${mavo_compiler_dir}" "/usr/lib/llvm-${mavo_clang_major}/bin")
  if(MAVO_LLVM_PROFDATA)
    set(MAVO_PGO_USED ON)
  else()
    set(mavo_pgo_why "llvm-profdata is missing")
  endif()
else()
  set(mavo_pgo_why "not set up for ${CMAKE_CXX_COMPILER_ID}")
endif()

if(MAVO_PGO_PHASE STREQUAL "GENERATE")
  set(MAVO_PGO_USED OFF)  # this is the instrumented build
elseif(MAVO_PGO_USED)
  message(STATUS "Profile-guided optimisation: on, trained on the bench (-DMAVO_PGO=OFF turns it off)")
else()
  message(STATUS "Profile-guided optimisation: off (${mavo_pgo_why})")
endif()

# GCC names each profile file after its object file's path; relative to each build's own
# folder, the instrumented build's objects and this build's have the same names.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(mavo_pgo_generate_flags -fprofile-generate=${MAVO_PGO_DATA} -fprofile-prefix-path=${CMAKE_BINARY_DIR})
else()
  set(mavo_pgo_generate_flags -fprofile-generate=${MAVO_PGO_DATA})
endif()

function(mavo_pgo_use)
  if(MAVO_PGO_PHASE STREQUAL "GENERATE")
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE ${mavo_pgo_generate_flags})
      target_link_options(${target} PRIVATE ${mavo_pgo_generate_flags})
    endforeach()
    return()
  endif()
  if(NOT MAVO_PGO_USED)
    return()
  endif()

  set(build_dir ${CMAKE_BINARY_DIR}/pgo-generate)
  set(data_dir ${CMAKE_BINARY_DIR}/pgo-data)
  set(stamp ${CMAKE_BINARY_DIR}/pgo-data.stamp)
  set(configure_args -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMAVO_PGO_PHASE=GENERATE
    -DMAVO_PGO_DATA=${data_dir} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}")
  if(CMAKE_TOOLCHAIN_FILE)
    list(APPEND configure_args -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
  endif()
  # The bench never runs perft: code the training did not reach is compiled as without a
  # profile (-fprofile-partial-training), not for size, so perft keeps its speed.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(train ${build_dir}/mavo${CMAKE_EXECUTABLE_SUFFIX} bench)
    set(merge "")
    set(use_flags -fprofile-use=${data_dir} -fprofile-prefix-path=${CMAKE_BINARY_DIR} -fprofile-partial-training)
  else()
    set(train ${CMAKE_COMMAND} -E env LLVM_PROFILE_FILE=${data_dir}/bench.profraw ${build_dir}/mavo${CMAKE_EXECUTABLE_SUFFIX} bench)
    set(merge COMMAND ${MAVO_LLVM_PROFDATA} merge -output=${data_dir}/bench.profdata ${data_dir}/bench.profraw)
    set(use_flags -fprofile-use=${data_dir}/bench.profdata)
  endif()

  # Any change to the engine's code trains again: an old profile would not fit the new code.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/platform/* ${CMAKE_SOURCE_DIR}/board/* ${CMAKE_SOURCE_DIR}/engine/*
    ${CMAKE_SOURCE_DIR}/eval/* ${CMAKE_SOURCE_DIR}/search/* ${CMAKE_SOURCE_DIR}/protocol/*
    ${CMAKE_SOURCE_DIR}/startup/*)
  # A custom command gets no share of make's job server: the inner build takes its own jobs.
  include(ProcessorCount)
  ProcessorCount(jobs)
  if(jobs EQUAL 0)
    set(jobs 4)
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${build_dir} -G ${CMAKE_GENERATOR} ${configure_args}
    COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
      ${CMAKE_COMMAND} --build ${build_dir} --target mavo --parallel ${jobs}
    # Counts of an earlier run would add to this one's, and may not fit the code any more.
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${data_dir}
    COMMAND ${train}
    ${merge}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/CMakeLists.txt ${CMAKE_SOURCE_DIR}/cmake/pgo.cmake
    COMMENT "Profile-guided optimisation: building the instrumented engine and running its bench"
    VERBATIM)
  add_custom_target(mavo_pgo_profile DEPENDS ${stamp})

  foreach(target IN LISTS ARGN)
    add_dependencies(${target} mavo_pgo_profile)
    target_compile_options(${target} PRIVATE ${use_flags})
    target_link_options(${target} PRIVATE ${use_flags})
    # A new profile compiles the objects again.
    get_target_property(target_sources ${target} SOURCES)
    set_source_files_properties(${target_sources} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS ${stamp})
  endforeach()
endfunction()
