/*
 * Turns a report document into typed, numbered resources and back, both for files on disk and for
 * blocks of bytes in memory. Each record has a writer and a reader that go through the same fields
 * in the same order, so a field added to one must be added at the same place in the other.
 * WriteReportObjects and ReadReportObjects put the records together: a header holds the counts,
 * and parts, columns and cells are numbered from 1. The file and byte entry points check the
 * container first and then call these two. When loading fails, the caller's report is left as a
 * default document.
 */
#include "reports/report_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/blob_list.h"
#include "foundation/byte_order.h"
#include "foundation/encodings.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "foundation/string_list_resource.h"
#include "storage/file_types.h"
#include "storage/x_data_file.h"

namespace {

constexpr FourCharCode kHeaderType = MakeFourCharCode("RHED");
constexpr FourCharCode kPartType = MakeFourCharCode("PART");
constexpr FourCharCode kSubSummaryType = MakeFourCharCode("SSUM");
constexpr FourCharCode kColumnType = MakeFourCharCode("COLM");
constexpr FourCharCode kCellType = MakeFourCharCode("CELL");
constexpr FourCharCode kVersionType = MakeFourCharCode("VERS");
constexpr FourCharCode kStringListType = MakeFourCharCode("STR#");
constexpr FourCharCode kParamsType = MakeFourCharCode("PARM");
constexpr FourCharCode kTextType = MakeFourCharCode("TEXT");
constexpr FourCharCode kTemplateType = MakeFourCharCode("TFOR");
constexpr FourCharCode kControlCountType = MakeFourCharCode("CCt#");
constexpr FourCharCode kControlType = MakeFourCharCode("CCtD");
constexpr FourCharCode kMagic = MakeFourCharCode("MooM");
constexpr FourCharCode kOldMagic = MakeFourCharCode("InnI");
constexpr std::int16_t kPageSetupId = 129;
constexpr std::int16_t kFontListId = 128;
constexpr std::int16_t kParamsId = 129;
constexpr std::int16_t kDescriptionId = 5000;
// The page set-up of a report: kept byte for byte ('DOCI' holds the printer's settings).
constexpr FourCharCode kPageSetupTypes[] = {MakeFourCharCode("DOCI"), MakeFourCharCode("PNAM"),
                                            MakeFourCharCode("MARG"), MakeFourCharCode("Land"),
                                            MakeFourCharCode("SCAL")};
constexpr char kAccumulateTag[] = "//!#";

// Strings ----------------------------------------------------------------------------------

// A text of at most limit bytes: converted from Mac Roman when it is not UTF-8, cut on a
// character boundary.
std::string StoredText(std::string s, std::size_t limit = 255) {
  // Conversion comes before the cut because a Mac Roman byte above 127 takes more than one byte in
  // UTF-8, so a text within the limit can outgrow it here.
  if (!IsValidUTF8(s.data(), s.size())) s = MacRomanToUTF8(s.data(), s.size());
  if (s.size() > limit) {
    s.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(s.data()), limit));
  }
  return s;
}

std::string GetString(CResource& r, std::size_t limit = 255) {
  Str255 text;
  r.GetPString(text);
  return StoredText(std::string(reinterpret_cast<const char*>(text + 1), text[0]), limit);
}

