// Field marks against a set of fields: marks, clears and marks of all another's, in the bits'
// range and outside it, with the switch on (only the words holding bits touched) and off.
#include "import/field_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "import/import_fast_paths.h"

namespace {

std::vector<std::int16_t> Fields(const CFieldMarks& marks) {
  std::vector<std::int16_t> fields;
  marks.ForEach([&fields](std::int16_t field) { fields.push_back(field); });
  return fields;
}

// What a set of fields answers of the marks: ForEach gives the range's fields in order, then
// the others in order.
std::vector<std::int16_t> ModelFields(const std::set<std::int16_t>& model) {
  std::vector<std::int16_t> inRange, others;
  for (std::int16_t field : model) (field >= 0 && field < 1024 ? inRange : others).push_back(field);
  inRange.insert(inRange.end(), others.begin(), others.end());
  return inRange;
}

TEST(FieldMarksTest, MarksAnswerAsASetOfFieldsEitherWay) {
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "words held" : "every word");
    const StImportFastPaths way(fast);
    std::mt19937 random(7);
    // Fields near the words' bounds and the range's ends, a few far out.
    const std::int16_t picks[] = {0, 1, 63, 64, 65, 127, 128, 500, 959, 960, 1023, 1024, -1, 3000};
    const auto pick = [&] { return picks[random() % std::size(picks)]; };
    CFieldMarks marks[3];
    std::set<std::int16_t> model[3];
    for (int step = 0; step < 3000; ++step) {
      const std::size_t a = random() % 3, b = random() % 3;
      switch (random() % 8) {
        case 0:
          marks[a].Clear();
          model[a].clear();
          break;
        case 1:
          marks[a].MarkAll(marks[b]);
          model[a].insert(model[b].begin(), model[b].end());
          break;
        default: {
          const std::int16_t field = pick();
          marks[a].Mark(field);
          model[a].insert(field);
        }
      }
      for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(Fields(marks[k]), ModelFields(model[k])) << "step " << step;
        for (std::int16_t field : picks) ASSERT_EQ(marks[k].Marked(field), model[k].count(field) == 1) << field;
        ASSERT_EQ(marks[k] == marks[(k + 1) % 3], model[k] == model[(k + 1) % 3]) << "step " << step;
      }
    }
  }
}

TEST(FieldMarksTest, FieldsNotInAnotherAreListedInOrderWithinTheRoom) {
  const StImportFastPaths way(true);
  CFieldMarks marks, other;
  for (std::int16_t field : {900, 3, 64, 70}) marks.Mark(field);
  other.Mark(64);
  other.Mark(1000);
  std::int16_t out[3];
  ASSERT_EQ(marks.FieldsNotIn(other, out), 3);
  EXPECT_EQ(std::vector<std::int16_t>(out, out + 3), (std::vector<std::int16_t>{3, 70, 900}));
  EXPECT_EQ(marks.FieldsNotIn(other, std::span(out, 2)), -1) << "more than the room";
  EXPECT_EQ(other.FieldsNotIn(marks, out), 1);
  EXPECT_EQ(out[0], 1000);
  marks.Mark(-4);
  EXPECT_EQ(marks.FieldsNotIn(other, out), -1) << "a field outside the range";
  marks.Clear();
  EXPECT_EQ(marks.FieldsNotIn(other, out), 0);
  EXPECT_TRUE(marks == CFieldMarks()) << "cleared marks equal new ones";
}

}  // namespace
