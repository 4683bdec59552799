// CImageOptions: the "Image Options" window (FORM 19735 "F_IMAGE") of a picture item of a
// printed-form layout, which chooses where the item's picture comes from: a PNG, JPEG, GIF,
// TIFF or BMP picture imported into the layout (output/picture_import.h; "Import..." asks
// for the file and accepts at once), the company logo, an item image or a barcode named by
// the text below them (a text beginning
// "=" is an expression, kept as typed and evaluated as each record prints; "Formula
// Editor..." edits it in the Calculation window), or a built-in picture of the program
// (offered for an item that has one, or when Ctrl is held as the window opens). A coach tip
// gives examples of each text. The forms designer opens it on a double click on a picture
// and on a picture made with the picture tool. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

class CPictItem;

constexpr std::int16_t kImageOptionsForm = 19735;

// What the window edits: the item's source kind and text, and the file chosen to import.
struct ImageOptionsRecord {
  std::uint8_t kind = 0;               // kPictureImported ... kPictureBuiltIn (pict_item.h)
  std::string source;                  // the picture text
  bool offerBuiltIn = false;           // show "Built-in Image" whatever the kind
  std::vector<std::string> names;      // what the formula editor's expression may use
  std::vector<std::string> fields;     // the names its list offers (the insert-name list)
  std::string importedFile;            // out: the picture chosen with Import...
};

class CImageOptions : public CForm {
 public:
  enum Item : std::int16_t {
    X_BOX = 1, B_CANCEL = 2, B_OK = 3, R_IMPORTED = 4, R_LOGO = 5, R_PRODUCT = 6, R_BARCODE = 7, R_BUILTIN = 8,
    B_IMPORT = 9, E_CALC = 10, T_NAME = 11, B_EDIT = 12
  };

  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  // The kind of the radio button that is on.
  std::uint8_t ChosenKind();

 private:
  // The text and formula editor enabled as the chosen kind takes them; Import... only for
  // an imported picture.
  void EnableForKind(std::uint8_t kind);

  ImageOptionsRecord* mRecord = nullptr;
};

// The examples the coach tip shows for a kind ("" for the imported picture and the logo).
std::string ImageSourceExamples(std::uint8_t kind);
// The record after OK put into the item: an imported picture replaces the stored one (a
// file that cannot be read or is no picture of those types changes nothing: false); another
// kind drops the stored picture and takes the text (at most 255 bytes). Imported without a
// file chosen changes nothing.
bool ApplyImageOptions(const ImageOptionsRecord& record, CPictItem& item);
// Runs the window on the picture item; true when OK changed it. The formula editor checks
// its expression against names and lists fields.
bool EditPictureOptions(CPictItem& item, const std::vector<std::string>& names, const std::vector<std::string>& fields);
