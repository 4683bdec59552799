// Tests' comparison of a drawn picture with its golden PNG.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/drawing/graphics.h"

// Compares the image with <folder>/golden/<name>.png; BV_UPDATE_GOLDEN=1 rewrites it.
inline void ExpectGoldenImage(ImageSurface& image, const std::string& name, const std::string& folder) {
  // The golden is looked up in the source tree, not the build tree, so an updating run changes the
  // checked-in picture.
  const std::string path = std::string(BV_SOURCE_DIR) + "/" + folder + "/golden/" + name + ".png";
  if (std::getenv("BV_UPDATE_GOLDEN") != nullptr) {
    // The return skips the comparison: a run that rewrites goldens does not judge the picture.
    std::ofstream(path, std::ios::binary) << image.EncodePNG();
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden " << path;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto golden = DecodeImage(bytes);
  ASSERT_TRUE(golden);
  ASSERT_EQ(golden->Width(), image.Width());
  ASSERT_EQ(golden->Height(), image.Height());
  // Decoded pixels are compared exactly, not PNG bytes; a plain == inside EXPECT_TRUE keeps a
  // failure from printing both pixel lists.
  EXPECT_TRUE(golden->Pixels() == image.Pixels()) << "pixels differ from " << path;
}
