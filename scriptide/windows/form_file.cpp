/*
 * Turns the bytes of a form file into a header and a list of items, and turns those back into
 * bytes. ReadFormFile tries the bytes as a resource list first and falls back to ReadLegacyFile,
 * which reads fixed offsets through FlatRecord and passes each item through TweakLegacyItem.
 * Either way a successful read leaves numitems equal to the items held. WriteFormFile works out
 * numitems, flag 0x80 and the radio groups afresh from the items. An item's number is its place in
 * the vector plus one, so reordering the vector renumbers the items.
 */
#include "scriptide/windows/form_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/byte_order.h"
#include "foundation/encodings.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "scriptide/windows/resource_list_bytes.h"

namespace {

// The two container types differ only in the case of one letter: WriteFormFile writes 'Form' and
// NewUntitledFormBlob writes 'form'.
constexpr FourCharCode kFormFileType = MakeFourCharCode("Form");
constexpr FourCharCode kUntitledType = MakeFourCharCode("form");
constexpr FourCharCode kHeaderType = MakeFourCharCode("fhdr");
constexpr FourCharCode kItemType = MakeFourCharCode("fitm");

// Fixed-size fields of the flat file; a field's string is its length byte and at most
// size - 1 bytes of Mac Roman text, read as UTF-8 of at most size - 1 bytes (cut by the
// UTF-8 rule): a character above 127 takes two or three bytes, and the FORM file holds no
// longer text than the field did.
class FlatRecord {
 public:
  explicit FlatRecord(std::string_view bytes) : mBytes(bytes) {}
  // A field that reaches past the record reads as 0, which is what lets a cut-off last record be
  // used.
  std::int16_t Short(std::size_t at) const {
    return at + 2 <= mBytes.size() ? std::int16_t(ReadLittle16(Raw() + at)) : 0;
  }
  std::uint8_t Byte(std::size_t at) const { return at < mBytes.size() ? Raw()[at] : 0; }
  std::string String(std::size_t at, std::size_t size) const {
    if (at >= mBytes.size()) return {};
    std::size_t length = std::min<std::size_t>(Raw()[at], size - 1);
    // The subtraction cannot wrap, because the check above has made sure that at lies inside the
    // record.
    length = std::min(length, mBytes.size() - at - 1);
    return CutUTF8(MacRomanToUTF8(Raw() + at + 1, length), size - 1);
  }
  // top, left, bottom, right
  FormRect Bounds(std::size_t at) const {
    FormRect r;
    // The file stores top before left while FormRect is built left first, so each side is set by
    // name.
    r.top = Short(at);
    r.left = Short(at + 2);
    r.bottom = Short(at + 4);
    r.right = Short(at + 6);
    return r;
  }

 private:
  // Unsigned bytes keep a length byte above 127 from turning negative.
  const unsigned char* Raw() const { return reinterpret_cast<const unsigned char*>(mBytes.data()); }
  // Only a view: the string it was made from must outlive the record.
  std::string_view mBytes;
};

CTemplate LegacyItem(const FlatRecord& in) {
  CTemplate item;
  item.kind = in.Short(0);
  item.flags = in.Short(2);
  item.itemID = CutUTF8(in.String(4, 20), 19);
  item.groupID = CutUTF8(in.String(24, 20), 19);
  item.title = in.String(44, 20);
  item.text = in.String(64, 256);
  item.comment = in.String(320, 256);
  item.hSizing = in.Byte(576);
  item.vSizing = in.Byte(577);
  item.fontsize = in.Short(580);
  item.fontstyle = in.Short(582);
  // The flat file holds no font number, so it is derived from the size: size 9 gives 3, any other
  // size gives 0.
  item.fontnum = item.fontsize == 9 ? 3 : 0;
  item.bounds = in.Bounds(584);
  item.just = in.Short(592);
  item.res_id = in.Short(594);
  item.framePat = in.Short(596);
  item.fillPat = in.Short(598);
  // Format and type are signed bytes, so 0xFF becomes -1; layer below stays unsigned.
  item.format = std::int8_t(in.Byte(600));
  item.type = std::int8_t(in.Byte(601));
  item.layer = in.Byte(602);
  return item;
}

// On failure this may leave a header and some items in file; ReadFormFile clears them.
bool ReadLegacyFile(const std::string& bytes, FormFile& file, std::string& error) {
  if (bytes.size() < kLegacyHeaderSize) {
    error = "not a FORM file";
    return false;
  }
  const FlatRecord in(std::string_view(bytes).substr(0, kLegacyHeaderSize));
  FormHeader& header = file.header.form;
  header.name = in.String(2, 20);
  header.title = in.String(22, 256);
  header.bounds = ScaleRect(in.Bounds(278), 1.1);
  header.kind = in.Short(294);
  header.flags = in.Short(296);
  header.positioning = in.Short(298);
  header.comments = in.String(300, 256);
  // A negative count runs the loop zero times and gives a form without items.
  const std::int16_t count = in.Short(556);
  // Records are read while the file holds them; a short last record is used as read.
  for (std::int16_t n = 0; n < count; ++n) {
    const std::size_t at = kLegacyHeaderSize + std::size_t(n) * kLegacyItemSize;
    // Must come before substr, which throws when its start lies past the end. With one record
    // held, the second would start at 558 + 862 = 1420, the file's size, and the loop ends.
    if (at >= bytes.size()) break;
    CTemplate item = LegacyItem(FlatRecord(std::string_view(bytes).substr(at, kLegacyItemSize)));
    // One item of a refused kind fails the whole file. A last record too short to hold its kind
    // reads as kind 0 and is refused here too.
    if (!TweakLegacyItem(item)) {
      error = "bad form: item " + std::to_string(n + 1) + " has kind " + std::to_string(item.kind);
      return false;
    }
    file.items.push_back(std::move(item));
  }
  header.numitems = std::int16_t(file.items.size());
  file.header.present = true;
  file.legacy = true;
  return true;
}

void Offset(FormRect& r, int dh, int dv) {
  r.left = std::int16_t(r.left + dh);
  r.right = std::int16_t(r.right + dh);
  r.top = std::int16_t(r.top + dv);
  r.bottom = std::int16_t(r.bottom + dv);
}

// A negative d grows the rectangle on all four sides.
void Inset(FormRect& r, int d) {
  r.left = std::int16_t(r.left + d);
  r.top = std::int16_t(r.top + d);
  r.right = std::int16_t(r.right - d);
  r.bottom = std::int16_t(r.bottom - d);
}

void SetHeight(FormRect& r, int height) { r.bottom = std::int16_t(r.top + height); }

}  // namespace

