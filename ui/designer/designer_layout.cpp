#include "ui/designer/designer_layout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "foundation/process_state.h"
#include "foundation/exceptions.h"
#include "foundation/text_search.h"
#include "scriptide/windows/form_file.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "scriptide/windows/window_definition.h"

namespace {

DesignerSettings sSettings;
const ProcessStateReset kReset([] { sSettings = DesignerSettings(); });

bool IsFieldKind(std::int16_t kind) { return kind == 6 || kind == 8; }

}  // namespace

DesignerSettings& TheDesignerSettings() { return sSettings; }

CTemplate DefaultItemTemplate() {
  CTemplate item;
  item.kind = 3;
  item.flags = 0x32;
  item.title = "Title";
  item.hSizing = item.vSizing = 4;
  item.fontsize = 13;
  item.bounds = {20, 20, 106, 42};
  item.framePat = 1;
  item.type = 1;
  return item;
}

DesignerLayout::DesignerLayout() : mNewTemplate(DefaultItemTemplate()) {
  mNewPlace = ScaledBounds(mNewTemplate.bounds).Offset(-mStep.x, -mStep.y);
}

std::int32_t DesignerLayout::Scaled(double v) const { return std::int32_t(std::lround(v * scale)); }

Rect DesignerLayout::ScaledBounds(const FormRect& r) const {
  return {Scaled(r.left), Scaled(r.top), Scaled(r.right), Scaled(r.bottom)};
}

FormRect DesignerLayout::Unscaled(const Rect& r) const {
  const auto u = [this](std::int32_t v) { return std::int16_t(std::clamp<long>(std::lround(v / scale), -32768, 32767)); };
  return {u(r.left), u(r.top), u(r.right), u(r.bottom)};
}

void DesignerLayout::Load(const std::vector<CTemplate>& templates) {
  items.clear();
  for (const CTemplate& item : templates) Add(item, false);
  DeselectAllExcept(-1);
}

std::vector<CTemplate> DesignerLayout::Templates() const {
  std::vector<CTemplate> result;
  for (const DesignerItem& d : items) {
    CTemplate item = d.item;
    item.bounds = Unscaled(d.frame);
    item.titleWidth = std::int16_t(std::lround(item.titleWidth / scale));
    result.push_back(item);
  }
  return result;
}

void DesignerLayout::AutoSizeHeight(DesignerItem& d) const {
  const CTemplate& t = d.item;
  const bool large = t.fontsize > 11;
  int height = 0;
  switch (t.kind) {
    case 1: case 2: case 3: height = large ? 24 : 20; break;
    case 4: case 5: height = large ? 22 : 16; break;
    case 6: height = t.fontsize == 9 ? 18 : 23; break;
    case 7: height = large ? 17 : 15; break;
    case 8: height = large ? 24 : 19; break;
    case 13: height = 32; break;
    default: return;
  }
  d.frame.bottom = d.frame.top + Scaled(height);
}

void DesignerLayout::AutoSizeWidth(DesignerItem& d) const {
  const CTemplate& t = d.item;
  const auto textWidth = [&](const std::string& text) { return measure ? measure(text, t.fontsize) : 0; };
  std::int32_t width = 0;
  switch (t.kind) {
    case 1: case 2: case 3: width = Scaled(90); break;
    case 4: case 5:
      if (!measure) return;
      width = textWidth(t.title.empty() ? t.text : t.title) + Scaled(24);
      break;
    case 7:
      if (!measure) return;
      width = textWidth(t.text) + textWidth(" ");
      break;
    case 13: width = Scaled(32); break;
    default: return;
  }
  if (t.kind == 7 && t.just == -1) d.frame.left = d.frame.right - width;
  else d.frame.right = d.frame.left + width;
}

void DesignerLayout::AutoSize(DesignerItem& d) const {
  if (d.item.flags & 0x01) AutoSizeWidth(d);
  if (d.item.flags & 0x02) AutoSizeHeight(d);
}

DesignerItem& DesignerLayout::Add(const CTemplate& item, bool place, bool alreadyScaled) {
  DesignerItem d;
  d.item = item;
  Rect r = alreadyScaled ? Rect{item.bounds.left, item.bounds.top, item.bounds.right, item.bounds.bottom}
                         : ScaledBounds(item.bounds);
  if (!alreadyScaled) d.item.titleWidth = std::int16_t(Scaled(item.titleWidth));
  if (place) {
    mNewPlace = mNewPlace.Offset(mStep.x, mStep.y);
    // Keep the new item's centre inside the visible part of the pane.
    const std::int32_t cx = std::clamp((mNewPlace.left + mNewPlace.right) / 2, visible.left, visible.right - 1);
    const std::int32_t cy = std::clamp((mNewPlace.top + mNewPlace.bottom) / 2, visible.top, visible.bottom - 1);
    mNewPlace = mNewPlace.Offset(cx - (mNewPlace.left + mNewPlace.right) / 2, cy - (mNewPlace.top + mNewPlace.bottom) / 2);
    r = {mNewPlace.left, mNewPlace.top, mNewPlace.left + r.Width(), mNewPlace.top + r.Height()};
  }
  d.frame = r;
  AutoSize(d);
  items.push_back(d);
  return items.back();
}

