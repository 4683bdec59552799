// Test support: save prompts answered with the path a test chooses; an empty answer cancels.
#pragma once

#include <string>

#include "storage/text_file_prompts.h"

namespace save_prompt_test {

inline std::string& Answer() {
  static std::string answer;
  return answer;
}

// Installs save prompts that answer Answer(); SetTextFileDialogs(nullptr) takes them away.
inline void AnswerSavePrompts() {
  static const TextFileDialogs kDialogs = {
      [](CFileSpec& spec, ConstStr255Param, ConstStr255Param, const FourCharCode*, int) {
        return !Answer().empty() && spec.SetPath(Answer().c_str());
      },
      nullptr};
  SetTextFileDialogs(&kDialogs);
}

}  // namespace save_prompt_test
