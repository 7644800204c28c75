# Shared helpers for the folders' CMakeLists.txt files.

function(mirvo_add_if_present dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# mirvo_layer(NAME DEPS...): a static library of every .cpp in the current
# folder, named mirvo_NAME, linking the given targets.
function(mirvo_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A layer with headers only so far.
    add_library(mirvo_${name} INTERFACE)
    target_include_directories(mirvo_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(mirvo_${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(mirvo_${name} STATIC ${sources})
  target_include_directories(mirvo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(mirvo_${name} PUBLIC ${ARGN})
endfunction()

# mirvo_tests(NAME DEPS...): one GoogleTest binary of every *_test.cpp in the
# current folder, each test registered with CTest.
function(mirvo_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    MIRVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MIRVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "MIRVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
