# The program's link: the C++ run time, Boost.Regex, ICU (its data included), expat and zlib
# from their static archives. Linked as shared libraries they cost every run of the program
# their loading, some three thousand symbol bindings and a page fault per page of their
# relocated data before main; linked statically the loader binds only the C library's
# functions the program calls. Only a target that asks for it (bv_link_runtime_statically)
# links this way: the tests, benches and tools keep the shared libraries, so that their
# hundreds of links stay small and quick. Sanitizer and fuzzing builds keep them too.
#
# Each library that has a static twin is linked through a generator expression that picks the
# twin when the target being linked has BV_STATIC_RUNTIME set (bv_runtime_items), so the
# folders name the library as usual.

# bv_static_twin(lib [ALSO archive...] [DEPS item...]): the imported static library
# bv_static_<lib> standing in for the shared imported target lib, from the .a beside its .so;
# ALSO names further archives of that folder it needs (lib<archive>.a), DEPS what it links
# (a library with a twin links the twin). No twin is made when the archive is missing.
function(bv_static_twin library)
  cmake_parse_arguments(S "" "" "ALSO;DEPS" ${ARGN})
  bv_library_files(${library} files others)
  list(GET files 0 shared)
  get_filename_component(folder ${shared} DIRECTORY)
  get_filename_component(name ${shared} NAME)
  string(REGEX REPLACE "\\.so(\\.[0-9.]+)?$" ".a" archive ${folder}/${name})
  if(NOT EXISTS ${archive})
    message(STATUS "No ${archive}: the program links ${library} as a shared library")
    return()
  endif()
  bv_static_twin_name(${library} twin)
  add_library(${twin} STATIC IMPORTED GLOBAL)
  set_target_properties(${twin} PROPERTIES IMPORTED_LOCATION ${archive})
  foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(values ${library} ${property})
    if(values)
      set_target_properties(${twin} PROPERTIES ${property} "${values}")
    endif()
  endforeach()
  set(links "")
  foreach(also ${S_ALSO})
    list(APPEND links ${folder}/lib${also}.a)
  endforeach()
  foreach(dep ${S_DEPS})
    bv_static_twin_name(${dep} dep_twin)
    if(TARGET ${dep_twin})
      list(APPEND links ${dep_twin})
    else()
      list(APPEND links ${dep})
    endif()
  endforeach()
  set_target_properties(${twin} PROPERTIES INTERFACE_LINK_LIBRARIES "${links}")
endfunction()

function(bv_static_twin_name library twin_var)
  string(MAKE_C_IDENTIFIER ${library} id)
  set(${twin_var} bv_static_${id} PARENT_SCOPE)
endfunction()

# bv_runtime_items(out_var item...): the items, each library with a static twin replaced by
# the choice between the twin and itself by the linked target's BV_STATIC_RUNTIME.
function(bv_runtime_items out_var)
  set(items "")
  foreach(item ${ARGN})
    bv_static_twin_name(${item} twin)
    if(TARGET ${twin})
      list(APPEND items "$<IF:$<BOOL:$<TARGET_PROPERTY:BV_STATIC_RUNTIME>>,${twin},${item}>")
    else()
      list(APPEND items ${item})
    endif()
  endforeach()
  set(${out_var} ${items} PARENT_SCOPE)
endfunction()

# bv_link_runtime_statically(target): target (an executable) links the twins and the C++ run
# time statically. Unused sections are dropped (the archives' functions come in whole objects),
# and its own relative relocations are packed (DT_RELR): the loader reads a few pages of them.
# The system linker links it even where the rest links with lld, which cannot pack them.
# With BV_FIXED_ADDRESS_PROGRAM it is linked at a fixed address (-no-pie): a position-
# independent program has every pointer of its tables (vtables, type information, the
# compiled-in data's tables, some 400 KB) relocated by the loader at each start, a copy of
# each page they lie on made and written, over a hundred page faults and a third of the
# instructions before the first command. Its shared libraries, stack and heap keep their
# random addresses; the program's own image does not, which is why it is off by default: the
# program reads documents, scripts and replies from the network, and keeps its image randomised.
function(bv_link_runtime_statically target)
  if(BV_LINKS_WITH_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(${target} PRIVATE -fuse-ld=bfd)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=bfd)
  endif()
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" BV_PACK_RELATIVE_RELOCS)
  if(BV_PACK_RELATIVE_RELOCS)
    target_link_options(${target} PRIVATE "LINKER:-z,pack-relative-relocs")
  endif()
  if(NOT BV_STATIC_RUNTIME)
    return()
  endif()
  set_target_properties(${target} PROPERTIES BV_STATIC_RUNTIME ON)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc "LINKER:--gc-sections")
  if(BV_FIXED_ADDRESS_PROGRAM)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

if(BV_STATIC_RUNTIME)
  bv_static_twin(ZLIB::ZLIB)
  bv_static_twin(EXPAT::EXPAT)
  bv_static_twin(ICU::uc ALSO icudata DEPS Threads::Threads ${CMAKE_DL_LIBS})
  bv_static_twin(ICU::i18n DEPS ICU::uc)
  bv_static_twin(Boost::regex DEPS ICU::i18n ICU::uc)
endif()
