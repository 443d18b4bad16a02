# Regenerates the case table from the installed Unicode Character Database
# and fails unless the result equals the committed table byte for byte.
if(NOT EXISTS "${UCD}/UnicodeData.txt" OR NOT EXISTS "${UCD}/SpecialCasing.txt"
   OR NOT EXISTS "${UCD}/DerivedCoreProperties.txt")
  message(FATAL_ERROR "No Unicode Character Database in ${UCD} (Debian package unicode-data)")
endif()
execute_process(COMMAND "${PYTHON}" "${GENERATOR}" ${GENERATOR_OPTION} "${UCD}" "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The generator failed: ${status}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${COMMITTED}" "${OUTPUT}" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what the generator makes from ${UCD}; run scripts/gen_unicode_case.py again")
endif()
