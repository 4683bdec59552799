// An icon theme read from its files as freedesktop icon themes lay them out: the
// theme's folder under each base folder, its index.theme (Directories and ScaledDirectories,
// each with Size, Scale, Type Fixed, Scalable or Threshold, MinSize, MaxSize, Threshold;
// Inherits), the themes it inherits and hicolor last. The headless host draws the themed
// icons from it, as the desktop host does through GTK. PNG files only ("name.png", and
// "name.symbolic.png" for a symbolic name): the headless host decodes no SVG.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

class CIconThemeFiles {
 public:
  // theme: the theme's folder name ("Adwaita"); baseFolders: where themes lie, first first.
  CIconThemeFiles(std::string theme, std::vector<std::string> baseFolders);

  // $HOME/.icons, then icons/ under each folder of $XDG_DATA_DIRS (/usr/local/share and
  // /usr/share when unset).
  static std::vector<std::string> DefaultBaseFolders();

  // The file of the icon of exactly that name that best fits size pixels at scale 1: a
  // folder of that size first, else the nearest size; empty when no theme of the chain has it.
  std::string Find(std::string_view name, int size);

 private:
  struct Folder {
    enum class Type { kFixed, kScalable, kThreshold };
    std::string path;  // relative to the theme's folder
    Type type = Type::kThreshold;
    int size = 0, minSize = 0, maxSize = 0, threshold = 2, scale = 1;
    bool Matches(int wanted) const;
    int Distance(int wanted) const;
  };
  struct Theme {
    std::vector<std::string> roots;  // the theme's folder under each base folder that has it
    std::vector<Folder> folders;
    std::vector<std::string> inherits;
  };

  const Theme* Load(const std::string& name);
  std::string LookUp(const Theme& theme, std::string_view name, int size) const;
  std::string FindIn(const std::string& theme, std::string_view name, int size, int depth);

  std::string mTheme;
  std::vector<std::string> mBaseFolders;
  std::map<std::string, Theme> mThemes;  // loaded, by name (no folders: no such theme)
};
