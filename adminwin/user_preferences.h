// A user's preferences as a server document keeps them (list views, column sets, sort
// orders, filters ...), cleared, copied to the clipboard or pasted from it by the user
// window's preferences menu: "Clear User Preferences;Copy User Preferences" and, while the
// clipboard holds user preferences ("UBLO"), ";Paste User Preferences". The server keys
// a user's settings by the initials (server/user_settings.h).
//
// | op | parameters                          | reply                 |
// |----|-------------------------------------|-----------------------|
// | 75 | user (hex)                          | ok, blob_data (hex)   |
// | 82 | user (hex), blob_data (hex; empty clears) | ok              |
//
// Main thread; a server document must be open.
#pragma once

#include <cstdint>
#include <string>

class MClipboard;

enum class EUserPreferencesChoice : std::int16_t { kNone = 0, kClear = 1, kCopy = 2, kPaste = 3 };

// The menu's items for the clipboard's state.
std::string UserPreferencesMenuItems(MClipboard* clipboard);

// Clear: the server (8.0.6b13 or later, else an alert) forgets the user's settings; the
// current user's are loaded again. True when the server took it.
bool ClearUserPreferences(const std::string& initials);
// Copy: the current user's settings are stored first; the user's settings go on the
// clipboard whole as "UBLO". A refusal logs "[ERROR] user settings fetch failed", beeps
// and leaves the clipboard as it was.
bool CopyUserPreferences(const std::string& initials, MClipboard* clipboard);
// Paste: the clipboard's settings become the user's on the server; the current user's are
// loaded again. False, nothing sent, without them on the clipboard.
bool PasteUserPreferences(const std::string& initials, MClipboard* clipboard);
