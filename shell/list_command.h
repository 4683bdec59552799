// The shell's "list" command: an XML file that tells a client which report and form
// plug-ins exist in the user's and the standard plug-in folders, and, when the client
// names reports, each one's settings dialog as an HTML form written in XML: the users
// whose signatures still cover the report in this document, the standard settings of a
// report and its custom controls with their values. The client sends the filled-in
// values back as "doreport" parameters named by the control ids.
//
// Listing layout (one "folder" per direct sub-folder, never deeper):
//   <plugins type="crep">            the extension of the listed kind
//     <report><name>A.crep</name>[settings form]</report>
//     <folder name="Sub"> <report>... </folder>
//   </plugins>
#pragma once

#include <string>
#include <string_view>

class XMLWriter;

// The control id made from a label: ASCII letters, '_' and (after the first byte) digits
// stay, any other byte becomes '_'; a ':' before the last byte ends the id.
std::string ControlIdFromLabel(std::string_view label);

// Writes the settings form of the custom report at path into the listing: "error" with
// the open's result when it cannot be read, else "signatures" and, unless there is
// nothing to set, "controls" (the custom controls as the report writer reads the file).
void WriteReportSettingsForm(XMLWriter& writer, const std::string& path);
