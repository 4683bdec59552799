/*
 * Keeps one window in step with the clipboard: sOpen points at it from Before until Dispose, and
 * both also switch the menu item's text. The toggle closes the window sOpen names or builds a new
 * one. Opening and idle time both go through UpdateDisplay, which takes two strings from
 * DescribeClipboard and touches the items only if they differ from mShown.
 */
#include "app/clipboard_window.h"

#include <string_view>

#include "app/data/clipboard_window_formats_table.h"
#include "foundation/builtin_strings.h"
#include "foundation/process_state.h"
#include "dialogs/list_pane.h"
#include "platform/tsv_table.h"
#include "platform/window/clipboard.h"
#include "platform/window/window_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_layer.h"

using app_data::kClipboardWindowFormatsTable;

namespace {

constexpr std::uint32_t kLookTicks = 30;
// The menu texts of string list 128.
constexpr std::int16_t kMenuWords = 128, kShowClipboardText = 6, kHideClipboardText = 7;

CVorurClip* sOpen = nullptr;
const ProcessStateReset kReset([] { sOpen = nullptr; });

void SetMenuText(bool shown) {
  SetMenuCommandText(kClipboardCommand, GetIndCString(kMenuWords, shown ? kHideClipboardText : kShowClipboardText));
}

}  // namespace

ClipboardView DescribeClipboard(MClipboard* clipboard) {
  if (!clipboard) return {"The clipboard cannot be read.", ""};
  // Text wins over other formats. Empty text falls through to the table scan and can still end as
  // an empty clipboard.
  if (std::optional<std::string> text = clipboard->GetText(); text && !text->empty()) return {"Text", *text};
  std::string kinds;
  for (std::size_t row = 0; row < kClipboardWindowFormatsTable.rows; ++row) {
    const std::string_view name = kClipboardWindowFormatsTable.Cell(row, 1);
    // Formats may share a name: with both PNG and image/png present, picture is already in kinds
    // the second time and is skipped.
    if (!clipboard->GetData(kClipboardWindowFormatsTable.Cell(row, 0)) || kinds.find(name) != std::string::npos) continue;
    kinds += (kinds.empty() ? "" : ", ") + std::string(name);
  }
  if (kinds.empty()) return {"The clipboard is empty.", ""};
  return {"Not text: " + kinds, ""};
}

bool CVorurClip::Before(void* parameter) {
  sOpen = this;
  SetMenuText(true);
  UpdateDisplay();
  return CForm::Before(parameter);
}

void CVorurClip::UpdateDisplay() {
  ClipboardView now = DescribeClipboard(ListClipboard());
  // The kind is never empty, so the first call, against a blank mShown, always fills the items.
  if (now.kind == mShown.kind && now.contents == mShown.contents) return;
  mShown = std::move(now);
  SetTextString(T_KIND, mShown.kind);
  SetTextString(T_CONTENTS, mShown.contents);
}

void CVorurClip::Dawdle(std::uint32_t& wantedTicks) {
  // Another program may change the clipboard at any time: look again now and then.
  if (gWindowSystem && gWindowSystem->TickCount() - mLastLook >= kLookTicks) {
    // After a look at tick 100, tick 129 is too early and 130 gets here.
    mLastLook = gWindowSystem->TickCount();
    UpdateDisplay();
  }
  if (gWindowSystem) WantIdleAfter(wantedTicks, gWindowSystem->TickCount(), mLastLook, kLookTicks);
  CForm::Dawdle(wantedTicks);
}

void CVorurClip::Dispose() {
  if (sOpen == this) {
    sOpen = nullptr;
    SetMenuText(false);
  }
  CForm::Dispose();
}

CVorurClip* ClipboardWindow() { return sOpen; }

bool ToggleClipboardWindow() {
  if (sOpen) {
    sOpen->Close(false);
    return false;
  }
  if (!gWindowSystem) return false;
  auto* window = new CVorurClip;
  return window->InitForm(kClipboardForm, nullptr, nullptr) && sOpen != nullptr;
}
