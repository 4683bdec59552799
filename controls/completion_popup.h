// CCompletionPopup: the list a code view offers under its caret while a word is typed: the
// items in a borderless pop-up window, at most 15 rows shown, the first highlighted. Up and
// Down move the highlight, Return or Tab take it, Escape closes the list; a click
// highlights an item and a double click takes it. Taking an item closes the list and hands
// the item to the code view's onChoose. One list exists at a time. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "ui/framework/director.h"

class CCompletionListPane;

class CCompletionPopup : public CDirector {
 public:
  std::vector<std::string> items;
  std::int32_t highlighted = 0;
  std::int32_t top = 0;  // the first row shown
  std::function<void(const std::string&)> onChoose;

  // Shows the items below the screen point, replacing any list shown; no items: none shown.
  static void Show(std::vector<std::string> items, Point screen, std::function<void(const std::string&)> onChoose);
  static void Cancel();
  // The list shown, null when none.
  static CCompletionPopup* Current();
  // A key of the code view (the window framework's codes: 30 up, 31 down, 13 Return, 9 Tab,
  // 27 Escape): true when the list took it.
  static bool Key(std::int16_t key);
  // Takes the highlighted item: the list closes, then onChoose runs.
  void Choose();
  void Dispose() override;

  static constexpr std::int32_t kVisibleRows = 15;

 private:
  CCompletionListPane* mPane = nullptr;
  friend class CCompletionListPane;
};
