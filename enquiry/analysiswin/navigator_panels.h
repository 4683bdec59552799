// The Navigator's panels: the panel files found in a Navigator plug-in folder (each
// sub-folder a heading, each report, HTML or form-layout file a row), the file behind a
// row, the panel identifier that names a panel's web view, and the company name made safe
// for the file name of the company's background picture. No windows. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/hier_list.h"

// The kinds of panel file, by the file's extension.
enum class NavigatorPanelKind { kNone, kReport, kHTML, kFormLayout };
NavigatorPanelKind NavigatorPanelKindOf(const std::string& path);

// The rows of a Navigator folder: headings (sub-folders, depth first, by name) and panels
// (by name, without extension). Node n of list is entry n - 1 of paths: a panel's file, or
// "" for a heading. Headings whose position among the headings (0-based) is below 5 start
// collapsed when their bit (0x100 << position) is set in collapsedBits.
struct NavigatorPanelList {
  CHierList list;
  std::vector<std::string> paths;
};
void AddNavigatorPanels(const std::string& folder, std::uint32_t collapsedBits, NavigatorPanelList& panels);

// The collapsed state of the first five headings as bits 0x100 to 0x1000.
std::uint32_t NavigatorCollapsedBits(const NavigatorPanelList& panels);

// The file of a row path ("Heading/Name") in folder: the path itself when it exists, else
// with the extensions invc, crep, rept and html in this order; "" when none exists. A
// path that climbs out of the folder gives "".
std::string FindNavigatorPanelFile(const std::string& folder, const std::string& rowPath);

// The identifier of a panel name: leading characters at or below '@' dropped, every other
// character that is no ASCII letter or digit made "_", at most 31 bytes.
std::string NavigatorPanelIdentifier(const std::string& name);

// A company name made fit for a file name: < > : " / \ | [ ] ' * $, control characters and
// bytes of 0x80 and above become "-", trailing blanks go.
std::string NavigatorSafeCompanyName(const std::string& company);

// The text an HTML panel's file holds, trailing blanks and line ends removed, and what it
// asks for: a page of its own (begins with "<"), an address ("http..." or "file://"), or
// anything else, an expression.
enum class NavigatorHTMLKind { kPage, kAddress, kExpression };
NavigatorHTMLKind ClassifyNavigatorHTML(const std::string& text);
// Whether an address may be shown in the Navigator's web view: http, https, or a file
// inside one of the folders given.
bool NavigatorAddressAllowed(const std::string& address, const std::vector<std::string>& folders);
