#include "output/thumbnailer.h"

#include <algorithm>
#include <cstring>

#include "foundation/log.h"
#include "foundation/memory.h"
#include "output/canvas.h"
#include "output/spool_reader.h"
#include "storage/xml_writer.h"
#include "storage/x_data_file.h"

namespace {

constexpr int kFrame = 100;
constexpr FourCharCode kOldPicture = MakeFourCharCode(".BMP");
constexpr FourCharCode kPicture = MakeFourCharCode("GRAF");

}  // namespace

ThumbnailSize FitThumbnail(int paperWidth, int paperHeight) {
  ThumbnailSize size;
  if (paperWidth <= 0 || paperHeight <= 0) return size;
  const double fit = std::min(double(kFrame) / paperHeight, double(kFrame) / paperWidth);
  size.width = std::max(1, int(paperWidth * fit));
  size.height = std::max(1, int(paperHeight * fit));
  size.left = kFrame / 2 - size.width / 2;
  size.top = kFrame / 2 - size.height / 2;
  return size;
}

bool CThumbnailer::RunJob(bool, const std::string&) {
  mLeading = 0;
  SetupPage();
  mStopState = 0;
  mSpoolFile = MakeSpoolFileSpec(nullptr);
  if (!mSpoolFile) {
    message = "No spool file could be made";
    return false;
  }
  BeginSpoolDocument(paper, printable, std::make_unique<XMLWriter>(mSpoolFile.get()));
  CXPreviewer::PrintPages(1, 1);
  EndCanvasOutput();
  if (mSpoolFile->Flush() != noErr || pagesOutput == 0) {
    mSpoolFile->Delete();
    mSpoolFile.reset();
    if (pagesOutput != 0) message = "The spool file could not be written";
    return pagesOutput == 0;
  }
  return true;
}

bool CThumbnailer::MakeThumbnail(CXDataFile& layoutFile) {
  if (!mSpoolFile && !RunJob(false, "")) return false;
  if (!mSpoolFile) return false;  // nothing to draw
  const std::string page = mSpoolFile->ReadPage(1);
  mSpoolFile->Delete();
  mSpoolFile.reset();
  const ThumbnailSize size = FitThumbnail(paper.Width(), paper.Height());
  if (size.width == 0) return false;
  std::unique_ptr<COffscreenCanvas> canvas = MakeOffscreenCanvas(size.width, size.height, true);
  const Rect frame{0, 1, size.width - 1, size.height - 1};
  canvas->SetBackColour(RGBColour(255, 255, 255));
  canvas->EraseRect(frame);
  Graphics* graphics = canvas->GetGraphics();
  const double scale = double(size.height) / paper.Height();
  graphics->Scale(scale, scale);
  graphics->Translate(-paper.left, -paper.top);
  std::string error;
  if (!PlaySpoolDocument(page, SpoolPlayback{canvas.get(), 1, nullptr, nullptr}, &error))
    LogMessage("[ERROR] thumbnail: %s", error.c_str());
  graphics->ResetTransform();
  canvas->SetForeColour(RGBColour(127, 127, 127), 1.0f);
  canvas->FrameRect(frame);
  const std::string png = SaveCanvasAsPNG(*canvas);
  if (png.empty()) {
    LogMessage("[ERROR] could not make temp file for PNG");
    return false;
  }
  Handle data = NewHandle(png.size());
  if (!data) return false;
  std::memcpy(*data, png.data(), png.size());
  layoutFile.RemoveResource(kOldPicture, -1);
  if (layoutFile.AddResource(kPicture, -1, data) != noErr) return false;
  // A map read for printing is changed in memory only: the file gets it now.
  return !layoutFile.resourceMap || layoutFile.WriteResourceMap(layoutFile.GetFileType()) == noErr;
}
