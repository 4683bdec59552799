// The reader of R8 archives: every member checked, staged and then put in place.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "documents/gzip_archive.h"
#include "foundation/byte_order.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "storage/file.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/file_types.h"
#include "storage/temp_folder.h"
#include "storage/x_data_file.h"

namespace {

// The lambda sets type and creator back to 0, the same state ExtractGzipArchive sets before it
// reads an archive.
const ProcessStateReset kResetArchiveMember([] { gLastArchiveMember = {}; });

constexpr std::size_t kReadBlock = 4096;
// The size of one inflate step, not a limit on members: Inflate loops until the stream ends, so
// another size changes speed and memory but not the result.
constexpr std::size_t kInflateOutput = 30000;
// The padding of a member's stream never reaches a whole unit.
constexpr std::uint64_t kPadUnit = 128;
// Compared with the whole stored name, colon included. A member named "folder.conf" without the
// colon does not match and can fill the destination file.
constexpr const char kFolderConfName[] = ":folder.conf";
// Used both to name staged files and to refuse member names that start with it, so a member's
// final name cannot be that of another member's staged file.
constexpr const char kStagingPrefix[] = ".bvextract-";

OSErr FsError(int error) { return TranslateWindowsFsError(error, nullptr); }

// A write may take fewer bytes than asked, so the loop moves on by what was written. An
// interrupted call is repeated; a count of 0 writes nothing and succeeds.
OSErr WriteAll(int fd, const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return FsError(errno);
    }
    bytes += written;
    count -= std::size_t(written);
  }
  return noErr;
}

// The file type a member name gives: the extension after the last '.' within the name's
// last 11 bytes with no blank after it; ".bin" is taken off first.
FourCharCode MemberTypeFromName(std::string name) {
  // Two rounds allow for one ".bin": "Sample.brantovale.bin" is cut to "Sample.brantovale" in
  // round 0 and gives "brantovale" in round 1. A second ".bin" is looked up like another
  // extension.
  for (int round = 0; round < 2; ++round) {
    // The dot itself counts among the 11 bytes, so an extension has at most 10. "Books.brantovale"
    // has 16 bytes: start is 5 and the dot is at 5, which just passes.
    const std::size_t start = name.size() > 11 ? name.size() - 11 : 0;
    const std::size_t dot = name.rfind('.');
    // A ':' after the last dot means that the dot belongs to a folder, as in ":A.b:file", and the
    // file itself has no extension.
    if (dot == std::string::npos || dot < start || name.find(' ', dot) != std::string::npos ||
        name.find(':', dot) != std::string::npos)
      return 0;
    const std::string extension = name.substr(dot + 1);
    if (round == 0 && extension == "bin") {
      name.resize(dot);
      continue;
    }
    return extension.empty() ? 0 : FileTypeFromExtension(extension);
  }
  return 0;
}

// The archive's bytes through one 4,096-byte window, so that the trailer after a deflate
// stream is read from what inflate left over.
class CArchiveInput {
 public:
  // The length is taken once, by the caller, and bounds what is read from the file. The archive
  // must already be at its start, because the window is filled from the current mark.
  CArchiveInput(CFile* archive, std::uint64_t length) : mArchive(archive), mLeft(length), mBuffer(kReadBlock) {}

  // Both counts matter: mLeft is what has not yet been read from the file, mAvail what waits in
  // the window. Small archives have mLeft 0 after the first Fill while members are still unread.
  bool AtEnd() const { return mLeft == 0 && mAvail == 0; }
  // Refills an empty window: 0, or -39 at the end of the archive, or a read error.
  OSErr Fill() {
    // Unused bytes are kept, so a caller may call Fill before each step without losing what the
    // step before left over.
    if (mAvail > 0) return noErr;
    if (mLeft == 0) return eofErr;
    const std::size_t count = std::size_t(std::min<std::uint64_t>(kReadBlock, mLeft));
    const OSErr error = mArchive->ReadSome(mBuffer.data(), std::uint32_t(count));
    if (error != noErr) return error;
    mLeft -= count;
    mNext = mBuffer.data();
    mAvail = count;
    return noErr;
  }
  // A field may straddle two windows: with 3 bytes left, an 8-byte trailer takes those 3, refills
  // and takes 5 more. On an error the first part of out may already be written.
  OSErr Read(unsigned char* out, std::size_t count) {
    while (count > 0) {
      const OSErr error = Fill();
      if (error != noErr) return error;
      const std::size_t take = std::min(count, mAvail);
      std::memcpy(out, mNext, take);
      Consume(take);
      out += take;
      count -= take;
    }
    return noErr;
  }
  // Points into the window, so it holds only until the next Fill that reads, and is null before
  // the first one.
  unsigned char* Next() { return mNext; }
  std::size_t Avail() const { return mAvail; }
  // The count must not exceed Avail(): mAvail is unsigned and would wrap.
  void Consume(std::size_t count) {
    mNext += count;
    mAvail -= count;
  }

