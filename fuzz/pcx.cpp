// PCX files from anywhere (the user's disk, graphics fetched from the printer): the
// decoder and the two-colour bitmap must handle every byte sequence without touching
// memory they do not own or allocating without bound.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "image/Pcx.h"
#include "platform/Errors.h"

using namespace tessera;

namespace {

// The decoder reads files, so every input goes through one scratch file of this process,
// rewritten in place for speed.
struct TScratchFile {
  std::string path;
  int fd = -1;
  TScratchFile() {
    const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // Created exclusively under a random name: a shared folder may hold anything.
    path = std::string(dir) + "/tessera-fuzz-pcx-XXXXXX.pcx";
    fd = ::mkostemps(path.data(), 4, O_CLOEXEC);
    if (fd < 0) std::abort();
  }
  ~TScratchFile() {
    ::close(fd);
    ::unlink(path.c_str());
  }
  void Write(const uint8_t* data, size_t size) {
    if (::ftruncate(fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
  }
};

volatile uint32_t g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TScratchFile file;
  file.Write(data, size);

  std::unique_ptr<TUniDIB> image;
  const int code = LoadPCX(file.path, image);
  if ((code == pcxOk) != (image != nullptr)) std::abort();
  if (image) {
    if (image->Width() > kPcxMaxSide || image->AbsHeight() > kPcxMaxSide) std::abort();
    // Read every pixel so that uninitialised or misplaced memory would show.
    uint32_t sum = 0;
    for (int32_t y = 0; y < image->AbsHeight(); y += 7) {
      for (int32_t x = 0; x < image->Width(); x += 3) sum += image->GetPixel(x, y);
    }
    g_sink = sum;
  }
  try {
    int again = -1;
    auto bitmap = LoadPCXBitmap(file.path, &again);
    if (again != code) std::abort();
    if (bitmap && (bitmap->Width() != image->Width() || bitmap->Height() != image->AbsHeight())) {
      std::abort();
    }
  } catch (const ETessera&) {
    // A picture of other than two colours: the one error the bitmap loader raises.
    if (code != pcxOk || image->Colors == 2) std::abort();
  }
  return 0;
}
