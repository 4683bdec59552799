// A user's own settings in a server document: the parts of the document globals that are
// personal (list views, document preferences, printing and mail texts) and the resources
// of nine types (sort orders, column sets, filters, validation lists ...), which the server
// keeps per user. They are loaded after the log-in and stored back before the document
// closes or the user changes.
//
// Both requests name the user by the initials (the key the settings copy between users
// uses too), so that what is stored is found again; with named users off both name no one
// and act on the document's shared settings.
//
// | op | parameters                                                                  | reply                |
// |----|-----------------------------------------------------------------------------|----------------------|
// | 75 | user (hex)                                                                  | ok, the six sections, |
// |    |                                                                             | blob_data            |
// | 76 | user (hex), gen_data.l, .s, .d, .b, .c, .t (hex, whole), blob_data (hex)    | nothing              |
// | 82 | user (hex), blob_data (hex)                                                 | nothing              |
//
// "blob_data" is the settings form of a resource list ("MooM" tagged 'BVD8') holding the
// nine types. Main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "foundation/types.h"

class CGlobal;

// The user whose settings the requests name: the initials with named users on, else "".
std::string UserSettingsKey();

// target (a field of size bytes, its length byte included) := source when it fits and
// holds no character below 0x20; otherwise the field is emptied.
void CopyCleanPStr(ConstStr255Param source, unsigned char* target, std::size_t size);

// Takes the user-setting fields of loaded (the decoded sections, in the live byte order)
// into live; every other byte of live stays.
void ApplyUserSettings(const unsigned char* loaded, CGlobal& live);

// The settings resources of the document's resource file as the "blob_data" text; empty
// when there is no resource file.
std::string UserSettingsBlobText();

// The settings resources of the blob text in place of the resource file's own (the other
// resources stay); false (logged, nothing changed) for a text that is no resource list, or
// without the resource file. An empty text changes nothing.
bool ApplyUserSettingsBlob(const std::string& blobText);
// The user's settings blob text on the server (op 75); empty when the server keeps none.
std::string FetchUserSettingsBlob(const std::string& user);
// The blob becomes the user's settings resources on the server: op 82 (a server of
// 8.0.6b13 or later), else op 76 with the user's other settings as op 75 gave them; false
// when an older server knows no settings of the user.
bool StoreUserSettingsBlob(const std::string& user, const std::string& blobText);

// As a client of a server document whose resource file came: op 75, and when the reply's
// "ok" is not 0 the sections' user-setting fields replace the live globals' and the
// resources replace the resource file's. True when settings were taken. A reply that
// does not decode leaves everything as it was.
bool LoadUserGlobalsFromServer();
// As a client of a server document whose resource file came: op 76 with the six sections
// whole and the settings resources. False when nothing was sent. Without the resource
// file nothing is stored, so that a failed fetch cannot wipe the user's saved resources.
bool SaveUserGlobalsToServer();

// Changes the document globals for every user of the server document, as the Navigator's
// background picture is installed or removed for all: the user's settings are stored
// (SaveUserGlobalsToServer), the document's general data and then the user's settings are
// read again (LoadGeneralData, LoadUserGlobalsFromServer), change is made and the general
// data are saved, which sends them to the server. False, nothing changed, when the document
// is no server client's or the general data could not be read; raises the requests'
// Exception when the link fails.
bool SaveGeneralDataForAllUsers(const std::function<void()>& change);