 private:
  CFile* mArchive;
  std::uint64_t mLeft;
  std::vector<unsigned char> mBuffer;
  unsigned char* mNext = nullptr;
  std::size_t mAvail = 0;
};

// A member written beside its place, renamed there once the archive has been read whole.
struct StagedMember {
  std::string staged;
  std::string final;
  Date1904 modified = 0;
};

// Run takes the members in order: ReadHeader gives the name, OpenStaged or the destination file
// gives a descriptor, Inflate fills it, and Run checks the trailer. Staged files and made folders
// are recorded in mStaged and mMadeFolders as soon as they exist. Commit renames the files and
// empties both lists; whatever the lists still hold when the object dies is removed by Abandon. An
// object serves one Run.
class CArchiveExtraction {
 public:
  CArchiveExtraction(CFile* archive, std::uint64_t length, CXDataFile* destination, const ArchiveLimits& limits)
      : mInput(archive, length), mDestination(destination), mLimits(limits), mOutput(kInflateOutput) {}
  // Every early return of Run relies on this for its clean-up. After a successful Commit the lists
  // are empty and nothing happens.
  ~CArchiveExtraction() { Abandon(); }

  OSErr Run(bool peek, bool renameFirst);

 private:
  OSErr ReadHeader(std::string* name, std::size_t* lastColon, Date1904* modified);
  OSErr Inflate(int fd, std::uint64_t* total, std::uint32_t* crc);
  OSErr OpenStaged(const std::string& name, std::size_t lastColon, int* fd, std::string* finalPath);
  OSErr FinishDestination(const std::string& name, FourCharCode type, Date1904 modified, bool renameFirst);
  OSErr Commit();
  void Abandon();

  CArchiveInput mInput;
  CXDataFile* mDestination;
  ArchiveLimits mLimits;
  std::vector<unsigned char> mOutput;
  // The destination itself when that is a folder, otherwise the folder that holds the destination
  // file. Not set in peek mode.
  CFileSpec mFolder;
  std::vector<StagedMember> mStaged;
  // Kept in order of creation, a parent before its children, which Abandon needs for removing them
  // in reverse.
  std::vector<std::string> mMadeFolders;
  bool mDestinationFile = false;
  // Set by the first member that goes to the destination file. A later member with a plain name is
  // then staged below mFolder.
  bool mDestinationUsed = false;
};

// lastColon is an index into the name as stored here, with runs of ':' already joined.
// "::X:Forms:Plain.crep" becomes ":X:Forms:Plain.crep" with lastColon 8. It is npos for a name
// without a colon.
OSErr CArchiveExtraction::ReadHeader(std::string* name, std::size_t* lastColon, Date1904* modified) {
  unsigned char header[10];
  OSErr error = mInput.Read(header, sizeof header);
  if (error != noErr) {
    LogMessage("[ERROR] gzip error %d", int(error));
    return error;
  }
  const bool r8 = header[0] == 0x52 && (header[1] == '8' || header[1] == 'D');
  const bool gzip = header[0] == 0x1F && header[1] == 0x8B;
  if ((!r8 && !gzip) || header[2] != 8 || header[3] != 8) {
    LogMessage("[ERROR] gzip error %d", int(kArchiveFormatErr));
    return kArchiveFormatErr;
  }
  *modified = ReadLittle32(header + 4);
  name->clear();
  *lastColon = std::string::npos;
  for (;;) {
    unsigned char c = 0;
    error = mInput.Read(&c, 1);
    if (error != noErr) {
      LogMessage("[ERROR] gzip error %d", int(error));
      return error;
    }
    if (c == 0) break;
    // Must come before the length check, so that a repeated colon neither counts nor fails on a
    // name that is already full.
    if (c == ':' && !name->empty() && name->back() == ':') continue;
    // The 0 byte has left the loop by now, so a name of exactly 510 bytes passes and the 511th
    // byte is refused.
    if (name->size() >= kMaxArchiveNameBytes) {
      LogMessage("[ERROR] gzip error %d", int(kArchiveFormatErr));
      return kArchiveFormatErr;
    }
    // Taken before the push, when the size is still the index this colon will get.
    if (c == ':') *lastColon = name->size();
    name->push_back(char(c));
  }
  return noErr;
}

