/*
 * Maps choice names to members of the document's general data through a table read on first use.
 * Reading and remembering both find the member by name, then go to the flags or the shorts
 * according to its area. Remembering changes the value in memory before writing that area out.
 */
#include "documents/window_choices.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "documents/data/window_choices_table.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/failure.h"
#include "platform/tsv_table.h"

using documents_data::kWindowChoicesTable;

namespace {

struct NamedChoice {
  std::string name;
  WindowChoiceMember member;
};

const std::vector<NamedChoice>& Choices() {
  // Built once and never changed afterwards, so the member pointers handed out by FindWindowChoice
  // stay valid.
  static const std::vector<NamedChoice> choices = [] {
    std::vector<NamedChoice> made;
    const TsvTable& t = kWindowChoicesTable;
    for (std::size_t row = 0; row < t.rows; ++row) {
      const std::string_view area = t.Cell(row, t.Column("area"));
      NamedChoice choice{t.Cell(row, t.Column("name")), {}};
      // An area other than "booleans" counts as shorts.
      choice.member.area = area == "booleans" ? kBooleansArea : kShortsArea;
      choice.member.index = std::atoi(t.Cell(row, t.Column("index")));
      made.push_back(choice);
    }
    return made;
  }();
  return choices;
}

const WindowChoiceMember& MemberOf(std::string_view name) {
  const WindowChoiceMember* member = FindWindowChoice(name);
  if (!member) BV_FAIL("unknown window choice");
  return *member;
}

}  // namespace

const WindowChoiceMember* FindWindowChoice(std::string_view name) {
  for (const NamedChoice& choice : Choices())
    if (choice.name == name) return &choice.member;
  return nullptr;
}

std::int16_t RememberedChoice(std::string_view name) {
  const WindowChoiceMember& member = MemberOf(name);
  return member.area == kBooleansArea ? std::int16_t(gGlobal->Boolean(member.index) ? 1 : 0)
                                      : gGlobal->Short(member.index);
}

void RememberChoice(std::string_view name, std::int16_t value) {
  // The name is looked up before the read-only test, so an unknown one fails even in a document
  // that keeps nothing.
  const WindowChoiceMember& member = MemberOf(name);
  if (DocumentHooks().IsReadOnly()) return;
  if (member.area == kBooleansArea) {
    gGlobal->SetBoolean(member.index, value != 0);
  } else {
    gGlobal->SetShort(member.index, value);
  }
  gGlobal->WriteArea(std::int16_t(member.area));
}
