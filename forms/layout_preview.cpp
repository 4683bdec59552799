#include "forms/layout_preview.h"

#include "foundation/memory.h"
#include "storage/x_data_file.h"

std::string LayoutPreviewPicture(const std::string& path) {
  if (path.empty()) return "";
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  Handle png = file->GetResourceData(MakeFourCharCode("GRAF"), -1);
  return png ? std::string(*png, GetHandleSize(png)) : std::string();
}
