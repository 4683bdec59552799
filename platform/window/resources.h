// The window layer's resources: window layouts, string lists, menus, accelerators, icons,
// cursors and sounds written as data files in platform/window/resources/ and compiled into the
// program at build time by tools/gen_resources.py. RegisterWindowResources (generated)
// puts them into the program's resource registry (platform/embedded_resources.h) under
// their four-character type and 16-bit id; the readers here decode them.
//
// Layouts (all numbers big-endian):
//   'FORM'  a resource list ("MooM", "Form", 0, count, records) of one 'fhdr' record 0 and
//           'fitm' records 1..n: the window definition the form builder reads.
//   'STR#'  u16 count, then count length-prefixed UTF-8 strings.
//   'MENU'  u16 kind (1 a menu bar, 0 a pop-up menu), then an item list: u16 count, then
//           per item u16 flags (MF_* of menus.h), u32 command, u32 item data, a
//           length-prefixed text and, when flags has MF_POPUP, the submenu's item list.
//   'ACCL'  u16 count, then per entry u8 flags (FVIRTKEY, FSHIFT, FCONTROL, FALT), u16
//           virtual key, u16 command.
//   'ICON'  a PNG picture.
//   'CURS'  i16 hot spot x, i16 hot spot y, then a PNG picture.
//   'WAVE'  a WAVE file of 16-bit mono PCM (platform/wave_sound.h): the program's sounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window_types.h"

class ImageSurface;

// Registers every compiled window resource (generated from the resource folder).
void RegisterWindowResources();

// The bytes of a registered resource of that type ("FORM") and id; empty when none.
std::string_view WindowResource(std::string_view type, int id);

// Reads big-endian fields from resource bytes. Reading past the end gives 0 or an empty
// text and clears ok, so a caller checks once at the end.
class CResourceReader {
 public:
  explicit CResourceReader(std::string_view bytes) : mBytes(bytes) {}
  std::uint8_t U8();
  std::uint16_t U16();
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32();
  std::string PString();  // a length byte and that many bytes
  bool ok() const { return mOk; }
  std::size_t Remaining() const { return mBytes.size() - mPos; }

 private:
  std::string_view mBytes;
  std::size_t mPos = 0;
  bool mOk = true;
};

// The strings of a 'STR#' list; none when the list is missing or damaged.
std::vector<std::string> LoadStringList(int id);

// The picture of icon number id: the icon theme's of its name (theme_icons.h) when the
// table names it and the theme has it, else the 'ICON'; null when missing or not a picture.
std::unique_ptr<ImageSurface> LoadIconImage(int id);

// A cursor: its picture and the hot spot inside it.
struct CursorImage {
  std::unique_ptr<ImageSurface> image;
  Point hotSpot;
};
std::optional<CursorImage> LoadCursorImage(int id);
