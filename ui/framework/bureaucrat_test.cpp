// The command chain: the current target is handed to the supervisor whenever its holder
// goes, refuses, hides or is disabled; observers and what they watch forget each other.
#include "ui/framework/bureaucrat.h"

#include <gtest/gtest.h>

#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/pane.h"

namespace {

// Does nothing when asked to resign, so gGopher keeps pointing at it when another object wants to
// become the target.
class CStubborn : public CBureaucrat {
 public:
  void ResignTarget() override {}  // refuses
};

// Appends each notice it gets, so a second delivery of one notice would show up as doubled text.
class CListener : public CBureaucrat {
 public:
  void Notify(const char* notice) override { heard += notice; }
  std::string heard;
};

// Sets the supervisor directly on a new object; the tests end these objects themselves with
// Dispose.
template <class T>
T* Made(CBureaucrat* supervisor) {
  T* b = new T;
  b->supervisor = supervisor;
  return b;
}

}  // namespace

TEST(CommandChainTest, TheTargetPassesToTheSupervisorAndNeverDangles) {
  CBureaucrat* root = Made<CBureaucrat>(nullptr);
  CBureaucrat* middle = Made<CBureaucrat>(root);
  CBureaucrat* leaf = Made<CBureaucrat>(middle);
  leaf->BecomeTarget();
  EXPECT_EQ(gGopher, leaf);
  EXPECT_TRUE(leaf->IsInChain(root));
  EXPECT_FALSE(root->IsInChain(leaf));
  // The leaf goes while it is the target, so the target climbs one step to middle. Resigning then
  // takes it on to root.
  leaf->Dispose();
  EXPECT_EQ(gGopher, middle);
  middle->ResignTarget();
  EXPECT_EQ(gGopher, root);
  // Middle is no longer the target here, so its going moves nothing; root has no supervisor, and
  // its disposal leaves gGopher null.
  middle->Dispose();
  root->Dispose();
  EXPECT_EQ(gGopher, nullptr);
}

TEST(CommandChainTest, ATargetThatRefusesToResignStays) {
  CBureaucrat* root = Made<CBureaucrat>(nullptr);
  CStubborn* stubborn = Made<CStubborn>(root);
  CBureaucrat* other = Made<CBureaucrat>(root);
  stubborn->BecomeTarget();
  // The request goes unanswered because the current holder ignores ResignTarget.
  other->BecomeTarget();
  EXPECT_EQ(gGopher, stubborn);
  stubborn->Dispose();  // disposal hands it over all the same
  EXPECT_EQ(gGopher, root);
  // Root holds the target now and does resign, so the same request succeeds.
  other->BecomeTarget();
  EXPECT_EQ(gGopher, other);
  other->Dispose();
  root->Dispose();
}

TEST(CommandChainTest, ObserversAreKeptOnceAndForgottenOnEitherSide) {
  CBureaucrat* watched = Made<CBureaucrat>(nullptr);
  CListener* listener = Made<CListener>(nullptr);
  // The pair is added twice and a null observer once, yet the list must hold a single entry.
  CObservable::AddObserver(watched, listener);
  CObservable::AddObserver(watched, listener);
  CObservable::AddObserver(watched, nullptr);
  ASSERT_EQ(watched->observers->Count(), 1);
  watched->NotifyObservers("After");
  EXPECT_EQ(listener->heard, "After");
  // The observer goes first here and must vanish from the watched object's list; further down the
  // watched object goes first and must vanish from the observer's.
  listener->Dispose();
  EXPECT_EQ(watched->observers->Count(), 0);

  CListener* second = Made<CListener>(nullptr);
  CObservable::AddObserver(watched, second);
  watched->Dispose();
  EXPECT_EQ(second->observed->Count(), 0);
  second->Dispose();
}

class DirectorTest : public FrameworkTest {};

TEST_F(DirectorTest, ActivationRestoresTheSavedTargetAndClosingHandsItBack) {
  CTestDirector* director = CTestDirector::Make(&application);
  // IndexOf counts from 1: this is the sole director, as the zero count after closing confirms.
  EXPECT_EQ(application.directors.IndexOf(director), 1);
  CBureaucrat* field = new CBureaucrat;
  field->supervisor = director;
  director->savedTarget = field;
  director->Deactivate();  // the new window's activation made it active
  director->Activate();
  EXPECT_EQ(gGopher, field);
  director->Deactivate();
  director->Deactivate();  // not active: nothing changes
  EXPECT_EQ(gGopher, field);
  // The field goes while the director is inactive, and the target still passes to its supervisor.
  field->Dispose();
  EXPECT_EQ(gGopher, director);
  director->DoCommand(kCloseCommand);  // Close disposes the director and its window
  EXPECT_EQ(application.directors.Count(), 0);
  EXPECT_EQ(gGopher, &application);
  EXPECT_EQ(gDesktop->normalWindows.Count(), 0);
}

TEST_F(DirectorTest, HidingOrDisablingThePaneThatIsTheTargetMovesItToTheForm) {
  CTestDirector* director = CTestDirector::Make(&application);
  auto* pane = new CPane;
  pane->InitPane(director->window, director, 50, 20, 10, 10, FIXEDLEFT, FIXEDTOP);
  pane->BecomeTarget();
  EXPECT_EQ(gGopher, pane);
  pane->Hide();
  EXPECT_EQ(gGopher, director);
  pane->Hide();  // already hidden: nothing
  pane->Show();
  // Hiding gave the target away, so the pane has to take it again before disabling can be tested.
  pane->BecomeTarget();
  pane->DisableAll();
  EXPECT_EQ(gGopher, director);
  director->Close(false);
}
