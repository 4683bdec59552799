// The storage layer's file prompts (storage/text_file_prompts.h) shown as the window
// framework's open and save dialogs (ui/framework/file_dialogs.h): the dialogs over file
// paths held in a CFileSpec, as the prompts and the program's folder questions ask them. Main thread.
#pragma once

#include "foundation/types.h"

class CFileSpec;

// The save dialog starting in the folder of spec's path; true with spec set to the chosen
// file. A save whose first type is the kind 'fold' asks for a folder (AskFolderDialog).
bool AskSaveFile(CFileSpec& spec, ConstStr255Param prompt, ConstStr255Param defaultName, const FourCharCode* types,
                 int count);
// The open dialog: true with spec set to the one file chosen; spec not valid otherwise.
bool AskOpenFile(CFileSpec& spec, ConstStr255Param prompt, const FourCharCode* types, int count);
// The folder chooser starting in spec's folder when it names one; true with spec set to the
// chosen folder, spec not valid otherwise.
bool AskFolderDialog(CFileSpec& spec, ConstStr255Param prompt);

// Installs the two as the prompts' dialogs.
void InstallFileDialogs();
