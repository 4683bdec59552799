// The preview picture a layout file keeps of its first page ('GRAF' -1, made by the
// thumbnailer, output/thumbnailer.h), for the print windows that show the chosen layout.
#pragma once

#include <string>

// The PNG bytes of the layout's preview picture; "" when it has none or cannot be read.
std::string LayoutPreviewPicture(const std::string& path);
