// The choices windows remember in the document between openings (the last bank payment
// format, the accountant's export format and its GL-codes option ...): each is a member of
// the general data named in data/window_choices.tsv. Remembering journals the member's area
// as its own database transaction; a read-only document keeps nothing. Main thread.
#pragma once

#include <cstdint>
#include <string_view>

// The member behind a choice; null for a name the table does not hold.
struct WindowChoiceMember {
  int area = 0;  // kShortsArea or kBooleansArea
  int index = 0;
};
const WindowChoiceMember* FindWindowChoice(std::string_view name);

// The remembered value (0 when never remembered; a flag reads 0 or 1). An unknown name is a
// broken invariant.
std::int16_t RememberedChoice(std::string_view name);
// Remembers the value (a flag keeps whether it is not 0); nothing for a read-only document.
void RememberChoice(std::string_view name, std::int16_t value);
