# Fails when the window side keeps mutable state at file or namespace scope:
# every data symbol of the window library that is writable (nm's b, B, d, D)
# must be the one application object, a constant table (named kSomething, or
# the notice texts), or something the compiler and Qt make (virtual tables,
# type information, guards of local statics, meta objects).
# Run as: cmake -DNM=nm -DLIBRARY=libvelmora_gui.a -P CheckGlobals.cmake
set(ALLOWED "^(Velmora::current_|(.*::)?k[A-Z][A-Za-z0-9]*|.*NoticeFor\\(int\\)::notices)$")
execute_process(COMMAND ${NM} -C --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(offending "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-f]+ [bBdD] (.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(name MATCHES "^(vtable for|typeinfo for|typeinfo name for|guard variable for|VTT for|construction vtable)"
     OR name MATCHES "::staticMetaObject$"
     OR name MATCHES "^qt_meta_"
     OR name MATCHES "^qt_incomplete_metaTypeArray<"
     OR name MATCHES "^\\.L"
     OR name MATCHES "^_GLOBAL_"
     OR name MATCHES "^__"
     OR name MATCHES "${ALLOWED}")
    continue()
  endif()
  string(APPEND offending "  ${name}\n")
endforeach()
if(offending)
  message(FATAL_ERROR "Mutable variables at file or namespace scope in the window side; "
    "give their state to the object that owns it:\n${offending}")
endif()