// Hands back the stored bytes without conversion or cut, for fields whose single bytes must be
// examined first: the joined account range and a calculation's first operand.
std::string GetRawString(CResource& r) {
  Str255 text;
  r.GetPString(text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void PutString(CResource& r, std::string_view s, std::size_t limit = 255) {
  Str255 text;
  StringToPStr(s, text, limit);
  r.PutPString(text);
}

// Data left after the cursor.
std::int64_t Remaining(const CResource& r) {
  return r.data && *r.data ? std::int64_t(GetHandleSize(r.data)) - r.cursor : 0;
}

// Copies the whole resource whatever the cursor position, so the result does not depend on earlier
// reads.
std::string ResourceBytes(const CResource& r) {
  if (!r.data || !*r.data) return {};
  return std::string(*r.data, GetHandleSize(r.data));
}

// The "//!#" tag of old files: a text (or a piece of it between at signs) beginning with
// it marks accumulation. The tag's "!#" becomes two blanks. True when one was found.
bool TakeAccumulateTag(std::string& text) {
  bool found = false;
  std::size_t start = 0;
  // The test allows start to equal the size, which happens when the text ends in an at sign;
  // comparing at that position is valid and finds an empty piece.
  while (start <= text.size()) {
    if (text.compare(start, 4, kAccumulateTag) == 0) {
      text[start + 2] = ' ';
      text[start + 3] = ' ';
      found = true;
    }
    const std::size_t at = text.find('@', start);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return found;
}

// Records --------------------------------------------------------------------------------

void WriteSubSummary(CResource& r, const SubSummarySpec& spec) {
  r.PutShort(0);
  const std::int16_t count = std::clamp<std::int16_t>(spec.levelCount, 0, kMaxSubSummaryLevels);
  r.PutShort(count);
  for (std::int16_t i = 0; i < count; ++i) {
    const SubSummaryLevel& level = spec.levels[std::size_t(i)];
    r.PutShort(level.table);
    r.PutShort(level.field);
    r.PutShort(level.length);
    PutString(r, level.headingExpression);
    PutString(r, level.subtotalExpression);
  }
}

SubSummarySpec ReadSubSummary(CResource& r) {
  SubSummarySpec spec;
  // Rewinding lets a resource that was just written, or read before, be decoded from its start.
  r.cursor = 0;
  // An unknown layout number gives a spec with no levels, not the two-level default.
  if (r.GetShort() != 0) return spec;
  // A count past five (damage) reads the five slots there are.
  spec.levelCount = std::clamp<std::int16_t>(r.GetShort(), 0, kMaxSubSummaryLevels);
  for (std::int16_t i = 0; i < spec.levelCount; ++i) {
    SubSummaryLevel& level = spec.levels[std::size_t(i)];
    level.table = r.GetShort();
    level.field = r.GetShort();
    level.length = r.GetShort();
    level.headingExpression = GetString(r);
    level.subtotalExpression = GetString(r);
  }
  return spec;
}

// The part kind decides which optional fields are present, and no field is labelled, so a reader
// that takes one field too many or too few misreads everything after it. ReadPart has to make the
// same choices in the same order.
void WritePart(CResource& r, const CRGPart& part) {
  r.PutByte(0);
  r.PutByte(std::uint8_t(part.partKind));
  if (part.partKind == kPartAccountRange) {
    // The two codes share one string with the byte 1 between them: "1000" and "1999" make 9 bytes.
    // The 255-byte limit therefore applies to the pair, not to each code.
    const std::string joined = part.RangeFirst() + '\x01' + part.RangeLast();
    PutString(r, joined);
  } else if (part.partKind == kPartAccumulatorOp) {
    // The operation character stands where the length byte would: that many bytes follow.
    r.PutByte(part.spec[0]);
    // For '+', code 43, the 43 bytes after the operation go out, used or not. Even code 255 stays
    // inside the 256-byte spec.
    r.PutBytes(part.spec.data() + 1, part.spec[0]);
  } else {
    r.PutPString(part.spec.data());
  }
  // Flags are spread over the record: bits 0 to 9 take a byte each here, bit 10 and the three-bit
  // number in bits 11 to 13 follow the adornment, and bit 14 is written only for a For Each. For
  // 0x1801 the first byte here is 1 and the three-bit number is 3. Higher bits are not stored.
  for (int bit = 0; bit < 10; ++bit) r.PutByte((part.partFlags >> bit) & 1);
  r.PutShort(std::int16_t(part.fontNumber));
  r.PutShort(part.fontSize);
  r.PutShort(part.fontStyle);
  r.PutByte(std::uint8_t(part.alignment));
  r.PutLong(std::int32_t(part.lineColour));
  r.PutLong(std::int32_t(part.secondColour));
  // Bit 1 of the adornment has no place in the record and is lost on saving. Bit 7 follows as 1
  // for set and 2 for clear, not as 1 and 0.
  for (int bit : {0, 2, 3, 4, 5, 6}) r.PutByte((part.adornment >> bit) & 1);
  r.PutByte((part.adornment & 0x80) ? 1 : 2);
  r.PutByte((part.partFlags >> 10) & 1);
  r.PutByte((part.partFlags >> 11) & 7);
  if (part.partKind == kPartForEach) {
    // The loop source and sort fields take one byte each and are read back with sign, so values
    // from -128 to 127 survive.
    r.PutByte(std::uint8_t(part.loopSource));
    r.PutByte(std::uint8_t(part.sortField1));
    PutString(r, part.loopName, 31);
    r.PutByte(std::uint8_t(part.sortField2));
    r.PutByte(part.sortDescending1);
    r.PutByte(part.sortDescending2);
  }
  r.PutByte(std::uint8_t(part.chartType));
  if (part.partKind == kPartLine) r.PutShort(std::int16_t(std::lround(part.lineWidth * 100)));  // read back as hundredths
  if (part.partKind == kPartForEach) r.PutByte((part.partFlags >> 14) & 1);
  if (part.partKind == kPartAccumulatorOp) {
    // The whole name and operand as trailing strings, which older readers never reach:
    // the bytes above keep only as many as the operation's character code.
    PutString(r, part.AccumulatorName());
    PutString(r, part.AccumulatorOperand());
  }
}

CRGPart ReadPart(CResource& r) {
  CRGPart part;
  r.cursor = 0;
  if (r.GetByte() != 0) return part;  // a newer record: the part keeps its defaults
  part.partKind = std::int8_t(r.GetByte());
  if (part.partKind == kPartAccumulatorOp) {
    const std::uint8_t op = r.GetByte();
    part.spec[0] = op;
    // A record that ends early stops the loop, and the bytes not reached stay zero from the part's
    // defaults.
    for (int i = 1; i <= op && Remaining(r) > 0; ++i) part.spec[std::size_t(i)] = r.GetByte();
  } else if (part.partKind == kPartAccountRange) {
    const std::string joined = GetRawString(r);
    const std::size_t split = joined.find('\x01');
    // Without a separator, find returns npos and the whole text becomes the first code, with an
    // empty last one.
    std::string first = joined.substr(0, split);
    std::string last;
    // A second separator ends the last code. When there is none, the count works out far larger
    // than the text and substr stops at the end: "1000", byte 1, "1999" splits at 4 and takes
    // everything from index 5.
    if (split != std::string::npos) last = joined.substr(split + 1, joined.find('\x01', split + 1) - split - 1);
    part.SetRange(first, last);
  } else {
    part.SetSpecText(GetString(r));
  }
  for (int bit = 0; bit < 10; ++bit) part.partFlags |= std::uint32_t(r.GetByte() & 1) << bit;
  part.fontNumber = std::uint16_t(r.GetShort());
  part.fontSize = r.GetShort();
  part.fontStyle = r.GetShort();
  part.alignment = char(r.GetByte());
  part.lineColour = std::uint32_t(r.GetLong());
  part.secondColour = std::uint32_t(r.GetLong());
  part.adornment = 0;
  for (int bit : {0, 2, 3, 4, 5, 6}) part.adornment |= std::uint16_t((r.GetByte() & 1) << bit);
  // Zero counts as set too; only values from 2 up mean clear.
  if (r.GetByte() <= 1) part.adornment |= 0x80;
  part.partFlags |= std::uint32_t(r.GetByte() & 1) << 10;
  part.partFlags |= std::uint32_t(r.GetByte() & 7) << 11;
  if (part.partKind == kPartForEach) {
    part.loopSource = std::int8_t(r.GetByte());
    part.sortField1 = std::int8_t(r.GetByte());
    part.loopName = GetString(r, 31);
    part.sortField2 = std::int8_t(r.GetByte());
    part.sortDescending1 = r.GetByte();
    part.sortDescending2 = r.GetByte();
  }
  part.chartType = char(r.GetByte());
  if (part.partKind == kPartLine) {
    const std::int16_t width = r.GetShort();
    part.lineWidth = width / 100.0f;
    // A stored width of zero brings back the default width and both default colours, replacing the
    // colours read above. This also happens to a line whose width rounded to zero hundredths when
    // written, such as 0.004.
    if (width == 0) {
      part.lineWidth = 0.5f;
      part.lineColour = 0;
      part.secondColour = 0xFFFFFF;
    }
  }
  if (part.partKind == kPartForEach) part.partFlags |= std::uint32_t(r.GetByte() & 1) << 14;
  if (part.partKind == kPartAccumulatorOp) {
    // The trailing whole name and operand where a file has them; otherwise the ones in the
    // operation's bytes, read as every other text is, and nothing kept past them, so that
    // what is written reads back the same.
    const bool whole = Remaining(r) > 0;
    const std::string name = whole ? GetString(r) : StoredText(part.AccumulatorName());
    const std::string operand = whole ? GetString(r) : StoredText(part.AccumulatorOperand());
    // The strings were copied out beforehand because this call clears spec before filling it; the
    // operation character is passed by value for the same reason.
    part.SetAccumulatorOp(char(part.spec[0]), name, operand);
  }
  return part;
}

void WriteColumn(CResource& r, const CRGColumn& column) {
  r.PutByte(0);
  r.PutByte(std::uint8_t(column.columnType));
  PutString(r, column.ident, 31);
  PutString(r, column.heading);
  r.PutByte(std::uint8_t(column.alignment));
  r.PutByte(std::uint8_t(column.format));
  r.PutShort(column.width);
  // Both branches write two strings and a byte. For other column types the two zero bytes are an
  // empty second string and an empty operator, so ReadColumn can take the same three fields
  // whatever the type.
  if (column.columnType == 17) {
    PutString(r, column.FormulaFirst(), 31);
    PutString(r, column.FormulaSecond(), 31);
    r.PutByte(std::uint8_t(column.FormulaOperator()));
  } else {
    r.PutPString(column.formula.data());
    r.PutByte(0);
    r.PutByte(0);
  }
  r.PutLong(std::int32_t(column.reserved1));
  r.PutLong(std::int32_t(column.reserved2));
  r.PutByte(column.signs);
  r.PutByte(column.numberFlags);
  r.PutShort(column.periodParameter);
  r.PutShort(column.budget);
  r.PutShort(column.accumMode);
  r.PutShort(column.insetLeft);
  r.PutShort(column.insetRight);
}

CRGColumn ReadColumn(CResource& r) {
  CRGColumn column;
  r.cursor = 0;
  if (r.GetByte() != 0) return column;
  column.columnType = std::int8_t(r.GetByte());
  column.ident = GetString(r, 31);
  column.heading = GetString(r);
  column.alignment = char(r.GetByte());
  column.format = std::int8_t(r.GetByte());
  column.width = r.GetShort();
  // A calculation is read unconverted because its first byte may be replaced below; conversion
  // would already have turned a high byte into several.
  std::string first = column.columnType == 17 ? GetRawString(r) : GetString(r);
  const std::string second = GetString(r, 31);
  const char op = char(r.GetByte());
  // A calculation's first byte is made plain before the tag is looked for, so that the
  // text written reads back with the same tag.
  if (column.columnType == 17 && !first.empty() && static_cast<unsigned char>(first[0]) >= 0x80) first[0] = '/';
  if (TakeAccumulateTag(first)) column.accumMode = 1;
  column.formula.fill(0);
  if (column.columnType == 17) {
    first.resize(std::min<std::size_t>(first.size(), 31));
    column.SetCalculation(first, op, second);
  } else {
    StringToPStr(first, column.formula.data());
  }
  column.reserved1 = std::uint32_t(r.GetLong());
  column.reserved2 = std::uint32_t(r.GetLong());
  column.signs = r.GetByte();
  column.numberFlags = r.GetByte();
  column.periodParameter = r.GetShort();
  column.budget = r.GetShort();
  const std::uint8_t accumMode = std::uint8_t(r.GetShort() & 0xFF);
  // A stored zero does not undo the 1 that a tag may have set above; a stored nonzero mode
  // replaces it.
  if (accumMode) column.accumMode = accumMode;
  column.insetLeft = r.GetShort();
  column.insetRight = r.GetShort();
  return column;
}

void WriteCell(CResource& r, const CRGCell& cell) {
  r.PutByte(0);
  // Column and part numbers are stored in 16 bits and read back signed, so 32767 is the highest
  // that survives.
  r.PutShort(std::int16_t(cell.columnNumber));
  r.PutShort(std::int16_t(cell.partNumber));
  PutString(r, cell.ident, 31);
  r.PutShort(cell.fontNumber);
  r.PutShort(cell.fontSize);
  r.PutShort(cell.fontStyle);
  r.PutByte(std::uint8_t(cell.alignment));
  r.PutByte(std::uint8_t(cell.format));
  PutString(r, cell.text);
  // These eight bytes carry nothing, but ReadCell steps over them to reach the adornment, so they
  // have to stay in the record.
  r.PutLong(0);
  r.PutLong(0);
  r.PutShort(cell.adornment);
  r.PutShort(cell.ownAdornment);
  PutString(r, cell.textColour);
  PutString(r, cell.lineColour);
  PutString(r, cell.fillColour);
  r.PutShort(cell.addToAccumulators);
  r.PutShort(cell.extraWidth);
  PutString(r, cell.hotLink);
  r.PutShort(cell.numberFlags);
  r.PutShort(cell.display);
}

CRGCell ReadCell(CResource& r) {
  CRGCell cell;
  r.cursor = 0;
  if (r.GetByte() != 0) return cell;
  cell.columnNumber = r.GetShort();
  cell.partNumber = r.GetShort();
  cell.ident = GetString(r, 31);
  cell.fontNumber = r.GetShort();
  cell.fontSize = r.GetShort();
  cell.fontStyle = r.GetShort();
  cell.alignment = char(r.GetByte());
  cell.format = std::int8_t(r.GetByte());
  cell.text = GetString(r);
  r.GetLong();
  r.GetLong();
  cell.adornment = r.GetShort();
  cell.ownAdornment = std::uint8_t(r.GetShort() & 0xFF);
  cell.textColour = GetString(r);
  cell.lineColour = GetString(r);
  cell.fillColour = GetString(r);
  cell.addToAccumulators = std::uint8_t(r.GetShort() & 0xFF);
  cell.extraWidth = r.GetShort();
  cell.hotLink = GetString(r);
  cell.numberFlags = r.GetShort();
  cell.display = r.GetShort();
  // This comes after the stored setting has been read, so a tag in the text turns accumulation on
  // even when the stored value is zero.
  if (TakeAccumulateTag(cell.text)) cell.addToAccumulators = 1;
  return cell;
}

// Flag bits are split into separate bytes: the default 0x0071 starts as 1, 0, 0, 0, 1, 1, 1 for
// bits 0 to 6. Bits 9, 11, 12 and 14 follow at their own places; bits 8 and 13 have none and are
// not saved.
void WriteParams(CBlobList& list, const ReportParams& params, std::int16_t id) {
  CResource& r = *NewResource(&list, kParamsType, id);
  r.PutByte(0);
  r.PutByte(std::uint8_t(params.destination));
  for (int bit = 0; bit < 7; ++bit) r.PutByte((params.flags >> bit) & 1);
  // Bits 7 and 10 share one byte. If both are set, bit 10 wins and bit 7 is clear after reading.
  r.PutByte((params.flags & 0x0400) ? 2 : (params.flags & 0x0080) ? 1 : 0);
  r.PutByte((params.flags >> 14) & 1);
  r.PutByte(std::uint8_t(params.breakdownKind));
  r.PutByte(params.allCodes);
  r.PutByte(params.pageBreakBetween);
  r.PutByte((params.flags >> 9) & 1);
  r.PutByte((params.flags >> 11) & 1);
  r.PutShort(params.shadingInterval);
  for (std::uint16_t word : params.shadingWords) r.PutShort(std::int16_t(word));
  r.PutShort((params.flags >> 12) & 1);
  // The codes go into a string list under the same id as the parameters, so that id must not be
  // used for another string list in the same blob list.
  if (!params.breakdownCodes.empty()) PutStringListResource(list, id, params.breakdownCodes);
}

// The fields older writers put after the option bytes, by their layout kind (1 to 5):
// consumed so that the fields after them are read from their places, not kept.
bool SkipOlderParamFields(CResource& r, std::uint8_t kind) {
  Str255 text;
  switch (kind) {
    // These two layouts have nothing extra between the option bytes and the fields after them.
    case 0:
    case 2:
      return true;
    case 1:
      r.GetShort();
      return true;
    case 3:
      r.GetShort();
      r.GetShort();
      r.GetByte();
      return true;
    case 4:
      r.GetShort();
      r.GetPString(text);
      return true;
    case 5:
      r.GetPString(text);
      r.GetPString(text);
      return true;
    default:
      return false;
  }
}

// A missing resource or a layout kind above 5 returns the default parameters. For the other kinds
// the option bytes are common, and only the stretch before flag bit 11 depends on the kind.
ReportParams ReadParams(CBlobList& list, std::int16_t id) {
  ReportParams params;
  CResource* found = list.FindResource(kParamsType, id);
  if (!found) return params;
  CResource& r = *found;
  const std::uint8_t kind = r.GetByte();
  if (kind > 5) return params;
  params.destination = r.GetByte();
  // The defaults have bits set already, and the lines below only add bits, so a stored zero would
  // have no effect without this reset.
  params.flags = 0;
  for (int bit = 0; bit < 7; ++bit) params.flags |= std::uint32_t(r.GetByte() != 0) << bit;
  const std::uint8_t sort = r.GetByte();
  if (sort == 1) params.flags |= 0x0080;
  if (sort == 2) params.flags |= 0x0400;
  params.flags |= std::uint32_t(r.GetByte() != 0) << 14;
  params.breakdownKind = r.GetByte();
  params.allCodes = r.GetByte();
  params.pageBreakBetween = r.GetByte();
  // Only layout 0 has this byte; reading it for another kind would shift every later field by one.
  if (kind == 0) params.flags |= std::uint32_t(r.GetByte() != 0) << 9;
  SkipOlderParamFields(r, kind);
  params.flags |= std::uint32_t(r.GetByte() != 0) << 11;
  params.shadingInterval = r.GetShort();
  for (std::uint16_t& word : params.shadingWords) word = std::uint16_t(r.GetShort());
  // Three zero words are taken as no shading set and replaced by the defaults; if even one is
  // nonzero, all three are kept as read.
  if (params.shadingWords == std::array<std::uint16_t, 3>{0, 0, 0}) params.shadingWords = {0xFFFF, 0xEEEE, 0x8000};
  params.flags |= std::uint32_t(r.GetShort() & 1) << 12;
  params.breakdownCodes = GetStringListResource(list, id);
  return params;
}

void WriteControl(CResource& r, const CCustomControl& control) {
  r.PutShort(control.controlKind);
  PutString(r, control.label, 63);
  PutString(r, control.items);
  PutString(r, control.valueText);
  // The script has a four-byte length instead of a length byte, so it is not held to 255 bytes.
  r.PutLong(std::int32_t(control.script.size()));
  r.PutBytes(control.script.data(), std::int32_t(control.script.size()));
}

CCustomControl ReadControl(CResource& r) {
  CCustomControl control;
  control.controlKind = r.GetShort();
  control.label = GetString(r, 63);
  control.items = GetString(r);
  control.valueText = GetString(r);
  const std::int32_t length = r.GetLong();
  // The length is checked against the data before anything is copied.
  if (length > 0 && length <= Remaining(r)) {
    control.script.assign(*r.data + r.cursor, std::size_t(length));
    r.cursor += length;
  }
  return control;
}

// Reads the counted records of one type while they exist; a count the file does not back
// with records reads only those there are.
template <class T, class Reader>
std::vector<T> ReadRecords(CBlobList& list, FourCharCode type, std::int16_t count, Reader read) {
  std::vector<T> out;
  // With a count of 32767 the 16-bit id wraps to a negative number after the last record. The test
  // id >= 1 ends the loop there, since id <= count would still hold. A zero or negative count
  // reads nothing.
  for (std::int16_t id = 1; id >= 1 && id <= count; ++id) {
    CResource* r = list.FindResource(type, id);
    if (!r) break;
    out.push_back(read(*r));
  }
  return out;
}

}  // namespace

// Resets the report before any check, so an error return leaves a default document. The header is
// required and its counts limit how many records are read; for the description, template and
// sub-summaries, absence just leaves the default.
OSErr ReadReportObjects(CBlobList& list, CReportDocument& report) {
  report = CReportDocument();
  CResource* header = list.FindResource(kHeaderType, 0);
  if (!header) return kReportNoHeader;
  if (GetResourceShort(&list, kVersionType, 0) > 5) return kReportWrongVersion;
  // The first header field is written as zero and skipped here; the counts and the flags follow it
  // in fixed order.
  header->GetShort();
  const std::int16_t partCount = header->GetShort();
  const std::int16_t columnCount = header->GetShort();
  const std::int16_t cellCount = header->GetShort();
  report.reportFlags = std::uint16_t(header->GetShort());

  report.parts = ReadRecords<CRGPart>(list, kPartType, partCount, ReadPart);
  for (std::size_t i = 0; i < report.parts.size(); ++i) {
    // A part's sub-summary carries the part's own 1-based number as its id. Id 0 is kept for the
    // sub-summary of the whole report.
    if (CResource* r = list.FindResource(kSubSummaryType, std::int16_t(i + 1))) {
      report.parts[i].subSummary = ReadSubSummary(*r);
    }
  }
  report.columns = ReadRecords<CRGColumn>(list, kColumnType, columnCount, ReadColumn);
  // Cells go into key order; a second cell on one crossing (damage) is dropped.
  std::vector<CRGCell> cells = ReadRecords<CRGCell>(list, kCellType, cellCount, ReadCell);
  // The sort is stable so that, of two cells on one crossing, the one with the lower record number
  // comes first and is the one std::unique keeps. FindCell relies on this order.
  std::stable_sort(cells.begin(), cells.end(), [](const CRGCell& a, const CRGCell& b) { return a.Key() < b.Key(); });
  cells.erase(std::unique(cells.begin(), cells.end(), [](const CRGCell& a, const CRGCell& b) { return a.Key() == b.Key(); }),
              cells.end());
  report.cells = std::move(cells);
  // Nesting levels are not part of the stored record, so they are worked out again once all parts
  // are in.
  ComputeNestLevels(report.parts);

  report.fontList = GetStringListResource(list, kFontListId);
  report.pageSetup = ReadPageSetupResources(list);
  report.params = ReadParams(list, kParamsId);
  if (CResource* r = list.FindResource(kTextType, kDescriptionId)) report.description = ResourceBytes(*r);
  if (CResource* r = list.FindResource(kSubSummaryType, 0)) report.reportSubSummary = ReadSubSummary(*r);
  if (CResource* r = list.FindResource(kTemplateType, 1)) {
    std::string bytes = ResourceBytes(*r);
    if (!bytes.empty()) report.templateFile = std::move(bytes);  // an empty one is no template
  }
  report.customControls = ReadCustomControls(list);
  if (CResource* r = list.FindResource(kVersionType, 1)) report.versionText = GetString(*r, 33);
  return noErr;
}

ReportPageSetup ReportPageSetupOf(const CReportDocument& report) { return PageSetupOfResources(report.pageSetup); }

void SetReportPageSetup(CReportDocument& report, const ReportPageSetup& setup) {
  report.pageSetup = ResourcesOfPageSetup(setup);
}

PageSetupResources ReadPageSetupResources(CBlobList& list) {
  PageSetupResources resources;
  for (FourCharCode type : kPageSetupTypes) {
    if (CResource* r = list.FindResource(type, kPageSetupId)) resources.push_back({type, ResourceBytes(*r)});
  }
  return resources;
}

void WritePageSetupResources(CBlobList& list, const PageSetupResources& resources) {
  // All known types are removed first, so a page set-up without, say, a scale does not leave the
  // previous scale behind.
  for (FourCharCode type : kPageSetupTypes) list.DisposeResource(type, kPageSetupId);
  for (const auto& [type, bytes] : resources) {
    AddResourceBytes(&list, bytes.data(), std::int32_t(bytes.size()), type, kPageSetupId);
  }
}

// Decodes the raw resources into usable settings. A missing or too short entry leaves that setting
// at the default of ReportPageSetup, and an unknown type is passed over.
ReportPageSetup PageSetupOfResources(const PageSetupResources& resources) {
  ReportPageSetup setup;
  for (const auto& entry : resources) {
    // Named, not bound: the clang of the fuzz build cannot capture a structured binding.
    const auto& type = entry.first;
    const std::string& bytes = entry.second;
    // Reading past the end gives 0, so a short entry cannot cause a read outside the string.
    const auto byte = [&](std::size_t at) { return std::uint8_t(at < bytes.size() ? bytes[at] : 0); };
    const auto big16 = [&](std::size_t at) { return std::int16_t(std::uint16_t(byte(at) << 8 | byte(at + 1))); };
    if (type == MakeFourCharCode("PNAM") && !bytes.empty()) {
      // The length byte is limited to the bytes that follow it: a length of 10 in a 4-byte entry
      // gives 3 characters.
      setup.record.printerName = bytes.substr(1, std::min<std::size_t>(byte(0), bytes.size() - 1));
    } else if (type == MakeFourCharCode("DOCI")) {
      setup.record.settings = bytes;
    } else if (type == MakeFourCharCode("Land")) {
      setup.record.landscape = std::any_of(bytes.begin(), bytes.end(), [](char c) { return c != 0; });
    } else if (type == MakeFourCharCode("MARG") && bytes.size() >= 8) {
      // Four big-endian 16-bit values stand at offsets 0, 2, 4 and 6; the bytes 0 and 72 give 72.
      for (std::size_t i = 0; i < 4; ++i) setup.margins[i] = big16(2 * i);
    } else if (type == MakeFourCharCode("SCAL") && bytes.size() >= 2) {
      const std::int16_t scale = big16(0);
      // Values outside 25 to 400 count as 100. The bytes 1 and 44 make 300 and are kept; 0 becomes
      // 100.
      setup.scale = scale >= 25 && scale <= 400 ? scale : 100;
    }
  }
  return setup;
}

// Produces all five entries even when a setting is empty, in the layouts PageSetupOfResources
// decodes. Margins and scale are narrowed to 16 bits, high byte first: 300 becomes 1 and 44.
PageSetupResources ResourcesOfPageSetup(const ReportPageSetup& setup) {
  const auto big16 = [](std::int32_t value) {
    const auto v = std::uint16_t(std::int16_t(value));
    return std::string{char(v >> 8), char(v & 0xFF)};
  };
  // The name is cut to 255 bytes because its length has to fit in the single byte put before it.
  const std::string name = setup.record.printerName.substr(0, 255);
  std::string margins;
  for (std::int32_t m : setup.margins) margins += big16(m);
  return {{MakeFourCharCode("DOCI"), setup.record.settings},
                      {MakeFourCharCode("PNAM"), char(std::uint8_t(name.size())) + name},
                      {MakeFourCharCode("MARG"), margins},
                      {MakeFourCharCode("Land"), std::string(1, char(setup.record.landscape ? 1 : 0))},
                      {MakeFourCharCode("SCAL"), big16(setup.scale)}};
}

std::vector<CCustomControl> ReadCustomControls(CBlobList& list) {
  const std::int16_t controls = GetResourceShort(&list, kControlCountType, 0);
  return ReadRecords<CCustomControl>(list, kControlType, controls, ReadControl);
}

void WriteCustomControls(CBlobList& list, const std::vector<CCustomControl>& controls) {
  // An empty list writes neither a count nor any record.
  if (controls.empty()) return;
  NewResource(&list, kControlCountType, 0)->PutShort(std::int16_t(controls.size()));
  for (std::size_t i = 0; i < controls.size(); ++i) {
    WriteControl(*NewResource(&list, kControlType, std::int16_t(i + 1)), controls[i]);
  }
}

// Record ids are positions counted from 1, and the header counts must agree with them, because the
// reader stops at the count or at the first missing id. The sub-summary type is shared: id 0
// belongs to the report, higher ids to the parts.
void WriteReportObjects(CBlobList& list, const CReportDocument& report) {
  CResource& header = *NewResource(&list, kHeaderType, 0);
  header.PutShort(0);
  header.PutShort(std::int16_t(report.parts.size()));
  header.PutShort(std::int16_t(report.columns.size()));
  header.PutShort(std::int16_t(report.cells.size()));
  header.PutShort(std::int16_t(report.reportFlags));
  for (std::size_t i = 0; i < report.parts.size(); ++i) {
    const std::int16_t id = std::int16_t(i + 1);
    WritePart(*NewResource(&list, kPartType, id), report.parts[i]);
    if (report.parts[i].subSummary) WriteSubSummary(*NewResource(&list, kSubSummaryType, id), *report.parts[i].subSummary);
  }
  for (std::size_t i = 0; i < report.columns.size(); ++i) {
    WriteColumn(*NewResource(&list, kColumnType, std::int16_t(i + 1)), report.columns[i]);
  }
  for (std::size_t i = 0; i < report.cells.size(); ++i) {
    WriteCell(*NewResource(&list, kCellType, std::int16_t(i + 1)), report.cells[i]);
  }
  NewResource(&list, kVersionType, 0)->PutShort(kReportFormatVersion);
  PutStringListResource(list, kFontListId, report.fontList);
  WritePageSetupResources(list, report.pageSetup);
  WriteParams(list, report.params, kParamsId);
  if (report.description) {
    AddResourceBytes(&list, report.description->data(), std::int32_t(report.description->size()), kTextType,
                     kDescriptionId);
  }
  WriteSubSummary(*NewResource(&list, kSubSummaryType, 0), report.reportSubSummary);
  // An empty template is not written, which matches the reader, where an empty one counts as none.
  if (report.templateFile && !report.templateFile->empty()) {
    AddResourceBytes(&list, report.templateFile->data(), std::int32_t(report.templateFile->size()), kTemplateType, 1);
  }
  WriteCustomControls(list, report.customControls);
  // The version type is used twice: id 0 holds the format number checked on reading, id 1 this
  // free text.
  PutString(*NewResource(&list, kVersionType, 1), report.versionText, 33);

}

void WriteReportPart(CResource& r, const CRGPart& part) { WritePart(r, part); }
CRGPart ReadReportPart(CResource& r) { return ReadPart(r); }
void WriteReportSubSummary(CResource& r, const SubSummarySpec& spec) { WriteSubSummary(r, spec); }
SubSummarySpec ReadReportSubSummary(CResource& r) { return ReadSubSummary(r); }
void WriteReportColumn(CResource& r, const CRGColumn& column) { WriteColumn(r, column); }
CRGColumn ReadReportColumn(CResource& r) { return ReadColumn(r); }
void WriteReportCell(CResource& r, const CRGCell& cell) { WriteCell(r, cell); }
CRGCell ReadReportCell(CResource& r) { return ReadCell(r); }

// Builds the report in a temporary blob list and copies the result into a string before disposing
// of the handle. An empty string means that no handle was produced.
std::string WriteReportBytes(const CReportDocument& report, FourCharCode fileType) {
  StBlobList guard;
  CBlobList& list = guard.list;
  WriteReportObjects(list, report);
  Handle blob = list.WriteTo(fileType);
  std::string out;
  if (blob) {
    out.assign(*blob, GetHandleSize(blob));
    DisposeHandle(blob);
  }
  return out;
}

void WriteReportParams(CBlobList& list, const ReportParams& params, std::int16_t id) { WriteParams(list, params, id); }

ReportParams ReadReportParams(CBlobList& list, std::int16_t id) { return ReadParams(list, id); }

void WriteReportStringList(CBlobList& list, std::int16_t id, const std::vector<std::string>& strings) {
  // The old list under this id goes first, so the new strings replace it.
  list.DisposeResource(kStringListType, id);
  PutStringListResource(list, id, strings);
}

std::vector<std::string> ReadReportStringList(CBlobList& list, std::int16_t id) { return GetStringListResource(list, id); }

// Size, magic number and the type at byte 4 are checked before anything is copied. Up to 16 bytes
// counts as the wrong type, and a different type is refused even if the contents could be read.
OSErr ReadReportBytes(std::string_view bytes, FourCharCode expectedType, CReportDocument& report) {
  report = CReportDocument();
  if (bytes.size() <= 16) return kReportWrongType;
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  const FourCharCode magic = ReadBig32(raw);
  if (magic != kMagic && magic != kOldMagic) return kReportNoResourceList;
  if (ReadBig32(raw + 4) != expectedType) return kReportWrongType;
  Handle blob = nullptr;
  // The length parameter is a signed 32-bit number, so longer input is limited to its largest
  // value.
  if (PtrToHand(bytes.data(), &blob, std::int32_t(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF))) != noErr) {
    return kReportNoResourceList;
  }
  StBlobList guard;
  OSErr error = guard.list.ReadFrom(blob);
  // The handle is released whether or not the read succeeded, before the error is looked at.
  DisposeHandle(blob);
  if (error == noErr) error = ReadReportObjects(guard.list, report);
  if (error != noErr) report = CReportDocument();
  return error;
}

FourCharCode ReportFileTypeOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  // The slash test ignores a dot in a folder name: in "a.b/report" the last dot comes before a
  // slash, so the file has no extension and the result is 0.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return 0;
  const FourCharCode type = FileTypeFromExtension(path.substr(dot + 1));
  return type == kCustomReportType || type == kNonMenuReportType ? type : 0;
}

OSErr SaveReportFile(const CReportDocument& report, const std::string& path) {
  FourCharCode type = ReportFileTypeOf(path);
  if (type == 0) type = kCustomReportType;
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  // A new report file is made first (an existing one is kept until the rename over it).
  const OSErr created = file->Create(kCreatorCode, type, false);
  // dupFNErr only says that the file already exists, which is normal when saving again; other
  // errors end the save before anything is written.
  if (created != noErr && created != dupFNErr) return created;
  // Nothing of an older save survives: the map is emptied before the objects go in.
  file->ResetResourceMap();
  WriteReportObjects(*file->resourceMap, report);
  return file->WriteResourceMap(type);
}

OSErr LoadReportFile(const std::string& path, CReportDocument& report) {
  report = CReportDocument();
  FourCharCode type = ReportFileTypeOf(path);
  if (type == 0) type = kCustomReportType;
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  OSErr error = file->ReadResourceMap(type);
  // A read can return noErr and still leave no resources open. This turns that case into an error
  // before resourceMap is dereferenced.
  if (error == noErr && !file->IsOpenWithResources()) error = kReportNoResourceList;
  if (error == noErr) error = ReadReportObjects(*file->resourceMap, report);
  if (error != noErr) report = CReportDocument();
  return error;
}
