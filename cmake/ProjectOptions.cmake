# Shared compiler settings and helpers for every target of the project.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)

find_program(VELKOR_CCACHE ccache)
if(VELKOR_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${VELKOR_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VELKOR_CCACHE})
endif()

add_compile_options(-Wall -Wextra)
# Game functions are marked gnu::noipa, which clang does not know; GCC builds still report
# unknown attributes.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wno-unknown-attributes)
endif()

if(VELKOR_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VELKOR_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VELKOR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown VELKOR_SANITIZE value '${VELKOR_SANITIZE}'")
endif()

# Code that touches RDRAM the way recompiled code does: byte-lane aliasing, wrapping
# integer arithmetic and exact float results. Never fast-math.
function(velkor_game_code_flags target)
  target_compile_options(${target} PRIVATE -fno-strict-aliasing -fwrapv -ffp-contract=off)
endfunction()

# velkor_add_gtest(NAME SOURCES... [LIBS libs...] [PROPERTIES ctest properties...])
# Builds a GoogleTest executable and registers each test as its own ctest test, so
# each runs in a process of its own. Its main runs headless: SDL_VIDEODRIVER=offscreen,
# SDL_AUDIODRIVER=dummy and VELKOR_NO_MESSAGE_BOX=1 unless already set.
function(velkor_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS}
    ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(ARG_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# velkor_add_fuzzer(NAME ENTRY function SOURCES... [LIBS libs...]): a libFuzzer target (with
# VELKOR_BUILD_FUZZERS) whose inputs go to the fuzz entry `function`.
function(velkor_add_fuzzer name)
  if(NOT VELKOR_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "ENTRY" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_main.cpp)
  target_compile_definitions(${name} PRIVATE VELKOR_FUZZ_ENTRY=${ARG_ENTRY})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
endfunction()

# Coverage for the libFuzzer targets in the libraries they read with.
function(velkor_fuzz_coverage target)
  if(VELKOR_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# Environment for ctest tests that run programs directly (set_tests_properties ENVIRONMENT).
set(VELKOR_TEST_ENV SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VELKOR_NO_MESSAGE_BOX=1)

# velkor_add_benchmark(NAME SOURCES... [LIBS libs...]): a Google Benchmark program, not a test.
function(velkor_add_benchmark name)
  if(NOT VELKOR_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
  # benchmark_ratio.h: figures against a baseline of the same run.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
endfunction()
