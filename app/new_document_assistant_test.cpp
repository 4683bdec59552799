// The Set Up New Document window over a document just made: Accept waits for the year, the
// company step is done only with a company name, and the tax check box says whether the
// document accounts for tax, the tax setup offered only while it is on.
#include "app/new_document_assistant.h"

#include <gtest/gtest.h>

#include "documents/global.h"
#include "recwin/company_details_window.h"
#include "recwin/new_books_test_fixture.h"
#include "recwin/year_setup_window.h"
#include "ui/framework/pane.h"

namespace {

class NewDocumentSetupTest : public recwin_test::NewBooksWindowTest {
 protected:
  // The company step answered with the name typed and OK.
  void AnswerCompany(CSetupForm& setup, const std::string& name) {
    const auto accept = [&](CCompanyForm& company) {
      company.SetTextString(5, name);
      company.HitDefaultButton();
    };
    RunAnswering<CCompanyForm>(accept, VK_SHIFT, [&] {
      Hit(setup, CSetupForm::kCompany);
      return true;
    });
  }
};

TEST_F(NewDocumentSetupTest, TheCompanyStepNeedsANameAndAcceptWaitsForTheYear) {
  CSetupForm* setup = Open<CSetupForm>(kNewDocumentSetupForm);
  ASSERT_NE(setup, nullptr);
  EXPECT_FALSE(setup->GetPane(CSetupForm::kAccept)->active);
  AnswerCompany(*setup, "");
  EXPECT_FALSE(setup->CompanyDone()) << "a company without a name";
  AnswerCompany(*setup, "Harbour Joinery Ltd");
  EXPECT_TRUE(setup->CompanyDone());
  EXPECT_EQ(gGlobal->Text("name"), "Harbour Joinery Ltd");
  EXPECT_FALSE(setup->GetPane(CSetupForm::kAccept)->active) << "Accept before the year was set";
  RunAnswering<CYearSetup>([](CYearSetup&) {}, VK_RETURN, [&] {
    Hit(*setup, CSetupForm::kPeriods);
    return true;
  });
  EXPECT_TRUE(setup->PeriodsDone());
  EXPECT_TRUE(setup->GetPane(CSetupForm::kAccept)->active);
  setup->CancelAndClose();
}

TEST_F(NewDocumentSetupTest, TheTaxCheckBoxOffersTheTaxSetupAndSetsTheNoTaxFlag) {
  CSetupForm* setup = Open<CSetupForm>(kNewDocumentSetupForm);
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(setup->IsSet(CSetupForm::kDoTax));
  EXPECT_EQ(setup->GetTextString(CSetupForm::kTaxSetup), "GST Setup...");
  setup->SetChecked(CSetupForm::kDoTax, false);
  Hit(*setup, CSetupForm::kDoTax);
  EXPECT_FALSE(setup->GetPane(CSetupForm::kTaxSetup)->active);
  EXPECT_FALSE(setup->GetPane(CSetupForm::kTaxTick)->active);
  EXPECT_TRUE(gGlobal->Boolean(kBooleanGSTProcessingSuppressed));
  setup->SetChecked(CSetupForm::kDoTax, true);
  Hit(*setup, CSetupForm::kDoTax);
  EXPECT_TRUE(setup->GetPane(CSetupForm::kTaxSetup)->active);
  EXPECT_FALSE(gGlobal->Boolean(kBooleanGSTProcessingSuppressed));
  setup->CancelAndClose();
}

}  // namespace