int DesignerLayout::CountSelected() const {
  return int(std::count_if(items.begin(), items.end(), [](const DesignerItem& d) { return d.Selected(); }));
}

int DesignerLayout::FirstSelected() const {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Selected()) return int(i);
  return -1;
}

void DesignerLayout::Deselect(DesignerItem& item) {
  if (!item.Selected()) return;
  item.state &= std::uint8_t(~kItemSelected);
  if ((item.state & kItemFresh) && (item.state & kItemMoved)) {
    mNewPlace = item.frame;
    item.state &= std::uint8_t(~(kItemFresh | kItemMoved));
  }
}

void DesignerLayout::DeselectAllExcept(int index) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (int(i) != index) Deselect(items[i]);
}

bool DesignerLayout::Shown(const DesignerItem& item) const {
  return item.item.layer == 0 || item.item.layer > 15 || (sSettings.layerFilter & (1u << item.item.layer));
}

int DesignerLayout::ItemAt(Point p) const {
  for (int i = int(items.size()) - 1; i >= 0; --i)
    if (Shown(items[std::size_t(i)]) && items[std::size_t(i)].frame.Contains(p)) return i;
  return -1;
}

bool DesignerLayout::InGrowHandle(int index, Point p) const {
  const Rect& f = items[std::size_t(index)].frame;
  const std::int32_t reach = Scaled(6) + 2;
  return f.Contains(p) && p.x >= f.right - reach && p.y >= f.bottom - reach;
}

void DesignerLayout::ClickItem(int index, bool shift) {
  DesignerItem& item = items[std::size_t(index)];
  if (shift && item.Selected()) {
    Deselect(item);
    return;
  }
  if (!shift && !item.Selected()) DeselectAllExcept(index);
  item.state |= kItemSelected;
}

void DesignerLayout::ClickBackground(Point p, bool shift) {
  if (shift) return;
  DeselectAllExcept(-1);
  mStep = {20, 20};
  mNewPlace = {p.x - 20, p.y - 20, p.x - 20 + mNewPlace.Width(), p.y - 20 + mNewPlace.Height()};
}

void DesignerLayout::SelectInBand(const Rect& band, bool shift) {
  for (DesignerItem& d : items) {
    if (!Shown(d) || d.frame.Intersect(band).IsEmpty()) continue;
    if (shift && d.Selected()) Deselect(d);
    else d.state |= kItemSelected;
  }
}

void DesignerLayout::MoveSelection(std::int32_t dh, std::int32_t dv) {
  for (DesignerItem& d : items)
    if (d.Selected()) {
      d.frame = d.frame.Offset(dh, dv);
      d.state |= kItemMoved;
    }
}

void DesignerLayout::Grow(int index, std::int32_t dh, std::int32_t dv) {
  Rect& f = items[std::size_t(index)].frame;
  f.right = std::max(f.left + 1, f.right + dh);
  f.bottom = std::max(f.top + 1, f.bottom + dv);
}

void DesignerLayout::NudgeNearEdges(std::int32_t dh, std::int32_t dv) {
  for (DesignerItem& d : items)
    if (d.Selected()) {
      d.frame.left = std::min(d.frame.right - 1, d.frame.left + dh);
      d.frame.top = std::min(d.frame.bottom - 1, d.frame.top + dv);
    }
}

void DesignerLayout::NudgeFarEdges(std::int32_t dh, std::int32_t dv) {
  for (DesignerItem& d : items)
    if (d.Selected()) {
      d.frame.right = std::max(d.frame.left + 1, d.frame.right + dh);
      d.frame.bottom = std::max(d.frame.top + 1, d.frame.bottom + dv);
    }
}

void DesignerLayout::SelectNext(bool backwards) {
  if (CountSelected() != 1 || items.empty()) return;
  const int n = int(items.size());
  const int next = (FirstSelected() + (backwards ? n - 1 : 1)) % n;
  DeselectAllExcept(next);
  items[std::size_t(next)].state |= kItemSelected;
}

