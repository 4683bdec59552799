// The progress window of long operations (FORM 26547 "F_PROGRESS", titled "Brantovale"):
// a message (item 3), a bar (item 2) and a Stop button (item 1, enabled while the running
// operation honours it). The bookkeeping of the window (nesting, throttled redraws, when
// it shows) is platform/progress.h's; this is its display, which the composition root
// installs. The window is built hidden when an operation starts and shows only when the
// operation lasts; while it shows, the other windows are blocked as behind a modal window
// and waiting window messages are let through at every redraw. Headless runs build no
// window. Main thread only.
#pragma once

#include <cstdint>

#include "controls/border.h"
#include "platform/progress.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"

constexpr std::int16_t kProgressForm = 26547;

// The bar: a highlight part as long as value is of maximum, or without a maximum a block
// 40 pixels wide moving across by the clock; the rest in the button face. It lies inside a
// one-pixel border.
class CProgressPane : public CPane {
 public:
  std::int32_t maximum = 1;  // 0: no maximum
  std::int32_t value = 0;
  std::uint32_t ticks = 0;   // the clock for the moving block
  CBorder* border = nullptr;

  // Builds the border around spec's bounds and the bar inside it.
  void InitBar(CView* parent, CBureaucrat* supervisor, const Rect& bounds);
  // Stores the value and draws at once.
  void SetValue(std::int32_t newValue);
  // The highlighted part of the interior r (empty with value 0).
  Rect FilledPart(const Rect& r) const;
  void Draw(const Rect& r) override;
};

class CProgressWindow : public CForm {
 public:
  CProgressPane* bar = nullptr;
  bool stopEnabled = false;

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  // Stop (item 1) sets the open operation's stop flag; with Ctrl and Shift held the
  // running script stops too.
  void ItemHit(std::int16_t item) override;
  void Dispose() override;
  // A window of its own above the others (never a document window), built hidden.
  bool RunsModally() const override { return true; }
  void SetStopEnabled(bool enable);
};

// The display the composition root installs (SetProgressDisplay).
class ProgressWindowDisplay : public ProgressDisplay {
 public:
  bool Open() override;
  void Close() override;
  void SetMessage(const std::string& text) override;
  void Show() override;
  void DrawBar(std::int32_t value, std::int32_t maximum, bool stoppable) override;
  void Yield() override;
  std::int32_t BarWidth() const override;
  std::uint32_t Ticks() override;

  CProgressWindow* window = nullptr;
  bool modal = false;  // a modal level was entered when the window showed
};

// The program's display (one for the run).
ProgressDisplay* TheProgressWindowDisplay();
