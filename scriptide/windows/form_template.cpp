/*
 * Turns window headers and items into the bytes of their records and back. A reader walks the
 * record with one position that each read moves on, and a writer appends to one string, so the
 * order of the calls is the record layout. The read and write function of a record must therefore
 * list the same fields in the same order. For items, a shared front part is followed by a tail
 * chosen by kind, and both switches have to agree on it.
 */
#include "scriptide/windows/form_template.h"

#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/encodings.h"
#include "foundation/pstring.h"

namespace {

// Reads big-endian fields from a record; past the end every read gives 0 or "".
class RecordReader {
 public:
  explicit RecordReader(const std::string& data) : mData(data) {}
  std::uint8_t Byte() { return Has(1) ? static_cast<unsigned char>(mData[mAt++]) : 0; }
  std::int16_t Short() {
    // A single byte left over is skipped, not used as half a number; moving to the end makes all
    // later reads give 0 or "" too.
    if (!Has(2)) return mAt = mData.size(), 0;
    const auto value = std::int16_t(ReadBig16(reinterpret_cast<const unsigned char*>(mData.data()) + mAt));
    mAt += 2;
    return value;
  }
  // The length byte is at most 255, so text and length always fit the 256 bytes of a Str255.
  std::string PString() {
    const std::size_t length = Byte();
    // A length that reaches past the end drops the string and the rest of the record: length 10
    // with 4 bytes left gives "" and leaves nothing to read.
    if (!Has(length)) return mAt = mData.size(), std::string();
    Str255 text;
    text[0] = static_cast<unsigned char>(length);
    std::memcpy(text + 1, mData.data() + mAt, length);
    mAt += length;
    EnsureUTF8(text, sizeof text);
    return PStrToString(text);
  }

 private:
  // The subtraction cannot wrap below zero, because mAt moves only after this check or straight to
  // the end.
  bool Has(std::size_t n) const { return mData.size() - mAt >= n; }
  // Only a reference, so the record must outlive the reader.
  const std::string& mData;
  std::size_t mAt = 0;
};

class RecordWriter {
 public:
  void Byte(std::uint8_t value) { mData.push_back(char(value)); }
  void Short(std::int16_t value) {
    unsigned char bytes[2];
    WriteBig16(bytes, std::uint16_t(value));
    mData.append(reinterpret_cast<const char*>(bytes), 2);
  }
  void PString(const std::string& text) {
    // The length has to fit one byte: uncut, 256 bytes would be written with length 0 and shift
    // every field after them.
    const std::string cut = CutUTF8(text, 255);
    Byte(std::uint8_t(cut.size()));
    mData += cut;
  }
  // Moves the bytes out, so it is the last call on a writer.
  std::string Take() { return std::move(mData); }

 private:
  std::string mData;
};

}  // namespace

FormHeader ReadFormHeader(const std::string& record) {
  RecordReader in(record);
  FormHeader header;
  header.name = in.PString();
  header.title = in.PString();
  header.bounds.left = in.Short();
  header.bounds.top = in.Short();
  header.bounds.right = in.Short();
  header.bounds.bottom = in.Short();
  header.kind = in.Short();
  header.flags = in.Short();
  header.positioning = in.Short();
  header.numitems = in.Short();
  header.comments = in.PString();
  return header;
}

std::string WriteFormHeader(const FormHeader& header) {
  RecordWriter out;
  out.PString(header.name);
  out.PString(header.title);
  // The braces fix the order of the eight numbers, which must stay that of the reads in
  // ReadFormHeader.
  for (std::int16_t value : {header.bounds.left, header.bounds.top, header.bounds.right, header.bounds.bottom,
                             header.kind, header.flags, header.positioning, header.numitems})
    out.Short(value);
  out.PString(header.comments);
  return out.Take();
}

