/*
 * Lets the user choose where a picture item's image comes from and applies the choice.
 * EditPictureOptions copies the item into an ImageOptionsRecord, the window changes only that
 * record, and ApplyImageOptions carries it over to the item after OK. The kind steers the rest: it
 * selects the radio button, decides which controls are enabled, and settles whether stored image
 * bytes are replaced or dropped.
 */
#include "formdesign/image_options_window.h"

#include <fstream>
#include <iterator>

#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "forms/pict_item.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "dialogs/calculation_dialog.h"
#include "output/picture_import.h"
#include "platform/ui_port.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::size_t kMaxSourceBytes = 255;

struct KindButton {
  std::int16_t item;
  std::uint8_t kind;
};
constexpr KindButton kKindButtons[] = {{CImageOptions::R_IMPORTED, kPictureImported},
                                       {CImageOptions::R_LOGO, kPictureCompanyLogo},
                                       {CImageOptions::R_PRODUCT, kPictureProductImage},
                                       {CImageOptions::R_BARCODE, kPictureBarcode},
                                       {CImageOptions::R_BUILTIN, kPictureBuiltIn}};

// A kind missing from the table falls back to the imported button, the same default ChosenKind
// uses when no button is on.
std::int16_t ButtonOfKind(std::uint8_t kind) {
  for (const KindButton& b : kKindButtons)
    if (b.kind == kind) return b.item;
  return CImageOptions::R_IMPORTED;
}

bool TakesText(std::uint8_t kind) { return kind != kPictureImported && kind != kPictureCompanyLogo; }

}  // namespace

std::string ImageSourceExamples(std::uint8_t kind) {
  switch (kind) {
    case kPictureProductImage:
      return "Examples:\r\rBA100\r\r=Product.Code\r (on a product label form)\r\r=\"transaction:\"+sequencenumber";
    case kPictureBarcode:
      return "Examples:\r\rEAN13:0123456789012\r\r=\"Code128:\" + Code128(\"barcodedata\")\r\r"
             "=\"Code128:\" + Code128(Lookup(\"BA100\", \"Product.Barcode\"))\r\rqrcode:https://brantovale.example/manual";
    case kPictureBuiltIn:
      return "Examples:\r\raccounts\rproducts\rnames\rsales\rpurchases\rhousekeeping\rbanking";
    default:
      return "";
  }
}

void CImageOptions::Setup(void* parameter) {
  mRecord = static_cast<ImageOptionsRecord*>(parameter);
  if (!mRecord) return;
  // A text beginning "=" is the item's expression, not a value to work out here.
  if (auto* text = dynamic_cast<CXEditText*>(GetPane(E_CALC))) text->editFlags |= kEditNoFormulas;
  // An item that already has a built-in picture needs this button whatever offerBuiltIn says, or
  // its current kind could not be seen as selected.
  if (mRecord->kind == kPictureBuiltIn || mRecord->offerBuiltIn) ShowItem(R_BUILTIN);
  SelectRadio(ButtonOfKind(mRecord->kind));
  SetTextString(E_CALC, mRecord->source);
  EnableForKind(mRecord->kind);
}

std::uint8_t CImageOptions::ChosenKind() {
  for (const KindButton& b : kKindButtons)
    if (IsSet(b.item)) return b.kind;
  return kPictureImported;
}

void CImageOptions::EnableForKind(std::uint8_t kind) {
  TakesText(kind) ? EnableItem(E_CALC) : DisableItem(E_CALC);
  // A built-in picture is named by plain text, so its text item is enabled but the formula editor
  // is not.
  TakesText(kind) && kind != kPictureBuiltIn ? EnableItem(B_EDIT) : DisableItem(B_EDIT);
  kind == kPictureImported ? EnableItem(B_IMPORT) : DisableItem(B_IMPORT);
}

void CImageOptions::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mRecord) return;
  // The range test relies on the radio items having consecutive numbers, 4 to 8; a new kind's
  // button must fit into that run.
  if (item >= R_IMPORTED && item <= R_BUILTIN) {
    const std::uint8_t kind = ChosenKind();
    if (const std::string examples = ImageSourceExamples(kind); !examples.empty()) ShowCoachTip(examples, 0);
    EnableForKind(kind);
  } else if (item == B_IMPORT) {
    mRecord->importedFile = AskOpenFilePath("Choose an image file", kImportablePictureTypes, kImportablePictureTypeCount);
    // An empty path means no file was chosen, and the window stays open.
    if (!mRecord->importedFile.empty()) AcceptAndClose();
  } else if (item == B_EDIT) {
    FieldDialogSpec spec;
    spec.kind = kResultExpression;
    spec.names = mRecord->names;
    spec.fields = mRecord->fields;
    spec.unknownAreErrors = false;
    spec.text = GetTextString(E_CALC, 256);
    // The editor works on the bare expression and the "=" goes back on afterwards: "=Product.Code"
    // is edited as "Product.Code" and returns as "=Product.Code".
    if (!spec.text.empty() && spec.text[0] == '=') spec.text.erase(0, 1);
    if (!RunCalculationDialog(spec)) return;
    SetTextString(E_CALC, "=" + spec.text);
    SelectItem(E_CALC);
  }
}

void CImageOptions::After() {
  if (mRecord) {
    mRecord->kind = ChosenKind();
    // The limit counts bytes, not characters: 200 two-byte letters take 400 bytes and are cut to
    // fit 255.
    mRecord->source = CutUTF8(GetTextString(E_CALC, kMaxSourceBytes), kMaxSourceBytes);
  }
  if (window) window->Hide();
  CForm::After();
}

bool ApplyImageOptions(const ImageOptionsRecord& record, CPictItem& item) {
  // For these kinds importedFile is ignored, and the old image's type, bytes and optimised mark
  // are cleared together so that none outlives the others.
  if (record.kind != kPictureImported) {
    item.option = record.kind;
    item.imageType = 0;
    item.imageBytes.clear();
    item.optimised = 0;
    item.source = CutUTF8(record.source, kMaxSourceBytes);
    return true;
  }
  // This is the case of OK on an imported picture without a new import: the item keeps its image
  // and the result is false.
  if (record.importedFile.empty()) return false;
  std::ifstream in(record.importedFile, std::ios::binary);
  std::string bytes = ImportedPictureBytes(std::string{std::istreambuf_iterator<char>(in), {}});
  // The item is first touched below this test, so a file that yields no picture leaves the old
  // image whole.
  if (bytes.empty()) return false;
  item.option = kPictureImported;
  item.imageType = MakeFourCharCode("GRAF");
  item.imageBytes = std::move(bytes);
  item.optimised = 0;
  return true;
}

bool EditPictureOptions(CPictItem& item, const std::vector<std::string>& names, const std::vector<std::string>& fields) {
  ImageOptionsRecord record;
  record.kind = item.option;
  record.source = item.source;
  // HeadlessFlag is tested first, so a headless run does not ask the UI port for the key.
  record.offerBuiltIn = !HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyControl);
  record.names = names;
  record.fields = fields;
  // The window keeps a pointer to this local record, which works because the modal run ends before
  // the function returns.
  if (!RunModalForm(new CImageOptions, kImageOptionsForm, &record, nullptr)) return false;
  return ApplyImageOptions(record, item);
}
