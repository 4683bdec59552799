// The block-encryption key setting: the 32-byte key that document block files use to read
// encrypted blocks. It lives in the settings folder "$XDG_CONFIG_HOME/Brantovale/" as a
// small file of 64 hexadecimal digits (mode 0600); unset, the setting has its default value.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/types.h"

constexpr std::size_t kBlockEncryptionKeySize = 32;

// The default value of the setting: 32 ASCII decimal digits. Documents encrypted by this
// program read with it unless the setting says otherwise.
extern const unsigned char kDefaultBlockEncryptionKey[kBlockEncryptionKeySize];

// The name of the setting's file inside the settings folder.
constexpr char kBlockEncryptionKeyFileName[] = "block_encryption_key";

// The settings folder, "$XDG_CONFIG_HOME/Brantovale/" (falling back to
// "$HOME/.config/Brantovale/"), ending in '/'. Not made here. Read from the environment
// on every call.
std::string SettingsFolder();
// The path of the setting's file.
std::string BlockEncryptionKeyPath();

// The key the setting holds. A missing file is the default value (0). A file that is not
// a regular file owned by this user, that others may read or write (any mode bit beyond
// 0600), or that does not hold exactly 64 hexadecimal digits (a trailing newline allowed)
// is refused with a logged error: -54 for the first two, -50 for the last; key untouched.
OSErr ReadBlockEncryptionKey(unsigned char key[kBlockEncryptionKeySize]);
// Stores the setting: the folder is made (0700) when missing, the digits are written to a
// new 0600 temporary file in it, flushed and renamed over the setting's file. 0 or the
// error; on failure the old setting is left as it was.
OSErr WriteBlockEncryptionKey(const unsigned char key[kBlockEncryptionKeySize]);
// True when key is the setting's default value (compared in constant time).
bool IsDefaultBlockEncryptionKey(const unsigned char key[kBlockEncryptionKeySize]);
