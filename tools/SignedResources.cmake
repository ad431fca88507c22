# The signed resource library of the Win32 build: CustomRes.dll built reproducibly, a signing key
# (a throwaway key made once per build folder unless SETUP_SIGNING_KEY names a key file), and the
# generated header with the public-key blob and the signature that the setup program embeds.
#   SETUP_CUSTOMRES_DLL   the built library, to be shipped beside the setup program
#   customres_key         INTERFACE target: includes "signature/CustomResKey.h"
set(SETUP_SIGNING_KEY "" CACHE FILEPATH
    "Key file for signing CustomRes.dll (public then private MPIs); empty: a throwaway key is made")

set(signed_dir ${CMAKE_BINARY_DIR}/signed)
set(SETUP_CUSTOMRES_DLL ${signed_dir}/CustomRes.dll CACHE INTERNAL "The signed resource library")
set(customres_rc ${CMAKE_SOURCE_DIR}/resources/CustomRes.rc)
add_custom_command(OUTPUT ${SETUP_CUSTOMRES_DLL}
  COMMAND ${CMAKE_COMMAND} -DRC=${CMAKE_RC_COMPILER} -DCC=${CMAKE_C_COMPILER} -DINPUT=${customres_rc}
          -DOUTPUT=${SETUP_CUSTOMRES_DLL} -P ${CMAKE_CURRENT_SOURCE_DIR}/BuildResourceDll.cmake
  DEPENDS ${customres_rc} ${CMAKE_CURRENT_SOURCE_DIR}/BuildResourceDll.cmake
  COMMENT "Building the resource library CustomRes.dll")
add_custom_target(customres_dll ALL DEPENDS ${SETUP_CUSTOMRES_DLL})

if(SETUP_SIGNING_KEY)
  set(signing_key ${SETUP_SIGNING_KEY})
else()
  set(signing_key ${CMAKE_BINARY_DIR}/signing/throwaway.key)
  add_custom_command(OUTPUT ${signing_key}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/signing
    COMMAND ${signer_exe} make-key ${signing_key}
    DEPENDS ${host_tools_dep}
    COMMENT "Making a throwaway signing key")
endif()

set(key_header ${CMAKE_BINARY_DIR}/generated/signature/CustomResKey.h)
add_custom_command(OUTPUT ${key_header}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/signature
  COMMAND ${signer_exe} sign ${signing_key} ${SETUP_CUSTOMRES_DLL} ${key_header}
  DEPENDS ${host_tools_dep} ${signing_key} ${SETUP_CUSTOMRES_DLL}
  COMMENT "Signing CustomRes.dll")
add_custom_target(customres_signed ALL DEPENDS ${key_header})
add_library(customres_key INTERFACE)
target_include_directories(customres_key INTERFACE ${CMAKE_BINARY_DIR}/generated)
add_dependencies(customres_key customres_signed)
