#include "records/split.h"

#include "records/field_numbers.h"
#include "records/raw_fields.h"

void CSplit::Clear() {
  CRecordOf<CSplit>::Clear();
  SetDoubleField(*this, AutoSplitFields::SplitAmount1, 100);
}

std::string CSplit::AsText(bool all) {
  std::string text = CRecordOf<CSplit>::AsText(all);
  for (char& c : text)
    if (c == '@' || c == '"') c = ' ';
  return text;
}
