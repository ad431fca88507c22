# Test helpers shared by every tests/ folder.
#
# add_unit_test(NAME target [PREFIX win64|winxp|win2003] [CLONE] [DISPLAY] [ARGS ...] [ENV k=v ...])
# Native builds run the executable directly; the Win32 build runs it under Wine in the chosen
# prefix, after the fixture that creates the prefixes and starts their persistent wineservers.
# A test whose ENV sets LC_ALL or LANG always runs in a clone.
set(SETUP_WINE_ROOT ${CMAKE_BINARY_DIR}/wine)

if(WIN32)
  # wine_desktop (tests/) makes each prefix's desktop before any test can race for it.
  add_test(NAME wine_setup COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh setup ${SETUP_WINE_ROOT}
                                   $<TARGET_FILE:wine_desktop>)
  add_test(NAME wine_cleanup COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh cleanup ${SETUP_WINE_ROOT})
  # The locales of the languages the tests run in, for those the system lacks.
  include(${CMAKE_SOURCE_DIR}/cmake/Languages.cmake)
  set(locales)
  foreach(language ${SETUP_LANGUAGES})
    setup_language(${language})
    string(APPEND locales " ${language_locale}")
  endforeach()
  set_tests_properties(wine_setup PROPERTIES FIXTURES_SETUP wine TIMEOUT 600
                       ENVIRONMENT "SETUP_WINE_LOCALES=${locales}")
  set_tests_properties(wine_cleanup PROPERTIES FIXTURES_CLEANUP wine)
endif()

function(add_unit_test name target)
  cmake_parse_arguments(T "CLONE;DISPLAY" "PREFIX" "ARGS;ENV" ${ARGN})
  add_test(NAME ${name} COMMAND ${target} ${T_ARGS})
  if(WIN32)
    if(NOT T_PREFIX)
      set(T_PREFIX win64)
    endif()
    set(env SETUP_WINE_ROOT=${SETUP_WINE_ROOT} SETUP_WINE_PREFIX=${T_PREFIX} ${T_ENV})
    # Wine writes the locale of the process it starts into the prefix's registry (code pages,
    # country, date formats): a test in another language runs in a clone of its own, or it
    # would change the prefix under every later test.
    if(T_ENV MATCHES "(^|;)(LC_ALL|LANG)=")
      set(T_CLONE ON)
    endif()
    if(T_CLONE)
      list(APPEND env SETUP_WINE_CLONE=1)
    endif()
    if(T_DISPLAY)
      list(APPEND env SETUP_WINE_DISPLAY=1)
    endif()
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${env}")
  elseif(T_ENV)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()

if(WIN32)
  # GoogleTest's main for the Win32 tests, which lets no thread be ending its start when the
  # process ends (see the source).
  add_library(wine_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/WineTestMain.cpp)
  target_link_libraries(wine_test_main PUBLIC GTest::gtest)
  setup_warnings(wine_test_main)
  set(SETUP_GTEST_MAIN wine_test_main)
else()
  set(SETUP_GTEST_MAIN GTest::gtest_main)
endif()

# add_gtest_executable(target SOURCES... LIBS ...): a GoogleTest program with the project's warnings.
function(add_gtest_executable target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} ${SETUP_GTEST_MAIN} GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  setup_warnings(${target})
endfunction()

# add_fuzz_target(target SOURCE file LIBS ... [INSTRUMENT ...]): a libFuzzer program (clang, native,
# SETUP_FUZZ=ON). The libraries in INSTRUMENT (default: LIBS) get coverage instrumentation, so the
# fuzzer sees inside the code under test; nothing is built otherwise.
function(add_fuzz_target target)
  if(NOT SETUP_FUZZ OR WIN32)
    return()
  endif()
  cmake_parse_arguments(F "" "SOURCE" "LIBS;INSTRUMENT" ${ARGN})
  if(NOT F_INSTRUMENT)
    set(F_INSTRUMENT ${F_LIBS})
  endif()
  foreach(lib ${F_INSTRUMENT})
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  endforeach()
  add_executable(${target} ${F_SOURCE})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
