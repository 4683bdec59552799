// Test support for pictures: the real picture files of documents/testdata (a JPEG written
// by libjpeg, a PNG and a one-page PDF that pdftotext reads) and a PDF worth shrinking.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/file_spec.h"

namespace picture_test {

inline std::string FixturePath(const char* name) {
  const char* source = std::getenv("BV_SOURCE_DIR");
  return std::string(source ? source : BV_SOURCE_DIR) + "/documents/testdata/" + name;
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string Fixture(const char* name) { return FileBytes(FixturePath(name)); }

// A new file of the folder holding the bytes, as the source of a store.
inline CFileSpec SourceFile(const std::string& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  CFileSpec spec;
  spec.SetPath(path.c_str());
  return spec;
}

// A one-page PDF of 40 text lines drawn 30 times over, its content stream uncompressed
// (about 84 KB; Ghostscript rewrites it in under 3 KB). Its text ends "Receipt line 39 of
// the scanned invoice".
inline std::string LargeTextPdf() {
  std::string content;
  for (int line = 0; line < 40; ++line) {
    content += "BT /F1 10 Tf 20 " + std::to_string(780 - line * 18) + " Td (Receipt line " + std::to_string(line) +
               " of the scanned invoice) Tj ET\n";
  }
  std::string page;
  for (int i = 0; i < 30; ++i) page += content;
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 6\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  return pdf + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

}  // namespace picture_test
