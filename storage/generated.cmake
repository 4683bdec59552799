# Sources of bv_storage generated at build time from the data files of storage/data.
function(bv_storage_generated)
  set(data ${CMAKE_SOURCE_DIR}/storage/data)
  set(output ${CMAKE_BINARY_DIR}/generated/storage/file_type_table.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/storage
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/gen_file_types.py ${data}/file_types.tsv ${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_file_types.py ${data}/file_types.tsv
    COMMENT "Generating the file-type table"
    VERBATIM)
  target_sources(bv_storage PRIVATE ${output})
endfunction()
