/*
 * Checks path splitting, joining, comparing and the changes on disk of CFileSpec, together with
 * the free name helpers. Most tests are tables of cases whose failures are labelled with the path
 * or text concerned. Those that only handle path text use invented paths that need not exist,
 * while the FileSpecTest ones work on real files in a folder emptied before each test. Spec is the
 * usual way in: it runs SetPath, so the values tested have been split and marked valid unless the
 * path was refused.
 */
#include "storage/file_spec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/memory.h"
#include "foundation/pstring.h"

namespace {

// TMPDIR must be set, as a null pointer cannot make a string.
std::string Root() { return std::string(std::getenv("TMPDIR")) + "/spec"; }

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

bool OnDisk(const std::string& path) {
  struct stat info {};
  // lstat looks at a link itself, so a link counts as present whatever became of its target.
  return lstat(path.c_str(), &info) == 0;
}

CFileSpec Spec(const std::string& path) {
  CFileSpec spec;
  // The result is dropped: a refused path simply gives an empty file spec, which the caller's
  // expectations then show.
  spec.SetPath(path.c_str());
  return spec;
}

class FileSpecTest : public testing::Test {
 protected:
  void SetUp() override {
    // Clearing at the start rather than the end also removes what an interrupted run left, which
    // would make the mkdir below fail.
    std::filesystem::remove_all(Root());
    ASSERT_EQ(mkdir(Root().c_str(), 0700), 0);
  }
};

TEST(FileSpecSplit, NameAndExtensionOffsets) {
  struct Case {
    const char* path;
    int nameOffset;
    const char* extension;
  } cases[] = {
      {"/Data/Duvi Ltd.brantovale", 6, "brantovale"},  // 10 characters: the longest
      {"/a.b/file", 5, ""},                            // dots in folder names never count
      {"/x/name.a b", 3, ""},                          // a blank after the last dot
      {"/x/a.12345678901", 3, ""},                     // 11 characters after the dot
      {"/x/a.tar.gz", 3, "gz"},
      {"/file", 1, ""},
  };
  for (const Case& c : cases) {
    CFileSpec spec = Spec(c.path);
    EXPECT_EQ(spec.nameOffset, c.nameOffset) << c.path;
    EXPECT_EQ(spec.GetExtension(), c.extension) << c.path;
    // Offset 0 can stand for "no extension" because a real one has at least its dot in front of
    // it.
    EXPECT_EQ(spec.extensionOffset != 0, *c.extension != 0) << c.path;
  }
}

TEST(FileSpecSplit, GetFileTypeUsesTheTable) {
  EXPECT_EQ(Spec("/d/Books.brantovale").GetFileType(), MakeFourCharCode("BVD8"));
  EXPECT_EQ(Spec("/d/photo.JPEG").GetFileType(), MakeFourCharCode("JPEG"));
  EXPECT_EQ(Spec("/d/notes.unknown").GetFileType(), 0u);
}

TEST(FileSpecPath, RelativePathsJoinTheCurrentFolder) {
  char folder[4096];
  // The expected path is built from this folder. The joined part takes 21 bytes, so the test needs
  // a current folder of at most 238 bytes to stay within 259.
  ASSERT_TRUE(getcwd(folder, sizeof folder));
  CFileSpec spec = Spec("sub/Books.brantovale");
  EXPECT_EQ(spec.GetPathString(), std::string(folder) + "/sub/Books.brantovale");
  EXPECT_TRUE(spec.valid);
  // A server address holds '@' and stays as given.
  EXPECT_EQ(Spec("ann@books.example").GetPathString(), "ann@books.example");
}

TEST(FileSpecPath, LongPathsAreRefusedNotCut) {
  // One separator and 258 letters make exactly 259 bytes, the longest path accepted; the extra
  // letter below makes 260.
  std::string fits = "/" + std::string(kFileSpecMaxPath - 1, 'a');
  CFileSpec spec;
  EXPECT_TRUE(spec.SetPath(fits.c_str()));
  EXPECT_EQ(spec.GetPathString(), fits);

  std::string tooLong = fits + "b";
  // The file spec still holds the path that fitted, so this also shows that a refusal clears the
  // earlier value.
  EXPECT_FALSE(spec.SetPath(tooLong.c_str()));
  EXPECT_TRUE(spec.IsEmpty());
  EXPECT_FALSE(spec.valid);

  // A name that would push the path past the limit leaves the path as it was.
  CFileSpec folder = Spec("/data/file.txt");
  Str255 name;
  CToPStr(std::string(200, 'n').c_str(), name);
  // "/data/" and 200 letters make 206 bytes, which fits.
  EXPECT_TRUE(folder.SetName(name));
  std::string deep = "/" + std::string(250, 'a') + "/f";
  CFileSpec full = Spec(deep);
  // The folder part alone is 252 bytes, so the name would bring the path to 452. Unlike SetPath,
  // SetName keeps the old path when it refuses.
  EXPECT_FALSE(full.SetName(name));
  EXPECT_EQ(full.GetPathString(), deep);
}

TEST(FileSpecPath, NullOrEmptyClears) {
  CFileSpec spec = Spec("/a/b");
  spec.SetPath(nullptr);
  EXPECT_TRUE(spec.IsEmpty());
  EXPECT_FALSE(spec.valid);
  EXPECT_FALSE(spec.Exists(0));
}

TEST_F(FileSpecTest, LinkNamedLnkIsFollowedAtMostTwice) {
  std::string target = Root() + "/Books.brantovale";
  Touch(target);
  // This target is relative, so it leads to the file only when it is joined to the link's own
  // folder.
  ASSERT_EQ(symlink("Books.brantovale", (Root() + "/one.lnk").c_str()), 0);
  ASSERT_EQ(symlink((Root() + "/one.lnk").c_str(), (Root() + "/two.lnk").c_str()), 0);
  ASSERT_EQ(symlink((Root() + "/two.lnk").c_str(), (Root() + "/three.lnk").c_str()), 0);
  EXPECT_EQ(Spec(Root() + "/one.lnk").GetPathString(), target);
  EXPECT_EQ(Spec(Root() + "/two.lnk").GetPathString(), target);
  // Two steps lead from three.lnk to two.lnk and on to one.lnk, where resolving stops although
  // that is itself a link.
  EXPECT_EQ(Spec(Root() + "/three.lnk").GetPathString(), Root() + "/one.lnk");
  // Not a link: the path names the file itself.
  Touch(Root() + "/plain.lnk");
  EXPECT_EQ(Spec(Root() + "/plain.lnk").GetPathString(), Root() + "/plain.lnk");
}

TEST(FileSpecPath, ParentChildAndName) {
  struct Case {
    const char* path;
    bool hasParent;
    const char* parent;
  } parents[] = {{"/a/b/file", true, "/a/b"}, {"/file", true, "/"}, {"/", false, "/"}, {"x@y", false, "x@y"}};
  // "/" has no parent to give, and "x@y" is not joined to the current folder because of its '@',
  // so it has no separator to cut at. Both must keep their path and leave isFolder unset.
  for (const Case& c : parents) {
    CFileSpec spec = Spec(c.path);
    EXPECT_EQ(spec.MakeParent(), c.hasParent) << c.path;
    EXPECT_EQ(spec.GetPathString(), c.parent) << c.path;
    EXPECT_EQ(bool(spec.isFolder), c.hasParent) << c.path;
  }

  CFileSpec forms = Spec("/plug/Forms");
  CFileSpec child;
  // The first '\' is dropped and the second becomes '/', so the name adds two components below the
  // parent.
  EXPECT_TRUE(child.MakeChild(forms, "\\Plain\\Invoices"));
  EXPECT_EQ(child.GetPathString(), "/plug/Forms/Plain/Invoices");
  // The parent already ends in a separator, which must not be doubled.
  EXPECT_TRUE(child.MakeChild(Spec("/plug/"), "Reports"));
  EXPECT_EQ(child.GetPathString(), "/plug/Reports");
  EXPECT_TRUE(child.MakeChild(forms, ""));
  EXPECT_EQ(child.GetPathString(), "/plug/Forms");

  Str255 name;
  CToPStr("/Sales.crep", name);
  CFileSpec file = Spec("/plug/Reports/Old.rept");
  ASSERT_TRUE(file.SetName(name));
  EXPECT_EQ(file.GetPathString(), "/plug/Reports/Sales.crep");
  // The old extension was "rept"; getting the new one shows that SetName split the path again.
  EXPECT_EQ(file.GetExtension(), "crep");

  CToPStr("Sales.crep", name);
  CFileSpec inFolder;
  inFolder.SpecifyInFolder(Spec("/plug/Reports"), name);
  EXPECT_EQ(inFolder.GetPathString(), "/plug/Reports/Sales.crep");
}

TEST(FileSpecQuery, GetNameShowsTheName) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/Data/Duvi Ltd.brantovale", "Duvi Ltd"},
      {"/Data/README", "README"},
      {"/Data/archive.tar.gz", "archive.tar"},
      {"brantovale://books.example/Duvi", "brantovale://books.example/Duvi"},
      {"Duvi Ltd\tbrantovale://books.example/Duvi", "Duvi Ltd"},
  };
  for (const Case& c : cases) {
    CFileSpec spec;
    // The path field holds 260 bytes, so this bound keeps the copy and its terminating zero inside
    // it.
    ASSERT_LT(std::strlen(c.path), 200u);
    std::memcpy(spec.path, c.path, std::strlen(c.path) + 1);
    // The bytes were put straight into the field without SetPath, so the split that GetName relies
    // on has to be asked for here.
    spec.FindNameAndExtension();
    Str255 shown;
    spec.GetName(shown);
    // A Str255 has its length in the first byte and need not end in a zero, so the text is taken
    // by that count.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(shown + 1), shown[0]), c.name) << c.path;
    EXPECT_EQ(spec.GetNameString(), c.name) << c.path;
  }
}

