# Compiles one HLSL module to SPIR-V, validates it and writes it as a C++ word array.
# Inputs: GLSLANG, SPIRV_VAL, SOURCE, STAGE, ENTRY, TARGET_ENV, OPTIONS (|-separated), NAME, SPV, HEADER.
string(REPLACE "|" ";" OPTIONS "${OPTIONS}")
execute_process(
  COMMAND ${GLSLANG} -D -V -S ${STAGE} -e ${ENTRY} --target-env ${TARGET_ENV} ${OPTIONS} --quiet ${SOURCE} -o ${SPV}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "glslangValidator failed on ${NAME} (${SOURCE}):\n${output}")
endif()
execute_process(COMMAND ${SPIRV_VAL} --target-env ${TARGET_ENV} ${SPV}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "spirv-val rejected ${NAME}:\n${output}")
endif()
file(READ ${SPV} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR remainder "${length} % 8")
if(length EQUAL 0 OR NOT remainder EQUAL 0)
  message(FATAL_ERROR "${NAME} is not a whole number of words")
endif()
# Little-endian words: the bytes of each 8-digit group are reversed.
string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1u," words "${hex}")
string(REGEX REPLACE "(([^,]*,){8})" "\\1\n    " words "${words}")
file(WRITE ${HEADER} "// Generated from ${SOURCE}; do not edit.\n#pragma once\n#include <cstdint>\n\nalignas(4) inline constexpr uint32_t ${NAME}[] = {\n    ${words}\n};\n")
