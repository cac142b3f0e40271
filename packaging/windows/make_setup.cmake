# Makes BrindleSetup.exe from the Windows install layout: cmake -P make_setup.cmake with
#   INSTALL_FROM  a build folder to lay out into STAGE first with `cmake --install` (without it,
#                 STAGE is taken as it is)
#   STAGE         the install layout: every file in it goes into the program folder at the same
#                 place, but the engine (the one file named ENGINE_NAME), which goes into the
#                 Windows folder
#   EXTRA         another folder whose files join the layout (the tests' older setup has one)
#   LISTS         where the lists brindle.nsi includes are written
#   SCRIPT        brindle.nsi; MAKENSIS the makensis program; OUTFILE the setup program
#   VERSION, ENGINE_NAME, BRINDLE, REGISTRAR, ICON  as brindle.nsi describes them
# makensis runs only when the layout, the script or a define changed since the last setup.
cmake_minimum_required(VERSION 3.25)

foreach(name STAGE LISTS SCRIPT OUTFILE VERSION ENGINE_NAME BRINDLE REGISTRAR ICON)
  if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
    message(FATAL_ERROR "make_setup.cmake: ${name} is not set")
  endif()
endforeach()
if(NOT MAKENSIS)
  message(FATAL_ERROR "makensis was not found: install Debian's nsis package")
endif()

if(DEFINED INSTALL_FROM)
  # A fresh layout, so that a file no longer installed does not linger in the setup.
  file(REMOVE_RECURSE "${STAGE}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${INSTALL_FROM}" --prefix "${STAGE}"
                  OUTPUT_QUIET RESULT_VARIABLE installed)
  if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install ${INSTALL_FROM} failed")
  endif()
endif()

# Each file as its place in the layout and the folder it comes from.
set(files "")
foreach(base IN ITEMS "${STAGE}" "${EXTRA}")
  if(base STREQUAL "")
    continue()
  endif()
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${base}" "${base}/*")
  foreach(file IN LISTS found)
    if(DEFINED "source_of_${file}")
      message(FATAL_ERROR "${file} is in both ${STAGE} and ${EXTRA}")
    endif()
    set("source_of_${file}" "${base}/${file}")
    list(APPEND files "${file}")
  endforeach()
endforeach()
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "the install layout in ${STAGE} is empty")
endif()

# A path as NSIS reads it inside double quotes: '$' starts a variable, so it is doubled.
function(nsis_text out text)
  string(REPLACE "$" "$$" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
function(windows_path out path)
  string(REPLACE "/" "\\" path "${path}")
  nsis_text(path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

set(engine "")
set(total_bytes 0)
set(install_lines "")
set(uninstall_lines "")
set(folders "")
set(current_folder "-")
set(signature "VERSION=${VERSION}\nENGINE_NAME=${ENGINE_NAME}\nBRINDLE=${BRINDLE}\nREGISTRAR=${REGISTRAR}\n")
foreach(file IN LISTS files)
  set(path "${source_of_${file}}")
  file(SIZE "${path}" bytes)
  file(TIMESTAMP "${path}" stamp "%Y-%m-%dT%H:%M:%S" UTC)
  string(APPEND signature "${file} ${bytes} ${stamp}\n")
  math(EXPR total_bytes "${total_bytes} + ${bytes}")
  get_filename_component(name "${file}" NAME)
  string(TOLOWER "${name}" lower_name)
  string(TOLOWER "${ENGINE_NAME}" lower_engine)
  if(lower_name STREQUAL lower_engine)
    if(engine)
      message(FATAL_ERROR "the install layout holds two engines: ${engine} and ${file}")
    endif()
    set(engine "${file}")
    set(engine_source "${path}")
    continue()
  endif()
  if(lower_name STREQUAL "uninstall.exe" OR lower_name STREQUAL "jad.exe.replaced")
    message(FATAL_ERROR "${file}: the setup keeps this name for its own file")
  endif()

  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder STREQUAL current_folder)
    set(current_folder "${folder}")
    if(folder STREQUAL "")
      string(APPEND install_lines "SetOutPath \"$INSTDIR\"\n")
    else()
      windows_path(windows_folder "${folder}")
      string(APPEND install_lines "SetOutPath \"$INSTDIR\\${windows_folder}\"\n")
      # The folder and those above it, each once.
      set(above "${folder}")
      while(NOT above STREQUAL "")
        list(APPEND folders "${above}")
        get_filename_component(above "${above}" DIRECTORY)
      endwhile()
    endif()
  endif()
  nsis_text(source "${path}")
  windows_path(target "${file}")
  string(APPEND install_lines "File \"${source}\"\n")
  string(APPEND uninstall_lines "Delete \"$INSTDIR\\${target}\"\n")
endforeach()
if(NOT engine)
  message(FATAL_ERROR "the install layout in ${STAGE} holds no ${ENGINE_NAME}")
endif()

# Folders deepest first, and only when empty: what the user put there keeps them.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  windows_path(windows_folder "${folder}")
  string(APPEND uninstall_lines "RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()

# What Programs and Features shows as the size: the files, the uninstaller's ~100 KiB included,
# in KiB rounded up.
math(EXPR size_kb "(${total_bytes} + 100 * 1024 + 1023) / 1024")
nsis_text(engine_text "${engine_source}")
set(engine_lines "!define ENGINE \"${engine_text}\"\n!define ESTIMATED_SIZE_KB ${size_kb}\n")

file(SHA256 "${SCRIPT}" script_digest)
file(SHA256 "${ICON}" icon_digest)
string(APPEND signature "script ${script_digest}\nicon ${icon_digest}\n")

file(MAKE_DIRECTORY "${LISTS}")
set(signature_file "${LISTS}/signature.txt")
set(old_signature "")
if(EXISTS "${signature_file}")
  file(READ "${signature_file}" old_signature)
endif()
if(old_signature STREQUAL signature AND EXISTS "${OUTFILE}")
  return()
endif()

file(WRITE "${LISTS}/install.nsh" "${install_lines}")
file(WRITE "${LISTS}/uninstall.nsh" "${uninstall_lines}")
file(WRITE "${LISTS}/engine.nsh" "${engine_lines}")
file(REMOVE "${signature_file}")
set(partial "${OUTFILE}.partial")
execute_process(
  COMMAND "${MAKENSIS}" -V2 -NOCD
          "-DVERSION=${VERSION}" "-DOUTFILE=${partial}" "-DLISTS=${LISTS}"
          "-DBRINDLE=${BRINDLE}" "-DREGISTRAR=${REGISTRAR}" "-DICON=${ICON}" "${SCRIPT}"
  RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "makensis failed on ${SCRIPT}")
endif()
file(RENAME "${partial}" "${OUTFILE}")
file(WRITE "${signature_file}" "${signature}")
