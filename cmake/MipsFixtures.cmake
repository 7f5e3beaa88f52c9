# The MIPS assembler and linker that the live-recompiler tests run on their fixture sources.
find_program(VELKOR_MIPS_AS mips-linux-gnu-as)
find_program(VELKOR_MIPS_LD mips-linux-gnu-ld)
if(NOT VELKOR_MIPS_AS OR NOT VELKOR_MIPS_LD)
  message(FATAL_ERROR "mips-linux-gnu-as and mips-linux-gnu-ld are needed by the live-recompiler tests: "
                      "install binutils-mips-linux-gnu (scripts/install-deps) or configure with -DVELKOR_BUILD_TESTS=OFF")
endif()

# Gives a test target the fixture converter (tests/n64velkor/mips_fixture.h) and the tool paths.
function(velkor_use_mips_fixtures target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/n64velkor)
  target_compile_definitions(${target} PRIVATE VELKOR_MIPS_AS="${VELKOR_MIPS_AS}" VELKOR_MIPS_LD="${VELKOR_MIPS_LD}")
endfunction()
