// A script package as a plug-in maker ships it: signed by an identity of its own ("Plug-in
// Maker"), which the journey's user trusts (the signer and its public key in the settings
// file), written where a plug-in folder of the program finds it.
#pragma once

#include <string>

#include "scriptide/packages/package_file.h"

// Writes contents, signed, at path (its folders made); a fatal failure when it cannot.
void WriteSignedPackage(const std::string& path, const PackageContents& contents);
