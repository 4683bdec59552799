# Shared libraries loaded on first use. A library that only some runs need (drawing, printing,
# PDF, the web client, XML, the window layer) costs every run its loading and symbol binding
# at start when it is linked. bv_link_lazily links a target against a stub of it instead: the
# stub defines the library's functions, loads the library on the first call of one and binds
# each function as it is first called (tools/lazy_library.py). The callers do not change.

# bv_link_lazily(TARGET t LIBRARIES lib... [BESIDE file...]): each lib is an imported target
# or a library file. An imported target's usage requirements (include directories, compile
# definitions and options) pass to t and its users as they would by linking it; its library
# files become stubs. A library whose variables t uses cannot be stubbed: link that one as
# usual. BESIDE names library files stubbed already whose functions these stubs leave out
# (a library that exports copies of another's functions).
function(bv_link_lazily)
  cmake_parse_arguments(L "" "TARGET" "LIBRARIES;BESIDE" ${ARGN})
  foreach(library ${L_LIBRARIES})
    if(TARGET ${library})
      # Read here: an imported target is seen only in its own folder and those below it.
      foreach(kind include_directories compile_definitions compile_options link_options)
        string(TOUPPER ${kind} property)
        get_target_property(values ${library} INTERFACE_${property})
        if(values)
          set(system "")
          if(kind STREQUAL "include_directories")
            set(system SYSTEM)
          endif()
          cmake_language(CALL target_${kind} ${L_TARGET} ${system} PUBLIC ${values})
        endif()
      endforeach()
    endif()
    bv_library_files(${library} files others)
    foreach(file ${files})
      bv_lazy_stub(${file} stub ${L_BESIDE})
      target_link_libraries(${L_TARGET} PUBLIC ${stub})
    endforeach()
    if(others)
      target_link_libraries(${L_TARGET} PUBLIC ${others})
    endif()
  endforeach()
endfunction()

# bv_library_files(lib files_var others_var): the shared library files of lib (files_var) and
# whatever else linking it brings in (flags, static libraries; others_var).
function(bv_library_files library files_var others_var)
  set(files "")
  set(others "")
  set(items ${library})
  if(TARGET ${library})
    get_target_property(type ${library} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(location ${library} IMPORTED_LOCATION)
      if(NOT location)
        get_target_property(configurations ${library} IMPORTED_CONFIGURATIONS)
        list(GET configurations 0 configuration)
        get_target_property(location ${library} IMPORTED_LOCATION_${configuration})
      endif()
      list(APPEND files ${location})
    endif()
    # The files it links (a pkg-config module's libraries). The targets it links are the
    # library's own dependencies, which come with it when it loads: a caller that calls
    # them itself links them itself.
    get_target_property(items ${library} INTERFACE_LINK_LIBRARIES)
    if(NOT items)
      set(items "")
    endif()
  endif()
  foreach(item ${items})
    if(TARGET ${item})
      continue()
    elseif(item MATCHES "\\.so(\\.[0-9.]+)?$")
      list(APPEND files ${item})
    else()
      list(APPEND others ${item})
    endif()
  endforeach()
  set(${files_var} ${files} PARENT_SCOPE)
  set(${others_var} ${others} PARENT_SCOPE)
endfunction()

# bv_lazy_stub(library stub_var [beside...]): the static library bv_lazy_<name> standing in
# for the shared library (a file, or a shared library target of this build), made once
# however many targets link it, without the functions the library files beside export.
function(bv_lazy_stub library stub_var)
  set(beside ${ARGN})
  if(TARGET ${library})
    set(name ${library})
    set(file $<TARGET_FILE:${library}>)
  else()
    get_filename_component(name ${library} NAME)
    string(REGEX REPLACE "^lib(.*)\\.so.*$" "\\1" name ${name})
    set(file ${library})
  endif()
  string(MAKE_C_IDENTIFIER ${name} name)
  set(stub bv_lazy_${name})
  if(NOT TARGET ${stub})
    set(output ${CMAKE_BINARY_DIR}/generated/lazy/${stub}.cpp)
    set(tool ${CMAKE_SOURCE_DIR}/tools/lazy_library.py)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/lazy
      COMMAND Python3::Interpreter ${tool} ${file} ${stub} ${output} ${beside}
      DEPENDS ${tool} ${library} ${beside}
      COMMENT "Writing the stub that loads ${name} on first use"
      VERBATIM)
    add_library(${stub} STATIC ${output})
    target_link_libraries(${stub} PUBLIC ${CMAKE_DL_LIBS})
  endif()
  set(${stub_var} ${stub} PARENT_SCOPE)
endfunction()
