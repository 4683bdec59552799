// The preview picture a layout file keeps of its first page ('GRAF' -1, made by the
// thumbnailer, output/thumbnailer.h), for the print windows that show the chosen layout. A
// layout that has none yet (written by an older designer, or copied in by hand) gets it
// made the first time it is asked for, through the maker the program installs; a Form Group
// has no such picture. Main thread.
#pragma once

#include <string>

// Prints a layout file's preview picture into it; false when it could not.
using LayoutPreviewMaker = bool (*)(const std::string& path);
// Installed by the program at start (the thumbnail of printwin/layout_thumbnail.h); null
// leaves a layout without a picture as it is. Answers the maker it replaces.
LayoutPreviewMaker SetLayoutPreviewMakerRoutine(LayoutPreviewMaker maker);

// The PNG bytes of the layout's preview picture, made first when the layout has none and is
// neither a Form Group nor signed (a picture added would void the signature; tried once a
// run for each file: one that cannot take it, such as a file that may not be written, is not
// printed again); "" when there is none.
std::string LayoutPreviewPicture(const std::string& path);
