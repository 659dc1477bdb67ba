# Shared build rules: one INTERFACE target for flags, helpers for core libraries and tests.

add_library(tessera_flags INTERFACE)
target_compile_options(tessera_flags INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 at -O3 reports std::string copies inlined from the standard library as overlapping
# (-Wrestrict, GCC bug 105329); the reports name no code of ours and come and go with inlining.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tessera_flags INTERFACE $<$<CONFIG:Release>:-Wno-restrict>)
endif()
if(TESSERA_WERROR)
  target_compile_options(tessera_flags INTERFACE -Werror)
endif()
target_compile_definitions(tessera_flags INTERFACE
  TESSERA_VERSION="${PROJECT_VERSION}"
  TESSERA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TESSERA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TESSERA_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  TESSERA_VERSION_BUILD=${PROJECT_VERSION_TWEAK}
  TESSERA_PRERELEASE=$<BOOL:${TESSERA_PRERELEASE}>
  TESSERA_TITLE="${TESSERA_TITLE}")
target_include_directories(tessera_flags INTERFACE ${PROJECT_SOURCE_DIR}/src)

# tessera_core_library(<name> [DEPS <targets>...])
# Builds every .cpp of the calling folder into a static library tessera_<name>,
# with the alias Tessera::<name>. The folder's headers are included as "<name>/Header.h".
function(tessera_core_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(tessera_${name} STATIC ${sources})
    target_link_libraries(tessera_${name} PUBLIC tessera_flags ${ARG_DEPS})
  else()
    add_library(tessera_${name} INTERFACE)
    target_link_libraries(tessera_${name} INTERFACE tessera_flags ${ARG_DEPS})
  endif()
  add_library(Tessera::${name} ALIAS tessera_${name})
endfunction()

# tessera_test(<name> [QT] LIBS <targets>...)
# One GoogleTest executable test_<name> from every .cpp of the calling folder. QT tests get
# tests/support/QtTestMain.cpp (it makes the QApplication) and link QTest.
function(tessera_test name)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(ARG_QT)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE tessera_flags ${ARG_LIBS} GTest::gtest)
  if(ARG_QT)
    set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(test_${name} PRIVATE Qt6::Test)
  else()
    target_link_libraries(test_${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE
    TESSERA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TESSERA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(test_${name} tessera_glyphs)
  # Discovery runs the binary too; Qt test mains pick the offscreen platform by themselves.
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TESSERA_CONFIG_DIR=${PROJECT_BINARY_DIR}/test-config;QT_QPA_PLATFORM=offscreen")
endfunction()

if(TESSERA_BUILD_FUZZ)
  # Instrument every library the fuzz targets link, not only the targets themselves.
  # Undefined behaviour must stop the run so that the campaign keeps the input that caused it.
  target_compile_options(tessera_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tessera_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
