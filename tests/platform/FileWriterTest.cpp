// The one file writer and the whole-file reader: what they do to the target and to
// whatever already sits at the target's path.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

// Reads back through TMemoryStream::LoadFromFile, the same whole-file reader the last tests in
// this file check.
std::string Slurp(const fs::path& path) {
  return TMemoryStream::LoadFromFile(path.string()).Bytes();
}

// Uses raw open and write rather than the writer under test, so setup does not depend on the code
// being checked; a failing ASSERT here returns only from this helper, not from the test.
void Spit(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

class FileWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TestFolderPath("tessera-file-writer");
    // Removing first clears leftovers from an earlier run that stopped before TearDown, so Others
    // starts from an empty folder.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Names in the folder other than the ones given.
  std::set<std::string> Others(const std::set<std::string>& expected) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (!expected.count(name)) names.insert(name);
    }
    return names;
  }

  fs::path dir_;
};

TEST_F(FileWriter, ReplacingAFileKeepsItsPermissionsAndLeavesNothingBehind) {
  // Each pass rewrites the same target, and its old contents are longer than "new", so a tail left
  // over from the old file would fail the Slurp check.
  for (const mode_t mode : {0600, 0640, 0644, 0755}) {
    const fs::path target = dir_ / "out.txt";
    Spit(target, "old contents that are longer");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    WriteFileAtomically(target.string(), "new");
    struct stat info {};
    // lstat, not stat, so that a symlink left in the target's place fails S_ISREG instead of being
    // looked through.
    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_EQ(Others({"out.txt"}), std::set<std::string>{});
  }
}

TEST_F(FileWriter, AWriteProtectedFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const fs::path target = dir_ / "locked.txt";
  Spit(target, "keep me");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_THROW(WriteFileAtomically(target.string(), "new"), EInOutError);
  EXPECT_EQ(Slurp(target), "keep me");
  // A refused write must also leave no temporary file behind.
  EXPECT_EQ(Others({"locked.txt"}), std::set<std::string>{});
}

TEST_F(FileWriter, ANewFileGetsTheUsualPermissions) {
  // umask applies to the whole process, so the known value 022 is set only around the call and the
  // old one is restored before any assertion can end the test.
  const mode_t saved = ::umask(022);
  WriteFileAtomically((dir_ / "fresh").string(), "x");
  ::umask(saved);
  struct stat info {};
  ASSERT_EQ(::stat((dir_ / "fresh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(FileWriter, ALinkAsTargetIsFollowedAndStaysALink) {
  fs::create_directories(dir_ / "real");
  struct Case {
    std::string link, points_to;  // relative to the link's folder
    fs::path written;             // where the bytes must end up
  };
  // All links exist before any write, so "chain" leads to the "absolute" link and then to
  // real/a.txt, and "dangling" must create the missing file it points to.
  const Case cases[] = {
      {"absolute", (dir_ / "real" / "a.txt").string(), dir_ / "real" / "a.txt"},
      {"relative", "real/b.txt", dir_ / "real" / "b.txt"},
      {"dangling", "real/missing.txt", dir_ / "real" / "missing.txt"},
      {"chain", "absolute", dir_ / "real" / "a.txt"},
  };
  Spit(dir_ / "real" / "a.txt", "old a");
  Spit(dir_ / "real" / "b.txt", "old b");
  for (const Case& c : cases) fs::create_symlink(c.points_to, dir_ / c.link);
  for (const Case& c : cases) {
    WriteFileAtomically((dir_ / c.link).string(), "via " + c.link);
    // The link must still be a link afterwards: the bytes replace the file it leads to, not the
    // link itself.
    EXPECT_TRUE(fs::is_symlink(dir_ / c.link)) << c.link;
    EXPECT_EQ(Slurp(c.written), "via " + c.link) << c.link;
    EXPECT_EQ(Slurp(dir_ / c.link), "via " + c.link) << c.link;
  }
}

TEST_F(FileWriter, ALinkLoopIsRefusedWithTheName) {
  // a and b point at each other, so resolving either never ends; the error must name the path that
  // was given.
  fs::create_symlink("b", dir_ / "a");
  fs::create_symlink("a", dir_ / "b");
  try {
    WriteFileAtomically((dir_ / "a").string(), "x");
    FAIL() << "a link loop was written";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find((dir_ / "a").string()), std::string::npos) << e.what();
  }
}

TEST_F(FileWriter, ALinkPlantedUnderTheOldTemporaryNameIsNeverFollowed) {
  const fs::path victim = dir_ / "victim";
  Spit(victim, "precious");
  const fs::path target = dir_ / "out.png";
  // The names a predictable writer would have used.
  fs::create_symlink(victim, dir_ / ("out.png.tmp-" + std::to_string(::getpid())));
  fs::create_symlink(victim, dir_ / ".out.png.tmp-XXXXXX");
  // Both planted links lead to victim; victim keeps its bytes only if the writer neither uses
  // these names nor opens a file that already exists.
  WriteFileAtomically(target.string(), "output");
  EXPECT_EQ(Slurp(victim), "precious");
  EXPECT_EQ(Slurp(target), "output");
}

TEST_F(FileWriter, TemporaryFilesAreHiddenRandomAndExclusive) {
  // A leading dot, the target's name, ".tmp-" and six letters or digits.
  const std::regex pattern(R"(\.label\.txt\.tmp-[A-Za-z0-9]{6})");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string temp;
    // Each file is closed but not removed, so every later call must avoid all the names still
    // present.
    const int fd = CreateTemporaryBeside(dir_.string(), "label.txt", temp);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(fs::path(temp).parent_path(), dir_);
    EXPECT_TRUE(std::regex_match(fs::path(temp).filename().string(), pattern)) << temp;
    seen.insert(temp);
  }
  EXPECT_EQ(seen.size(), 50u);  // no name handed out twice while its file exists
}

// Device nodes made with mknod stand in for /dev/null and /dev/full, so that a fault can
// only damage the test's own folder.
class DeviceTarget : public FileWriter {
 protected:
  // mknod of a character device fails for ordinary users; the caller turns a false result into a
  // skip.
  bool MakeDevice(const fs::path& path, unsigned minor) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
  }
};

