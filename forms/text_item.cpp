/*
 * Loads, saves and prints a text box of a form. Read and Write keep the same order, the base
 * record and then one leading byte, while the text travels in a side resource under the item's id.
 * Print draws the box first and then the string that PrintedText builds on a copy, so the stored
 * text keeps its expressions.
 */
#include "forms/text_item.h"

#include <algorithm>

#include "forms/item_expressions.h"
#include "forms/layout_resources.h"
#include "foundation/blob_list.h"
#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/resource.h"
#include "output/canvas.h"
#include "script/builtins/text_builtins.h"
#include "script/record_evaluation.h"

namespace {

constexpr FourCharCode kTextResource = MakeFourCharCode("TEXT");
constexpr FourCharCode kStyleResource = MakeFourCharCode("styl");
constexpr std::size_t kStyleRecordBytes = 22;
constexpr char kOpenGuillemet[] = "\xC2\xAB";
constexpr char kCloseGuillemet[] = "\xC2\xBB";
constexpr char kDecimalAlignment = 'D';

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement) {
  // The search resumes after the inserted text, so a replacement is not scanned again: "<<<"
  // becomes one guillemet and a "<". The text to find must not be empty, since an empty string
  // matches at every position and the loop would not end.
  for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size()))
    text.replace(at, find.size(), replacement);
}

// Old files hold Mac Roman (guillemets 0xC7 ... 0xC8) or the Windows code page. Valid UTF-8
// stays as it is even when it holds those two bytes (as lead bytes of letters such as U+01C4
// and U+0200), so that texts read back unchanged.
std::string NormaliseStoredText(const std::string& bytes) {
  if (IsValidUTF8(bytes.data(), bytes.size())) return bytes;
  const std::size_t open = bytes.find('\xC7');
  // The closing byte counts only after the first opening one; a text whose only 0xC8 stands before
  // its 0xC7 is read with the Windows code page.
  if (open != std::string::npos && bytes.find('\xC8', open) != std::string::npos)
    return MacRomanToUTF8(bytes.data(), bytes.size());
  return ANSIToUTF8(bytes.data(), bytes.size());
}

std::uint8_t HighByteAt(const std::string& bytes, std::size_t offset) { return std::uint8_t(bytes[offset]); }

std::int16_t ShortAt(const std::string& bytes, std::size_t offset) {
  // Big-endian. The casts to unsigned keep a byte of 0x80 or more from being sign-extended: 0xFF
  // 0xFE gives -2.
  return std::int16_t((std::uint8_t(bytes[offset]) << 8) | std::uint8_t(bytes[offset + 1]));
}

}  // namespace

bool CTextItem::Read(CResource& record, CBlobList& list) {
  if (!CFormItem::Read(record, list)) return false;
  std::string bytes;
  GetResourceBytes(list, kTextResource, record.id, bytes);
  // Without a zero byte find gives npos, the largest value, so the minimum keeps the full size.
  bytes.resize(std::min(bytes.size(), bytes.find('\0')));
  text = NormaliseStoredText(bytes);
  std::string styleRecord;
  if (GetResourceBytes(list, kStyleResource, record.id, styleRecord)) {
    if (styleRecord.size() < kStyleRecordBytes) {
      LogMessage("[ERROR] short styl object %d bytes; should be %d", int(styleRecord.size()), int(kStyleRecordBytes));
    } else {
      font = ShortAt(styleRecord, 10);
      style = std::uint8_t(styleRecord[12]);
      size = ShortAt(styleRecord, 14);
      textColour = RGBColour(HighByteAt(styleRecord, 16), HighByteAt(styleRecord, 18), HighByteAt(styleRecord, 20));
    }
  }
  leading = std::int8_t(record.GetByte());
  return true;
}

void CTextItem::Write(CResource& record, CBlobList& list) {
  CFormItem::Write(record, list);
  PutLayoutResourceBytes(list, kTextResource, record.id, text);
  // Read lets this resource override font, style, size and colour, so a leftover one would replace
  // newer values at the next load.
  list.DisposeResource(kStyleResource, record.id);
  record.PutByte(std::uint8_t(leading));
}

std::string CTextItem::PrintedText(CNameTable* names) const {
  if (!text.empty() && text[0] == '=') return ExpressionValueText(text.substr(1), names);
  std::string shown = text;
  ReplaceAll(shown, "<<", kOpenGuillemet);
  ReplaceAll(shown, ">>", kCloseGuillemet);
  // Expansion needs both marks; a text with only one of them prints as it is.
  if (shown.find(kOpenGuillemet) == std::string::npos || shown.find(kCloseGuillemet) == std::string::npos)
    return shown;
  SavedFlagRestorer noSideEffects;  // the layout's expressions come from outside
  return ExpandEmbeddedExpressions(shown, kOpenGuillemet, kCloseGuillemet, names);
}

void CTextItem::Print(std::int32_t, const FormPrintContext& context) {
  if (!context.canvas) return;
  MCanvas& canvas = *context.canvas;
  PrintRectPart(context);
  // A box without fill casts no shadow of its own: the text does.
  const bool textShadow = shadow && fillOpacity == 0;
  // The layer opened here must be closed after the text is drawn, under the same condition.
  if (textShadow) BeginItemShadow(canvas, rect);
  canvas.mLeading = leading;
  CreateItemFont(context);
  canvas.SetForeColour(textColour, 1.0f);
  const std::string shown = PrintedText(context.names);
  const char justification = alignment == kDecimalAlignment ? kAlignRight : alignment;
  // The length is passed as a 16-bit number: uncapped, 40000 would become -25536.
  canvas.DrawWrappedText(shown.data(), std::int16_t(std::min<std::size_t>(shown.size(), 32767)), rect, justification);
  if (textShadow) canvas.EndShadowLayer();
}
