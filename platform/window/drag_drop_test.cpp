/*
 * Checks the uri-list reader against a table, the drag routing with real windows and recording
 * targets, and the memory clipboard. The routing test calls the drag methods directly with screen
 * points and compares a shared log, so the order of calls across targets counts as much as their
 * coordinates.
 */
#include "platform/window/drag_drop.h"

#include <gtest/gtest.h>

#include "platform/window/clipboard.h"
#include "platform/window/window_test_fixture.h"

using Files = std::vector<std::string>;

TEST(UriListTest, OnlyLocalAbsoluteFilesAreTaken) {
  const struct {
    const char* list;
    Files files;
  } cases[] = {
      {"file:///tmp/a%20b.csv\r\nfile:///x\r\n", {"/tmp/a b.csv", "/x"}},
      {"# a comment\nfile://localhost/home/u/f.txt", {"/home/u/f.txt"}},
      {"file:/short/form", {"/short/form"}},
      {"file://otherhost/p\nhttp://example.com/x\nfile:relative\n", {}},
      {"file:///bad%2\nfile:///bad%zz\nfile:///nul%00x\n", {}},  // broken escapes and NUL
      {"file:///%C3%A9t%C3%A9", {"/\xC3\xA9t\xC3\xA9"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FilesFromUriList(c.list), c.files) << c.list;
}

namespace {

// Answers one fixed effect and logs each call with its client point. The log is held by reference
// and must outlive the target.
class Target : public MDropTarget {
 public:
  explicit Target(std::string name, std::vector<std::string>& log, std::uint32_t effect = DROPEFFECT_COPY)
      : mName(std::move(name)), mLog(log), mEffect(effect) {}
  std::uint32_t DragEnter(const DropData& data, Point p, WParam) override {
    mLog.push_back(mName + " enter " + std::to_string(data.files.size()) + " " + Where(p));
    return mEffect;
  }
  std::uint32_t DragOver(Point p, WParam) override {
    mLog.push_back(mName + " over " + Where(p));
    return mEffect;
  }
  void DragLeave() override { mLog.push_back(mName + " leave"); }
  std::uint32_t Drop(const DropData& data, Point p, WParam) override {
    // Needs at least one file in the data; front() on an empty list is undefined.
    mLog.push_back(mName + " drop " + data.files.front() + " " + Where(p));
    return mEffect;
  }

 private:
  static std::string Where(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
  std::string mName;
  std::vector<std::string>& mLog;
  std::uint32_t mEffect;
};

}  // namespace

class DragDropTest : public WindowTest {};

// The drag goes to the registered window under the pointer or its nearest registered
// parent, in that window's client coordinates; moving between targets leaves one and
// enters the other; a target that refuses never sees the drop.
TEST_F(DragDropTest, DragsReachTheTargetUnderThePointer) {
  // The popup sits at the screen origin, so a child's client point is the screen point less the
  // offsets of its parents: inner covers 20 to 60 on the screen and refusing starts at 200,10.
  const Hwnd main = Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
  const Hwnd pane = Make("pane", WS_CHILD | WS_VISIBLE, {10, 10, 110, 110}, main);
  const Hwnd inner = Make("inner", WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, pane);
  const Hwnd refusing = Make("refusing", WS_CHILD | WS_VISIBLE, {200, 10, 300, 110}, main);
  std::vector<std::string> log;
  Target paneTarget("pane", log), refuser("refusing", log, DROPEFFECT_NONE);
  CDragDrop drops(ws);
  ASSERT_TRUE(drops.RegisterDragDrop(pane, &paneTarget));
  // Even the same target is refused a second time.
  EXPECT_FALSE(drops.RegisterDragDrop(pane, &paneTarget));
  ASSERT_TRUE(drops.RegisterDragDrop(refusing, &refuser));
  DropData data;
  data.files = {"/tmp/statement.csv"};

  // The point is given in the coordinates of pane, not inner: 25 - 10 = 15 on both axes.
  EXPECT_EQ(drops.DragEnter(data, {25, 25}, 0), DROPEFFECT_COPY);  // over inner: its parent takes it
  EXPECT_EQ(drops.DragOver({30, 30}, 0), DROPEFFECT_COPY);
  EXPECT_EQ(drops.DragOver({250, 50}, 0), DROPEFFECT_NONE);
  // The pointer has not moved since refusing was entered, so there is no second enter; its refusal
  // turns the drop into a leave.
  EXPECT_EQ(drops.Drop({250, 50}, 0), DROPEFFECT_NONE);
  EXPECT_EQ(log, (std::vector<std::string>{"pane enter 1 15,15", "pane over 20,20", "pane leave",
                                           "refusing enter 1 50,40", "refusing leave"}));
  log.clear();
  EXPECT_EQ(drops.DragEnter(data, {350, 250}, 0), DROPEFFECT_NONE);  // nothing registered there
  // The first move onto a target is logged as an enter only; an over call comes with later moves.
  EXPECT_EQ(drops.DragOver({40, 40}, 0), DROPEFFECT_COPY);
  EXPECT_EQ(drops.Drop({40, 40}, 0), DROPEFFECT_COPY);
  EXPECT_EQ(log, (std::vector<std::string>{"pane enter 1 30,30", "pane drop /tmp/statement.csv 30,30"}));

  // A disabled or revoked window takes nothing.
  log.clear();
  ws.EnableWindow(pane, false);
  // Main is not registered either, so the climb from the disabled pane ends without a target.
  EXPECT_EQ(drops.DragEnter(data, {40, 40}, 0), DROPEFFECT_NONE);
  // No window was entered, so this must not log a leave.
  drops.DragLeave();
  ws.EnableWindow(pane, true);
  drops.RevokeDragDrop(pane);
  EXPECT_EQ(drops.DragEnter(data, {40, 40}, 0), DROPEFFECT_NONE);
  drops.DragLeave();
  EXPECT_TRUE(log.empty());
  (void)inner;
}

TEST(MemoryClipboardTest, TextAndFormatsReplaceAndAdd) {
  CMemoryClipboard clipboard;
  EXPECT_FALSE(clipboard.GetText());
  clipboard.SetData("itms", "\x01\x02");
  // A second format joins the first, which is still readable below.
  clipboard.SetData("BVfi", "fields");
  EXPECT_EQ(clipboard.GetData("itms"), "\x01\x02");
  // SetText drops the formats set before it, whereas SetData adds to them.
  clipboard.SetText("12.50");  // text starts a new content
  EXPECT_EQ(clipboard.GetText(), "12.50");
  EXPECT_FALSE(clipboard.GetData("BVfi"));
  clipboard.Clear();
  EXPECT_FALSE(clipboard.GetText());
  EXPECT_EQ(ClipboardMimeType("QDRX"), "application/x-brantovale-QDRX");
}
