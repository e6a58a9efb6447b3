# Fails when a source of the core layers includes a front end's header.
file(GLOB_RECURSE core_sources
  ${SRC}/text/*.h ${SRC}/text/*.cpp ${SRC}/net/*.h ${SRC}/net/*.cpp ${SRC}/pattern/*.h ${SRC}/pattern/*.cpp
  ${SRC}/catalogue/*.h ${SRC}/catalogue/*.cpp ${SRC}/companions/*.h ${SRC}/companions/*.cpp
  ${SRC}/library/*.h ${SRC}/library/*.cpp
  ${SRC}/subtitles/*.h ${SRC}/subtitles/*.cpp
  ${SRC}/clients/*.h ${SRC}/clients/*.cpp)
set(offenders "")
foreach(source ${core_sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](app|cli)/|^[ \t]*#[ \t]*include[ \t]*<Qt(Widgets|Gui)|^[ \t]*#[ \t]*include[ \t]*<Q(Widget|Application|Pixmap|Image)>")
  if(lines)
    list(APPEND offenders "${source}: ${lines}")
  endif()
endforeach()
if(offenders)
  string(REPLACE ";" "\n" report "${offenders}")
  message(FATAL_ERROR "Core sources include front-end headers:\n${report}")
endif()
