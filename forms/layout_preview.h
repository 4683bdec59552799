// The preview picture a layout file keeps of its first page ('GRAF' -1, made by the
// thumbnailer, output/thumbnailer.h), for the print windows that show the chosen layout. A
// layout that has none yet (written by an older designer, or copied in by hand) gets it
// made the first time it is asked for, through the maker the program installs. A Form Group
// keeps a picture of its members' pictures cascaded ('.BMP' -1, made when it is saved).
// Main thread.
#pragma once

#include <string>
#include <vector>

#include "foundation/types.h"

class CBlobList;

// Where a Form Group keeps its picture: a Windows bitmap file under id -1.
constexpr FourCharCode kGroupPreviewType = MakeFourCharCode(".BMP");

// Prints a layout file's preview picture into it; false when it could not.
using LayoutPreviewMaker = bool (*)(const std::string& path);
// Installed by the program at start (the thumbnail of formdesign/layout_thumbnail.h); null
// leaves a layout without a picture as it is. Answers the maker it replaces.
LayoutPreviewMaker SetLayoutPreviewMakerRoutine(LayoutPreviewMaker maker);

// The PNG bytes of the layout's preview picture (a Form Group's own, or one made from its
// members when it has none), made first when the layout has none and is neither a Form
// Group nor signed (a picture added would void the signature; tried once a
// run for each file: one that cannot take it, such as a file that may not be written, is not
// printed again); "" when there is none.
std::string LayoutPreviewPicture(const std::string& path);

// A Form Group's picture, 100 x 100 pixels on the button face colour: the pictures of its
// members (a pause "#" aside), found by name as a print run finds them, each shrunk by the
// smaller of 1 and 1.25 x 0.8^k for k members and set down diagonally from the top left to
// the bottom right in member order. PNG bytes.
std::string MakeGroupPreview(const std::vector<std::string>& members);
// Puts the group's picture into its resource list as a bitmap (kGroupPreviewType -1);
// removes the old one when none can be made.
void StoreGroupPreview(CBlobList& map, const std::vector<std::string>& members);
