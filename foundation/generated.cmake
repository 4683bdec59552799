# Sources of bv_foundation generated at build time from the data files of foundation/data:
# string_list_ids.tsv (every built-in list and its number of strings) and the string-list
# TSVs string_lists.tsv (written by hand), message_texts.tsv and currencies.tsv. The last
# two are transcribed by tools/transcribe_message_texts.py (with message_texts_own.tsv)
# and tools/transcribe_currencies.py (with currency_choices.tsv); the build reads only
# the committed TSVs.
function(bv_foundation_generated)
  set(data ${CMAKE_SOURCE_DIR}/foundation/data)
  set(tools ${CMAKE_SOURCE_DIR}/tools)
  set(output ${CMAKE_BINARY_DIR}/generated/foundation/string_list_table.cpp)
  set(texts ${data}/string_lists.tsv ${data}/message_texts.tsv ${data}/currencies.tsv)
  add_custom_command(
    OUTPUT ${output}
    COMMAND Python3::Interpreter ${tools}/gen_string_tables.py ${data}/string_list_ids.tsv ${output} ${texts}
    DEPENDS ${tools}/gen_string_tables.py ${tools}/string_tsv.py ${data}/string_list_ids.tsv ${texts}
    COMMENT "Generating the built-in string lists"
    VERBATIM)
  target_sources(bv_foundation PRIVATE ${output})
endfunction()
