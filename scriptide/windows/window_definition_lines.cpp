// The older text form of window definitions: one "fhdr_v1" header line and "fitm_v1"
// item lines of fields separated by single tabs (two tabs in a row give an empty field,
// missing fields at the end are empty). Read only.
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "scriptide/windows/window_definition.h"
#include "scriptide/windows/window_definition_readers.h"

namespace {

constexpr FourCharCode kHeaderType = MakeFourCharCode("fhdr");
constexpr FourCharCode kItemType = MakeFourCharCode("fitm");

class Fields {
 public:
  explicit Fields(std::string_view line) {
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; start = tab + 1, tab = line.find('\t', start))
      mFields.emplace_back(line.substr(start, tab - start));
    mFields.emplace_back(line.substr(start));
  }
  // Field n (1-based); "" past the end.
  std::string operator[](std::size_t n) const { return n <= mFields.size() ? mFields[n - 1] : std::string(); }
  // A decimal number (std::stoi: leading blanks and a sign, trailing characters ignored;
  // empty or out of range throws), kept in the field's width.
  std::int32_t Number(std::size_t n) const { return std::stoi((*this)[n]); }

 private:
  std::vector<std::string> mFields;
};

std::int16_t Justification(const std::string& text) {
  return text.starts_with('R') ? -1 : text.starts_with('C') ? 1 : 0;
}

}  // namespace

FormHeader ParseHeaderLine(std::string_view line) {
  const Fields fields(line);
  if (fields[1] != "fhdr_v1") throw Exception(0, "not a hdr");
  FormHeader header;
  header.name = UnescapeDefinitionText(fields[2]);
  header.title = UnescapeDefinitionText(fields[3]);
  header.bounds = ParseBoundsText(fields[4]);
  header.kind = std::int16_t(fields.Number(5));
  header.flags = std::int16_t(fields.Number(6));
  header.positioning = std::int16_t(fields.Number(7));
  header.numitems = std::int16_t(fields.Number(8));
  header.comments = UnescapeDefinitionText(fields[9]);
  return header;
}

CTemplate ParseItemLine(std::string_view line) {
  const Fields fields(line);
  CTemplate item;
  item.kind = ItemKindFromName(fields[2]);
  item.itemID = CutUTF8(fields[3], 19);
  item.title = UnescapeDefinitionText(fields[4]);
  item.text = UnescapeDefinitionText(fields[5]);
  item.comment = UnescapeDefinitionText(fields[6]);
  item.flags = ItemFlagsFromWords(fields[7]);
  item.hSizing = SizingFromName(fields[8]);
  item.vSizing = SizingFromName(fields[9]);
  item.groupID = CutUTF8(fields[10], 19);
  item.fontsize = std::int16_t(fields.Number(11));
  item.fontstyle = std::int16_t(fields.Number(12));
  item.bounds = ParseBoundsText(fields[13]);
  item.just = Justification(fields[14]);
  item.framePat = std::int16_t(fields.Number(15));
  item.fillPat = std::int16_t(fields.Number(16));
  item.format = std::int8_t(fields.Number(17));
  item.type = EditTypeFromName(fields[18]);
  item.layer = std::uint8_t(fields.Number(19));
  item.titleWidth = std::int16_t(fields.Number(20));
  return item;
}

void ReadLineDefinition(std::string_view text, CBlobList& form) {
  try {
    std::size_t start = 0;
    std::int16_t id = 0;
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      const std::string_view line = text.substr(start, end - start);
      if (id == 0) {
        PutResourceBytes(form, kHeaderType, 0, WriteFormHeader(ParseHeaderLine(line)));
      } else {
        PutResourceBytes(form, kItemType, id, WriteFormItem(ParseItemLine(line)));
      }
      ++id;
      if (end == text.size()) break;
      start = end + 1;
    }
  } catch (const std::exception&) {
    // The records read before the failure stay.
  }
}
