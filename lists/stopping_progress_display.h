// Test support: a progress window whose user presses Stop as soon as the bar has moved, so a
// test can stop a long operation part way. Install it with SetProgressDisplay and put the
// one before back afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "platform/progress.h"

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
