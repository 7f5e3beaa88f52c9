# Compiles one raster module to SPIR-V and writes it as a C++ word array. Specialiser modules
# (SPECIALIZE set) have their loops unrolled and must load and specialise; pixel modules with
# DUAL_SOURCE set get their second output redecorated. Every module is validated.
# Inputs: GLSLANG, SPIRV_OPT, SPIRV_VAL, SPECIALIZE, DUAL_SOURCE, SOURCE, INCLUDE, STAGE, ENTRY,
# OPTIONS (|-separated), NAME, SPV, HEADER.
string(REPLACE "|" ";" OPTIONS "${OPTIONS}")
execute_process(
  COMMAND ${GLSLANG} -D -V -S ${STAGE} -e ${ENTRY} --target-env vulkan1.0 -I${INCLUDE} ${OPTIONS} --quiet ${SOURCE}
          -o ${SPV}.compiled
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "WARNING")
  message(FATAL_ERROR "glslangValidator failed on ${NAME} (${SOURCE}):\n${output}")
endif()
if(SPECIALIZE)
  execute_process(COMMAND ${SPIRV_OPT} --loop-unroll ${SPV}.compiled -o ${SPV}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "spirv-opt failed on ${NAME}:\n${output}")
  endif()
else()
  file(COPY_FILE ${SPV}.compiled ${SPV})
endif()
if(DUAL_SOURCE)
  execute_process(COMMAND ${DUAL_SOURCE} ${SPV} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the second output of ${NAME} cannot be redecorated:\n${output}")
  endif()
endif()
execute_process(COMMAND ${SPIRV_VAL} --target-env vulkan1.0 ${SPV}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "spirv-val rejected ${NAME}:\n${output}")
endif()
if(SPECIALIZE)
  execute_process(COMMAND ${SPECIALIZE} ${SPV} ${SPV}.specialized
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the specialiser cannot take ${NAME}:\n${output}")
  endif()
endif()
file(READ ${SPV} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR remainder "${length} % 8")
if(length EQUAL 0 OR NOT remainder EQUAL 0)
  message(FATAL_ERROR "${NAME} is not a whole number of words")
endif()
string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1u," words "${hex}")
string(REGEX REPLACE "(([^,]*,){8})" "\\1\n    " words "${words}")
file(WRITE ${HEADER} "// Generated from ${SOURCE}; do not edit.\n#pragma once\n#include <cstdint>\n\nalignas(4) inline constexpr uint32_t ${NAME}[] = {\n    ${words}\n};\n")
