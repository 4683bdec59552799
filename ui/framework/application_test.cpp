// The idle pass's dawdling along the target chain: the target and each supervisor above
// it, the application last, once each; a Dawdle that hands the target over ends the walk
// and the application still dawdles.
#include "ui/framework/application.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> sDawdled;

class CNamed : public CBureaucrat {
 public:
  explicit CNamed(std::string name) : mName(std::move(name)) {}
  void Dawdle() override {
    sDawdled.push_back(mName);
    if (handsOver) gGopher = supervisor;
  }
  bool handsOver = false;

 private:
  std::string mName;
};

class CNamedApplication : public CApplication {
 public:
  void Dawdle() override { sDawdled.push_back("application"); }
};

TEST(ApplicationTest, DawdlingWalksTheTargetChainToTheApplication) {
  CNamedApplication application;
  CNamed window("window"), field("field");
  window.supervisor = &application;
  field.supervisor = &window;
  const struct {
    CBureaucrat* target;
    bool fieldHandsOver;
    std::vector<std::string> dawdled;
  } cases[] = {
      {&field, false, {"field", "window", "application"}},
      {&field, true, {"field", "application"}},  // the field's window closed it
      {nullptr, false, {"application"}},         // without a target the application is it
  };
  for (const auto& c : cases) {
    sDawdled.clear();
    gGopher = c.target;
    field.handsOver = c.fieldHandsOver;
    application.DawdleAlongTargetChain();
    EXPECT_EQ(sDawdled, c.dawdled) << c.fieldHandsOver;
  }
  EXPECT_EQ(gGopher, &application);
  gGopher = nullptr;
}

}  // namespace
