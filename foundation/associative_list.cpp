#include "foundation/associative_list.h"

#include "foundation/str_case.h"

namespace {

// Names that are secrets wherever they occur inside a parameter name, in any letter case
// ("pass" covers password, docpass, newpass, oldpass and passphrase).
constexpr std::string_view kSecretParts[] = {
    "pass", "pwd", "secret", "token", "credential", "cardnumber", "card_number", "cvv", "cvc", "iban",
};

// Names that are secrets as a whole name or as its ending ("key" covers apikey, privatekey,
// licence_key; "pin" covers cardpin).
constexpr std::string_view kSecretEndings[] = {"key", "pin", "auth", "authorization", "signature"};

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && StrCaseEqual(text.substr(text.size() - ending.size()), ending);
}

}  // namespace

bool IsSecretParameterName(std::string_view name) {
  for (std::string_view part : kSecretParts) {
    if (StrCaseContains(name, part)) return true;
  }
  for (std::string_view ending : kSecretEndings) {
    if (EndsWithIgnoringCase(name, ending)) return true;
  }
  return false;
}

std::string MaskedLoginText(std::string_view loginText) {
  const std::size_t colon = loginText.find(':');
  if (colon == std::string_view::npos) return std::string(loginText);
  return std::string(loginText.substr(0, colon + 1)) + "***";
}

std::string MaskURLPassword(std::string_view value) {
  const std::size_t scheme = value.find("://");
  if (scheme == std::string_view::npos) return std::string(value);
  const std::size_t hostStart = scheme + 3;
  const std::size_t at = value.find('@', hostStart);
  const std::size_t slash = value.find('/', hostStart);
  if (at == std::string_view::npos || (slash != std::string_view::npos && slash < at)) return std::string(value);
  const std::size_t colon = value.find(':', hostStart);
  if (colon == std::string_view::npos || colon > at) return std::string(value);
  return std::string(value.substr(0, colon + 1)) + "***" + std::string(value.substr(at));
}

AssociativeList::~AssociativeList() = default;

void AssociativeList::Add(const char* name, const char* value) {
  mNames.emplace_back(name ? name : "");
  mValues.emplace_back(value ? value : "");
}

void AssociativeList::Add(const std::string& name, const std::string& value) {
  mNames.push_back(name);
  mValues.push_back(value);
}

std::size_t AssociativeList::Find(std::string_view name) const {
  for (std::size_t i = 0; i < mNames.size(); ++i) {
    if (StrCaseEqual(mNames[i], name)) return i;
  }
  return mNames.size();
}

std::string AssociativeList::Lookup(std::string_view name) const {
  std::size_t i = Find(name);
  return i < mValues.size() ? mValues[i] : std::string();
}

bool AssociativeList::Contains(std::string_view name) const { return Find(name) < mNames.size(); }

void AssociativeList::Clear() {
  mNames.clear();
  mValues.clear();
}

std::string AssociativeList::Describe() const {
  std::string text;
  for (std::size_t i = 0; i < mNames.size(); ++i) {
    text += mNames[i];
    text += ": ";
    text += IsSecretParameterName(mNames[i]) ? "***" : mValues[i];
    text += ' ';
  }
  return text;
}
