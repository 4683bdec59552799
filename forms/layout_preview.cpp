#include "forms/layout_preview.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "forms/form_group_file.h"
#include "forms/form_layout_file.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "output/picture_import.h"
#include "platform/drawing/graphics.h"
#include "storage/x_data_file.h"

namespace {

constexpr int kGroupPreviewSide = 100;
// The system colour of button faces (the window layer's COLOR_BTNFACE), opaque.
constexpr std::uint32_t kButtonFace = 0xFFF0F0F0;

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
  if (IsFormGroupFile(path)) {
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    Handle bmp = file->GetResourceData(kGroupPreviewType, -1);
    std::string stored = bmp ? ImportedPictureBytes(std::string_view(*bmp, GetHandleSize(bmp))) : std::string();
    if (!stored.empty()) return stored;
    FormGroup group;
    return ReadFormGroupFile(path, group) ? MakeGroupPreview(group.members) : std::string();
  }
  bool signed_ = false;
  std::string preview = StoredPreview(path, &signed_);
  // A picture added to a signed layout would void its signature.
  if (!preview.empty() || signed_ || !sMaker || !sTried.insert(path).second || IsFormGroupFile(path)) return preview;
  return sMaker(path) ? StoredPreview(path) : std::string();
}

std::string MakeGroupPreview(const std::vector<std::string>& members) {
  const auto pictured = std::count_if(members.begin(), members.end(),
                                      [](const std::string& m) { return m.empty() || m[0] != '#'; });
  const double shrink = std::min(1.0, 1.25 * std::pow(0.8, double(pictured)));
  ImageSurface picture(kGroupPreviewSide, kGroupPreviewSide);
  Graphics graphics(picture);
  graphics.Clear(kButtonFace);
  const std::size_t count = members.size();
  for (std::size_t j = 0; j < count; ++j) {
    const std::string& member = members[j];
    if (!member.empty() && member[0] == '#') continue;
    const std::string path = FormGroupMemberPath(member);
    if (path.empty() || IsFormGroupFile(path)) continue;
    std::unique_ptr<ImageSurface> preview = DecodeImage(LayoutPreviewPicture(path));
    if (!preview) continue;
    const double step = count > 1 ? (1 - shrink) / double(count - 1) * double(j) * kGroupPreviewSide : 0;
    const double w = preview->Width(), h = preview->Height();
    graphics.DrawImage(*preview, (kGroupPreviewSide - w) / 2 + step, (kGroupPreviewSide - h) / 2 + step, w * shrink,
                       h * shrink);
  }
  return picture.EncodePNG();
}

void StoreGroupPreview(CBlobList& map, const std::vector<std::string>& members) {
  std::unique_ptr<ImageSurface> picture = DecodeImage(MakeGroupPreview(members));
  const std::string bmp = picture ? EncodeBMP(*picture) : std::string();
  map.DisposeResource(kGroupPreviewType, -1);
  if (!bmp.empty()) AddResourceBytes(&map, bmp.data(), std::int32_t(bmp.size()), kGroupPreviewType, -1);
}
