// Small record helpers of the account parts and break tables.
#include "reports/interp/report_record_search.h"

#include "foundation/pstring.h"
#include "records/record.h"
#include "records/selection.h"

// The zeroed buffer holds a length byte and up to 255 characters, so a field that writes nothing
// reads as "".
std::string RecordFieldText(CRecord& record, std::int16_t field) {
  unsigned char text[256] = {0};
  record.GetFieldTextMax(field, text, 256);
  return PStrToString(text);
}

OSErr SearchFieldText(CSelection& selection, std::int16_t conjunction, std::int16_t field, const std::string& text) {
  Str255 value = {0};
  StringToPStr(text, value);
  // "1100-@" carries the pattern flag, while "1100-" is compared as it stands.
  const bool pattern = text.find_first_of("?@") != std::string::npos;
  return selection.Search(std::int16_t(conjunction | (pattern ? kSearchPatternFlag : 0)), field, kRelationEqual,
                          std::intptr_t(value));
}
