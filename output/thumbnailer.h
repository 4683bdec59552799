// CThumbnailer: the output device that spools page 1 of a form layout's sample output and
// turns it into a PNG picture of at most 100 x 100 pixels stored in the layout file (the
// resource 'GRAF' -1, replacing an old '.BMP' -1 picture): the picture the print windows
// show for a layout.
#pragma once

#include "output/output_device.h"

class CXDataFile;

class CThumbnailer : public CXPreviewer {
 public:
  // Spools at most one page, the layout's margins centred when the form auto-scales (the
  // print scale is left as it is). False when no spool file can be made.
  bool RunJob(bool askUser, const std::string& title) override;
  // Draws page 1 of the spool (running the job first when there is none) fitted into
  // 100 x 100 pixels and stores the PNG in layoutFile. False (and nothing stored) when the
  // job fails or the picture cannot be made.
  bool MakeThumbnail(CXDataFile& layoutFile);

 protected:
  bool OutputAppliesScale() const override { return true; }
};

// The size of a thumbnail of a paper of width x height points: fitted into 100 x 100.
struct ThumbnailSize {
  int width = 0;
  int height = 0;
  int left = 0;  // in the 100 x 100 frame
  int top = 0;
};
ThumbnailSize FitThumbnail(int paperWidth, int paperHeight);
