#include "output/png_pages.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "foundation/object.h"
#include "output/canvas.h"
#include "output/spool_file.h"
#include "output/spool_reader.h"
#include "platform/drawing/graphics.h"

namespace {

// The largest side of a picture, in pixels: a page past it is refused, not drawn huge.
constexpr int kLargestSide = 16384;

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out.flush());
}

}  // namespace

std::string PNGPagePath(const std::string& path, int page) {
  if (page <= 1) return path;
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  const std::string suffix = "-" + std::to_string(page);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

std::vector<std::string> WriteSpoolPagesAsPNG(const std::string& spoolPath, const std::string& path, std::string& error,
                                              double scale) {
  std::vector<std::string> written;
  const auto fail = [&](const std::string& why) {
    for (const std::string& file : written) std::remove(file.c_str());
    written.clear();
    error = why;
    return written;
  };
  Owned<CSpoolFile> spool(new CSpoolFile);
  if (spool->SetPath(spoolPath.c_str()) != noErr || spool->Open(GENERIC_READ) != noErr) return fail("the spool file could not be read");
  const OSErr indexed = spool->IndexSpoolPages();
  const Rect paper = spool->PaperRect();
  const std::int32_t pages = spool->PageCount();
  std::vector<std::string> texts;
  for (std::int32_t n = 1; indexed == noErr && n <= pages; ++n) texts.push_back(spool->ReadPage(n));
  spool->Close();
  if (indexed != noErr) return fail("the spool file is damaged");
  if (texts.empty()) return fail("the output has no page");
  const int width = int(std::ceil(paper.Width() * scale)), height = int(std::ceil(paper.Height() * scale));
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return fail("the page has no size a picture can take");
  for (std::size_t n = 0; n < texts.size(); ++n) {
    std::unique_ptr<COffscreenCanvas> canvas = MakeOffscreenCanvas(width, height, true);
    canvas->SetBackColour(RGBColour(255, 255, 255));
    canvas->EraseRect(Rect{0, 0, width, height});
    Graphics* graphics = canvas->GetGraphics();
    graphics->Scale(scale, scale);
    graphics->Translate(-paper.left, -paper.top);
    std::string drawError;
    if (!PlaySpoolDocument(texts[n], SpoolPlayback{canvas.get(), 1, nullptr, nullptr}, &drawError))
      return fail("page " + std::to_string(n + 1) + " could not be drawn: " + drawError);
    graphics->ResetTransform();
    const std::string png = SaveCanvasAsPNG(*canvas);
    const std::string file = PNGPagePath(path, int(n + 1));
    if (png.empty() || !WriteBytes(file, png)) {
      std::remove(file.c_str());
      return fail("the picture " + file + " could not be written");
    }
    written.push_back(file);
  }
  return written;
}
