# The program's start-up layout. A short run (an expression, a document's open) pages in each
# piece of the program it touches: a page fault for each 64 KB of its 16 MB of code and 32 MB
# of constants it lands in, and one for each page of variables. bv_lay_out_start(TARGET t LIST
# file) links t with a linker script that places, kind by kind, the sections named in file
# (recorded by tools/start_layout.py from the program's short runs; every function and datum
# has a section of its own, -ffunction-sections -fdata-sections) side by side ahead of the rest
# of their kind, with the static initialisers and the constants read all over. Only the order
# changes: a name the program no longer has matches nothing. The system linker's default
# script gets the sections inserted.
function(bv_lay_out_start)
  cmake_parse_arguments(L "" "TARGET;LIST" "" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${L_TARGET}_start_layout.ld)
  set(tool ${CMAKE_SOURCE_DIR}/tools/start_layout.py)
  add_custom_command(
    OUTPUT ${script}
    COMMAND Python3::Interpreter ${tool} script ${L_LIST} ${script}
    DEPENDS ${tool} ${L_LIST}
    COMMENT "Writing the start-up layout of ${L_TARGET}"
    VERBATIM)
  add_custom_target(${L_TARGET}_start_layout DEPENDS ${script})
  add_dependencies(${L_TARGET} ${L_TARGET}_start_layout)
  target_link_options(${L_TARGET} PRIVATE "LINKER:-T,${script}")
  set_property(TARGET ${L_TARGET} APPEND PROPERTY LINK_DEPENDS ${script})
  # Records the list anew from the built program (valgrind), when the start has changed much.
  add_custom_target(${L_TARGET}_record_start_layout
    COMMAND Python3::Interpreter ${tool} record $<TARGET_FILE:${L_TARGET}> ${L_LIST}
    DEPENDS ${L_TARGET}
    COMMENT "Recording the start-up layout of ${L_TARGET} from its short runs"
    VERBATIM)
endfunction()