OSErr CArchiveExtraction::Inflate(int fd, std::uint64_t* total, std::uint32_t* crc) {
  z_stream stream {};
  // Negative window bits tell zlib to expect raw deflate data without a header or checksum of its
  // own; the CRC is therefore computed here.
  if (inflateInit2(&stream, -15) != Z_OK) return kArchiveFormatErr;
  OSErr error = noErr;
  bool ended = false;
  while (!ended && error == noErr) {
    // Running out of archive before the stream has ended gives eofErr, which is how a cut member
    // is noticed.
    error = mInput.Fill();
    if (error != noErr) break;
    stream.next_in = mInput.Next();
    stream.avail_in = uInt(mInput.Avail());
    while (!ended && error == noErr && stream.avail_in > 0) {
      stream.next_out = mOutput.data();
      stream.avail_out = uInt(kInflateOutput);
      const int result = inflate(&stream, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END) {
        LogMessage("[ERROR] gzip error %d", result);
        error = kArchiveFormatErr;
        break;
      }
      const std::size_t produced = kInflateOutput - stream.avail_out;
      *crc = crc32(*crc, mOutput.data(), uInt(produced));
      *total += produced;
      // Checked before the write, so the piece that crosses the limit is not written. A limit of 0
      // switches the check off.
      if (mLimits.maxMemberBytes && *total > mLimits.maxMemberBytes) error = kArchiveFormatErr;
      if (error == noErr && fd >= 0) error = WriteAll(fd, mOutput.data(), produced);
      ended = result == Z_STREAM_END;
    }
    // Only what inflate used is taken from the window. If 1,000 of 4,096 bytes remain when the
    // stream ends, 3,096 are consumed and the trailer is read from the rest.
    mInput.Consume(mInput.Avail() - stream.avail_in);
  }
  inflateEnd(&stream);
  if (error == eofErr) LogMessage("[ERROR] gzip error %d", int(error));
  return error;
}

// Folder members (and every member when there is no destination file) are staged as
// hidden files in their folder below the output folder.
OSErr CArchiveExtraction::OpenStaged(const std::string& name, std::size_t lastColon, int* fd,
                                     std::string* finalPath) {
  // The file name is what follows the last colon. For ":A:" nothing follows, the mapped name is
  // empty and the member is refused below.
  const std::size_t nameStart = lastColon == std::string::npos ? 0 : lastColon + 1;
  const std::string fileName = ArchiveComponentFileName(std::string_view(name).substr(nameStart));
  CFileSpec folder = mFolder;
  std::string made;
  // For a name such as ":x" the folder part is just ":", which holds no component, so the folder
  // stays mFolder.
  const bool placed = lastColon == std::string::npos ||
                      MakeArchiveFolderPath(mFolder, std::string_view(name).substr(0, lastColon + 1), &folder, &made);
  // Folders this member made are undone with the rest when the extraction fails.
  for (std::size_t start = 0, end; (end = made.find('\n', start)) != std::string::npos; start = end + 1)
    mMadeFolders.push_back(made.substr(start, end - start));
  // Tested after the made folders have been recorded, so that folders created for a refused name
  // are removed too.
  if (!placed || fileName.empty() || fileName.rfind(kStagingPrefix, 0) == 0) {
    LogMessage("[ERROR] archive member outside its folder: %s", name.c_str());
    return kArchiveFormatErr;
  }
  // The staged file lies in the same folder as its final name, so the later rename stays within
  // one file system. mkostemp replaces the X's in this string with the name it created.
  std::string stagedPath = folder.GetPathString() + "/" + kStagingPrefix + "XXXXXX";
  *fd = mkostemp(stagedPath.data(), O_CLOEXEC);
  if (*fd < 0) {
    const OSErr error = FsError(errno);
    LogMessage("[ERROR] gzip error %d", int(error));
    return error;
  }
  *finalPath = folder.GetPathString() + "/" + fileName;
  // Recorded at once: from here on Abandon unlinks the file whatever fails next.
  mStaged.push_back({stagedPath, *finalPath, 0});
  return noErr;
}

