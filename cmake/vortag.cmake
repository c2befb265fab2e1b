# Each target sees the headers of what it links and nothing else of the
# source tree: every library publishes its headers in an include folder of its
# own in the build tree (links to the sources, under their source paths), so
# "race/ground.h" is found only by a target that links race. An include that
# runs across the layers fails to compile instead of tying them silently.
set(VORTAG_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
file(REMOVE_RECURSE ${VORTAG_INCLUDE_ROOT})

# vortag_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <header>...)
# The headers (relative to the current source folder) become includable as
# "<folder>/<header>": by the target itself, and unless PRIVATE by whoever
# links it.
function(vortag_headers target scope)
  set(root ${VORTAG_INCLUDE_ROOT}/${target}/${scope})
  foreach(header ${ARGN})
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    get_filename_component(folder ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# vortag_folderheaders(<target> <scope>): every header of the current folder.
function(vortag_folderheaders target scope)
  file(GLOB headers RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  vortag_headers(${target} ${scope} ${headers})
endfunction()

# vortag_subfolders(): adds every subfolder of the current folder that has a
# CMakeLists.txt (tests, bench and fuzz keep one per source folder).
function(vortag_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(entry ${entries})
    if(IS_DIRECTORY ${entry} AND EXISTS ${entry}/CMakeLists.txt)
      add_subdirectory(${entry})
    endif()
  endforeach()
endfunction()

# vortag_test(<name> SOURCES <files...> LIBS <libs...>)
# A GoogleTest binary registered with CTest; tests run from the build tree with
# VORTAG_GAMEDIR pointing at the generated sample game folder. The headers of
# the test's own folder are its own.
function(vortag_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vortag_folderheaders(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "VORTAG_BACKEND=headless"
               ENVIRONMENT_MODIFICATION "VORTAG_GAMEDIR=set:${VORTAG_GAMEDIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# vortag_bench(<name> SOURCES <files...> LIBS <libs...>)
function(vortag_bench name)
  if(NOT VORTAG_BENCH OR VORTAG_FUZZ)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# vortag_fuzz(<name> SOURCES <files...> LIBS <libs...>)
# Only with VORTAG_FUZZ=ON and clang; scripts/test runs each for FUZZ_SECONDS.
function(vortag_fuzz name)
  if(NOT VORTAG_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY VORTAG_FUZZ_TARGETS ${name})
endfunction()

set(VORTAG_GAMEDIR ${CMAKE_BINARY_DIR}/game CACHE INTERNAL "generated sample game folder")
