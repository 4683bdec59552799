// Journeys of the forms designer: a layout of the journey's own in the custom Forms folder,
// opened in the designer with File > Open..., and places of its layout found by the rulers'
// numbers (the layout itself is a picture, with no texts the driver can find).
#pragma once

#include <filesystem>
#include <string>

#include "forms/form_layout.h"
#include "forms/form_layout_file.h"
#include "forms/form_print_test_util.h"
#include "journeys/journey.h"
#include "storage/x_data_file.h"

class CDesignerJourney : public CJourney {
 protected:
  std::string CustomForms() const { return DataFolder() + "/Brantovale Custom Plug-Ins/Forms"; }
  // Writes the layout as name in the custom Forms folder: its path.
  std::string WriteCustomForm(const std::string& name, FormLayout& layout) {
    std::filesystem::create_directories(CustomForms());
    const std::string path = CustomForms() + "/" + name;
    form_test::WriteLayoutFile(path, layout);
    return path;
  }
  // The layout written as name, the sample started and the layout opened in the designer
  // with File > Open...: the designer's title ("" when it did not open); path: the file.
  std::string StartDesigning(const std::string& name, FormLayout& layout, std::string& path) {
    path = WriteCustomForm(name, layout);
    StartOnSample();
    if (HasFatalFailure()) return "";
    Choose({"File", "Open..."});
    AnswerFileDialog("Open", path);
    Wait(500);
    const std::string start = std::filesystem::path(name).stem().string();
    for (const std::string& title : Titles())
      if (title.rfind(start, 0) == 0) return title;
    return "";
  }
  // The layout file as it was saved, read back; fails when it cannot be read.
  static void ReadSaved(const std::string& path, FormLayout& saved) {
    std::string error;
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    ASSERT_TRUE(ReadFormLayout(*file, saved, false, error)) << error;
  }
  // Where a place of the layout, in whole units of the rulers from the layout's zero, is on
  // the screen: the rulers' numbers show the units (a number stands just after its tick).
  Point AtRulerUnits(const std::string& designer, double across, double down) const {
    std::vector<DrawnText> zeros, ones;
    for (const DrawnText& drawn : DrawnTexts(designer)) {
      if (drawn.text == "0") zeros.push_back(drawn);
      if (drawn.text == "1") ones.push_back(drawn);
    }
    EXPECT_GE(zeros.size(), 2u);
    EXPECT_GE(ones.size(), 2u);
    if (zeros.size() < 2 || ones.size() < 2) return {0, 0};
    // The horizontal ruler's numbers come first in reading order, then the vertical one's.
    const Rect hZero = zeros[0].rect, vZero = zeros[1].rect, hOne = ones[0].rect, vOne = ones[1].rect;
    return {hZero.left - 2 + std::int32_t(across * (hOne.left - hZero.left)),
            vZero.top - 1 + std::int32_t(down * (vOne.top - vZero.top))};
  }
};
