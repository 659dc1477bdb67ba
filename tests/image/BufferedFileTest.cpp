/*
 * Exercises the buffered reader against scratch files: byte-by-byte reads across buffer refills,
 * explicit Fill calls that move unread bytes to the front, seeks inside and outside the current
 * buffer, and refusal to open anything but a readable regular file. Reading past the end raises
 * EReadError, and open failures raise EInOutError whose message names the path.
 */
#include "image/BufferedFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "image/PcxFixture.h"

namespace tessera {
namespace {

using testing::TScratchDir;

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // The i / 251 term shifts the sequence every 251 bytes, so the data does not repeat with the
  // 256-byte period that i * 7 alone would have, and a refill at the wrong offset shows up as a
  // mismatch.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

TEST(BufferedFile, ReadsEveryByteAcrossRefillsThenRaisesAReadError) {
  TScratchDir dir;
  const std::string bytes = Pattern(150000);  // more than two buffers
  TBufferedFile file(dir.Write("data.bin", bytes));
  EXPECT_EQ(file.Size(), 150000);
  for (size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(file.Position(), static_cast<int64_t>(i));
    ASSERT_EQ(file.ReadByte(), static_cast<uint8_t>(bytes[i])) << "at " << i;
  }
  EXPECT_EQ(file.Position(), 150000);
  EXPECT_THROW(file.ReadByte(), EReadError);
}

TEST(BufferedFile, FillKeepsUnreadBytesAndIgnoresRequestsItCannotMeet) {
  TScratchDir dir;
  const std::string bytes = Pattern(70000);
  TBufferedFile file(dir.Write("data.bin", bytes));
  EXPECT_EQ(file.Available(), 0);
  file.Fill(0);
  file.Fill(TBufferedFile::kBufferSize + 1);
  EXPECT_EQ(file.Available(), 0);
  file.Fill(10);
  EXPECT_EQ(file.Available(), TBufferedFile::kBufferSize);  // one read fills the buffer

  // Reading 65530 of the kBufferSize bytes leaves 6 unread, which pins kBufferSize to 65536 for
  // these numbers.
  for (int i = 0; i < 65530; ++i) file.ReadByte();
  EXPECT_EQ(file.Available(), 6);
  file.Fill(100);  // moves the 6 unread bytes to the front, then tops up
  EXPECT_EQ(file.Index, 0);
  EXPECT_EQ(file.Available(), 70000 - 65530);
  EXPECT_EQ(file.Position(), 65530);
  EXPECT_EQ(file.ReadByte(), static_cast<uint8_t>(bytes[65530]));

  const int32_t left = file.Available();
  file.Fill(left + 10);  // the stream is at its end: nothing changes
  EXPECT_EQ(file.Available(), left);
}

TEST(BufferedFile, SeekReusesTheBufferOrRereadsTheFile) {
  TScratchDir dir;
  const std::string bytes = Pattern(100000);
  TBufferedFile file(dir.Write("data.bin", bytes));
  file.ReadByte();
  // 99231 lies past the first buffer, 5 goes back before the current one, and 65535 and 65536 sit
  // on either side of the first buffer's end, so both the reuse path and the reread path run.
  for (int64_t at : {int64_t{99231}, int64_t{5}, int64_t{65535}, int64_t{65536}, int64_t{0}}) {
    file.Seek(at);
    EXPECT_EQ(file.Position(), at);
    EXPECT_EQ(file.ReadByte(), static_cast<uint8_t>(bytes[at])) << "at " << at;
  }
  file.Seek(100000);
  EXPECT_THROW(file.ReadByte(), EReadError);
}

TEST(BufferedFile, RefusesWhatIsNotAReadableRegularFile) {
  TScratchDir dir;
  const std::string fifo = dir.Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO with no writer would block a plain open for ever.
  for (const std::string& path : {dir.Path("missing.bin"), dir.Dir(), fifo}) {
    SCOPED_TRACE(path);
    try {
      TBufferedFile file(path);
      ADD_FAILURE() << "opened";
    } catch (const EInOutError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tessera
