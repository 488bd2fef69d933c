# Shared compile settings and helpers for every target of the project.

add_compile_options(-Wall -Wextra)

# All text in the program is GBK. gcc converts UTF-8 literals to the
# execution character set. GB18030 is used rather than GBK itself: it encodes
# every GBK character with the same two bytes, and unlike GBK it can also hold
# the micro sign that the C++20 <chrono> header puts in a literal, which GBK
# cannot represent. clang only knows UTF-8, so the clang (fuzzing) build keeps
# UTF-8 literals: the parsers it exercises treat text as opaque bytes.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fexec-charset=GB18030)
  set(KBZN_GBK_LITERALS ON)
else()
  set(KBZN_GBK_LITERALS OFF)
endif()

if(KBZN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The programs of this tree are linked at a fixed address. Instrumented
  # and position-independent, a test program carries over a million
  # relocations that the loader applies at every start, a third of a
  # second of CPU, and CTest starts one process for each test.
  add_link_options(-no-pie)
endif()
if(KBZN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# The sanitizer and fuzzing trees are run, not debugged: their reports need
# each frame's function, file and line, which line tables (-g1) give, not
# the types and variables of full debug information, which doubled the
# compiler's and the linker's work. They are there to find faults, not to be
# fast: the code under test is optimised at -O1, the level the sanitizers'
# and libFuzzer's own documentation recommend, which keeps their reports'
# stacks whole and takes a fifth less compiling than -O2 (the release and
# benchmark trees keep -O2). Without the sanitizers, gcc links only
# the shared libraries a program uses; with them it links every one named,
# and each test process then loads and relocates them all at its start.
if(KBZN_SANITIZE OR KBZN_TSAN OR KBZN_FUZZ)
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
      "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
    string(REGEX REPLACE "(^| )-O2( |$)" "\\1-O1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
      "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
  add_link_options(LINKER:--as-needed)
endif()
if(KBZN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KBZN_FUZZ needs clang (CXX=clang++)")
  endif()
  # Every library is instrumented for coverage; the fuzzer main is linked
  # only into the fuzz targets. Undefined behaviour stops the run, so that
  # the fuzzer keeps the input as a finding instead of printing and going on.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Pixel loops stay out of coverage (fuzz/coverage-ignore.txt says why).
  # Neither ninja nor ccache reads the list, so its digest is put on the
  # command line: a changed list recompiles what it covers.
  set(coverage_ignore ${PROJECT_SOURCE_DIR}/fuzz/coverage-ignore.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${coverage_ignore})
  file(MD5 ${coverage_ignore} coverage_ignore_digest)
  add_compile_options(-fsanitize-coverage-ignorelist=${coverage_ignore}
    -DKBZN_COVERAGE_IGNORE=${coverage_ignore_digest})
endif()

# The test command's trees compile each target's sources eight to a
# translation unit: the headers every source includes (the standard library,
# GoogleTest) are then read once a batch instead of once a source, which was
# over a third of the compiling. Sources of one target therefore share one
# scope: two of them may not define the same file-local name. A source that
# must stay alone (the X11 headers' macros) sets SKIP_UNITY_BUILD_INCLUSION.
# gcc warns of a class whose member or base has a type of an anonymous
# namespace when the class is not in the main file, a fault in a header;
# included into a batch, every source's own fixtures and helpers would be
# taken for such a header's, so the batches' trees leave that warning to the
# ordinary build, where it still guards the headers.
if(KBZN_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

# kbzn_include_root(var name folder...)
# Sets var to an include root of the build tree that holds, each at its own
# path, a link to each folder given (relative to the source root): a target
# with that root sees the headers of those folders and of no other, while
# every include keeps its form from the source root ("net/ByteBuffer.h").
# The compiler reads the headers through the links, so its messages and the
# debug information name them under the root; the layer check resolves the
# links.
function(kbzn_include_root var name)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${name})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  set(${var} ${root} PARENT_SCOPE)
endfunction()

# kbzn_folder_root(var): the include root of the folder being configured,
# which holds that folder alone (include-roots/engine_core/engine/core).
function(kbzn_folder_root var)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${folder})
  kbzn_include_root(root ${name} ${folder})
  set(${var} ${root} PARENT_SCOPE)
endfunction()

# kbzn_library(name SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
# One library target per folder. Includes are written from the source root
# ("net/ByteBuffer.h"), but a library exports only its own folder's root:
# its users see its headers and those of the libraries it links publicly,
# so an include of a library one does not link, above it or beside it,
# fails to compile.
function(kbzn_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  kbzn_folder_root(root)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
endfunction()

# kbzn_test(name LABEL label SOURCES ... [DEPS ...] [PROPERTIES ...])
# A GoogleTest program, labelled by subsystem, that CTest runs once for each
# of its test suites: the CTest test is named after the program and the
# suite (net_tests.Aes; suite names repeat across programs) and runs the
# suite's tests in one process (a process start under the sanitizers costs
# more than most tests). The suites are listed when the program is linked.
# PROPERTIES are further test properties of every suite it holds (a fixture
# they need, its environment). The logs of the programs under test stay in
# the build tree, out of the user's state directory (set as a modification,
# so that an ENVIRONMENT among the PROPERTIES does not replace it). A suite
# whose every test skipped reports itself skipped (tests/support/TestMain.cpp).
function(kbzn_test name)
  # Parsed from ARGV so that a property's list (written "a\\;b") stays one
  # value.
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "LABEL" "SOURCES;DEPS;PROPERTIES")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock kbzn_test_main)
  # Under the sanitizers the test code itself is compiled for speed of
  # compiling (the GoogleTest macros make large functions that -O2 works hard
  # on for little gain); the code under test keeps its own flags.
  if(KBZN_SANITIZE OR KBZN_TSAN)
    target_compile_options(${name} PRIVATE -Og)
  endif()

  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}> -D CTEST_FILE=${base}_suites.cmake
      -P ${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake
    BYPRODUCTS ${base}_suites.cmake
    VERBATIM)
  set(properties LABELS ${ARG_LABEL}
    ENVIRONMENT_MODIFICATION "XDG_STATE_HOME=set:${PROJECT_BINARY_DIR}/test-state" ${ARG_PROPERTIES})
  set(quoted "")
  foreach(item IN LISTS properties)
    string(APPEND quoted " [==[${item}]==]")
  endforeach()
  # The include file is read by CTest when it runs: a suite's time-out of
  # 600 s is scaled there by KBZN_TEST_TIMEOUT_SCALE, as the tests' own
  # limits are (its whole part and first decimal; a scale below 1, or one
  # that is not a number, leaves 600 s).
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"if(EXISTS [==[${base}_suites.cmake]==])
  include([==[${base}_suites.cmake]==])
  set(kbzn_timeout 600)
  if(\"\$ENV{KBZN_TEST_TIMEOUT_SCALE}\" MATCHES \"^0*([0-9]+)(\\\\.([0-9]))?[0-9]*$\")
    math(EXPR kbzn_timeout \"600 * \${CMAKE_MATCH_1} + 60 * 0\${CMAKE_MATCH_3}\")
    if(kbzn_timeout LESS 600)
      set(kbzn_timeout 600)
    endif()
  endif()
  foreach(suite IN LISTS kbzn_suites)
    add_test(\"${name}.\${suite}\" [==[$<TARGET_FILE:${name}>]==] \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"${name}.\${suite}\" PROPERTIES WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      SKIP_RETURN_CODE 77 TIMEOUT \${kbzn_timeout}${quoted})
  endforeach()
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# kbzn_test_timeout(test seconds): the CTest time-out of a test that runs a
# whole program or X server (a backstop behind its own limits), scaled by
# KBZN_TEST_TIMEOUT_SCALE as found when the tree is configured, with the
# suites' rule (whole part and first decimal; never below seconds).
function(kbzn_test_timeout test seconds)
  set(timeout ${seconds})
  if("$ENV{KBZN_TEST_TIMEOUT_SCALE}" MATCHES "^0*([0-9]+)(\\.([0-9]))?[0-9]*$")
    math(EXPR timeout "${seconds} * ${CMAKE_MATCH_1} + ${seconds} * 0${CMAKE_MATCH_3} / 10")
    if(timeout LESS seconds)
      set(timeout ${seconds})
    endif()
  endif()
  set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
endfunction()

# kbzn_fuzz(name LABEL label SOURCES ... DEPS ...)
# In the clang fuzzing build: a libFuzzer program, one of the fuzz_targets
# (what the test command builds there). In the ordinary build: the
# same entry point linked with a replay driver and run by CTest over the seed
# corpus in fuzz/corpus/<name>, so an input that once crashed stays fixed.
function(kbzn_fuzz name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(KBZN_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets ${name})
  elseif(KBZN_TESTS)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
    add_test(NAME fuzz_replay.${name}
      COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS "${ARG_LABEL};fuzz")
  endif()
endfunction()

# kbzn_bench(name SOURCES ... DEPS ...): a Google Benchmark program, built
# with the rest and run by scripts/bench.sh.
function(kbzn_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