TEST(FileSpecQuery, PathHandleHoldsTheZero) {
  CFileSpec spec = Spec("/d/x.txt");
  Handle handle = spec.NewPathHandle();
  ASSERT_TRUE(handle);
  // "/d/x.txt" is 8 bytes, and the terminating zero makes 9.
  EXPECT_EQ(GetHandleSize(handle), 9u);
  EXPECT_STREQ(*handle, "/d/x.txt");
  DisposeHandle(handle);
}

TEST(FileSpecQuery, SamePathAndInsideFolderCompareExactly) {
  EXPECT_TRUE(Spec("/a/Books").SamePath(Spec("/a/Books/")));
  EXPECT_FALSE(Spec("/a/Books").SamePath(Spec("/a/books")));

  CFileSpec file = Spec("/plug/Custom/Reports/Sales.crep");
  EXPECT_TRUE(file.IsInsideFolder(Spec("/plug/Custom")));
  EXPECT_TRUE(file.IsInsideFolder(Spec("/plug/Custom/Reports/")));
  EXPECT_TRUE(file.IsInsideFolder(Spec("/")));
  EXPECT_FALSE(file.IsInsideFolder(Spec("/plug/custom")));
  // "/plug/Cust" is the beginning of the text "/plug/Custom" but no ancestor of it: whole
  // components must match, not just leading characters.
  EXPECT_FALSE(file.IsInsideFolder(Spec("/plug/Cust")));
  // A path climbing out with ".." is never taken to be inside.
  EXPECT_FALSE(Spec("/plug/Custom/../../etc/passwd").IsInsideFolder(Spec("/plug/Custom")));
}

