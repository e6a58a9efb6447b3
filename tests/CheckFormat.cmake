# Fails when a source file of the program differs from what clang-format makes
# of it under the project's .clang-format (scripts/format rewrites them).
# Run as: cmake -DCLANG_FORMAT=clang-format -DROOT=<source dir> -P CheckFormat.cmake
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
  ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
  WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE status ERROR_VARIABLE report)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${report}\nThese sources do not follow .clang-format; scripts/format rewrites them.")
endif()