void DesignerLayout::Clear() {
  items.erase(std::remove_if(items.begin(), items.end(), [](const DesignerItem& d) { return d.Selected(); }),
              items.end());
  mStep = {20, 20};
}

void DesignerLayout::Duplicate() {
  for (DesignerItem& d : items)
    if (d.Selected()) {
      d.state |= kItemMarked;
      Deselect(d);
    }
  Rect remembered;
  bool first = true;
  const std::size_t count = items.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!(items[i].state & kItemMarked)) continue;
    items[i].state &= std::uint8_t(~kItemMarked);
    mNewPlace = items[i].frame;
    CTemplate copy = items[i].item;
    copy.itemID = NextItemID(copy.itemID);
    copy.bounds = {std::int16_t(items[i].frame.left), std::int16_t(items[i].frame.top),
                   std::int16_t(items[i].frame.right), std::int16_t(items[i].frame.bottom)};
    DesignerItem& added = Add(copy, true, true);
    added.state = kItemToSelect | (first ? kItemFresh : 0);
    if (first) remembered = added.frame;
    first = false;
  }
  if (!first) mNewPlace = remembered;
  for (DesignerItem& d : items)
    if (d.state & kItemToSelect) d.state = std::uint8_t((d.state & ~kItemToSelect) | kItemSelected);
}

void DesignerLayout::SortByPosition() {
  const auto eligible = [](const DesignerItem& d) { return d.Selected() || IsFieldKind(d.item.kind); };
  const auto key = [](const DesignerItem& d) { return std::int64_t(d.frame.top) * 65536 + d.frame.left; };
  for (std::size_t p = 0; p < items.size(); ++p) {
    std::size_t start = p;
    while (start < items.size() && !eligible(items[start])) ++start;
    if (start == items.size()) break;
    std::size_t best = start;
    for (std::size_t i = start; i < items.size(); ++i)
      if (eligible(items[i]) && key(items[i]) < key(items[best])) best = i;
    std::rotate(items.begin() + std::ptrdiff_t(start), items.begin() + std::ptrdiff_t(best),
                items.begin() + std::ptrdiff_t(best) + 1);
    p = start;
  }
}

Rect DesignerLayout::AlignRect(const DesignerItem& d) const {
  Rect r = d.frame;
  switch (d.item.kind) {
    case 8:
      r.right -= 4;
      r.bottom -= 2;
      break;
    case 6:
      r.left += Scaled(3) + d.item.titleWidth;
      r.right -= 1;
      break;
    case 7:
      r.top -= Scaled(3);
      r.bottom += Scaled(3) - 1;
      if (d.item.just == -1) r = {r.right, r.top, r.right + Scaled(5), r.bottom};
      break;
    default:
      r.right -= 2;
      r.bottom -= 1;
      break;
  }
  return r;
}

void DesignerLayout::AlignSelection(std::int32_t command) {
  const int type = int(command - kDesignAlignLeft);
  std::vector<DesignerItem*> chosen;
  for (DesignerItem& d : items)
    if (d.Selected()) chosen.push_back(&d);
  if (chosen.empty()) return;
  // The edge or centre of an alignment rectangle the type lines up.
  const auto value = [type](const Rect& r) {
    switch (type) {
      case 0: return r.left;
      case 1: return r.right;
      case 2: return r.top;
      case 3: return r.bottom;
      case 4: return (r.left + r.right) / 2;
      default: return (r.top + r.bottom) / 2;
    }
  };
  std::int64_t target = value(AlignRect(*chosen.front()));
  std::int64_t sum = 0;
  for (DesignerItem* d : chosen) {
    const std::int32_t v = value(AlignRect(*d));
    sum += v;
    if (type == 0 || type == 2) target = std::min<std::int64_t>(target, v);
    if (type == 1 || type == 3) target = std::max<std::int64_t>(target, v);
  }
  if (type >= 4) target = sum / std::int64_t(chosen.size());
  for (DesignerItem* d : chosen) {
    const std::int32_t delta = std::int32_t(target - value(AlignRect(*d)));
    d->frame = type == 0 || type == 1 || type == 4 ? d->frame.Offset(delta, 0) : d->frame.Offset(0, delta);
  }
}

void DesignerLayout::SetSelectionTextSize(std::int16_t size) {
  for (DesignerItem& d : items)
    if (d.Selected()) {
      d.item.fontsize = size;
      AutoSize(d);
    }
}

void DesignerLayout::SetSelectionTextStyle(bool on, std::int16_t bits) {
  for (DesignerItem& d : items)
    if (d.Selected()) {
      d.item.fontstyle = std::int16_t(on ? d.item.fontstyle | bits : d.item.fontstyle & ~bits);
      AutoSize(d);
    }
}

