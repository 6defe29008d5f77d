# Project-wide compile settings and the helpers every folder uses.

add_compile_options(-Wall -Wextra -Wshadow -Wno-unused-parameter)
if(HALL_WERROR)
  add_compile_options(-Werror)
endif()

if(HALL_SANITIZE)
  # Recoverable so that tools/ubsan.supp can silence third-party headers; the test
  # command sets halt_on_error, so any other report still fails the run.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(HALL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HALL_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# hall_module(<name> DIRS <dir>... [DEPS <target>...] [INCLUDES <dir>...] [EXCLUDE <regex>])
# A static library made of every .cpp under the given folders (an interface
# library while a folder is still empty), so that a new file needs no edit here.
function(hall_module name)
  cmake_parse_arguments(M "" "EXCLUDE" "DIRS;DEPS;INCLUDES" ${ARGN})
  set(sources)
  foreach(dir ${M_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${M_EXCLUDE}")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${M_INCLUDES})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${M_INCLUDES})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# hall_test_suite(<name> DEPS <target>...)
# One GoogleTest binary from every .cpp in the calling folder (recursively).
function(hall_test_suite name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  add_dependencies(${name} hall_resources)
  target_compile_definitions(${name} PRIVATE HALL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                             HALL_RESOURCE_DIR="${HALL_RESOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                       ENVIRONMENT "HALL_RESOURCE_DIR=${HALL_RESOURCE_DIR}")
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt.
function(hall_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
