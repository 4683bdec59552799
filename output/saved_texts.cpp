#include "output/saved_texts.h"

#include <algorithm>

#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/global_value_source.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

std::vector<std::string> SavedTexts(std::int32_t kind) {
  std::vector<std::string> texts;
  if (!GlobalValueSource().IsDocumentOpen()) return texts;
  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  CSelection& selection = *message->Selection();
  selection.SelectAll();
  for (std::int32_t i = 0; i < selection.Count(); ++i) {
    if (!message->LoadAt(i)) continue;
    if (static_cast<std::int32_t>(RawField32(*message, MessageFields::Ref)) != kind) continue;
    texts.push_back(message->GetFieldString(MessageFields::Message));
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

bool SaveText(std::int32_t kind, const std::string& text) {
  if (!GlobalValueSource().IsDocumentOpen()) return false;
  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  {
    StSessionTransaction transaction(kTransAddRecord);
    message->Clear();
    SetField32(*message, MessageFields::Ref, static_cast<std::uint32_t>(kind));
    // A saved text is never due: it never shows among the reminders.
    SetField32(*message, MessageFields::NextDate, 0xFFFFFFFFu);
    message->SetTextFromString(MessageFields::Message, text, 255);
    if (message->Write() != noErr) return false;
  }
  NotifyTablesChanged({kMessageTable});
  return true;
}

std::string SavedTextsMenuItems(std::int32_t kind, bool fieldEmpty, bool maySave, bool mayEdit,
                                const std::vector<std::string>& texts) {
  const std::string word = kind == kSavedMailSubject ? "Subject" : "Message";
  std::string items = std::string(fieldEmpty || !maySave ? "(" : "") + "Save This " + word + ";" +
                      (mayEdit ? "" : "(") + "Edit Saved " + word + "s...;(-";
  for (const std::string& text : texts) {
    // A ";" would split the line and a leading "(" disable it: the line only shows the text.
    std::string line = text;
    std::replace(line.begin(), line.end(), ';', ',');
    if (!line.empty() && line.front() == '(') line.insert(line.begin(), ' ');
    items += ";" + line;
  }
  return items;
}
