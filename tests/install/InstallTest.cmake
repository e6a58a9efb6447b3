# Installs the build into a temporary prefix (a path with a space in it) and
# checks what a desktop finds there: the desktop entry and the AppStream
# metadata pass their validators and agree with each other and with the
# program, the icons have the sizes their folders claim, the installed tools
# run (velmora-cli in English and in Chinese), velmora-cli's manual page
# renders without a warning and its shell completions offer its commands and
# options.
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DVERSION=... -DWORK_DIR=... -P InstallTest.cmake
#
# Prints "VELMORA_SKIP: ..." (the test counts as skipped) only when a
# validator is not installed; scripts/setup installs both.

cmake_minimum_required(VERSION 3.25)

set(app_id net.velmora.Velmora)

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
  message("VELMORA_SKIP: validator missing: desktop-file-validate (desktop-file-utils) or appstreamcli (appstream)")
  return()
endif()

set(failures 0)
macro(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

set(prefix "${WORK_DIR}/prefix with space")
set(config_home "${WORK_DIR}/config home")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${config_home}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (are velmora and velmora-cli built?):\n${out}")
endif()

# The programs, and that they run from the prefix: help names the settings
# file an installed program uses, the version is the project's.
set(bin "${prefix}/bin")
foreach(program velmora velmora-cli)
  if(NOT EXISTS "${bin}/${program}" OR IS_DIRECTORY "${bin}/${program}")
    fail("${program} is not installed in ${bin}")
  endif()
endforeach()
function(run_installed result output)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_CONFIG_HOME=${config_home}" QT_QPA_PLATFORM=offscreen ${ARGN}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(${result} "${code}" PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_installed(code out "${bin}/velmora-cli" --help)
if(NOT code EQUAL 0 OR NOT out MATCHES "Usage: velmora-cli")
  fail("installed velmora-cli --help failed (${code}):\n${out}")
endif()
string(FIND "${out}" "Settings file: ${config_home}/velmora/config.ini (the desktop's config folder)" at)
if(at EQUAL -1)
  fail("installed velmora-cli --help does not name the desktop's config folder:\n${out}")
endif()
foreach(program velmora velmora-cli)
  run_installed(code out "${bin}/${program}" --version)
  if(NOT code EQUAL 0 OR NOT out STREQUAL "${program} ${VERSION}\n")
    fail("installed ${program} --version said (${code}): ${out}")
  endif()
endforeach()
run_installed(code out "${bin}/velmora-cli" --demo home)
if(NOT code EQUAL 0 OR NOT out MATCHES "^list\tnumber\tid\ttitle\tsite_title")
  fail("installed velmora-cli --demo home failed (${code}):\n${out}")
endif()

# The installed tool finds its translation: Chinese for a Chinese locale.
foreach(locale zh_CN.UTF-8 zh_TW.UTF-8)
  run_installed(code out "${CMAKE_COMMAND}" -E env LANGUAGE= LC_ALL=${locale} "${bin}/velmora-cli" serch)
  if(NOT code EQUAL 2 OR NOT out MATCHES "未知命令“serch”" OR NOT out MATCHES "search")
    fail("installed velmora-cli under ${locale} (${code}):\n${out}")
  endif()
endforeach()
run_installed(code out "${CMAKE_COMMAND}" -E env LANGUAGE= LC_ALL=C.UTF-8 "${bin}/velmora-cli" serch)
if(NOT code EQUAL 2 OR NOT out MATCHES "unknown command 'serch'")
  fail("installed velmora-cli under C.UTF-8 (${code}):\n${out}")
endif()

# The manual page: man renders it without a warning; mandoc and groff, where
# installed, find nothing to complain about.
set(page "${prefix}/share/man/man1/velmora-cli.1")
find_program(MAN man)
find_program(MANDOC mandoc)
find_program(GROFF groff)
if(NOT EXISTS "${page}")
  fail("no manual page at ${page}")
elseif(NOT MAN)
  fail("man is not installed (man-db)")
else()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=80 "${MAN}" --warnings -l "${page}"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "velmora-cli" OR NOT out MATCHES "EXIT STATUS"
     OR NOT out MATCHES "velmora ${VERSION}")
    fail("man -l ${page} (${code}):\n${err}")
  endif()
  if(MANDOC)
    execute_process(COMMAND "${MANDOC}" -T lint -W warning "${page}" RESULT_VARIABLE code OUTPUT_VARIABLE out
      ERROR_VARIABLE out)
    if(NOT code EQUAL 0)
      fail("mandoc -T lint ${page} (${code}):\n${out}")
    endif()
  endif()
  if(GROFF)
    execute_process(COMMAND "${GROFF}" -ww -z -man "${page}" RESULT_VARIABLE code OUTPUT_VARIABLE out
      ERROR_VARIABLE out)
    if(NOT code EQUAL 0 OR NOT out STREQUAL "")
      fail("groff -ww -z ${page} (${code}):\n${out}")
    endif()
  endif()
endif()

