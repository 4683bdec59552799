// Spool documents for the preview's tests: pages of a letter-sized report, each with a
// heading that names the page, a line of text, a framed box and a link with its key
// letter, written to a file in a scratch folder.
#pragma once

#include <fstream>
#include <string>

#include "storage/file_test_util.h"

struct TestSpoolPage {
  std::string heading;                 // "Invoice 3" by default
  std::string body = "Total due 120.00";
  std::string link = "[]vwtr";         // the link text of the box; empty: none
  char key = 'v';
};

inline std::string TestSpoolText(int pages, const TestSpoolPage& shape = {}) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<document>\n"
      "<paperrect left=\"-18\" top=\"-18\" right=\"594\" bottom=\"774\" />\n"
      "<pagerect left=\"0\" top=\"0\" right=\"576\" bottom=\"756\" />\n";
  for (int page = 1; page <= pages; ++page) {
    const std::string heading = shape.heading.empty() ? "Invoice " + std::to_string(page) : shape.heading;
    text += "<page decimal_sep=\"46\" pageNum=\"" + std::to_string(page) + "\">\n";
    text += "<state fg=\"#ff000000\" font=\"DejaVu Sans\" size=\"18\" style=\"1\" />\n";
    text += "<text l=\"20\" t=\"20\" r=\"400\" b=\"44\" align=\"l\">" + heading + "</text>\n";
    text += "<state fg=\"#ff000000\" font=\"DejaVu Sans\" size=\"11\" style=\"0\" />\n";
    text += "<text l=\"20\" t=\"70\" r=\"400\" b=\"86\" align=\"l\">" + shape.body + "</text>\n";
    text += "<state fg=\"#ff1e78c8\" penWidth=\"2\" />\n";
    text += "<rect l=\"20\" t=\"110\" r=\"300\" b=\"190\" stroke=\"yes\" />\n";
    if (!shape.link.empty()) {
      text += "<link l=\"20\" t=\"110\" r=\"300\" b=\"190\" tip=\"Open the invoice\"";
      if (shape.key) text += std::string(" key=\"") + shape.key + "\"";
      text += ">" + shape.link + "</link>\n";
    }
    text += "</page>\n";
  }
  return text + "</document>\n";
}

// Writes the spool to a new file in a scratch folder; its path.
inline std::string WriteTestSpool(int pages, const TestSpoolPage& shape = {}) {
  const std::string path = MakeScratchFolder() + "/preview.xml";
  std::ofstream(path, std::ios::binary) << TestSpoolText(pages, shape);
  return path;
}