TEST_F(FileSpecTest, ExistsByKind) {
  Touch(Root() + "/Books.brantovale");
  Touch(Root() + "/notes.txt");
  Touch(Root() + "/Bare");
  Touch(Root() + "/Mixed");
  // Having both a bare "Mixed" and "Mixed.crep" shows the difference between the kinds:
  // kAnyFileKind rewrites the path to the completed name, while asking for the CREP type finds the
  // file and leaves the path as given.
  Touch(Root() + "/Mixed.crep");
  mkdir((Root() + "/Folder").c_str(), 0700);

  struct Case {
    std::string path;
    FourCharCode kind;
    bool answer;
    std::string after;  // the path afterwards
  } cases[] = {
      {Root() + "/Books.brantovale", 0, true, Root() + "/Books.brantovale"},
      {Root() + "/Books", 0, false, Root() + "/Books"},
      // Any file: the name's extension is completed.
      {Root() + "/Books", kAnyFileKind, true, Root() + "/Books.brantovale"},
      // Only a bare file of the name: not a file of any kind.
      {Root() + "/Bare", kAnyFileKind, false, Root() + "/Bare"},
      // A bare file gives way to the same name with an extension.
      {Root() + "/Mixed", kAnyFileKind, true, Root() + "/Mixed.crep"},
      {Root() + "/Mixed", MakeFourCharCode("CREP"), true, Root() + "/Mixed"},
      {Root() + "/notes.txt", MakeFourCharCode("TEXT"), true, Root() + "/notes.txt"},
      {Root() + "/notes.txt", MakeFourCharCode("CREP"), false, Root() + "/notes.txt"},
      {Root() + "/Folder/", kFolderKind, true, Root() + "/Folder/"},
      {Root() + "/notes.txt", kFolderKind, false, Root() + "/notes.txt"},
      {Root() + "/missing.txt", kAnyFileKind, false, Root() + "/missing.txt"},
      // Linux names are case-sensitive.
      {Root() + "/NOTES.txt", 0, false, Root() + "/NOTES.txt"},
  };
  for (Case& c : cases) {
    // Exists may change both the path and valid, so each case starts from a fresh file spec.
    CFileSpec spec = Spec(c.path);
    EXPECT_EQ(spec.Exists(c.kind), c.answer) << c.path;
    // SetPath has already set valid, so a false answer here proves that Exists cleared it.
    EXPECT_EQ(bool(spec.valid), c.answer) << c.path;
    EXPECT_EQ(spec.GetPathString(), c.after) << c.path;
  }
  CFileSpec folder = Spec(Root() + "/Folder");
  ASSERT_TRUE(folder.Exists(kFolderKind));
  // Finding a folder also marks the file spec as naming one, which SetPath had not done.
  EXPECT_TRUE(folder.isFolder);
}

