# Builds a resource-only library reproducibly: no entry point, no C runtime, no time stamp, no
# symbols, so the same .rc gives the same bytes on every build and in every build folder.
#   cmake -DRC=windres -DCC=gcc -DINPUT=X.rc -DOUTPUT=X.dll [-DEXPECTED=Y.dll] -P BuildResourceDll.cmake
# With EXPECTED, the script fails unless the library it built is byte for byte the same as Y.dll.
foreach(var RC CC INPUT OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildResourceDll: ${var} not given")
  endif()
endforeach()
get_filename_component(name "${OUTPUT}" NAME_WE)
get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
set(object "${dir}/${name}.res.o")
execute_process(COMMAND "${RC}" -c 65001 -O coff -i "${INPUT}" -o "${object}" RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "BuildResourceDll: ${RC} failed")
endif()
# The linker writes the file name into the export directory: link under the final name. The image
# base is fixed, since the automatic one is a hash of the output path.
execute_process(COMMAND "${CC}" -shared -nostdlib -s -Wl,-e,0 -Wl,--no-insert-timestamp
                        -Wl,--disable-auto-image-base
                        -o "${OUTPUT}" "${object}" RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "BuildResourceDll: ${CC} failed")
endif()
file(REMOVE "${object}")
if(DEFINED EXPECTED)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${EXPECTED}" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "BuildResourceDll: ${OUTPUT} differs from ${EXPECTED}")
  endif()
endif()
