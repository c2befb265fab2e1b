# vortag_test(<name> SOURCES <files...> LIBS <libs...>)
# A GoogleTest binary registered with CTest; tests run from the build tree with
# VORTAG_GAMEDIR pointing at the generated sample game folder.
function(vortag_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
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
