/*
 * Finds window resources by type and id and decodes them. The loaders read their fields through
 * CResourceReader, whose failure flag stays cleared once a read runs short, and hand picture bytes
 * to DecodeImage.
 */
#include "platform/window/resources.h"

#include "platform/drawing/graphics.h"
#include "platform/embedded_resources.h"
#include "platform/window/theme_icons.h"

std::string_view WindowResource(std::string_view type, int id) {
  HRSRC found = FindEmbeddedResource(type, id);
  if (!found) return {};
  // A view of the registered bytes, not a copy.
  return {reinterpret_cast<const char*>(found->data), found->size};
}

std::uint8_t CResourceReader::U8() {
  if (Remaining() < 1) {
    mOk = false;
    return 0;
  }
  return static_cast<std::uint8_t>(mBytes[mPos++]);
}

std::uint16_t CResourceReader::U16() {
  if (Remaining() < 2) {
    mOk = false;
    // Skips what is left, so a later read cannot take the stray byte for a field.
    mPos = mBytes.size();
    return 0;
  }
  // Read in its own statement to fix the order: bytes 01 02 give 0x0102.
  const std::uint16_t high = U8();
  return static_cast<std::uint16_t>((high << 8) | U8());
}

std::uint32_t CResourceReader::U32() {
  if (Remaining() < 4) {
    mOk = false;
    mPos = mBytes.size();
    return 0;
  }
  const std::uint32_t high = U16();
  return (high << 16) | U16();
}

std::string CResourceReader::PString() {
  const std::size_t length = U8();
  if (Remaining() < length) {
    mOk = false;
    return {};
  }
  std::string text(mBytes.substr(mPos, length));
  mPos += length;
  return text;
}

std::vector<std::string> LoadStringList(int id) {
  CResourceReader reader(WindowResource("STR#", id));
  std::vector<std::string> strings;
  const int count = reader.U16();
  for (int i = 0; i < count && reader.ok(); ++i) strings.push_back(reader.PString());
  // A damaged list gives nothing rather than its first few strings.
  if (!reader.ok()) return {};
  return strings;
}

std::unique_ptr<ImageSurface> LoadIconImage(int id) {
  if (const std::optional<ThemeIconName> named = IconThemeName(id))
    if (std::unique_ptr<ImageSurface> themed = LoadThemeIcon(named->name, named->size)) return themed;
  return DecodeImage(WindowResource("ICON", id));
}

std::optional<CursorImage> LoadCursorImage(int id) {
  const std::string_view bytes = WindowResource("CURS", id);
  CResourceReader reader(bytes);
  CursorImage cursor;
  cursor.hotSpot.x = reader.I16();
  cursor.hotSpot.y = reader.I16();
  // Must come before substr(4), which throws on fewer than 4 bytes; a missing resource also ends
  // here.
  if (!reader.ok()) return std::nullopt;
  cursor.image = DecodeImage(bytes.substr(4));
  if (!cursor.image) return std::nullopt;
  return cursor;
}