CTemplate ReadFormItem(const std::string& record) {
  RecordReader in(record);
  CTemplate item;
  item.kind = in.Short();
  item.flags = in.Short();
  item.bounds.left = in.Short();
  item.bounds.top = in.Short();
  item.bounds.right = in.Short();
  item.bounds.bottom = in.Short();
  // The whole string is consumed before the cut, so a longer itemID does not shift the fields
  // behind it.
  item.itemID = CutUTF8(in.PString(), 19);
  item.comment = in.PString();
  item.hSizing = in.Byte();
  item.vSizing = in.Byte();
  item.layer = in.Byte();
  // Kinds without a case, 13 and 15 among them, end after layer and keep the defaults in the
  // remaining fields.
  switch (item.kind) {
    case 1: case 2: case 3: case 4:
      item.fontsize = in.Byte();
      item.title = in.PString();
      break;
    case 5:
      item.fontsize = in.Byte();
      item.title = in.PString();
      item.groupID = CutUTF8(in.PString(), 19);
      item.res_id = in.Short();
      break;
    case 11:
      item.res_id = in.Short();
      break;
    case 6:
      item.fontsize = in.Byte();
      item.title = in.PString();
      item.text = in.PString();
      item.titleWidth = in.Short();
      item.res_id = in.Short();
      break;
    case 7: case 8:
      item.fontsize = in.Byte();
      // The signed cast brings negative values back: byte 255 becomes -1, right alignment.
      item.just = std::int8_t(in.Byte());
      item.type = std::int8_t(in.Byte());
      item.format = std::int8_t(in.Byte());
      item.text = in.PString();
      item.fontstyle = in.Byte();
      break;
    case 9: case 10:
      item.title = in.PString();
      item.framePat = in.Byte();
      item.fillPat = in.Byte();
      break;
    case 12: case 14:
      item.text = in.PString();
      item.framePat = in.Byte();
      break;
    case 16:
      item.fontsize = in.Byte();
      item.text = in.PString();
      break;
    default:
      break;
  }
  return item;
}

// Fields the kind does not keep are lost on a round trip: a groupID on an item of kind 1 is not
// written, and fontnum is written for no kind. Sizes, styles and patterns are 16-bit in memory but
// one byte here, so only 0 to 255 survive.
std::string WriteFormItem(const CTemplate& item) {
  RecordWriter out;
  for (std::int16_t value : {item.kind, item.flags, item.bounds.left, item.bounds.top, item.bounds.right,
                             item.bounds.bottom})
    out.Short(value);
  out.PString(CutUTF8(item.itemID, 19));
  out.PString(item.comment);
  out.Byte(item.hSizing);
  out.Byte(item.vSizing);
  out.Byte(item.layer);
  switch (item.kind) {
    case 1: case 2: case 3: case 4:
      out.Byte(std::uint8_t(item.fontsize));
      out.PString(item.title);
      break;
    case 5:
      out.Byte(std::uint8_t(item.fontsize));
      out.PString(item.title);
      out.PString(CutUTF8(item.groupID, 19));
      out.Short(item.res_id);
      break;
    case 11:
      out.Short(item.res_id);
      break;
    case 6:
      out.Byte(std::uint8_t(item.fontsize));
      out.PString(item.title);
      out.PString(item.text);
      out.Short(item.titleWidth);
      out.Short(item.res_id);
      break;
    case 7: case 8:
      out.Byte(std::uint8_t(item.fontsize));
      // -1 is stored as byte 255, which ReadFormItem turns back into -1.
      out.Byte(std::uint8_t(item.just));
      out.Byte(std::uint8_t(item.type));
      out.Byte(std::uint8_t(item.format));
      out.PString(item.text);
      out.Byte(std::uint8_t(item.fontstyle));
      break;
    case 9: case 10:
      out.PString(item.title);
      out.Byte(std::uint8_t(item.framePat));
      out.Byte(std::uint8_t(item.fillPat));
      break;
    case 12: case 14:
      out.PString(item.text);
      out.Byte(std::uint8_t(item.framePat));
      break;
    case 16:
      out.Byte(std::uint8_t(item.fontsize));
      out.PString(item.text);
      break;
    default:
      break;
  }
  return out.Take();
}
