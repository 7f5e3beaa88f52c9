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
include(${CMAKE_CURRENT_LIST_DIR}/spirv_word_header.cmake)
qeld_write_spirv_header(${SPV} ${NAME} ${HEADER} ${SOURCE})
