// Test support for long list operations: a progress display whose user presses Stop as
// soon as the bar has moved, counting the presses and keeping the message shown.
#pragma once

#include <cstdint>
#include <string>

#include "platform/progress.h"

namespace list_test {

class StoppingDisplay : public ProgressDisplay {
 public:
  bool Open() override { return true; }
  void Close() override {}
  void SetMessage(const std::string& text) override { message = text; }
  void Show() override {}
  void DrawBar(std::int32_t value, std::int32_t, bool stoppable) override {
    if (value >= 1 && stoppable) {
      PressProgressStop();
      ++presses;
    }
  }
  void Yield() override {}
  std::int32_t BarWidth() const override { return 200; }
  std::uint32_t Ticks() override { return ticks += 100; }

  std::string message;
  int presses = 0;
  std::uint32_t ticks = 0;
};

}  // namespace list_test
