# Shared build helpers: one static library per folder, one test program per folder.

# Unity builds and precompiled headers (CONTRIBUTING.md, "Unity builds"). The sources of each
# library and test program are compiled in groups: a source's group follows from a hash of its
# path, so a new file joins one group and leaves the others as they were. The number of groups
# is the smallest power of two that keeps the average group at CORVEX_UNITY_BATCH sources or
# fewer; 0 puts all of a target's sources into one group, which checks at once that the
# file-local names of a folder are unique. A source that cannot share a group sets
# SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt, with the reason.
option(CORVEX_UNITY "Compile the sources of each library and test program in groups" ON)
set(CORVEX_UNITY_BATCH 16 CACHE STRING "Average sources per unity group at most; 0: one group per target")
option(CORVEX_PCH "Precompile the standard headers and each target's most included headers" ON)
set(corvex_pch_std <algorithm> <array> <cstdint> <cstdio> <functional> <map> <memory> <optional>
    <string> <string_view> <utility> <vector>)

# corvex_build_speedups(<target> [PCH <headers>...]): the unity groups and a precompiled header
# made of the standard headers and the given project headers ("folder/file.h" or <header>).
function(corvex_build_speedups target)
  cmake_parse_arguments(ARG "" "" "PCH" ${ARGN})
  if(CORVEX_UNITY)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx)$")
    list(LENGTH sources count)
    set(groups 1)
    if(CORVEX_UNITY_BATCH GREATER 0)
      while(groups LESS count)
        math(EXPR average "(${count} + ${groups} - 1) / ${groups}")
        if(average LESS_EQUAL CORVEX_UNITY_BATCH)
          break()
        endif()
        math(EXPR groups "${groups} * 2")
      endwhile()
    endif()
    foreach(source ${sources})
      file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${source}")
      string(MD5 hash "${name}")
      string(SUBSTRING "${hash}" 0 6 hash)
      math(EXPR group "0x${hash} % ${groups}")
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${target}_${group}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endif()
  if(CORVEX_PCH)
    set(headers ${corvex_pch_std})
    foreach(h ${ARG_PCH})
      if(h MATCHES "^<")
        list(APPEND headers "${h}")
      else()
        list(APPEND headers "\"${h}\"")
      endif()
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

function(corvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC 12 at -O3 reports false -Wrestrict overlaps inside std::string assignments, and in Release
  # (-O3) false -Wstringop-overflow, -Wstringop-overread and -Warray-bounds reports inside
  # std::string's replace, insert and move (about sixty places, all within the standard library's
  # inlined code). These stay on at -O2 (RelWithDebInfo), the optimized build that CI compiles
  # the tests in.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict
                           $<$<CONFIG:Release>:-Wno-stringop-overflow> $<$<CONFIG:Release>:-Wno-stringop-overread>
                           $<$<CONFIG:Release>:-Wno-array-bounds>)
  endif()
  if(CORVEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# corvex_library(<name> [DEPS <targets>...] [PCH <headers>...])
# Builds every .cpp below the calling folder into the static library <name>;
# the project root is the include root, so headers are included as "folder/file.h".
# PCH names the folder's most included headers, precompiled with the standard ones.
function(corvex_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PCH" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A folder without sources yet still provides its include root and dependencies.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  corvex_warnings(${name})
  corvex_build_speedups(${name} PCH ${ARG_PCH})
endfunction()

# corvex_tests(<folder> LIBS <targets>... [ENVIRONMENT <VAR=value>...] [PCH <headers>...])
# Builds every .cpp of tests/<folder> into test_<folder> and registers it with corvex_add_gtest.
# The Google Test header is precompiled, with the record class header when the program links
# marc, and the PCH headers.
function(corvex_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS;ENVIRONMENT;PCH" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} corvex_testsupport GTest::gtest_main GTest::gmock)
  corvex_warnings(${target})
  set(pch <gtest/gtest.h> ${ARG_PCH})
  if(TARGET marc AND NOT folder MATCHES "^(platform|common|charset)$")
    list(APPEND pch marc/utf8_marc_record_class.h)
  endif()
  corvex_build_speedups(${target} PCH ${pch})
  corvex_add_gtest(${target} ENVIRONMENT ${ARG_ENVIRONMENT})
endfunction()

# corvex_add_gtest(<target> [ENVIRONMENT <VAR=value>...])
# Registers the Google Test program <target> with CTest: one CTest test per case, or, when
# CORVEX_TEST_SHARDS is above 0, that many shards of the program (at most one per source file),
# named <target>/<shard>, each writing its results to <build>/test-results/<target>-<shard>.xml.
# The program runs in the calling folder's build folder, with CORVEX_SETTINGS_DIR set to its
# settings/ and the ENVIRONMENT variables added. Every CTest test of the program carries the label
# <target> (ctest -L '^test_db$'), in either form.
function(corvex_add_gtest target)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  # A position-dependent program starts faster: it has no relocations to apply, of which the
  # sanitizers' metadata makes many.
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  set(environment "CORVEX_SETTINGS_DIR=${CMAKE_CURRENT_BINARY_DIR}/settings" ${ARG_ENVIRONMENT})
  if(CORVEX_SANITIZE)
    list(APPEND environment "UBSAN_OPTIONS=print_stacktrace=1")
    # The leak check at exit can crash walking the dynamic thread-local blocks of a process that
    # loaded and unloaded modules with thread-local storage (ODBC drivers, the correction
    # library): the sanitizer then leaves __tls_get_addr alone.
    if(environment MATCHES "ASAN_OPTIONS=")
      list(TRANSFORM environment REPLACE "^ASAN_OPTIONS=(.*)$" "ASAN_OPTIONS=\\1:intercept_tls_get_addr=0")
    else()
      list(APPEND environment "ASAN_OPTIONS=intercept_tls_get_addr=0")
    endif()
  endif()

  if(CORVEX_TEST_SHARDS GREATER 0)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    list(LENGTH sources files)
    set(shards ${files})
    if(shards GREATER CORVEX_TEST_SHARDS)
      set(shards ${CORVEX_TEST_SHARDS})
    elseif(shards LESS 1)
      set(shards 1)
    endif()
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${target}/${shard}
               COMMAND ${target} --gtest_brief=1
                       "--gtest_output=xml:${PROJECT_BINARY_DIR}/test-results/${target}-${shard}.xml"
               WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
      # Shards of larger programs start first (until CTest has timed a run).
      set_tests_properties(${target}/${shard} PROPERTIES COST ${files} LABELS ${target} ENVIRONMENT
                           "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
    endforeach()
    return()
  endif()

  # CTest names the cases exactly as the test program does (parameterized ones by their suffix).
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS ${target})
  # The discovery step splits list values apart, so the environment is set by a script that CTest
  # runs after adding the discovered cases (<target>_TESTS).
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
  file(WRITE "${script}" "if(${target}_TESTS)
  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
