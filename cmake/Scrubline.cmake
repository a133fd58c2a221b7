# Shared settings for every target of the project.

if(SCRUBLINE_SANITIZE)
  add_compile_options(-fsanitize=${SCRUBLINE_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${SCRUBLINE_SANITIZE})
endif()

function(scrub_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
    -Woverloaded-virtual -Wno-missing-field-initializers)
  if(SCRUBLINE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A library made of every source under DIR (recursively).
function(scrub_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  scrub_warnings(${name})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# A GoogleTest program made of every test source under DIR; THREADED tests also run under
# ThreadSanitizer.
function(scrub_tests name dir)
  cmake_parse_arguments(T "THREADED" "" "LIBS" ${ARGN})
  if(SCRUBLINE_ONLY_THREADED_TESTS AND NOT T_THREADED)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  scrub_warnings(${name})
  target_link_libraries(${name} PRIVATE test_common ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels unit)
  if(T_THREADED)
    set(labels threaded)
    add_dependencies(threaded_tests ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES LABELS "${labels}" ENVIRONMENT "SCRUBLINE_ASSETS=${PROJECT_SOURCE_DIR}/assets")
endfunction()