DesignerLayout::Summary DesignerLayout::SelectionSummary() const {
  Summary s;
  const auto take = [](int& value, int item) { value = value == -1 ? item : value == item ? value : -2; };
  for (const DesignerItem& d : items) {
    if (!d.Selected()) continue;
    take(s.textSize, d.item.fontsize);
    take(s.layer, d.item.layer);
    take(s.hSizing, d.item.hSizing);
    take(s.vSizing, d.item.vSizing);
    if (d.item.kind == 7) {
      take(s.bold, (d.item.fontstyle & 1) != 0);
      take(s.italic, (d.item.fontstyle & 2) != 0);
    }
  }
  return s;
}

std::string DesignerLayout::CopySelection() const {
  OwnedBlobList clip;
  std::int16_t n = 0;
  const std::vector<CTemplate> templates = Templates();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Selected()) PutResourceBytes(clip.list, MakeFourCharCode("fitm"), n++, WriteFormItem(templates[i]));
  return n == 0 ? std::string() : ResourceListBytes(clip.list, MakeFourCharCode("BLOB"));
}

int DesignerLayout::PasteClip(const std::string& bytes) {
  OwnedBlobList clip;
  if (ReadResourceListBytes(bytes, clip.list) != noErr) return 0;
  DeselectAllExcept(-1);
  int n = 0;
  for (; clip.list.FindResource(MakeFourCharCode("fitm"), std::int16_t(n)); ++n)
    Add(ReadFormItem(ResourceBytes(clip.list, MakeFourCharCode("fitm"), std::int16_t(n))), false);
  return n;
}

int DesignerLayout::PasteText(const std::string& text, std::string& badLine) {
  DeselectAllExcept(-1);
  int n = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 8, "fitm_v1\t") != 0) continue;
    try {
      Add(ParseItemLine(line), false);
      ++n;
    } catch (const Exception&) {
      badLine = line;
      break;
    }
  }
  return n;
}

bool DesignerLayout::DoCommand(std::int32_t command) {
  const auto forSelection = [this](auto change) {
    for (DesignerItem& d : items)
      if (d.Selected()) {
        change(d.item);
        AutoSize(d);
      }
  };
  const int single = CountSelected() == 1 ? FirstSelected() : -1;
  switch (command) {
    case kDesignClear: Clear(); return true;
    case kDesignPlain: forSelection([](CTemplate& t) { t.fontstyle = std::int16_t(t.fontstyle & ~3); }); return true;
    case kDesignBold: forSelection([](CTemplate& t) { t.fontstyle |= 1; }); return true;
    case kDesignItalic: forSelection([](CTemplate& t) { t.fontstyle |= 2; }); return true;
    case kDesignRight: forSelection([](CTemplate& t) { t.just = -1; }); return true;
    case kDesignLeft: forSelection([](CTemplate& t) { t.just = 0; }); return true;
    case kDesignCentre: forSelection([](CTemplate& t) { t.just = 1; }); return true;
    case kDesignSelectAll:
      for (DesignerItem& d : items) d.state |= kItemSelected;
      return true;
    case kDesignNew:
      DeselectAllExcept(-1);
      Add(mNewTemplate, true);
      return true;
    case kDesignDuplicate: Duplicate(); return true;
    case kDesignSort: SortByPosition(); return true;
    case kDesignSnapToFrame:
      if (single >= 0) {
        Rect& f = items[std::size_t(single)].frame;
        if (std::abs(f.left - bounds.left) <= 4) f.left = bounds.left - 1;
        if (std::abs(f.top - bounds.top) <= 4) f.top = bounds.top - 1;
        if (std::abs(f.right - bounds.right) <= 4) f.right = bounds.right + 1;
        if (std::abs(f.bottom - bounds.bottom) <= 4) f.bottom = bounds.bottom + 1;
      }
      return true;
    default: break;
  }
  if (command >= 2021 && command <= 2023) {
    static const std::uint8_t kH[] = {0, 1, 5};
    forSelection([&](CTemplate& t) { t.hSizing = kH[command - 2021]; });
    return true;
  }
  if (command >= 2031 && command <= 2033) {
    static const std::uint8_t kV[] = {2, 3, 5};
    forSelection([&](CTemplate& t) { t.vSizing = kV[command - 2031]; });
    return true;
  }
  if (command >= 2060 && command <= 2069) {
    forSelection([&](CTemplate& t) { t.layer = std::uint8_t(command - 2060); });
    return true;
  }
  if (command >= kDesignAllLayers && command <= kDesignAllLayers + 10) {
    sSettings.layerFilter = command == kDesignAllLayers ? 0xFFFF : std::uint16_t(1u | (1u << (command - kDesignAllLayers)));
    return true;
  }
  if (command >= kDesignToFront && command <= kDesignToBack) {
    if (single < 0) return true;
    const auto at = items.begin() + single;
    if (command == kDesignToFront) std::rotate(at, at + 1, items.end());
    if (command == kDesignForward && single + 1 < int(items.size())) std::iter_swap(at, at + 1);
    if (command == kDesignBackward && single > 0) std::iter_swap(at, at - 1);
    if (command == kDesignToBack) std::rotate(items.begin(), at, at + 1);
    return true;
  }
  if (command >= kDesignAlignLeft && command <= kDesignAlignVCentres) {
    AlignSelection(command);
    return true;
  }
  return false;
}