bool ReadFormFile(const std::string& bytes, FormFile& file, std::string& error) {
  // Clears whatever an earlier read left in the caller's file before anything is added.
  file = FormFile();
  OwnedBlobList form;
  if (ReadResourceListBytes(bytes, form.list) != noErr) {
    const bool read = ReadLegacyFile(bytes, file, error);
    if (!read) file = FormFile();
    return read;
  }
  if (form.list.FindResource(kHeaderType, 0)) file.header.form = ReadFormHeader(ResourceBytes(form.list, kHeaderType, 0));
  file.header.present = true;
  for (std::int16_t n = 1; n <= file.header.form.numitems; ++n) {
    // Stops at the first gap rather than skipping it, so that items[i] stays item i + 1.
    if (!form.list.FindResource(kItemType, n)) break;
    file.items.push_back(ReadFormItem(ResourceBytes(form.list, kItemType, n)));
  }
  file.header.form.numitems = std::int16_t(file.items.size());
  return true;
}

std::string WriteFormFile(DesignerHeader& header, std::vector<CTemplate>& items) {
  FormHeader& form = header.form;
  form.numitems = std::int16_t(std::min<std::size_t>(items.size(), 32767));
  // The bit is cleared first, so one left from a button since deleted does not survive: 0x81
  // without such a button becomes 0x01.
  form.flags = std::int16_t(form.flags & ~0x80);
  for (const CTemplate& item : items)
    if (item.kind == 1 || item.kind == 2) form.flags = std::int16_t(form.flags | 0x80);
  OwnedBlobList list;
  PutResourceBytes(list.list, kHeaderType, 0, WriteFormHeader(form));
  std::vector<std::pair<std::string, std::int16_t>> groups;
  for (std::int16_t n = 1; n <= form.numitems; ++n) {
    CTemplate& item = items[std::size_t(n - 1)];
    if (item.kind == 5) {
      // Starts as the item's own number and keeps it when no earlier radio button has the group
      // ID. Items 3 and 4 with groups G_ONE and g_one both end with res_id 3.
      std::int16_t group = n;
      for (const auto& [id, number] : groups)
        if (StrCaseEqual(id, item.groupID)) group = number;
      if (group == n) groups.emplace_back(item.groupID, n);
      item.res_id = group;
    }
    PutResourceBytes(list.list, kItemType, n, WriteFormItem(item));
  }
  return ResourceListBytes(list.list, kFormFileType);
}

std::string NewUntitledFormBlob(const std::string& name) {
  FormHeader header;
  header.name = name;
  header.title = "Untitled";
  header.bounds = {400, 200, 1000, 600};
  header.flags = 15;
  header.positioning = 1;
  OwnedBlobList list;
  PutResourceBytes(list.list, kHeaderType, 0, WriteFormHeader(header));
  // ReadFormFile checks no container type, so it opens this list as it does a 'Form' one.
  return ResourceListBytes(list.list, kUntitledType);
}

FormRect ScaleRect(FormRect rect, double factor) {
  const auto scaled = [factor](std::int16_t v) {
    const double r = std::nearbyint(v * factor);
    // Clamped while still a double, since converting a value outside the 16-bit range is
    // undefined: 32767 * 1.1 gives 32767.
    return std::int16_t(std::clamp(r, -32768.0, 32767.0));
  };
  return {scaled(rect.left), scaled(rect.top), scaled(rect.right), scaled(rect.bottom)};
}