# The completions: bash's offers the commands for the first word, the options
# for a word that starts with "-", nothing after a command but watchlist's
# own words; zsh's and fish's
# parse (when those shells are installed).
set(bash_completion "${prefix}/share/bash-completion/completions/velmora-cli")
set(zsh_completion "${prefix}/share/zsh/site-functions/_velmora-cli")
set(fish_completion "${prefix}/share/fish/vendor_completions.d/velmora-cli.fish")
foreach(file "${bash_completion}" "${zsh_completion}" "${fish_completion}")
  if(NOT EXISTS "${file}")
    fail("no completion file ${file}")
  endif()
endforeach()
find_program(BASH bash REQUIRED)
set(complete_script [=[
source "$1"
offer() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _velmora_cli; echo "${COMPREPLY[*]}"; }
offer velmora-cli ''
offer velmora-cli se
offer velmora-cli --js
offer velmora-cli --demo --catalogue
offer velmora-cli --json search ''
offer velmora-cli --library lib.sqlite watchlist ''
offer velmora-cli watchlist add ''
]=])
execute_process(COMMAND "${BASH}" --norc --noprofile -c "${complete_script}" bash "${bash_completion}"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "home search detail torrent magnet subtitles subtitle reviews watchlist history downloads unpack send\nsearch send\n--json\n--catalogue-host\n\nadd remove\n\n")
if(NOT code EQUAL 0 OR NOT out STREQUAL expected OR NOT err STREQUAL "")
  fail("the bash completion offered (${code}):\n${out}${err}\ninstead of:\n${expected}")
endif()
find_program(ZSH zsh)
if(ZSH)
  execute_process(COMMAND "${ZSH}" -n "${zsh_completion}" RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    fail("zsh -n ${zsh_completion}:\n${err}")
  endif()
endif()
find_program(FISH fish)
if(FISH)
  execute_process(COMMAND "${FISH}" -n "${fish_completion}" RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    fail("fish -n ${fish_completion}:\n${err}")
  endif()
  # fish offers the commands and the options from the installed file.
  execute_process(COMMAND "${FISH}" --no-config -c "source '${fish_completion}'; complete -C 'velmora-cli sub'; complete -C 'velmora-cli --fi'"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0 OR NOT out MATCHES "subtitles\t" OR NOT out MATCHES "subtitle\t" OR NOT out MATCHES "--fields\t")
    fail("fish's completion offered (${code}):\n${out}${err}")
  endif()
endif()

# The desktop entry: valid as shipped and as installed; names the installed
# program and the installed icon; opens no files, so has no MimeType.
set(entry "${prefix}/share/applications/${app_id}.desktop")
foreach(file "${SOURCE_DIR}/data/${app_id}.desktop" "${entry}")
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${file}"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code EQUAL 0 OR NOT out STREQUAL "")
    fail("desktop-file-validate ${file} (${code}):\n${out}")
  endif()
endforeach()
file(READ "${entry}" content)
set(content "\n${content}")
foreach(line
    "Exec=\"${bin}/velmora\""
    "Icon=${app_id}"
    "Name=Velmora Assistant"
    "Name[zh_CN]=Velmora助手"
    "Type=Application"
    "Terminal=false"
    "Categories=Network;")
  string(FIND "${content}" "\n${line}" at)
  if(at EQUAL -1)
    fail("the installed desktop entry lacks the line ${line}")
  endif()
endforeach()
if(content MATCHES "\nMimeType=")
  fail("the desktop entry claims file types")
endif()

# The AppStream metadata: valid, launches this desktop entry, knows this
# release, and has a captioned screenshot.
set(metainfo "${prefix}/share/metainfo/${app_id}.metainfo.xml")
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  fail("appstreamcli validate --no-net ${metainfo} (${code}):\n${out}")
endif()
file(READ "${metainfo}" xml)
foreach(needed
    "<id>${app_id}</id>"
    "<launchable type=\"desktop-id\">${app_id}.desktop</launchable>"
    "<release version=\"${VERSION}\""
    "<caption>"
    "<binary>velmora-cli</binary>")
  string(FIND "${xml}" "${needed}" at)
  if(at EQUAL -1)
    fail("the metainfo lacks ${needed}")
  endif()
endforeach()

# The icon: scalable SVG, and each PNG as large as the folder it sits in.
if(NOT EXISTS "${prefix}/share/icons/hicolor/scalable/apps/${app_id}.svg")
  fail("no scalable icon installed")
endif()
file(GLOB png_dirs LIST_DIRECTORIES true "${prefix}/share/icons/hicolor/*x*")
list(LENGTH png_dirs png_count)
if(png_count LESS 4)
  fail("only ${png_count} PNG icon sizes installed")
endif()
foreach(dir IN LISTS png_dirs)
  get_filename_component(size_name "${dir}" NAME)
  set(png "${dir}/apps/${app_id}.png")
  if(NOT EXISTS "${png}")
    fail("${size_name} has no icon")
    continue()
  endif()
  # PNG signature, then the IHDR chunk: width and height, 4 bytes each.
  file(READ "${png}" head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 signature)
  string(SUBSTRING "${head}" 32 8 width_hex)
  string(SUBSTRING "${head}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT "${width}x${height}" STREQUAL "${size_name}")
    fail("${png} is ${width}x${height}, not ${size_name}")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} install check(s) failed")
endif()
message(STATUS "installed and checked under ${prefix}")