Point DesignerLayout::SnapToGuides(Point p, Point start, const Rect& dragged, bool growing, bool ctrlHeld) {
  guides = {};
  if (ctrlHeld || !sSettings.snapToGuides || dragged.IsEmpty()) return p;
  std::int32_t reachX = 3, reachY = 3;
  // One comparison: the first within reach moves the point onto the edge; after it only
  // edges that meet exactly add their guide.
  const auto meet = [](std::int32_t value, std::int32_t edge, std::int32_t& reach, std::int32_t& at, std::int32_t& guide) {
    const std::int32_t distance = edge - value;
    if (std::abs(distance) > reach) return;
    at += distance;
    guide = edge;
    reach = 0;
  };
  for (int i = int(items.size()) - 1; i >= 0; --i) {
    const DesignerItem& other = items[std::size_t(i)];
    if (other.Selected() || !Shown(other)) continue;
    const Rect o = AlignRect(other);
    if (growing) {
      meet(p.x, o.left, reachX, p.x, guides.v1);
      meet(p.x, o.right, reachX, p.x, guides.v2);
      meet(p.y, o.top, reachY, p.y, guides.h1);
      meet(p.y, o.bottom, reachY, p.y, guides.h2);
      continue;
    }
    const auto moved = [&] { return dragged.Offset(p.x - start.x, p.y - start.y); };
    meet(moved().left, o.left, reachX, p.x, guides.v1);
    meet(moved().top, o.top, reachY, p.y, guides.h1);
    meet(moved().right, o.right, reachX, p.x, guides.v2);
    meet(moved().bottom, o.bottom, reachY, p.y, guides.h2);
    meet(moved().left, o.right, reachX, p.x, guides.v1);
    meet(moved().top, o.bottom, reachY, p.y, guides.h1);
    meet(moved().right, o.left, reachX, p.x, guides.v2);
    meet(moved().bottom, o.top, reachY, p.y, guides.h2);
  }
  return p;
}

std::string DesignerLayout::SelectionDefs() const {
  const int first = FirstSelected();
  if (first < 0) return {};
  std::string text = "static short sublayer" + items[std::size_t(first)].item.itemID + "[] = { ";
  for (const DesignerItem& d : items)
    if (d.Selected()) text += d.item.itemID + ", ";
  return text + "0 };\n";
}

std::string DesignerLayout::LayerDefs() const {
  std::string text;
  for (int layer = 1; layer <= 10; ++layer) {
    std::string ids;
    for (const DesignerItem& d : items)
      if (d.item.layer == layer) ids += d.item.itemID + ", ";
    if (!ids.empty()) text += "static short layer" + std::to_string(layer) + "[] = { " + ids + "0 };\n";
  }
  return text;
}

int DesignerLayout::FindItem(const std::string& text) {
  const int start = CountSelected() == 1 ? FirstSelected() + 1 : 0;
  DeselectAllExcept(-1);
  if (text.empty()) return -1;
  const bool digits = text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int number = digits ? std::stoi(text) : -1;
  TextSearchContext search;
  InitTextSearch(&search, text.data(), std::int32_t(text.size()), true);
  const auto holds = [&](const std::string& field) {
    return FindText(&search, field.data(), std::int32_t(field.size())) >= 0;
  };
  const auto matches = [&](int i) {
    const CTemplate& t = items[std::size_t(i)].item;
    return i + 1 == number || holds(t.itemID) || holds(t.title) || holds(t.text) || holds(t.comment) || holds(t.groupID);
  };
  // From the start to the end, then once more over the whole list.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = pass == 0 ? start : 0; i < int(items.size()); ++i)
      if (matches(i)) {
        items[std::size_t(i)].state |= kItemSelected;
        return i;
      }
  return -1;
}
