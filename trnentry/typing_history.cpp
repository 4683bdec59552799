#include "trnentry/typing_history.h"

#include "controls/edit_text.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "dialogs/code_cache.h"
#include "ui/framework/auto_complete.h"

namespace {

// The special cache of the history (0 descriptions, 1 To/From texts) and its completer kind
// (negative: entries of the simple format).
int CacheOf(TypingHistory history) { return static_cast<int>(history); }
std::int16_t KindOf(TypingHistory history) { return std::int16_t(-CacheOf(history) - 1); }

const char* KindTag(std::uint16_t type) {
  const char letters[3] = {char(type >> 8), char(type & 0xFF), 0};
  return TransactionKindTag(letters);
}

}  // namespace

bool TypingHistoryOn() {
  return BooleanPreference("auCo");
}

void RememberTyped(TypingHistory history, const std::string& text, std::uint16_t type) {
  if (!TypingHistoryOn()) return;
  AddToSpecialCache(text, CacheOf(history), KindTag(type));
}

void OfferTypingHistory(CXEditText& field, TypingHistory history, std::uint16_t type) {
  if (!field.changedSinceEntry || !TypingHistoryOn()) return;
  const std::string text = field.GetText();
  if (text.empty()) {
    if (gAutoComplete && gAutoComplete->field == &field) DisposeAutoComplete();
    return;
  }
  const std::int16_t kind = KindOf(history);
  StartAutoComplete(&field, kind, KindTag(type), GetCodeCache(kind));
  if (gAutoComplete) gAutoComplete->Filter(text);
}
