# Sources of bv_records generated at build time from the data files of records/data.
function(bv_records_generated)
  set(data ${CMAKE_SOURCE_DIR}/records/data)
  set(output ${CMAKE_BINARY_DIR}/generated/records/schema_rows.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/records
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/gen_schema.py ${data}/tables.tsv ${data}/fields.tsv ${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_schema.py ${data}/tables.tsv ${data}/fields.tsv
    COMMENT "Generating the schema rows"
    VERBATIM)
  target_sources(bv_records PRIVATE ${output})
endfunction()
