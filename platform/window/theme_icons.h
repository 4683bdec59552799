// The program's icons by freedesktop icon names (tables/theme_icon_names.tsv: icon number, name
// and size; tables/destination_icons.tsv: the output destinations' lines), drawn from the
// icon theme of the host the window layer runs on: the user's theme through GTK on the
// desktop, the theme's files on the headless host when it is given one. LoadIconImage
// (resources.h) asks here first; an icon the theme lacks is the program's own drawing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ImageSurface;
class MWindowHost;

// The largest side a themed icon is drawn at.
constexpr int kMaxThemeIconSize = 256;

struct ThemeIconName {
  std::string name;
  int size = 16;  // pixels square
};

// The name of icon number `icon`; none for an icon the table does not name.
std::optional<ThemeIconName> IconThemeName(int icon);
// The icon name of an output destination popup's line ("Preview", "PDF File"); empty for
// a line the table does not name.
std::string DestinationIconName(std::string_view destination);

// The names a theme is asked for, in order, as GTK's generic fallback has them: the name,
// then the name less its last dash-part and so on ("mail-send" -> "mail"), then the same
// for its symbolic form ("mail-send-symbolic").
std::vector<std::string> ThemeIconNameChain(std::string_view name);

// The host whose theme the icons come from: the newest window system's (CWindowSystem sets
// it as it is made and clears it as it goes); null when none runs.
void SetThemeIconHost(MWindowHost* host);
MWindowHost* ThemeIconHost();

// The named icon, size pixels square, from that host's theme (through the chain above);
// null when no host is set or the theme has none of the names.
std::unique_ptr<ImageSurface> LoadThemeIcon(std::string_view name, int size);

// A copy of the picture scaled to size x size (the same picture when it is that size).
std::unique_ptr<ImageSurface> FitIconImage(std::unique_ptr<ImageSurface> image, int size);