OSErr CArchiveExtraction::FinishDestination(const std::string& name, FourCharCode type, Date1904 modified,
                                            bool renameFirst) {
  if (modified != 0) SetFileModificationDateOfHandle(mDestination->GetHandle(), modified);
  // A text member leaves here with its date set, but is neither renamed nor given a type.
  if (type == MakeFourCharCode("TEXT")) return noErr;
  if (renameFirst) {
    std::size_t start = 0;
    while (start < name.size() && name[start] == ':') ++start;
    const std::string base = ArchiveComponentFileName(std::string_view(name).substr(start));
    Str255 stored = {};
    CToPStr(base.c_str(), stored);
    // A file of the stored name already there keeps the document under its given name.
    if (!base.empty() && mDestination->Rename(stored) != noErr) return noErr;
    if (type == 0) mDestination->SetFileType(MakeFourCharCode("BVA3"), true);
    return noErr;
  }
  // The file is closed for the type change and reopened for reading and writing, so a descriptor
  // taken from it earlier must not be used after this call.
  mDestination->Close();
  mDestination->SetFileType(type == 0 ? MakeFourCharCode("BVA3") : type, true);
  return mDestination->Open(GENERIC_READ | GENERIC_WRITE);
}

OSErr CArchiveExtraction::Run(bool peek, bool renameFirst) {
  if (!peek) {
    CFileSpec spec;
    // Peek mode skips this block, which is why it may be called with a null destination.
    if (!mDestination || !spec.SetPath(mDestination->GetPath())) return -50;
    if (spec.Exists(kFolderKind)) {
      mFolder = spec;
    } else {
      mDestinationFile = true;
      mFolder = spec;
      if (!mFolder.MakeParent()) return -50;
    }
  }
  bool first = true;
  while (!mInput.AtEnd()) {
    std::string name;
    std::size_t lastColon = 0;
    Date1904 modified = 0;
    OSErr error = ReadHeader(&name, &lastColon, &modified);
    if (error != noErr) return error;
    const FourCharCode type = MemberTypeFromName(name);
    // Set for each member before its data is read, so after a full extraction it describes the
    // last one. A name without a known type gives 0 for both fields.
    gLastArchiveMember = {type, type ? kCreatorCode : 0};
    if (peek) return type != 0 ? kArchivePeekDone : noErr;

    // A colon at index 0 alone, as in ":x", is not a folder part; ":A:x" has its last colon at 2
    // and is.
    const bool folderPart = lastColon != std::string::npos && lastColon > 0;
    const bool toDestination = mDestinationFile && !mDestinationUsed && !folderPart && name != kFolderConfName;
    int fd = -1;
    std::string finalPath;
    if (toDestination) {
      mDestinationUsed = true;
      fd = mDestination->GetHandle();
      // Old content is dropped before writing. This file is written in place and not staged, so
      // Abandon does not restore or remove it.
      if (fd < 0 || lseek(fd, 0, SEEK_SET) < 0 || ftruncate(fd, 0) != 0) return FsError(errno ? errno : EBADF);
    } else {
      error = OpenStaged(name, lastColon, &fd, &finalPath);
      if (error != noErr) return error;
    }
    std::uint64_t total = 0;
    std::uint32_t crc = crc32(0, nullptr, 0);
    error = Inflate(fd, &total, &crc);
    unsigned char trailer[8] = {};
    if (error == noErr) {
      error = mInput.Read(trailer, sizeof trailer);
      if (error != noErr) LogMessage("[ERROR] gzip error %d", int(error));
    }
    // The CRC covers the padding, so it is compared with all inflated bytes before the file is
    // cut.
    if (error == noErr && ReadLittle32(trailer) != crc) error = kArchiveCRCErr;
    // The true length is the largest count not above what was inflated whose low 32 bits
    // are the length field; only the padding (under 128 bytes) may lie beyond it.
    const std::uint32_t cut = std::uint32_t(total) - ReadLittle32(trailer + 4);
    // For 128 inflated bytes and a length field of 100, cut is 28 and 100 bytes stay. A field of
    // 130 wraps to 4294967294 and is refused. The second test catches a small cut from a wrapped
    // field: 50 bytes and a field of 2^32 - 20 give 70, which would take length below 0.
    if (error == noErr && (cut >= kPadUnit || cut > total)) {
      LogMessage("[ERROR] gzip error %d", int(kArchiveFormatErr));
      error = kArchiveFormatErr;
    }
    const std::uint64_t length = total - cut;
    if (error == noErr && ftruncate(fd, off_t(length)) != 0) error = FsError(errno);
    if (toDestination) {
      // An empty member leaves the destination file's date, type and name alone. The rename
      // applies only when this is also the first member of the archive.
      if (error == noErr && length > 0) error = FinishDestination(name, type, modified, renameFirst && first);
    } else {
      // Done after the write and the cut, both of which would change the modification time again.
      if (error == noErr && modified != 0) SetFileModificationDateOfHandle(fd, modified);
      ::close(fd);
      // Empty members are not restored.
      if (length == 0 && error == noErr) {
        ::unlink(mStaged.back().staged.c_str());
        // The last entry is this member's own, added by OpenStaged in this same pass.
        mStaged.pop_back();
      }
    }
    if (error != noErr) return error;
    first = false;
  }
  // An archive without a single member is not a backup of anything.
  if (first) {
    LogMessage("[ERROR] gzip error %d", int(eofErr));
    return eofErr;
  }
  return Commit();
}