// Changes the item in place, and the bounds are already scaled when a kind is refused.
bool TweakLegacyItem(CTemplate& item) {
  FormRect& r = item.bounds;
  // The inset is taken in unscaled pixels, so it must precede the scaling: 0 to 100 across becomes
  // 4 to 96, then 4 to 106.
  if (item.kind == 1) Inset(r, 4);
  r = ScaleRect(r, 1.1);
  if (item.kind == 8) {
    // The scaled top is kept because the one-pixel growth moves it. At size 9, a scaled 66 to 84
    // grows to 65 to 85; its height of 20 is under 24, so it becomes 66 to 84 again.
    const std::int16_t before = r.top;
    Inset(r, -1);
    const int height = r.bottom - r.top;
    if (item.fontsize == 9 && height < 24) {
      r.top = before;
      SetHeight(r, 18);
    } else if (item.fontsize == 12 && height < 30) {
      r.top = std::int16_t(before + 1);
      SetHeight(r, 20);
    }
  }
  switch (item.kind) {
    case 1: case 2: case 3: case 4: case 5: case 16: {
      // Looks at the title before a text may replace it below, so a moved text does not count
      // here.
      const bool iconTitle = !item.title.empty() && std::string_view("!#&,./^").find(item.title[0]) != std::string::npos;
      if (item.kind <= 3 && !iconTitle && item.fontsize != 9 && r.bottom - r.top < 26) SetHeight(r, 24);
      if (item.kind != 16 && item.title.empty() && !item.text.empty()) {
        // The title takes at most 63 bytes of the text, and the text is then emptied, so the rest
        // is not kept.
        item.title = CutUTF8(item.text, 63);
        item.text.clear();
      }
      return true;
    }
    case 6:
      SetHeight(r, item.fontsize == 9 ? 18 : 23);
      if (item.fontsize > 9) Offset(r, 0, 1);
      return true;
    case 8:
      // At size 12 a low field set to 67 to 87 above loses a pixel here and moves down two below,
      // ending at 69 to 88.
      if (item.fontsize != 9) r.bottom = std::int16_t(r.bottom - 1);
      [[fallthrough]];
    case 7:
      if (item.fontsize > 11) Offset(r, 0, 2);
      return true;
    case 9: case 10: case 11: case 15:
      return true;
    default:
      // Kinds 12, 13 and 14 land here although ItemKindEnumName has names for them.
      return false;
  }
}

std::string NextItemID(const std::string& id) {
  if (id.empty()) return id;
  std::size_t digits = id.size();
  while (digits > 0 && id[digits - 1] >= '0' && id[digits - 1] <= '9') --digits;
  std::string next;
  if (digits == id.size()) {
    next = id + "1";
  } else {
    // Add one to the decimal digits themselves, so no length overflows a number.
    std::string number = id.substr(digits);
    std::size_t i = number.size();
    while (i > 0 && number[i - 1] == '9') number[--i] = '0';
    if (i == 0) number.insert(number.begin(), '1');
    else ++number[i - 1];
    next = id.substr(0, digits) + number;
  }
  return next.size() <= 19 ? next : id;
}

const char* ItemKindEnumName(std::int16_t kind) {
  static const char* const kNames[] = {
      "OKBUTTON_KIND", "CANCEL_KIND", "BUTTON_KIND", "CHECKBOX_KIND", "RADIOBUTTON_KIND", "POPUP_KIND",
      "STATTEXT_KIND", "EDITTEXT_KIND", "BOX_KIND", "LINE_KIND", "LIST_KIND", "PIC_KIND",
      "ICON_KIND", "CONTROL_KIND", "SCROLL_KIND", "TABPANEL_KIND"};
  return kind >= 1 && kind <= 16 ? kNames[kind - 1] : "";
}

std::vector<std::string> FormDumpLines(const std::string& bytes) {
  std::vector<std::string> lines;
  OwnedBlobList probe;
  // ReadFormFile would also accept a flat file, so this check limits the dump to resource lists.
  // Once it passes, the read below takes the resource list path, which cannot fail.
  if (ReadResourceListBytes(bytes, probe.list) != noErr) return lines;
  FormFile file;
  std::string error;
  ReadFormFile(bytes, file, error);
  const FormHeader& h = file.header.form;
  char line[2048];
  std::snprintf(line, sizeof line, "{ ID: %s, title: %s, bounds: %d %d %d %d }", h.name.c_str(), h.title.c_str(),
                h.bounds.left, h.bounds.top, h.bounds.right, h.bounds.bottom);
  lines.push_back(line);
  int n = 0;
  for (const CTemplate& item : file.items) {
    // A line longer than the buffer is cut at 2047 bytes.
    std::snprintf(line, sizeof line,
                  "{ Form: %s, Item: %d, Kind: %s, Flags: %d, itemID: %s, groupID: %s, title: %s, text: %s, "
                  "comment: %s }",
                  h.name.c_str(), ++n, ItemKindEnumName(item.kind), item.flags, item.itemID.c_str(),
                  item.groupID.c_str(), item.title.c_str(), item.text.c_str(), item.comment.c_str());
    lines.push_back(line);
  }
  return lines;
}
