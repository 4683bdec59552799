// Saved texts: subjects of mail and messages printed on forms that the user keeps to pick
// again, stored as records of the Message table whose Ref marks the kind (-1 a form
// message, -3 a mail subject) and whose Message field holds the text. The saved-texts menu
// of a window lists them sorted by text after its own two entries. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr std::int32_t kSavedFormMessage = -1, kSavedMailSubject = -3;

// The saved texts of the kind, sorted by text; none without an open document.
std::vector<std::string> SavedTexts(std::int32_t kind);
// Stores text as a new saved text of the kind; false when it could not be written.
bool SaveText(std::int32_t kind, const std::string& text);
// The item list of the saved-texts menu ("Save This Subject", "Edit Saved Subjects...",
// a separator, then the texts; "Message"/"Messages" for kind -1), the first entry disabled
// ("(") when the field is empty or saving is not allowed, the second when editing is not.
// Entry 4 + n is texts[n].
std::string SavedTextsMenuItems(std::int32_t kind, bool fieldEmpty, bool maySave, bool mayEdit,
                                const std::vector<std::string>& texts);
