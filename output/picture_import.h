// Pictures brought in from files the user chooses (a layout's imported picture): PNG and
// JPEG are kept as they are; GIF, TIFF and BMP, which the drawing layer does not decode,
// are decoded by gdk-pixbuf and stored as PNG (the first frame of an animated GIF). A
// picture file is outside input: its declared size is checked against the drawing layer's
// limits before any pixels are decoded. Main thread.
#pragma once

#include <string>
#include <string_view>

#include "foundation/types.h"

// The file types the import dialog offers, and their count.
extern const FourCharCode kImportablePictureTypes[];
extern const int kImportablePictureTypeCount;

// The bytes to store for a chosen picture file's bytes: PNG or JPEG unchanged, GIF, TIFF
// or BMP as PNG; empty for anything else, damaged bytes or a picture past the limits.
std::string ImportedPictureBytes(std::string_view bytes);

class ImageSurface;
// The picture as a Windows bitmap file (24-bit, no alpha), as Form Groups store their
// preview; empty when it cannot be encoded.
std::string EncodeBMP(ImageSurface& image);
