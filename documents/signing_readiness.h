// Whether a designer's document may go to the Signing window: users are set up, the user
// may sign, the custom folder of its kind exists and the document is saved, unchanged,
// inside it; otherwise the user is told why, or offered the save that makes it so. The
// report and forms designers ask before they hand their Signing command on. Main thread.
#pragma once

#include <functional>
#include <string>

#include "storage/plugin_folders.h"

// What differs between the kinds: the custom folder and the words of the alerts.
struct SigningTexts {
  PlugInFolder folder;
  const char* noFolder;      // "There is no Custom Reports folder"
  const char* saveInFolder;  // the detail of that alert and of the save offers
  const char* mustSave;      // the detail of the question to save the changes
  const char* saveNow;       // the offer for an untitled document
  const char* saveInto;      // the offer for a document saved elsewhere
  const char* dontSaveAs;    // the offers' second button
};

// True when the document at path (empty: untitled) may be signed. save saves a changed
// document in place (false when it did not); saveAs asks where to save it, after the
// plug-in folders are made.
bool ReadyForSigning(const SigningTexts& texts, const std::string& path, bool modified,
                     const std::function<bool()>& save, const std::function<void()>& saveAs);
