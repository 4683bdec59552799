// Journeys of the windows a plug-in builds: a signed script package in the custom Scripts
// folder, chosen from the Command menu, opens a list window over the names with its own
// columns, finds records in it and reads a row's record, opens its records in a record
// window of its own, shows a modal list window whose button the user picks, and writes
// into the record of the job sheet item window it opens.
// A script's asynchronous transfer completes while the program idles, and its completion
// handler runs then; a script shows its selections in the table's list window and adds
// the folder the user chooses to those scripts may use.
#include <filesystem>
#include <fstream>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "journeys/journey.h"
#include "platform/testing/http_test_server.h"

namespace {

// A list (item 1) over a window with a Choose and a Cancel button, under an identifier and
// a title.
std::string ListDefinition(const std::string& id, const std::string& title) {
  return R"({"ID":")" + id + R"(","title":")" + title + R"(","bounds":{"left":0,"top":0,"right":520,"bottom":320},"kind":8,"flags":5,"positioning":3,"numitems":3,"items":[
{"kind":"List","itemID":"L_NAMES","flags":"ENABLED|VISIBLE","bounds":{"left":0,"top":0,"right":520,"bottom":280}},
{"kind":"CancelButton","itemID":"B_CANCEL","title":"Cancel","flags":"ENABLED|VISIBLE","bounds":{"left":330,"top":290,"right":410,"bottom":312}},
{"kind":"OKButton","itemID":"B_CHOOSE","title":"Choose","flags":"ENABLED|VISIBLE","bounds":{"left":420,"top":290,"right":510,"bottom":312}}
]})";
}

// A record window of a name's code, name and phone number.
constexpr char kNameCardDefinition[] =
    R"({"ID":"NameCard","title":"Name Card","bounds":{"left":0,"top":0,"right":360,"bottom":150},"kind":8,"flags":1,"positioning":3,"numitems":5,"items":[
{"kind":"EditText","itemID":"Code","text":"","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":10,"right":120,"bottom":30}},
{"kind":"EditText","itemID":"Name","text":"","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":40,"right":350,"bottom":60}},
{"kind":"EditText","itemID":"Phone","text":"","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":70,"right":200,"bottom":90}},
{"kind":"CancelButton","itemID":"B_CANCEL","title":"Cancel","flags":"ENABLED|VISIBLE","bounds":{"left":170,"top":115,"right":250,"bottom":137}},
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{"left":260,"top":115,"right":350,"bottom":137}}
]})";

constexpr char kNameTools[] =
    "on Load\n"
    "  let w = CreateListWindow(\"NameList\", \"NameCard\", \"name\", \"\", \"Code|90\\tName|260*\\tTwice|80|R\", "
    "\"Code\\tName\\tLength(Code) * 2\")\n"
    "  let n = FindRecordsInListWindow(w, \"Code = \\\"ALPINE\\\" Or Code = \\\"EDGE\\\"\")\n"
    "  let first = GetRecordForListRow(GetListHandle(w, \"L_NAMES\"), 0)\n"
    "  let pick = ModalListWindow(\"NamePicker\", \"Name\", \"Code = \\\"EDGE\\\"\", \"Code|90\\tName|260*\", \"Code\\tName\")\n"
    "  Alert(\"Found \" + n + \"; first \" + first[\"Code\"] + \" \" + first[\"Phone\"] + \"; picked \" + pick)\n"
    "  ModalJobsheetEntryWindow(\"\")\n"
    "end\n"
    "on Before:F_JOBSHTEENT(w)\n"
    "  let r = ReadCurrentRecordForWindow(w)\n"
    "  let r[\"Comments\"] = \"Logged by NameTools as \" + r[\"SequenceNumber\"]\n"
    "  WriteCurrentRecordForWindow(w, r)\n"
    "end\n";

class ScriptWindowsJourney : public CJourney {
 protected:
  // NameTools with its list windows and its record window.
  void WriteNameTools(const std::string& name) {
    WriteSignedPackage(name,
                       {{"NameList", ListDefinition("NameList", "Listed Names")},
                        {"NamePicker", ListDefinition("NamePicker", "Pick a Name")},
                        {"NameCard", kNameCardDefinition}},
                       {{"NameTools", kNameTools}});
  }
};

