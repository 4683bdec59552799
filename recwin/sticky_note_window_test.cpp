// The note window's parts that need no display: the wrapping of a note's text and the
// ten notes a window holds, each stored note once.
#include "recwin/sticky_note_window.h"

#include <gtest/gtest.h>

namespace {

// One unit a byte: a line of width w holds w bytes.
std::int32_t Bytes(const std::string& line, void*) { return std::int32_t(line.size()); }

TEST(StickyNoteWrapTest, LinesBreakAtSpacesWithinTheWidth) {
  const struct {
    const char* text;
    std::int32_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {""}},
      {"Ring Mel", 10, {"Ring Mel"}},
      {"Ring Mel before delivery", 10, {"Ring Mel", "before", "delivery"}},
      {"one\ntwo three", 20, {"one", "two three"}},
      {"one\r\n\r\ntwo", 20, {"one", "", "two"}},
      {"abcdefghijkl xy", 5, {"abcde", "fghij", "kl xy"}},
      {"caf\xC3\xA9\xC3\xA9", 5, {"caf\xC3\xA9", "\xC3\xA9"}},  // never inside a character
  };
  for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width, &Bytes, nullptr), c.lines) << c.text;
}

TEST(StickyNoteWindowTest, HoldsTenNotesAndEachStoredNoteOnce) {
  CStickyNote notes;
  StoredStickyNote stored;
  stored.slot = 4;
  EXPECT_TRUE(notes.AddNote(stored));
  EXPECT_FALSE(notes.AddNote(stored)) << "a stored note twice";
  for (std::int32_t slot = 5; slot < 14; ++slot) {
    stored.slot = slot;
    EXPECT_TRUE(notes.AddNote(stored)) << slot;
  }
  stored.slot = 14;
  EXPECT_FALSE(notes.AddNote(stored)) << "an eleventh note";
  EXPECT_EQ(notes.entries.size(), CStickyNote::kMostNotes);
  notes.ClearNotes();
  EXPECT_TRUE(notes.entries.empty());
}

}  // namespace