TEST_F(FileSpecTest, CreateFolderAndDelete) {
  CFileSpec folder = Spec(Root() + "/New");
  EXPECT_TRUE(folder.CreateFolder());
  EXPECT_TRUE(folder.valid);
  EXPECT_TRUE(folder.CreateFolder());  // an existing folder counts as made
  CFileSpec nested = Spec(Root() + "/Missing/Inner");
  // Only the last component is ever created, so a missing parent makes the call fail and clears
  // the valid flag that SetPath had set.
  EXPECT_FALSE(nested.CreateFolder());
  EXPECT_FALSE(nested.valid);

  Touch(Root() + "/New/file.txt");
  // The folder goes only once its file has been deleted, so the order of these three deletions
  // matters.
  EXPECT_NE(folder.Delete(), 0);  // not empty
  EXPECT_EQ(Spec(Root() + "/New/file.txt").Delete(), 0);
  EXPECT_EQ(folder.Delete(), 0);
  EXPECT_FALSE(OnDisk(Root() + "/New"));
  EXPECT_EQ(Spec(Root() + "/gone.txt").Delete(), fnfErr);

  // A link to a folder is removed itself; the folder and its files stay.
  ASSERT_EQ(mkdir((Root() + "/Kept").c_str(), 0700), 0);
  Touch(Root() + "/Kept/keep.txt");
  ASSERT_EQ(symlink((Root() + "/Kept").c_str(), (Root() + "/Link").c_str()), 0);
  // The link's name does not end in ".lnk", so SetPath leaves it unresolved and the file spec
  // names the link, not the folder behind it.
  EXPECT_EQ(Spec(Root() + "/Link").Delete(), 0);
  EXPECT_FALSE(OnDisk(Root() + "/Link"));
  EXPECT_TRUE(OnDisk(Root() + "/Kept/keep.txt"));
}

