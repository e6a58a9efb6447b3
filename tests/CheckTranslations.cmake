# Every text velmora-cli translates has its Chinese translation: lupdate
# refreshes a copy of each .ts file from the sources, and a text that is new
# there (or was never translated) stays "unfinished".
#
#   cmake -DLUPDATE=... -DSOURCES=src/cli -DTS_DIR=src/cli/translations -DWORK_DIR=... -P CheckTranslations.cmake

cmake_minimum_required(VERSION 3.25)

file(GLOB ts_files "${TS_DIR}/*.ts")
if(NOT ts_files)
  message(FATAL_ERROR "no translation in ${TS_DIR}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures 0)
foreach(ts IN LISTS ts_files)
  get_filename_component(name "${ts}" NAME)
  file(COPY "${ts}" DESTINATION "${WORK_DIR}")
  execute_process(COMMAND "${LUPDATE}" -silent -no-obsolete -locations none "${SOURCES}" -ts "${WORK_DIR}/${name}"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${name}:\n${out}")
  endif()
  file(READ "${WORK_DIR}/${name}" content)
  string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"unfinished\"" missing "${content}")
  foreach(text IN LISTS missing)
    string(REGEX REPLACE "</source>.*" "" text "${text}")
    string(REPLACE "<source>" "" text "${text}")
    message(SEND_ERROR "${name} has no translation of: ${text}")
    math(EXPR failures "${failures} + 1")
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} text(s) untranslated: run `ninja update_translations` and translate them in ${TS_DIR}")
endif()