// The plug-in lists ALPINE and EDGE (a calculated column doubling the code's length) and
// reads the first row's record; its modal list over EDGE ends with the button the user
// picks; the new job sheet item it opens shows the comment it wrote into the window's
// record, and OK stores it. The list, left open, keeps its columns in place and opens EDGE
// in its Name Card window, where a new phone number is stored.
TEST_F(ScriptWindowsJourney, APlugInListsFindsTakesThePickAndWritesAWindowsRecord) {
  ASSERT_NO_FATAL_FAILURE(WriteNameTools("NameTools.bvblob"));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "NameTools.bvblob"});
  ASSERT_TRUE(WaitForWindow("Pick a Name")) << Screen();
  EXPECT_TRUE(ShowsText("EDGE", "Pick a Name")) << Joined("Pick a Name");
  EXPECT_FALSE(ShowsText("ALPINE", "Pick a Name")) << "the modal list holds only its own search's names";
  Click("Choose", "Pick a Name");
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Found 2; first ALPINE 03 441 2200; picked B_CHOOSE", "Brantovale")) << Screen();
  Answer("OK");

  ASSERT_TRUE(WaitForWindow("Job Sheet Item")) << Screen();
  EXPECT_TRUE(ShowsText("Logged by NameTools as 0", "Job Sheet Item")) << Joined("Job Sheet Item");
  Type("ALPFIT");
  Keys("Tab");
  Type("3");
  Keys("Tab");
  Type("W100");
  Keys("Tab");
  EXPECT_TRUE(ShowsText("Widget 100 mm", "Job Sheet Item")) << Joined("Job Sheet Item");
  Click("OK", "Job Sheet Item");
  ASSERT_TRUE(WaitUntilGone("Job Sheet Item")) << Screen();

  ASSERT_TRUE(WaitForWindow("Listed Names")) << "the list window stays open: " << Screen();
  EXPECT_TRUE(ShowsText("ALPINE", "Listed Names")) << Joined("Listed Names");
  EXPECT_TRUE(ShowsText("EDGE", "Listed Names")) << Joined("Listed Names");
  EXPECT_TRUE(ShowsText("12", "Listed Names")) << "Length(\"ALPINE\") * 2: " << Joined("Listed Names");
  EXPECT_FALSE(ShowsText("BAYSIDE", "Listed Names")) << Joined("Listed Names");
  // Its columns stay where the script put them: Twice dragged onto Code stays last.
  Drag("Twice", "Code", "Listed Names");
  const std::string shown = Joined("Listed Names");
  EXPECT_LT(shown.find("Code"), shown.find("Twice")) << shown;

  // The list opens its records in its own record window, which stores a new phone number.
  DoubleClick("Edgewater Marine", "Listed Names");
  ASSERT_TRUE(WaitForWindow("Name Card")) << Screen();
  EXPECT_TRUE(ShowsText("EDGE", "Name Card")) << Joined("Name Card");
  DoubleClick("03 573 6600", "Name Card");
  Keys("ctrl+a");
  Type("03 573 0000");
  Click("OK", "Name Card");
  ASSERT_TRUE(WaitUntilGone("Name Card")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Answer1("=Find(\"Name.Phone\", \"Code = \\\"EDGE\\\"\", 1, \",\")"), "03 573 0000");
  EXPECT_EQ(Answer1("=Find(\"JobSheet.Comments\", \"Qty = 3 And Job = \\\"ALPFIT\\\"\", 5, \",\")"),
            "Logged by NameTools as 0");
  ExpectSoundBooks();
}