OSErr CArchiveExtraction::Commit() {
  // Archive order decides between two members with the same final path: the later rename replaces
  // the earlier file.
  for (std::size_t i = 0; i < mStaged.size(); ++i) {
    if (::rename(mStaged[i].staged.c_str(), mStaged[i].final.c_str()) != 0) {
      const OSErr error = FsError(errno);
      LogMessage("[ERROR] gzip error %d", int(error));
      mStaged.erase(mStaged.begin(), mStaged.begin() + std::ptrdiff_t(i));
      return error;
    }
  }
  mStaged.clear();
  // Forgetting the folders is what keeps them; otherwise the destructor would try to remove them.
  mMadeFolders.clear();
  return noErr;
}

void CArchiveExtraction::Abandon() {
  // Files go before folders, since rmdir removes only empty ones. Folders then go innermost first;
  // one that still holds something stays, and the failure is ignored.
  for (const StagedMember& member : mStaged) ::unlink(member.staged.c_str());
  mStaged.clear();
  for (auto folder = mMadeFolders.rbegin(); folder != mMadeFolders.rend(); ++folder) ::rmdir(folder->c_str());
  mMadeFolders.clear();
}

}  // namespace

OSErr ExtractGzipArchive(CFile* archive, CXDataFile* destination, int replaceMode, bool peek, bool renameFirst,
                         const ArchiveLimits& limits) {
  if (replaceMode >= 1 && replaceMode <= 3) BV_FAIL("replacement options not implemented");
  std::uint64_t length = 0;
  OSErr error = archive->GetLength64(&length);
  // The reader goes forward from the mark and does not seek in the archive, so the mark must be at
  // the start here.
  if (error == noErr) error = archive->SetMark(0, kMarkFromStart);
  if (error != noErr) return error;
  // Cleared so that a header that cannot be read leaves zeros and not the kind found in an earlier
  // archive.
  gLastArchiveMember = {};
  CArchiveExtraction extraction(archive, length, destination, limits);
  return extraction.Run(peek, renameFirst);
}

bool MakeArchiveFolderPath(const CFileSpec& base, std::string_view colonPath, CFileSpec* folder, std::string* made) {
  std::string path = base.GetPathString();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t start = colonPath.empty() || colonPath[0] != ':' ? 0 : 1;
  // Each pass handles one component. In ":Custom:Reports:" the last colon leaves start at the end
  // of the path, so a trailing colon adds no empty component, while "a::b" has one and fails.
  while (start < colonPath.size()) {
    std::size_t end = colonPath.find(':', start);
    if (end == std::string_view::npos) end = colonPath.size();
    const std::string component = ArchiveComponentFileName(colonPath.substr(start, end - start));
    if (component.empty()) return false;
    path += "/" + component;
    struct stat info {};
    // lstat looks at the entry itself. A link to a folder is therefore not a folder here and is
    // refused instead of followed.
    if (lstat(path.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) {
        LogMessage("[ERROR] could not replace existing file with folder");
        return false;
      }
    } else if (errno != ENOENT || ::mkdir(path.c_str(), 0755) != 0) {
      // Folders made in earlier passes are not removed here; they are already listed in made, for
      // the caller to undo.
      return false;
    } else if (made) {
      // A newline can serve as the end mark because ArchiveComponentFileName turns bytes below
      // 0x20 into '-'. OpenStaged splits the list at it.
      made->append(path).push_back('\n');
    }
    start = end + 1;
  }
  return folder->SetPath(path.c_str());
}
