#include "forms/layout_preview.h"

#include <set>

#include "forms/form_group_file.h"
#include "forms/form_layout_file.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "storage/x_data_file.h"

namespace {

LayoutPreviewMaker sMaker = nullptr;
// The files whose picture was made (or tried) this run.
std::set<std::string> sTried;
const ProcessStateReset kReset([] { sTried.clear(); });

// The stored picture; signed: whether the file carries a signature.
std::string StoredPreview(const std::string& path, bool* signed_ = nullptr) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  Handle png = file->GetResourceData(MakeFourCharCode("GRAF"), -1);
  std::string bytes = png ? std::string(*png, GetHandleSize(png)) : std::string();
  if (signed_) *signed_ = FormLayoutFileIsSigned(*file);
  return bytes;
}

}  // namespace

LayoutPreviewMaker SetLayoutPreviewMakerRoutine(LayoutPreviewMaker maker) {
  const LayoutPreviewMaker previous = sMaker;
  sMaker = maker;
  return previous;
}

std::string LayoutPreviewPicture(const std::string& path) {
  if (path.empty()) return "";
  bool signed_ = false;
  std::string preview = StoredPreview(path, &signed_);
  // A picture added to a signed layout would void its signature.
  if (!preview.empty() || signed_ || !sMaker || !sTried.insert(path).second || IsFormGroupFile(path)) return preview;
  return sMaker(path) ? StoredPreview(path) : std::string();
}
