/*
 * Turns icon numbers and output destination lines into theme icon names, and loads named icons
 * from the current host's theme. The two name lookups scan compiled-in tables, and the first
 * matching row holds. Loading tries a chain of ever more general names against the host set
 * through SetThemeIconHost, so it yields nothing until one is set. Scaling a picture to a square
 * is a separate step that needs no host.
 */
#include "platform/window/theme_icons.h"

#include <cairo.h>

#include <cstdlib>

#include "platform/drawing/graphics.h"
#include "platform/tsv_table.h"
#include "platform/window/tables/destination_icons_table.h"
#include "platform/window/tables/theme_icon_names_table.h"
#include "platform/window/window_host.h"

using platform_window_tables::kThemeIconNamesTable;
using platform_window_tables::kDestinationIconsTable;

std::optional<ThemeIconName> IconThemeName(int icon) {
  const std::size_t number = kThemeIconNamesTable.Column("icon"), name = kThemeIconNamesTable.Column("name"),
                    size = kThemeIconNamesTable.Column("size");
  for (std::size_t row = 0; row < kThemeIconNamesTable.rows; ++row)
    if (std::atoi(kThemeIconNamesTable.Cell(row, number)) == icon)
      return ThemeIconName{kThemeIconNamesTable.Cell(row, name), std::atoi(kThemeIconNamesTable.Cell(row, size))};
  return std::nullopt;
}

std::string DestinationIconName(std::string_view destination) {
  const std::size_t title = kDestinationIconsTable.Column("destination"), name = kDestinationIconsTable.Column("name");
  for (std::size_t row = 0; row < kDestinationIconsTable.rows; ++row)
    if (destination == kDestinationIconsTable.Cell(row, title)) return kDestinationIconsTable.Cell(row, name);
  return {};
}

std::vector<std::string> ThemeIconNameChain(std::string_view name) {
  constexpr std::string_view kSymbolic = "-symbolic";
  std::string base(name);
  // The size check keeps a bare "-symbolic" whole, as stripping it would leave an empty name and
  // an empty chain.
  if (base.size() > kSymbolic.size() && base.ends_with(kSymbolic)) base.resize(base.size() - kSymbolic.size());
  std::vector<std::string> chain;
  // Plain names come before all symbolic ones: "folder-open-symbolic" gives folder-open, folder,
  // folder-open-symbolic, folder-symbolic.
  for (const std::string_view suffix : {std::string_view(), kSymbolic}) {
    for (std::string part = base; !part.empty();) {
      chain.push_back(part + std::string(suffix));
      const std::size_t dash = part.rfind('-');
      if (dash == std::string::npos) break;
      part.resize(dash);
    }
  }
  return chain;
}

namespace {
// Borrowed, not owned: it must be cleared before the host is destroyed.
MWindowHost* gThemeIconHost = nullptr;
}  // namespace

void SetThemeIconHost(MWindowHost* host) { gThemeIconHost = host; }
MWindowHost* ThemeIconHost() { return gThemeIconHost; }

std::unique_ptr<ImageSurface> LoadThemeIcon(std::string_view name, int size) {
  if (!gThemeIconHost || name.empty() || size < 1) return nullptr;
  for (const std::string& candidate : ThemeIconNameChain(name))
    if (std::unique_ptr<ImageSurface> icon = gThemeIconHost->ThemeIcon(candidate, size)) return icon;
  return nullptr;
}

// Takes ownership and hands the same picture back when it is null or already fits. Width and
// height scale separately, so a 32 x 16 picture fitted to 16 is halved across and unchanged down.
std::unique_ptr<ImageSurface> FitIconImage(std::unique_ptr<ImageSurface> image, int size) {
  if (!image || (image->Width() == size && image->Height() == size)) return image;
  auto fitted = std::make_unique<ImageSurface>(size, size);
  cairo_t* cr = cairo_create(fitted->CairoSurface());
  // The scale must precede the source: cairo fixes a pattern to the user space in effect when it
  // is set.
  cairo_scale(cr, double(size) / image->Width(), double(size) / image->Height());
  cairo_set_source_surface(cr, image->CairoSurface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Completes pending drawing before the pixels are read directly.
  cairo_surface_flush(fitted->CairoSurface());
  return fitted;
}
