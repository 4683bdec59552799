// CVorurClip: the Clipboard window of command 22 (Window > Show Clipboard), which shows the
// clipboard's text as it changes, or, when it holds no text, names the kinds of data it
// holds. The command shows the window or hides it again, and the menu item says which it
// will do ("Show Clipboard" / "Hide Clipboard"). Modeless, one at a time, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

class MClipboard;

constexpr std::int16_t kClipboardForm = 2201;
constexpr std::int32_t kClipboardCommand = 22;

// What the window says of a clipboard: the kind line and the contents.
struct ClipboardView {
  std::string kind;
  std::string contents;
};
ClipboardView DescribeClipboard(MClipboard* clipboard);

class CVorurClip : public CForm {
 public:
  enum Item : std::int16_t { T_KIND = 1, T_CONTENTS };
  bool Before(void* parameter) override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  void Dispose() override;
  // Shows the clipboard again when it changed.
  void UpdateDisplay();

 private:
  ClipboardView mShown;
  std::uint32_t mLastLook = 0;  // ticks
};

// Command 22: opens the window, or closes the open one; true when it is shown afterwards.
bool ToggleClipboardWindow();
// The open window, or null.
CVorurClip* ClipboardWindow();
