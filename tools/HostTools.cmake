# The build-time programs of the Win32 build, which run on the build machine: in a cross build
# they come from a native build of this tree.
#   signer_exe, SETUP_SUITE_PACKAGE_EXE   the programs (the second also for the tests)
#   host_tools_dep                        what a command that runs them depends on
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(host_dir ${CMAKE_BINARY_DIR}/host)
  set(signer_exe ${host_dir}/tools/signer)
  set(SETUP_SUITE_PACKAGE_EXE ${host_dir}/tools/make-suite-package CACHE INTERNAL "")
  ExternalProject_Add(host_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${host_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSETUP_BENCH=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target signer make-suite-package
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${signer_exe} ${SETUP_SUITE_PACKAGE_EXE})
  set(host_tools_dep host_tools)
else()
  set(signer_exe $<TARGET_FILE:signer>)
  set(SETUP_SUITE_PACKAGE_EXE $<TARGET_FILE:make-suite-package> CACHE INTERNAL "")
  set(host_tools_dep signer make-suite-package)
endif()
