/*
 * Turns the stored 16-bit value of the Role field into text; CRecord handles the other fields.
 */
#include "records/person.h"

#include "records/field_numbers.h"
#include "records/name.h"
#include "storage/block_header.h"

void CPerson::GetFieldText(std::int16_t field, StringPtr text) {
  if (field != ContactsFields::Role) {
    CRecord::GetFieldText(field, text);
    return;
  }
  RolesToText(ReadLittle16(FieldBytes(field)), text);
}
