// AssociativeList: the ordered name and value pairs that carry the parameters of command
// streams, automation calls, server requests and replies, and the attributes of XML
// elements. Names are found ignoring ASCII letter case; Describe masks secrets for the log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Keeps the order of addition and allows a name more than once (the first pair wins on
// lookup). Not synchronised: one thread at a time.
class AssociativeList {
 public:
  AssociativeList() = default;
  AssociativeList(const AssociativeList&) = default;
  AssociativeList& operator=(const AssociativeList&) = default;
  AssociativeList(AssociativeList&&) = default;
  AssociativeList& operator=(AssociativeList&&) = default;
  virtual ~AssociativeList();

  // Appends copies of name and value (a null text counts as empty).
  void Add(const char* name, const char* value);
  void Add(const std::string& name, const std::string& value);

  // The value of the first pair whose name equals name ignoring case; empty when none.
  std::string Lookup(std::string_view name) const;
  // True when some pair has that name, ignoring case.
  bool Contains(std::string_view name) const;
  void Clear();

  std::size_t Count() const { return mNames.size(); }
  // The name and value of the pair at a 0-based position below Count().
  const std::string& NameAt(std::size_t index) const { return mNames.at(index); }
  const std::string& ValueAt(std::size_t index) const { return mValues.at(index); }

  // All pairs for the log: "name: value " each, in order; the value of every pair whose
  // name is a secret (IsSecretParameterName) is written as "***".
  std::string Describe() const;

 private:
  // Position of the first pair named name, or Count().
  std::size_t Find(std::string_view name) const;

  std::vector<std::string> mNames;
  std::vector<std::string> mValues;  // mValues[i] belongs to mNames[i]
};

// True when a parameter of that name carries a secret (a password, token, key, card number)
// whose value must never reach a log, in any letter case: pass, password, docpass, newpass,
// oldpass, token, key, secret and their kin.
bool IsSecretParameterName(std::string_view name);
// "name:***" for a "name:password" log-in text (the text as it is when it holds no colon):
// how a log-in text may appear in a log.
std::string MaskedLoginText(std::string_view loginText);
// "scheme://user:***@host..." for a URL whose user part carries a password; any other text
// as it is.
std::string MaskURLPassword(std::string_view value);