// Fetch.rororudu starts a transfer from a loopback server that answers after a second and
// returns; the user goes on to the Names list meanwhile, and once the answer has come the
// completion handler's alert shows it.
TEST_F(ScriptWindowsJourney, AnAsynchronousTransferCompletesWhileTheProgramIdles) {
  http_test::HttpTestServer server = http_test::HttpTestServer::Echo();
  ASSERT_TRUE(server.Running());
  const std::string folder = DataFolder() + "/Brantovale Custom Plug-Ins/Scripts";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/Fetch.rororudu") << "on Load\n"
                                               "  let ch = Curl_Init(\"" + server.URL("127.0.0.1", "/slow") + "\")\n"
                                               "  Curl_AsyncExec(ch, \"Done\")\n"
                                               "end\n"
                                               "on Done(code, ch, body, headers)\n"
                                               "  Curl_Close(ch)\n"
                                               "  Alert(\"Fetched \" + code + \" \" + body)\n"
                                               "end\n";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Fetch.rororudu"});
  EXPECT_FALSE(Shows("Brantovale")) << "the menu command returned before the answer: " << Screen();
  Choose({"Show", "Names"});
  ASSERT_TRUE(WaitForWindow("Names")) << Screen();
  for (int turn = 0; turn < 100 && !Shows("Brantovale"); ++turn) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the transfer's own thread
    Wait(500);
  }
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Fetched 0 GET /slow", "Brantovale", true)) << Joined("Brantovale");
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// A script shows the names it selected in the Names list, then narrows the list to those
// of a second selection.
TEST_F(ScriptWindowsJourney, AScriptShowsItsSelectionInTheTablesList) {
  const std::string folder = DataFolder() + "/Brantovale Custom Plug-Ins/Scripts";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/ShowNames.rororudu")
      << "on Load\n"
         "  DisplaySelection(CreateSelection(\"Name\", \"Code = \\\"EDGE\\\" Or Code = \\\"ALPINE\\\"\"), \"\", 1)\n"
         "end\n";
  std::ofstream(folder + "/NarrowNames.rororudu")
      << "on Load\n"
         "  DisplaySelection(CreateSelection(\"Name\", \"Code = \\\"EDGE\\\" Or Code = \\\"BAYSIDE\\\"\"))\n"
         "end\n";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "ShowNames.rororudu"});
  ASSERT_TRUE(WaitForWindow("Names")) << Screen();
  EXPECT_TRUE(ShowsText("ALPINE", "Names")) << Joined("Names");
  EXPECT_TRUE(ShowsText("EDGE", "Names")) << Joined("Names");
  EXPECT_FALSE(ShowsText("BAYSIDE", "Names")) << Joined("Names");
  Choose({"Command", "NarrowNames.rororudu"});
  EXPECT_TRUE(ShowsText("EDGE", "Names")) << Joined("Names");
  EXPECT_FALSE(ShowsText("ALPINE", "Names")) << "only the names of both selections: " << Joined("Names");
  EXPECT_FALSE(ShowsText("BAYSIDE", "Names")) << Joined("Names");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// A script asks the user for a folder scripts may use: the folder chosen is its answer,
// and asking again for the same folder answers it again.
TEST_F(ScriptWindowsJourney, AScriptAddsTheFolderTheUserChoosesToTheSafeFolders) {
  const std::string folder = DataFolder() + "/Brantovale Custom Plug-Ins/Scripts";
  std::filesystem::create_directories(folder);
  const std::string exports = Home() + "/Exports";
  std::filesystem::create_directories(exports);
  std::ofstream(folder + "/AddFolder.rororudu") << "on Load\n"
                                                   "  Alert(\"Added \" + AddSafePath(\"Folder for exports\"))\n"
                                                   "end\n";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  for (int time = 0; time < 2; ++time) {
    Choose({"Command", "AddFolder.rororudu"});
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Folder for exports", exports));
    ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
    EXPECT_TRUE(ShowsText("Added " + exports, "Brantovale")) << Joined("Brantovale");
    Answer("OK");
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// A script's choice list whose mode allows dragging: the user drags a row to the top and
// the script gets every row in the new order.
TEST_F(ScriptWindowsJourney, RowsOfAChoiceListAreDraggedIntoANewOrder) {
  const std::string folder = DataFolder() + "/Brantovale Custom Plug-Ins/Scripts";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/Order.rororudu")
      << "on Load\n"
         "  let order = ChooseFromList(\"Put them in order\", \"Apples\\nBananas\\nCherries\\n\", \"multiple, drag, all\")\n"
         "  Alert(\"Order: \" + Replace(order, \"\\n\", \" \"))\n"
         "end\n";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Order.rororudu"});
  ASSERT_TRUE(ShowsText("Put them in order")) << Screen();
  const std::string list = FrontTitle();
  Drag("Cherries", "Apples", list);
  Click("OK", list);
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Order: Cherries Apples Bananas", "Brantovale", true)) << Joined("Brantovale");
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace
