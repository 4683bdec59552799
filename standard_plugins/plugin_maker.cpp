// The standard plug-ins maker: turns the report descriptions of this folder (JSON, one a
// report) into report files below "<output>/Brantovale 9 Standard Plug-Ins", packs that
// folder into the program's archive format (members "::Brantovale 9 Standard Plug-Ins:
// Reports:<name>.crep") and writes the archive's checksum, a CRC-32 of every byte in 4
// little-endian bytes, beside it. The program carries both as resources 'PLUG' and
// 'Hash' 128.
//
// Forms/ holds form layouts described as in form_description.h; a description with items in
// Reports/ is such a layout too (a context-free form, type "REPT"). Navigator/ holds the
// Navigator's panels, reports whose cells may carry a link (a fourth element), each
// sub-folder a heading.
// A report description: {"file": name, "standard": kind} for a standard report of a built-in
// kind, {"file": name, "chain": [report names], "page break": bool} for a report chain, or
// {"file": name, "flags": n, "description": text, "columns": [{"type", "ident", "heading",
// "width", "format", "align"}], "parts": [part]}; a part is {"kind": name, "spec",
// "flags", "source" and "name" (For Each), "sort" (a field number), "op", "accumulator" and
// "operand" (accumulator operations), "cells": [[column, text, add to accumulators]]}.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/composition_root.h"
#include "forms/form_layout_file.h"
#include "documents/gzip_archive.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "reports/report_document.h"
#include "reports/report_file.h"
#include "storage/data_file.h"
#include "storage/plugin_folders.h"
#include "standard_plugins/form_description.h"
#include "storage/x_data_file.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::map<std::string, std::int32_t> kPartKinds = {
    {"Heading", kPartHeading},     {"Blank", kPartBlank},       {"PageBreak", kPartPageBreak},
    {"Line", kPartLine},           {"Accumulator", kPartAccumulatorOp}, {"ColumnHeadings", kPartColumnHeadings},
    {"If", kPartIf},               {"ElseIf", kPartElseIf},     {"EndIf", kPartEndIf},
    {"ForEach", kPartForEach},     {"EndFor", kPartEndFor},     {"Remark", kPartRemark},
    {"Chart", kPartChart},         {"AccountCode", kPartAccountCode}, {"AccountsOfType", kPartAccountsOfType},
};

bool Fail(const std::string& message) {
  std::fprintf(stderr, "plugin_maker: %s\n", message.c_str());
  return false;
}

bool ReadReport(const json& in, CReportDocument& report, std::string& error) {
  report.reportFlags = std::uint16_t(in.value("flags", int(report.reportFlags)));
  report.params.flags = in.value("options", report.params.flags);
  if (in.contains("description")) report.description = in.at("description").get<std::string>();
  for (const json& c : in.at("columns")) {
    CRGColumn column;
    column.columnType = c.value("type", 40);
    column.ident = c.value("ident", "");
    column.heading = c.value("heading", "");
    column.width = std::int16_t(c.value("width", 90));
    column.format = c.value("format", 3);
    const std::string align = c.value("align", column.columnType <= 2 ? "L" : "D");
    column.alignment = align.empty() ? 'D' : align[0];
    report.columns.push_back(column);
  }
  for (const json& p : in.at("parts")) {
    const auto kind = kPartKinds.find(p.at("kind").get<std::string>());
    if (kind == kPartKinds.end()) {
      error = "unknown part kind " + p.at("kind").get<std::string>();
      return false;
    }
    CRGPart part;
    part.partKind = kind->second;
    part.partFlags = p.value("flags", 0u);
    part.fontStyle = std::int16_t(p.value("style", 0));
    part.fontSize = std::int16_t(p.value("size", 10));
    const std::string align = p.value("align", "L");
    part.alignment = align.empty() ? 'L' : align[0];
    if (part.partKind == kPartAccumulatorOp) {
      const std::string op = p.at("op").get<std::string>();
      part.SetAccumulatorOp(op.empty() ? ' ' : op[0], p.at("accumulator").get<std::string>(), p.value("operand", ""));
    } else {
      part.SetSpecText(p.value("spec", ""));
    }
    part.loopSource = p.value("source", 0);
    part.loopName = p.value("name", "");
    part.sortField1 = std::int8_t(p.value("sort", 0));
    report.parts.push_back(part);
    for (const json& c : p.value("cells", json::array())) {
      CRGCell cell;
      cell.partNumber = std::int32_t(report.parts.size());
      cell.columnNumber = c.at(0).get<std::int32_t>();
      cell.text = c.at(1).get<std::string>();
      cell.addToAccumulators = std::uint8_t(c.size() > 2 ? c.at(2).get<int>() : 0);
      if (c.size() > 3) cell.hotLink = c.at(3).get<std::string>();
      const bool inColumns = cell.columnNumber >= 1 && cell.columnNumber <= std::int32_t(report.columns.size());
      // A cell lines up as its column does (codes and names to the left, amounts by the point).
      if (inColumns) cell.alignment = report.columns[std::size_t(cell.columnNumber - 1)].alignment;
      if (!inColumns || !part.AcceptsCells() || !report.AddCell(cell)) {
        error = "a cell that does not fit part " + std::to_string(cell.partNumber);
        return false;
      }
    }
  }
  return true;
}

// A standard report: the built-in kind ('HREF' 0), its run parameters ('PARM' 129) and its
// help text ('TEXT' 5000).
bool WriteStandardReport(const json& in, const fs::path& path) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  const OSErr created = file->Create(kCreatorCode, kStandardReportType, false);
  if (created != noErr && created != dupFNErr) return false;
  file->ResetResourceMap();
  file->PutShortResource(MakeFourCharCode("HREF"), 0, std::int16_t(in.at("standard").get<int>()));
  ReportParams params;
  params.flags = in.value("flags", params.flags);
  WriteReportParams(*file->resourceMap, params, 129);
  if (in.contains("description")) {
    const std::string text = in.at("description").get<std::string>();
    AddResourceBytes(file->resourceMap, text.data(), std::int32_t(text.size()), MakeFourCharCode("TEXT"), 5000);
  }
  return file->WriteResourceMap(kStandardReportType) == noErr;
}

// A report chain: the names of its links in print order ('STR ' 1000 + i, each with the
// default run parameters 'PARM' 1000 + i), its own parameters ('PARM' 129, "page break"
// starting each period on a new page) and its help text.
bool WriteReportChain(const json& in, const fs::path& path) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  const OSErr created = file->Create(kCreatorCode, kReportChainType, false);
  if (created != noErr && created != dupFNErr) return false;
  file->ResetResourceMap();
  std::int16_t id = 1000;
  for (const json& link : in.at("chain")) {
    Str255 name;
    StringToPStr(link.get<std::string>(), name);
    file->PutPStringResource(MakeFourCharCode("STR "), id, name);
    WriteReportParams(*file->resourceMap, ReportParams(), id);
    ++id;
  }
  ReportParams params;
  params.pageBreakBetween = std::uint8_t(in.value("page break", false) ? 1 : 0);
  if (in.value("separate", false)) params.flags |= 0x4000;
  WriteReportParams(*file->resourceMap, params, 129);
  SetResourceByte(file->resourceMap, MakeFourCharCode("SETG"), 0, 0x01);
  if (in.contains("description")) {
    const std::string text = in.at("description").get<std::string>();
    AddResourceBytes(file->resourceMap, text.data(), std::int32_t(text.size()), MakeFourCharCode("TEXT"), 5000);
  }
  return file->WriteResourceMap(kReportChainType) == noErr;
}

bool AddMember(CDataFile& archive, const fs::path& file, const std::string& name) {
  CDataFile source(file.c_str());
  if (source.Open(GENERIC_READ) != noErr) return false;
  const OSErr error = AddFileToGzipArchive(&source, &archive, name.c_str(), nullptr);
  source.Close();
  return error == noErr;
}

bool Make(const fs::path& sources, const fs::path& output, const fs::path& archivePath, const fs::path& hashPath) {
  const fs::path root = output / kStandardPlugInsName;
  std::error_code ignored;
  fs::remove_all(root, ignored);
  std::vector<std::pair<fs::path, std::string>> members;
  for (const char* folder : {"Reports", "Forms", "Navigator"}) {
    fs::create_directories(root / folder);
    // The Navigator's sub-folders are its headings: descriptions are found at any depth.
    std::vector<fs::path> descriptions;
    for (const auto& entry : fs::recursive_directory_iterator(sources / folder))
      if (entry.path().extension() == ".json") descriptions.push_back(entry.path());
    std::sort(descriptions.begin(), descriptions.end());
    for (const fs::path& description : descriptions) {
      const fs::path sub = fs::relative(description.parent_path(), sources / folder);
      const fs::path into = sub == "." ? root / folder : root / folder / sub;
      fs::create_directories(into);
      std::string colonFolder = folder;
      if (sub != ".")
        for (const auto& part : sub) colonFolder += ":" + part.string();
      std::ifstream in(description);
      json parsed;
      try {
        parsed = json::parse(in);
        std::string name;
        // Form layouts: those of Forms/, and context-free forms (with items) among the reports.
        if (std::string(folder) == "Forms" || parsed.contains("items")) {
          FormLayout layout;
          std::string error;
          if (!ReadFormDescription(parsed, layout, error)) return Fail(description.string() + ": " + error);
          std::string type = parsed.at("type").get<std::string>();
          for (char& c : type) c = char(std::tolower(static_cast<unsigned char>(c)));
          name = parsed.at("file").get<std::string>() + "." + type;
          const fs::path path = into / name;
          std::ofstream(path, std::ios::binary).close();
          Owned<CXDataFile> file(new CXDataFile(path.c_str()));
          if (WriteFormLayout(*file, layout) != noErr) return Fail("could not write " + name);
        } else if (parsed.contains("chain")) {
          name = parsed.at("file").get<std::string>() + ".rchn";
          if (!WriteReportChain(parsed, into / name)) return Fail("could not write " + name);
        } else if (parsed.contains("standard")) {
          name = parsed.at("file").get<std::string>() + ".hrep";
          if (!WriteStandardReport(parsed, into / name)) return Fail("could not write " + name);
        } else {
          CReportDocument report;
          std::string error;
          if (!ReadReport(parsed, report, error)) return Fail(description.string() + ": " + error);
          name = parsed.at("file").get<std::string>() + ".crep";
          if (SaveReportFile(report, (into / name).string()) != noErr) return Fail("could not write " + name);
        }
        members.emplace_back(into / name, std::string("::") + kStandardPlugInsName + ":" + colonFolder + ":" + name);
      } catch (const json::exception& e) {
        return Fail(description.string() + ": " + e.what());
      }
    }
  }
  fs::remove(archivePath, ignored);
  {
    CDataFile archive(archivePath.c_str());
    if (archive.CreateReplacing(0, 0, false) != noErr || archive.Open(GENERIC_READ | GENERIC_WRITE) != noErr)
      return Fail("could not make " + archivePath.string());
    for (const auto& [file, name] : members)
      if (!AddMember(archive, file, name)) return Fail("could not archive " + file.string());
    archive.Close();
  }
  std::ifstream in(archivePath, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  const std::uint32_t crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
  const char hash[4] = {char(crc & 0xFF), char((crc >> 8) & 0xFF), char((crc >> 16) & 0xFF), char(crc >> 24)};
  std::ofstream(hashPath, std::ios::binary).write(hash, 4);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: plugin_maker <descriptions folder> <output folder> <archive> <hash file>\n");
    return 2;
  }
  InstallProgramServices();
  HeadlessFlag = true;
  QuietFlag = true;
  return Make(argv[1], argv[2], argv[3], argv[4]) ? 0 : 1;
}
