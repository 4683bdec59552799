// The pages of a spooled output as PNG pictures (the report operation's format "png"): each
// page of a spool document (output/spool_file.h) drawn on white at a scale of the page's
// points, page 1 at the path asked for and page n at that path with "-n" before its
// extension ("sales.png", "sales-2.png", ...). Main thread.
#pragma once

#include <string>
#include <vector>

// Pixels per point of the pictures: 2, 144 pixels to the inch.
constexpr double kPNGPageScale = 2.0;

// The path of page n (from 1) of pictures asked for at path.
std::string PNGPagePath(const std::string& path, int page);

// Writes the pages of the spool document at spoolPath as pictures at path and its page
// paths; the files written, in page order. None, with the reason in error, when the spool
// cannot be read, has no page, or a picture cannot be made or written: then no picture of
// the output is left.
std::vector<std::string> WriteSpoolPagesAsPNG(const std::string& spoolPath, const std::string& path, std::string& error,
                                              double scale = kPNGPageScale);
