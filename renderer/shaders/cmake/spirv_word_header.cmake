# qeld_write_spirv_header(SPV NAME HEADER SOURCE): writes the module SPV as the C++ word array NAME
# in HEADER; fails when the module is not a whole number of words.
function(qeld_write_spirv_header spv name header source)
  file(READ ${spv} hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR remainder "${length} % 8")
  if(length EQUAL 0 OR NOT remainder EQUAL 0)
    message(FATAL_ERROR "${name} is not a whole number of words")
  endif()
  # Little-endian words: the bytes of each 8-digit group are reversed.
  string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1u," words "${hex}")
  string(REGEX REPLACE "(([^,]*,){8})" "\\1\n    " words "${words}")
  file(WRITE ${header} "// Generated from ${source}; do not edit.\n#pragma once\n#include <cstdint>\n\nalignas(4) inline constexpr uint32_t ${name}[] = {\n    ${words}\n};\n")
endfunction()