TEST_F(DeviceTarget, ADeviceIsWrittenInPlaceAndNeverReplaced) {
  const fs::path null_copy = dir_ / "null", full_copy = dir_ / "full";
  if (!MakeDevice(null_copy, 3) || !MakeDevice(full_copy, 7)) {
    GTEST_SKIP() << "device nodes cannot be made here (needs root)";
  }
  WriteFileAtomically(null_copy.string(), "into the void");
  // The second node cannot take the 100000 bytes, and that failure must come back as EInOutError.
  EXPECT_THROW(WriteFileAtomically(full_copy.string(), std::string(100000, 'x')), EInOutError);
  for (const fs::path& device : {null_copy, full_copy}) {
    struct stat info {};
    ASSERT_EQ(::lstat(device.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << device;
  }
  // Beyond both nodes still being character devices, no temporary file was made beside either.
  EXPECT_EQ(Others({"null", "full"}), std::set<std::string>{});
}

TEST_F(FileWriter, APipeIsWrittenInPlaceOrRefusedWithoutAReader) {
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    // No process holds the read end, so the writer must fail with a message instead of blocking.
    WriteFileAtomically(fifo.string(), "nobody listens");
    FAIL() << "writing to a pipe without a reader succeeded";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("Nothing is reading"), std::string::npos) << e.what();
  }
  std::string received;
  // The thread's open blocks until a writer opens the FIFO, then reads until the writer closes it.
  std::thread reader([&] { received = Slurp(fifo); });
  // The reader's open may come after the first try; the writer's open then fails and retries.
  for (int attempt = 0; attempt < 500; ++attempt) {
    try {
      WriteFileAtomically(fifo.string(), "through the pipe");
      break;
    } catch (const EInOutError&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  // The FIFO was written in place, not replaced by a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(FileWriter, AFolderOrANameWithoutAFileIsRefused) {
  fs::create_directories(dir_ / "sub");
  for (const std::string& path :
       {(dir_ / "sub").string(), (dir_ / "sub").string() + "/", std::string()}) {
    EXPECT_THROW(WriteFileAtomically(path, "x"), EInOutError) << path;
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
}

TEST_F(FileWriter, ReadingAFolderOrATooLongFileNamesTheFileAndWhy) {
  fs::create_directories(dir_ / "folder");
  Spit(dir_ / "ten", "0123456789");
  struct Case {
    fs::path path;
    int64_t limit;
    std::string why;  // empty: it reads
  };
  // The "ten" cases show that the limit is inclusive: 9 refuses the 10 bytes and 10 reads them; -1
  // reads the file whole.
  const Case cases[] = {
      {dir_ / "folder", -1, "It is a folder"},
      {dir_ / "missing", -1, "No such file"},
      {dir_ / "ten", 9, "larger than 9 bytes, the most a template may have"},
      {dir_ / "ten", 10, ""},
      {dir_ / "ten", -1, ""},
  };
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(TMemoryStream::LoadFromFile(c.path.string(), c.limit, "a template").Bytes(),
                "0123456789");
      EXPECT_EQ(c.why, "") << c.path << " read";
    } catch (const EInOutError& e) {
      const std::string text = e.what();
      // The message must contain the path in double quotes.
      EXPECT_NE(text.find("\"" + c.path.string() + "\""), std::string::npos) << text;
      // An empty reason here means a case that was meant to read threw instead.
      EXPECT_NE(c.why, "") << text;
      if (!c.why.empty()) {
        EXPECT_NE(text.find(c.why), std::string::npos) << text;
      }
    }
  }
}

TEST_F(FileWriter, AnEndlessStreamIsCutOffAtTheLimit) {
  // /dev/zero has no size to check beforehand; the reader must stop on its own.
  EXPECT_THROW(TMemoryStream::LoadFromFile("/dev/zero", 1 << 20, "a template"), EInOutError);
}

}  // namespace
}  // namespace tessera
