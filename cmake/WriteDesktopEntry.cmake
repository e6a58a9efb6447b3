# Install step: writes the desktop entry VELMORA_DESKTOP_SOURCE to
# VELMORA_DESKTOP_STAGED with its "Exec=velmora" line naming the installed
# program VELMORA_PROGRAM by its full path, quoted and escaped as desktop
# entries want it when the path holds anything beyond plain path characters.

file(READ "${VELMORA_DESKTOP_SOURCE}" entry)
if(NOT entry MATCHES "\nExec=velmora\n")
  message(FATAL_ERROR "${VELMORA_DESKTOP_SOURCE} has no line Exec=velmora")
endif()

set(program "${VELMORA_PROGRAM}")
if(program MATCHES "[\n\r\t]")
  message(FATAL_ERROR "A desktop entry cannot name a program path with line breaks or tabs: ${program}")
endif()
if(NOT program MATCHES "^[A-Za-z0-9/._+-]+$")
  # Inside a quoted argument \, ", ` and $ take a backslash; the string escape
  # of the file doubles every backslash again. A literal % is written %%.
  string(REPLACE "\\" "\\\\\\\\" program "${program}")
  string(REPLACE "\"" "\\\\\"" program "${program}")
  string(REPLACE "`" "\\\\`" program "${program}")
  string(REPLACE "$" "\\\\$" program "${program}")
  set(program "\"${program}\"")
endif()
string(REPLACE "%" "%%" program "${program}")

string(REPLACE "\nExec=velmora\n" "\nExec=${program}\n" entry "${entry}")
file(WRITE "${VELMORA_DESKTOP_STAGED}" "${entry}")
