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

# mirvo_pkg_library(PREFIX MODULE): the target mirvo_pkg_PREFIX for a library
# that pkg-config finds (PREFIX_... variables as pkg_check_modules sets them).
# Where the system has the static archives of the library and of all it
# needs, the programs link those: a program then maps no shared object of
# its own for the library, which saves the dynamic loader's work and the
# memory of every page it touches there at start-up, and takes only the
# parts it calls. Otherwise, and in the sanitizer builds, the shared one.
option(MIRVO_STATIC_LIBRARIES "Link the static archives of the libraries where the system has them" ON)
function(mirvo_pkg_library prefix module)
  if(TARGET mirvo_pkg_${prefix})
    return()
  endif()
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  add_library(mirvo_pkg_${prefix} INTERFACE IMPORTED GLOBAL)
  set(archives)
  if(MIRVO_STATIC_LIBRARIES AND NOT MIRVO_SANITIZE)
    foreach(library IN LISTS ${prefix}_STATIC_LIBRARIES)
      if(library MATCHES "^(m|pthread|dl|rt|c)$")
        continue()  # the C library's own parts stay shared
      endif()
      unset(archive)
      find_library(archive NAMES lib${library}.a HINTS ${${prefix}_STATIC_LIBRARY_DIRS} NO_CACHE)
      if(NOT archive)
        set(archives)
        break()
      endif()
      list(APPEND archives ${archive})
    endforeach()
  endif()
  if(archives)
    list(REMOVE_DUPLICATES archives)
    set_target_properties(mirvo_pkg_${prefix} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${${prefix}_STATIC_INCLUDE_DIRS}"
      INTERFACE_COMPILE_OPTIONS "${${prefix}_STATIC_CFLAGS_OTHER}"
      INTERFACE_LINK_LIBRARIES "${archives};m"
      INTERFACE_LINK_OPTIONS "${${prefix}_STATIC_LDFLAGS_OTHER}")
  else()
    set_target_properties(mirvo_pkg_${prefix} PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::${prefix})
  endif()
endfunction()

# mirvo_soname(VAR NAME LIBRARIES): the name the shared object of library
# NAME (the "lib<NAME>.so" among LIBRARIES, full paths as pkg-config gives
# them) carries for the dynamic loader, as a program that opens it itself
# must ask for it: "libchafa.so.0", not the development link "libchafa.so".
function(mirvo_soname var name libraries)
  set(library)
  foreach(candidate IN LISTS libraries)
    if(candidate MATCHES "/lib${name}\\.so$")
      set(library ${candidate})
    endif()
  endforeach()
  if(NOT library)
    message(FATAL_ERROR "no shared lib${name}.so among: ${libraries}")
  endif()
  set(soname)
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^ \n]+)")
      set(soname ${CMAKE_MATCH_1})
    endif()
  endif()
  if(NOT soname)
    # No objdump: the file the development link points at.
    get_filename_component(soname ${library} REALPATH)
  endif()
  set(${var} ${soname} PARENT_SCOPE)
endfunction()
