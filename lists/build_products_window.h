// CBuildForm: the modal window "Build Products" (FORM 21405 "F_BUILDFORM") that builds a
// quantity of an item from its recipe: it shows how many the components in stock allow and
// which components limit that, and Build has the engine write and post the build journal
// (stock_check.h) on the build date at the chosen location. Build is enabled only for an
// item with a recipe, a quantity above nothing and within what the components allow. Items
// or components tracked by serial or batch are not built here (their numbers cannot be
// given in this window yet). Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kBuildProductsForm = 21405;

// What the window is opened on and what it did.
struct BuildRequest {
  std::string code;  // the item's code, empty for none
  bool built = false;
};

class CBuildForm : public CForm {
 public:
  // parameter: a BuildRequest.
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;

  double maxBuildQty = 0;

 private:
  // The item of the code typed, with its recipe's limits shown.
  void RecomputeBuild();
  BuildRequest* mRequest = nullptr;
  bool mHasRecipe = false;
  bool mTracked = false;
};

// Runs the window on the item (its code; "" for none); true when a build was posted.
bool RunBuildProducts(const std::string& code);
