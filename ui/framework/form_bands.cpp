// Windows that reshape themselves after building: bands of items opened and closed, items
// lined up in columns, a pane put in an item's place, and the form's toolbar with its
// script buttons (form.h).
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "ui/framework/form.h"
#include "ui/framework/form_toolbar.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

// Changes a built form's layout by moving, resizing or swapping its panes, comparing frames in
// window coordinates. Bands go through ShiftItems, which works on the window's direct panes:
// InsertToolbar opens a band and fills it, CollapseItemBand closes one and then shortens the
// window. Toolbars, list panes and scroll panes come from three shared makers, null until set;
// without its maker, the call that needs it answers null or false and leaves the layout alone.
// Script buttons link a toolbar command to a position in scriptButtons, which RunScriptButton
// turns back into a handler key.
FormToolbarMaker sToolbarMaker = nullptr;
ListPaneMaker sListPaneMaker = nullptr;
ScrollPaneMaker sScrollPaneMaker = nullptr;

// The pane's frame in window coordinates.
Rect WindowFrame(const CPane& pane) { return pane.frame.Offset(-pane.originH, -pane.originV); }

// The panes directly in the window that band operations move.
std::vector<CPane*> ShiftablePanes(const CForm& form) {
  std::vector<CPane*> panes;
  CWindow* window = form.window;
  if (!window || !window->subviews) return panes;
  for (std::int32_t i = 1; i <= window->subviews->Count(); ++i) {
    auto* pane = dynamic_cast<CPane*>(static_cast<CView*>(window->subviews->ItemAt(i)));
    // Panes nested in another pane are not in this list; they travel with the pane that holds
    // them.
    if (!pane || pane == window->contentPane || pane->noShift || pane->overlayItem) continue;
    panes.push_back(pane);
  }
  return panes;
}

// Opens (sign 1) or closes (sign -1) the band: panes at or below its top move, ELASTIC ones
// keep their bottom edge, and a pane straddling the top grows or shrinks.
void ShiftItems(CForm& form, const Rect& band, std::int32_t sign) {
  const std::int32_t d = sign * (band.bottom - band.top);
  if (d == 0) return;
  for (CPane* pane : ShiftablePanes(form)) {
    const Rect at = WindowFrame(*pane);
    // Only the top edge decides. For a band from 0 to 55, an ELASTIC pane from 120 to 240 moves to
    // 175 and then loses 55 of height, so its bottom is still 240.
    if (at.top >= band.top) {
      if (pane->vSizing == FIXEDBOTTOM) continue;
      pane->ScrollBy(0, d, true);
      if (pane->vSizing == ELASTIC) pane->ChangeSize({0, 0, 0, -d}, true);
    } else if (at.bottom > band.top) {
      pane->ChangeSize({0, 0, 0, d}, true);
    }
  }
}

// The pane of the item that lies directly in the window (the item's own, or the one that
// holds it).
CPane* OutermostPane(const CForm& form, CPane* pane) {
  // A null pane comes back as null, so items without a pane can be passed in.
  while (pane && pane->enclosure && pane->enclosure != form.window) {
    auto* outer = dynamic_cast<CPane*>(pane->enclosure);
    if (!outer) break;
    pane = outer;
  }
  return pane;
}

}  // namespace

void SetFormToolbarMaker(FormToolbarMaker maker) { sToolbarMaker = maker; }
void SetListPaneMaker(ListPaneMaker maker) { sListPaneMaker = maker; }
void SetScrollPaneMaker(ScrollPaneMaker maker) { sScrollPaneMaker = maker; }

ListPaneKind ListPaneKindFor(std::int16_t formID, std::int32_t optionBits) {
  // The edit bit alone does not count for form ids of 0 and up: without kScriptListBit they get
  // the plain list.
  if (formID >= 0 && !(optionBits & kScriptListBit)) return ListPaneKind::kPlainList;
  return (optionBits & kScriptEditListBit) ? ListPaneKind::kScriptEditList : ListPaneKind::kColumnList;
}