TEST_F(FileSpecTest, MoveToRenamesWithinTheFolder) {
  Touch(Root() + "/old.txt");
  Touch(Root() + "/taken.txt");
  CFileSpec spec = Spec(Root() + "/old.txt");
  EXPECT_EQ(spec.MoveTo("new.crep"), 0);
  EXPECT_EQ(spec.GetPathString(), Root() + "/new.crep");
  EXPECT_EQ(spec.GetExtension(), "crep");
  EXPECT_TRUE(OnDisk(Root() + "/new.crep"));
  EXPECT_FALSE(OnDisk(Root() + "/old.txt"));

  // Never replaces, never leaves the folder.
  EXPECT_EQ(spec.MoveTo("taken.txt"), dupFNErr);
  for (const char* bad : {"../escape.txt", "sub/x.txt", "..", ".", ""}) {
    EXPECT_EQ(spec.MoveTo(bad), -37) << bad;
  }
  EXPECT_EQ(spec.GetPathString(), Root() + "/new.crep");
  // "other.txt" is free and a plain name, so the error can only come from the missing source.
  EXPECT_EQ(Spec(Root() + "/absent.txt").MoveTo("other.txt"), fnfErr);
}

TEST(FileSpecNames, PathComponentFromRecordText) {
  struct Case {
    const char* text;
    const char* component;
  } cases[] = {
      {"Duvi Ltd", "Duvi Ltd"},
      {"A/B: \"Co\" [1]*$'|\\<>", "A-B- -Co- -1--------"},
      {"Caf\xC3\xA9  ", "Caf--"},
      {"tab\there", "tab-here"},
      {"..", ""},
      {".", ""},
      {"   ", ""},
      {"", ""},
      {"...", "..."},
  };
  // Replacement works byte by byte and comes before trimming: the two-byte letter in "Caf\xC3\xA9
  // " gives two dashes, then the blanks go. Only "." and ".." are refused as whole results, so
  // "..." passes.
  for (const Case& c : cases) EXPECT_EQ(PathComponentFromText(c.text), c.component) << c.text;
}

TEST(FileSpecNames, ConfinedRelativeNames) {
  // Dots matter only when they make up a whole component, so "..hidden" and "a..b" are plain
  // names.
  for (const char* good : {"Sales.crep", "Plain/Invoices/x.invc", "Plain\\Invoices", "..hidden", "a..b"}) {
    EXPECT_TRUE(IsConfinedRelativeName(good)) << good;
  }
  // A leading, doubled or trailing separator leaves an empty component, which is why
  // "/etc/passwd", "a//b" and "a/" fail.
  for (const char* bad : {"", "/etc/passwd", "..", "../x", "a/../../x", "a/./b", "a//b", "a\\..\\b", "a/"}) {
    EXPECT_FALSE(IsConfinedRelativeName(bad)) << bad;
  }
}

TEST(FileSpecNames, QuoteStringAndEqualNoCase) {
  EXPECT_EQ(QuoteString(""), "");
  EXPECT_EQ(QuoteString("a b"), "\"a b\"");
  // Text that already begins with a quote comes back unchanged, so quoting twice does no harm.
  EXPECT_EQ(QuoteString("\"a b\""), "\"a b\"");
  EXPECT_TRUE(EqualNoCase("Books.BRANTOVALE", "books.brantovale"));
  // Running out of one string first counts as a difference, even when all letters so far agree.
  EXPECT_FALSE(EqualNoCase("Books", "Book"));
}

}  // namespace
