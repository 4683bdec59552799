include(${CMAKE_CURRENT_LIST_DIR}/LazyLibrary.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/StaticRuntime.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/StartLayout.cmake)

# The folders whose test program passes whole, shuffled and twice, in one process: their one
# run <folder>_tests_shuffled stands in for the runs of each test file's suites (it costs about
# what they cost together, and also finds a test that breaks the tests of another file).
set(BV_WHOLE_SHUFFLED_FOLDERS accounting admin analysis app banking books builtins compiler controls documents drawing enquiries
    export forms foundation framework import interp lists output records reports run script selection server shell storage
    trnentry web window xml)

# bv_folder_library(NAME [DEPS ...] [LAZY ...] [TEST_DEPS ...] [TEST_LABELS ...]): the static library bv_NAME of every .cpp
# in the calling folder except tests, and one test program NAME_tests of every *_test.cpp beside
# them: a test program links most of the tree, so one per test file filled a build machine's
# disk with a thousand copies of it. A test file keeps its helpers in an anonymous namespace and
# its suites to itself; its shuffled run takes its own suites (bv_test_file_filter), or the
# folder's program is shuffled whole (BV_WHOLE_SHUFFLED_FOLDERS). The
# tests and fuzz targets also link TEST_DEPS (libraries of later folders that install services the folder
# only declares, such as the selection engine behind NewSelection of records/selection.h); the
# tests carry TEST_LABELS besides folder:NAME (journeys/: "journey").
# LAZY names shared libraries loaded on their first call (bv_link_lazily of LazyLibrary.cmake).
function(bv_folder_library name)
  cmake_parse_arguments(BV "" "" "DEPS;LAZY;TEST_DEPS;TEST_LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  if(tests OR fuzzers)
    list(REMOVE_ITEM sources ${tests} ${fuzzers})
  endif()
  # A folder's main.cpp (and app's desktop_main.cpp) is its program's entry, not part of the library.
  list(FILTER sources EXCLUDE REGEX "/(desktop_)?main\\.cpp$")
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(bv_${name} STATIC ${sources})
  target_include_directories(bv_${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  bv_runtime_items(deps ${BV_DEPS})
  target_link_libraries(bv_${name} PUBLIC ${deps})
  if(BV_LAZY)
    bv_link_lazily(TARGET bv_${name} LIBRARIES ${BV_LAZY})
  endif()
  set_property(GLOBAL APPEND PROPERTY BV_FOLDER_LIBRARIES bv_${name})
  set_target_properties(bv_${name} PROPERTIES BV_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  add_custom_target(bv_${name}_tests)
  if(tests)
    set(program ${name}_tests)
    add_executable(${program} ${tests})
    bv_test_program_link(${program})
    target_link_libraries(${program} PRIVATE bv_${name} ${BV_TEST_DEPS} GTest::gtest GTest::gmock bv_test_main)
    target_compile_definitions(${program} PRIVATE BV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ENVIRONMENT "BV_SOURCE_DIR=${CMAKE_SOURCE_DIR}" LABELS "folder:${name};${BV_TEST_LABELS}")
    if(name IN_LIST BV_WHOLE_SHUFFLED_FOLDERS)
      bv_shuffled_test(${program} ${name} ${BV_TEST_LABELS})
    else()
      foreach(test ${tests})
        get_filename_component(test_name ${test} NAME_WE)
        bv_test_file_filter(filter ${test})
        bv_shuffled_test(${name}_${test_name} ${name} ${BV_TEST_LABELS} COMMAND ${program} ${filter})
      endforeach()
    endif()
    add_dependencies(bv_${name}_tests ${program})
  endif()
  foreach(fuzzer ${fuzzers})
    bv_fuzz_target(${name} ${fuzzer} "${BV_TEST_DEPS}")
  endforeach()
endfunction()

# bv_test_program_link(target): a test, fuzz, bench or build-tool program links without debug
# information unless BV_TEST_DEBUG_INFO asks for it: each of the several hundred such programs
# would otherwise carry its own copy of the libraries' debug information, some hundred
# megabytes apiece, which fills a build machine's disk. They also drop the sections nothing
# calls and are not position-independent (a tenth smaller each). Test failures name their
# file and line without it; the sanitizer builds keep theirs for their reports.
function(bv_test_program_link target)
  if(NOT BV_TEST_DEBUG_INFO AND NOT BV_SANITIZE)
    target_link_options(${target} PRIVATE "LINKER:--strip-debug" "LINKER:--gc-sections" -no-pie)
  endif()
endfunction()

# bv_shuffled_test(target [name [label ...]] [COMMAND program arg ...]): the test <target>_shuffled runs the test
# program <target> (or the COMMAND given, a folder's program over one file's suites) in one
# process, its tests in a random order and twice (labelled "shuffle", run by `make test`):
# state one test leaves behind, or a second run of the same test meets, fails it. The
# order's seed is in the output (--gtest_random_seed=N replays it). The tests of a folder
# library's programs are also labelled folder:<name> (tools/test_asan_by_folder.sh runs them by it),
# and with the labels that follow.
function(bv_shuffled_test target)
  cmake_parse_arguments(S "" "" "COMMAND" ${ARGN})
  set(labels shuffle)
  if(S_UNPARSED_ARGUMENTS)
    list(POP_FRONT S_UNPARSED_ARGUMENTS folder)
    list(APPEND labels folder:${folder} ${S_UNPARSED_ARGUMENTS})
  endif()
  if(NOT S_COMMAND)
    set(S_COMMAND ${target})
  endif()
  add_test(NAME ${target}_shuffled COMMAND ${S_COMMAND} --gtest_shuffle --gtest_repeat=2 --gtest_brief=1)
  set_tests_properties(${target}_shuffled PROPERTIES LABELS "${labels}"
                       ENVIRONMENT "BV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# bv_test_file_filter(var file): in var, the --gtest_filter argument that selects the suites of
# the test file (its TEST, TEST_F, TEST_P and TYPED_TEST lines, parameterised and typed
# instances included) out of its folder's test program.
function(bv_test_file_filter var file)
  file(STRINGS ${file} lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
  set(suites "")
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*[A-Z_]+\\([ \t]*([A-Za-z0-9_]+)")
      list(APPEND suites ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    message(FATAL_ERROR "${file}: no test suite found for its own runs")
  endif()
  set(patterns "")
  foreach(suite ${suites})
    list(APPEND patterns "${suite}.*" "*/${suite}.*" "${suite}/*")
  endforeach()
  list(JOIN patterns ":" joined)
  set(${var} "--gtest_filter=${joined}" PARENT_SCOPE)
endfunction()

# bv_file_test_command(var folder file): in var, the command that runs the tests of one test
# file (file name without .cpp, in the calling folder) out of the folder's test program, for
# the long runs and second runs of one file's tests.
function(bv_file_test_command var folder file)
  bv_test_file_filter(filter ${CMAKE_CURRENT_SOURCE_DIR}/${file}.cpp)
  set(${var} ${folder}_tests ${filter} PARENT_SCOPE)
endfunction()

# A *_fuzz.cpp defines LLVMFuzzerTestOneInput; its seeds lie in fuzz/<file name>/ beside it.
# With BV_FUZZ (clang) it becomes a libFuzzer program for `make fuzz`; otherwise the replay
# driver runs it over the seeds and mutations of them as the test <target>_short.
function(bv_fuzz_target name source BV_TEST_DEPS)
  get_filename_component(stem ${source} NAME_WE)
  set(target ${name}_${stem})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${stem})
  add_executable(${target} ${source})
  bv_test_program_link(${target})
  target_link_libraries(${target} PRIVATE bv_${name} ${BV_TEST_DEPS})
  if(BV_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY BV_FUZZ_TARGETS "${target} ${folder}/${target} ${seeds}")
  else()
    target_link_libraries(${target} PRIVATE bv_fuzz_driver)
    add_test(NAME ${target}_short COMMAND ${target} ${seeds})
    set_tests_properties(${target}_short PROPERTIES LABELS "fuzz;folder:${name}")
  endif()
endfunction()

# bv_generated_source(TARGET t OUTPUT path [HEADER path] TOOL script ARGS ... DEPENDS ... COMMENT text):
# adds to t a source that a Python tool of tools/ writes at build time from the repository's
# data files, into ${CMAKE_BINARY_DIR}/generated/<path>. In ARGS, <OUTPUT> stands for that file
# and <HEADER> for the header the tool writes beside it, if any (also under generated/, which
# every folder library has on its include path).
function(bv_generated_source)
  cmake_parse_arguments(G "" "TARGET;OUTPUT;HEADER;TOOL;COMMENT" "ARGS;DEPENDS" ${ARGN})
  set(output ${CMAKE_BINARY_DIR}/generated/${G_OUTPUT})
  set(outputs ${output})
  get_filename_component(folder ${output} DIRECTORY)
  set(folders ${folder})
  set(tool ${CMAKE_SOURCE_DIR}/tools/${G_TOOL})
  list(TRANSFORM G_ARGS REPLACE "^<OUTPUT>$" ${output})
  if(G_HEADER)
    set(header ${CMAKE_BINARY_DIR}/generated/${G_HEADER})
    list(APPEND outputs ${header})
    get_filename_component(header_folder ${header} DIRECTORY)
    list(APPEND folders ${header_folder})
    list(TRANSFORM G_ARGS REPLACE "^<HEADER>$" ${header})
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folders}
    COMMAND Python3::Interpreter ${tool} ${G_ARGS}
    DEPENDS ${tool} ${G_DEPENDS}
    COMMENT ${G_COMMENT}
    VERBATIM)
  target_sources(${G_TARGET} PRIVATE ${outputs})
endfunction()

# bv_tsv_table(TARGET t NAME kSymbol TSV path): compiles the TSV file at path (relative to the
# calling folder) into the TsvTable kSymbol of platform/tsv_table.h, linked into t. The table
# lives in the namespace of the TSV file's folder, slashes made underscores (lists/data ->
# lists_data), so two folders' tables of one name never clash; its user includes the header
# written beside the TSV path with "_table.h" for ".tsv" (#include "lists/data/field_labels_table.h").
function(bv_tsv_table)
  cmake_parse_arguments(T "" "TARGET;NAME;TSV" "" ${ARGN})
  set(tsv ${CMAKE_CURRENT_SOURCE_DIR}/${T_TSV})
  file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${tsv})
  get_filename_component(tsv_folder ${path} DIRECTORY)
  get_filename_component(stem ${path} NAME_WE)
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" namespace ${tsv_folder})
  set(include_name ${tsv_folder}/${stem}_table.h)
  bv_generated_source(TARGET ${T_TARGET} OUTPUT ${tsv_folder}/${stem}_table.cpp HEADER ${include_name}
    TOOL gen_tsv_table.py ARGS ${T_NAME} ${namespace} ${tsv} <OUTPUT> <HEADER> ${include_name}
    DEPENDS ${tsv} ${CMAKE_SOURCE_DIR}/tools/string_tsv.py
    COMMENT "Generating ${T_NAME} from ${T_TSV}")
endfunction()

# bv_tsv_constants(TARGET t TSV path HEADER name NAME column VALUE column TYPE type
# PATTERN k{}Suffix [INCLUDES <header> ...]): the header <TSV's folder>/<name> of one constant
# per row of the TSV file whose NAME cell is not empty (tools/gen_tsv_constants.py), so a
# number that a table owns is declared once, beside it.
function(bv_tsv_constants)
  cmake_parse_arguments(T "" "TARGET;TSV;HEADER;NAME;VALUE;TYPE;PATTERN" "INCLUDES" ${ARGN})
  set(tsv ${CMAKE_CURRENT_SOURCE_DIR}/${T_TSV})
  file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${tsv})
  get_filename_component(tsv_folder ${path} DIRECTORY)
  set(output ${CMAKE_BINARY_DIR}/generated/${tsv_folder}/${T_HEADER})
  set(tool ${CMAKE_SOURCE_DIR}/tools/gen_tsv_constants.py)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/${tsv_folder}
    COMMAND Python3::Interpreter ${tool} ${tsv} ${output} ${T_NAME} ${T_VALUE} ${T_TYPE} ${T_PATTERN} ${T_INCLUDES}
    DEPENDS ${tool} ${tsv} ${CMAKE_SOURCE_DIR}/tools/string_tsv.py
    COMMENT "Generating ${T_HEADER} from ${T_TSV}"
    VERBATIM)
  target_sources(${T_TARGET} PRIVATE ${output})
endfunction()

# bv_tsv_tables(TARGET t FOLDER dir): every .tsv in dir (relative to the calling folder)
# becomes the TsvTable k<Name>Table, Name being its file name in CamelCase
# (error_messages.tsv -> kErrorMessagesTable).
function(bv_tsv_tables)
  cmake_parse_arguments(T "" "TARGET;FOLDER" "" ${ARGN})
  file(GLOB tables CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_FOLDER}/*.tsv)
  foreach(tsv ${tables})
    get_filename_component(stem ${tsv} NAME_WE)
    string(REPLACE "_" ";" words ${stem})
    set(camel "")
    foreach(word ${words})
      string(SUBSTRING ${word} 0 1 first)
      string(TOUPPER ${first} first)
      string(SUBSTRING ${word} 1 -1 rest)
      string(APPEND camel ${first}${rest})
    endforeach()
    bv_tsv_table(TARGET ${T_TARGET} NAME k${camel}Table TSV ${T_FOLDER}/${stem}.tsv)
  endforeach()
endfunction()

# bv_layer_check(): the test "layers" checks every folder library's includes and the libraries
# it links against the layer table layers.tsv (tools/check_layers.py). The libraries, their
# folders, sources and links are written at generation, after every target_link_libraries.
function(bv_layer_check)
  get_property(libraries GLOBAL PROPERTY BV_FOLDER_LIBRARIES)
  set(lines "")
  foreach(library ${libraries})
    get_target_property(folder ${library} BV_FOLDER)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
    string(APPEND lines "${library}\t${folder}\t$<JOIN:$<TARGET_PROPERTY:${library},LINK_LIBRARIES>,|>"
           "\t$<JOIN:$<TARGET_PROPERTY:${library},SOURCES>,|>\n")
  endforeach()
  set(links ${CMAKE_BINARY_DIR}/layer_links.tsv)
  file(GENERATE OUTPUT ${links} CONTENT "${lines}")
  add_test(NAME layers COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/check_layers.py
           ${CMAKE_SOURCE_DIR} ${links})
endfunction()
