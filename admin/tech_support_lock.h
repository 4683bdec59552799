// The technical-support lock: the test that guards what is meant for the maker's support
// staff (the repair options of diagnostics, signing the standard plug-ins, loading private
// scripts). It passes on a developer machine (a marker file in the user's home folder whose
// MD5 digest is the expected one) or when the person at the keyboard answers a six-digit
// challenge with the response support staff compute from it. Neither secret is built into
// the program: the expected digest and the response key are kept in the credential store
// (targets kTechSupportDigestTarget and kTechSupportKeyTarget), and while they are absent
// the lock stays shut. A marker file never stands in for a document's password or for a
// signature; it only opens this lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The credential store's targets of the two secrets.
extern const char kTechSupportDigestTarget[];
extern const char kTechSupportKeyTarget[];
// The marker file's name in the home folder.
extern const char kDeveloperMarkerName[];

struct TechSupportSecrets {
  std::string markerDigest;  // 32 lower-case hexadecimal digits, or "" for none
  std::string responseKey;   // "" for none
};

// The secrets of the credential store file at path (empty when absent or unreadable).
TechSupportSecrets ReadTechSupportSecrets(const std::string& credentialsPath);

// Whether homeFolder holds the marker file whose MD5 digest is secrets.markerDigest; never
// true without an expected digest. A missing or unreadable file is no marker.
bool IsDeveloperMachine(const std::string& homeFolder, const TechSupportSecrets& secrets);

// The challenge shown (0 to 999999) from the clock in seconds and ticks.
std::int32_t TechSupportChallenge(std::uint64_t seconds, std::uint64_t ticks);
// The response that opens the lock for the challenge's text: the first four bytes of
// HMAC-SHA256(key, challenge) as a big-endian number, modulo 1000000; -1 without a key.
std::int32_t ExpectedTechSupportResponse(std::string_view challenge, const std::string& key);

// The exchange of one "Authenticate" window: OK is offered for six characters only; a
// wrong response makes the next attempt wait, doubling from 30 ticks up to one minute.
class CTechSupportChallenge {
 public:
  CTechSupportChallenge(std::int32_t challenge, std::string key);

  std::int32_t Challenge() const { return mChallenge; }
  static bool ResponseComplete(std::string_view response) { return response.size() == 6; }
  // True when the response opens the lock; otherwise the wait (ticks) grows.
  bool Answer(std::string_view response);
  // The wait before the next attempt, in ticks (60 a second).
  std::int32_t WaitTicks() const { return mWaitTicks; }

 private:
  std::int32_t mChallenge;
  std::string mKey;
  std::int32_t mWaitTicks;
};

// True when the caller may go on: on a developer machine; never in a headless run
// otherwise (there is no one to answer a challenge), nor while no response key is kept.
bool RequireTechSupportAuth();
