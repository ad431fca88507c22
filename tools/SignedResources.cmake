# The resource library of the Win32 build: CustomRes.dll, built reproducibly.
#   SETUP_CUSTOMRES_DLL   the built library, to be shipped beside the setup program

set(signed_dir ${CMAKE_BINARY_DIR}/signed)
set(SETUP_CUSTOMRES_DLL ${signed_dir}/CustomRes.dll CACHE INTERNAL "The signed resource library")
set(customres_rc ${CMAKE_SOURCE_DIR}/resources/CustomRes.rc)
add_custom_command(OUTPUT ${SETUP_CUSTOMRES_DLL}
  COMMAND ${CMAKE_COMMAND} -DRC=${CMAKE_RC_COMPILER} -DCC=${CMAKE_C_COMPILER} -DINPUT=${customres_rc}
          -DOUTPUT=${SETUP_CUSTOMRES_DLL} -P ${CMAKE_CURRENT_SOURCE_DIR}/BuildResourceDll.cmake
  DEPENDS ${customres_rc} ${CMAKE_CURRENT_SOURCE_DIR}/BuildResourceDll.cmake
  COMMENT "Building the resource library CustomRes.dll")
add_custom_target(customres_dll ALL DEPENDS ${SETUP_CUSTOMRES_DLL})
