# Shared build rules: every library and test target goes through these helpers so that warnings,
# include roots and source globbing stay the same everywhere.

add_library(stretchy_options INTERFACE)
target_compile_options(stretchy_options INTERFACE -Wall -Wextra)
if(STRETCHY_WERROR)
  target_compile_options(stretchy_options INTERFACE -Werror)
endif()
if(STRETCHY_UNITY)
  # A batch includes its .cpp files, so GCC takes their anonymous-namespace types for a header's and
  # warns where a class uses one; the separate-file builds keep the warning.
  target_compile_options(stretchy_options INTERFACE -Wno-subobject-linkage)
endif()
# LLVM's linker links a test executable with its debug information about eight times faster than
# the default one; the build falls back to that where lld is missing.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld STRETCHY_HAVE_LLD)
if(STRETCHY_HAVE_LLD)
  target_link_options(stretchy_options INTERFACE -fuse-ld=lld)
endif()
# Every header is included by its path from the source root: #include "engine/core/scene.h".
target_include_directories(stretchy_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(stretchy_options INTERFACE
  STRETCHY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  STRETCHY_VERSION="${PROJECT_VERSION}")

# A source that compiles a single-header library's implementation (#define STB_IMAGE_IMPLEMENTATION)
# stays out of the unity batches: two of them in one batch would define it twice.
function(stretchy_keep_implementations_apart target)
  get_target_property(sources ${target} SOURCES)
  foreach(src ${sources})
    if(src MATCHES "\\.cpp$")
      file(STRINGS ${src} implementation REGEX "^#define [A-Z_]+_IMPLEMENTATION")
      if(implementation)
        set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# stretchy_module(<target> DIR <folder> [DEPS <targets...>] [EXCLUDE <regex>])
# A static library of every .cpp under <folder> (recursively); new files need no CMake edit.
function(stretchy_module target)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    list(FILTER headers EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_link_libraries(${target} PUBLIC stretchy_options ${ARG_DEPS})
    stretchy_keep_implementations_apart(${target})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE stretchy_options ${ARG_DEPS})
  endif()
endfunction()

# stretchy_tests(<target> DIR <folder> DEPS <targets...>)
# One GoogleTest executable per test folder; each TEST becomes its own ctest entry.
# ENVIRONMENT sets variables for every test of the executable; TIMEOUT is each test's limit in
# seconds (120 unless given).
function(stretchy_tests target)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE;TIMEOUT" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE stretchy_options ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  stretchy_keep_implementations_apart(${target})
  if(ARG_ENVIRONMENT)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${ARG_ENVIRONMENT}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