CPane* CForm::NewListPane(std::int32_t optionBits) {
  return sListPaneMaker ? sListPaneMaker(*this, ListPaneKindFor(formID, optionBits)) : nullptr;
}

CPane* CForm::InstallScrollPane(std::int16_t item) {
  CPane* old = GetPane(item, 0);
  if (!sScrollPaneMaker || !old) return nullptr;
  // The old pane must still exist here, since its frame and sizing are handed over. If the maker
  // fails, the item keeps its pane.
  CPane* scroller = sScrollPaneMaker(*this, WindowFrame(*old), old->hSizing, old->vSizing);
  if (!scroller) return nullptr;
  // Moves gGopher to the form before the pane goes, so it is not left pointing at a disposed pane.
  if (gGopher == old) gGopher = this;
  old->Dispose();
  items[std::size_t(item) - 1].pane = nullptr;
  hasNoEditItems = false;
  return scroller;
}

void CForm::ShiftItemsDown(const Rect& band) { ShiftItems(*this, band, 1); }

void CForm::ShiftItemsUp(const Rect& band) { ShiftItems(*this, band, -1); }

void CForm::CollapseItemBand(const std::int16_t* list, std::int32_t margin) {
  if (!list || !*list || !window) return;
  // The zero-terminated list is checked in full before anything moves, so one bad number leaves
  // the layout as it was.
  for (const std::int16_t* n = list; *n; ++n)
    if (!GetPane(*n)) {
      LogMessage("[ERROR] bad item # %d (CForm::CollapseItemBand)", *n);
      return;
    }
  Rect band = GetItemsBounds(list);
  band.top -= margin;
  band.bottom += margin;
  // Must come before the window shrinks. Items from 40 to 100 with a margin of 4 make a band 68
  // high: an ELASTIC pane below first grows by 68, then loses it again with the window, while
  // FIXEDBOTTOM panes follow the window's bottom.
  ShiftItemsUp(band);
  Rect client;
  window->GetFrame(client);
  window->SetBounds(client.Width(), client.Height() - band.Height());
}

void CForm::SetWidthPinned(std::int32_t width) {
  if (!window) return;
  std::vector<CPane*> pinned;
  for (const Item& item : items) {
    CPane* outer = OutermostPane(*this, item.pane);
    // Several items can share one outer pane, which is recorded once. Panes that were pinned
    // beforehand are not recorded, so they stay pinned afterwards.
    if (!outer || outer->pinned || std::find(pinned.begin(), pinned.end(), outer) != pinned.end()) continue;
    outer->pinned = true;
    pinned.push_back(outer);
  }
  Rect client;
  window->GetFrame(client);
  window->SetBounds(width, client.Height());
  for (CPane* pane : pinned) pane->pinned = false;
}

void CForm::ReplacePane(std::int16_t item, CPane* pane) {
  CPane* old = GetPane(item);
  if (!old || !pane) {
    LogMessage("[ERROR] bad item # %d (CForm::ReplacePane)", item);
    return;
  }
  // Place, size and sizing are read before Dispose, as the old pane cannot be used after it.
  const Rect at = WindowFrame(*old);
  const std::int32_t w = old->width, height = old->height;
  const std::uint8_t hSizing = old->hSizing, vSizing = old->vSizing;
  old->Dispose();
  items[std::size_t(item) - 1] = {pane, 11};
  const Rect now = WindowFrame(*pane);
  pane->ScrollBy(at.left - now.left, at.top - now.top, false);
  // ChangeSize takes edge differences: a 10 by 10 pane replacing one of 380 by 120 gets 370 and
  // 110.
  pane->ChangeSize({0, 0, w - pane->width, height - pane->height}, true);
  pane->hSizing = hSizing;
  pane->vSizing = vSizing;
}

