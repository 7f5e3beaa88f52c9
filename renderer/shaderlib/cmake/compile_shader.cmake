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
include(${CMAKE_CURRENT_LIST_DIR}/../../shaders/cmake/spirv_word_header.cmake)
qeld_write_spirv_header(${SPV} ${NAME} ${HEADER} ${SOURCE})
