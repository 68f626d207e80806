# folimo_library(<name> [DIR <dir>] [DEPS <targets...>] [TEST_DEPS <targets...>])
#
# Declares the static library of one folder: every .cpp below it except tests/
# is a source; headers are included from the group root ("base/utf8.h").
# When <dir>/tests holds *_test.cpp files they become one GoogleTest executable,
# <name>_test, registered as one ctest entry. The library target is folimo_<name>,
# with the alias folimo::<name>.
function(folimo_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;TEST_DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  set(target folimo_${name})
  add_library(${target} STATIC ${srcs})
  add_library(folimo::${name} ALIAS ${target})
  get_filename_component(group_root ${ARG_DIR} DIRECTORY)
  target_include_directories(${target} PUBLIC ${group_root})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  folimo_warnings(${target})
  if(FOLIMO_TESTS AND EXISTS ${ARG_DIR}/tests)
    folimo_test(${name} DIR ${ARG_DIR}/tests DEPS ${target} ${ARG_TEST_DEPS})
  endif()
endfunction()

# folimo_test(<name> DIR <dir> DEPS <targets...>): one test executable from the
# *_test.cpp files of <dir>. Tests run with the data folder and test fixtures
# reachable through FOLIMO_DATA_DIR and FOLIMO_TEST_DATA.
function(folimo_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT tsrcs)
    return()
  endif()
  set(target ${name}_test)
  add_executable(${target} ${tsrcs})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${ARG_DIR})
  target_compile_definitions(${target} PRIVATE
    FOLIMO_TEST_DATA="${ARG_DIR}/data"
    FOLIMO_DATA_DIR="${FOLIMO_DATA_DIR}")
  folimo_warnings(${target})
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# Warnings on, and kept at zero in our code.
function(folimo_warnings target)
  # -Wrestrict: g++ 12 reports false positives in std::string concatenation at -O2 and above.
  # -Wmaybe-uninitialized and -Wstringop-overflow: at -O3 they misfire inside std::optional and
  # std::variant; the test build keeps them.
  target_compile_options(${target} PRIVATE -Wall -Wextra
                         $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
                         $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-maybe-uninitialized>
                         $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-stringop-overflow>)
  if(FOLIMO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