bool CForm::InsertToolbar(std::int32_t top, std::int32_t height) {
  if (!window || !sToolbarMaker || formToolbar) return false;
  // Opened before the toolbar exists, so the toolbar is not shifted with the items. It is made one
  // pixel shorter than the band: 54 for a height of 55.
  ShiftItemsDown({0, top, 0, top + height});
  Rect client;
  window->GetFrame(client);
  formToolbar = sToolbarMaker(*this, {0, top, client.Width(), top + height - 1});
  return formToolbar != nullptr;
}

bool CForm::InsertStandardToolbar() {
  // Rounded to the nearest pixel, halves up: a scale of 1.5 gives 83.
  return InsertToolbar(0, static_cast<std::int32_t>(std::lround(55 * scale)));
}

bool CForm::AddToolbarButton(std::int16_t icon, const std::string& name, const std::string& title) {
  if (!formToolbar) return false;
  // A handler that runs again (a record window's Before runs for every record) adds its
  // button once.
  for (std::size_t i = 0; i < scriptButtons.size(); ++i) {
    std::string shown;
    // Stored names are cut to 32 characters, so the new name is cut the same way before comparing.
    // Handler name and title must both match.
    if (scriptButtons[i] == name.substr(0, 32) &&
        formToolbar->ToolTitle(kFirstScriptButtonCommand + static_cast<std::int32_t>(i), shown) && shown == title)
      return true;
  }
  // A full toolbar also answers true, though no button is added.
  if (scriptButtons.size() >= kMaxScriptButtons) return true;
  // Taken before the push, so the command's offset equals the new name's index; RunScriptButton
  // relies on that, and entries must keep their order.
  const auto command = kFirstScriptButtonCommand + static_cast<std::int32_t>(scriptButtons.size());
  scriptButtons.push_back(name.substr(0, 32));
  formToolbar->AddScriptTool(icon, command, title);
  return true;
}

bool CForm::RunScriptButton(std::int32_t command) {
  const std::int32_t index = command - kFirstScriptButtonCommand;
  if (index < 0 || std::size_t(index) >= scriptButtons.size() || !formToolbar || !gHelperScript) return false;
  std::string title;
  if (!formToolbar->ToolTitle(command, title)) return false;
  // The title is read from the toolbar at click time, giving a key such as "Tools:Run2".
  gHelperScript->RunWindowHandler(*this, scriptButtons[std::size_t(index)] + ":" + title);
  return true;
}

// The first item stays put as the anchor and each later one is placed from the one before it.
// Steps are one pixel short of the size, so neighbours share an edge: with width 120, an item at
// left 100 puts the next at 219. A bad number stops the run, leaving earlier items arranged.
void ArrangeItems(CForm& form, std::int16_t columns, std::int32_t width, std::int32_t height,
                  const std::vector<std::int16_t>& list) {
  CPane* previous = nullptr;
  for (std::size_t i = 0; i < list.size(); ++i) {
    CPane* pane = form.GetPane(list[i]);
    if (!pane) {
      LogMessage("[ERROR] bad item # %d (ArrangeItems)", list[i]);
      return;
    }
    if (width && height) pane->ChangeSize({0, 0, width - pane->width, height - pane->height}, true);
    if (previous) {
      const bool newRow = columns > 0 && i % std::size_t(columns) == 0;
      const Rect last = WindowFrame(*previous), now = WindowFrame(*pane);
      const std::int32_t h = newRow ? last.left - (width - 1) : last.left + width - 1;
      const std::int32_t v = newRow ? last.top + height - 1 : last.top;
      pane->ScrollBy(h - now.left, v - now.top, true);
    }
    previous = pane;
  }
}

bool OverlapsPane(const CPane& pane, const CPane& other) {
  const Rect a = WindowFrame(pane), b = WindowFrame(other);
  // Strict comparisons: panes that merely touch, one ending at 110 and the other starting there,
  // do not overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
