// Fuzz target of the picture checks: any bytes are judged without reading outside them,
// and a picture called whole has the kind its first bytes give.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "documents/picture_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that any read past the input is seen by the sanitizers.
  std::vector<char> bytes(data, data + size);
  const std::string_view picture(bytes.data(), bytes.size());
  const std::string extension = PictureDataExtension(picture);
  const PictureSize dimensions = GetPictureSize(picture);
  if (IsWholePicture(picture) && (extension.empty() || extension == "psd")) std::abort();
  if (!dimensions.IsEmpty() && extension.empty()) std::abort();
  (void)ExchangedPictureType(picture);
  return 0;
}
