# The distribution folder of the build tree: setup.exe (its targets' output folder) beside the
# package data file "Setup.bin", the signed "CustomRes.dll" and the suite's "doc" folder.
#   SETUP_SUITE_FILES   a folder of the real suite files: "Setup.bin" is made of them, and a file
#                       whose size differs from the suite's tables stops the build; empty: of
#                       stand-ins generated into suite-standins/ of the build tree
set(SETUP_SUITE_FILES "" CACHE PATH "Folder of the real suite files for Setup.bin; empty: stand-ins")
set(dist ${SETUP_DIST_DIR})

if(SETUP_SUITE_FILES)
  # The folder's files change outside the build: made anew on every build.
  add_custom_target(suite_package ALL
    COMMAND ${SETUP_SUITE_PACKAGE_EXE} files ${SETUP_SUITE_FILES} ${dist}/Setup.bin
    DEPENDS ${host_tools_dep}
    COMMENT "Making Setup.bin of the suite files in ${SETUP_SUITE_FILES}")
else()
  set(SETUP_STANDIN_SUITE ${CMAKE_BINARY_DIR}/suite-standins CACHE INTERNAL "The 49 stand-in files")
  add_custom_command(OUTPUT ${dist}/Setup.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist}
    COMMAND ${SETUP_SUITE_PACKAGE_EXE} standins $<TARGET_FILE:suite_program> $<TARGET_FILE:suite_library>
            ${SETUP_STANDIN_SUITE} ${dist}/Setup.bin
    DEPENDS ${host_tools_dep} ${SETUP_SUITE_PACKAGE_EXE} suite_program suite_library
    COMMENT "Making Setup.bin of the stand-in suite")
  add_custom_target(suite_package ALL DEPENDS ${dist}/Setup.bin)
endif()

add_custom_command(OUTPUT ${dist}/CustomRes.dll
  COMMAND ${CMAKE_COMMAND} -E copy ${SETUP_CUSTOMRES_DLL} ${dist}/CustomRes.dll
  DEPENDS ${SETUP_CUSTOMRES_DLL} customres_dll)
file(GLOB_RECURSE doc_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/doc/*)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/doc.stamp
  COMMAND ${CMAKE_COMMAND} -E remove_directory ${dist}/doc
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/doc ${dist}/doc
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/doc.stamp
  DEPENDS ${doc_files})
add_custom_target(distribution ALL DEPENDS suite_package setup ${dist}/CustomRes.dll ${CMAKE_CURRENT_BINARY_DIR}/doc.stamp)
