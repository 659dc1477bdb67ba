/*
 * Decodes PCX pictures from a file or from memory into a TUniDIB. DecodePCX checks the first byte,
 * parses and bounds the 128-byte header and refuses files too short for the data they declare. It
 * then picks a palette by version and depth, and Decode expands the run-length data row by row
 * while PlaceRow lays each row's planes into the image. Running out of bytes surfaces as
 * EReadError and becomes pcxReadError; any other exception becomes pcxError.
 */
#include "image/Pcx.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/BufferedFile.h"
#include "platform/Errors.h"

namespace tessera {

namespace {

constexpr int kHeaderSize = 128;
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kPaletteMarker = 12;
constexpr int kTrailingPaletteSize = 1 + 256 * 3;

// The 16 colours pictures of versions 0 and 3 are shown with, as red, green, blue.
constexpr uint8_t kDefault16[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

struct THeader {
  uint8_t version = 0;
  uint8_t bits_per_plane = 0;
  int32_t width = 0;
  int32_t height = 0;
  int planes = 0;
  int32_t bytes_per_line = 0;
  const uint8_t* palette = nullptr;  // 16 entries of red, green, blue
  int bits_per_pixel() const { return planes * bits_per_plane; }
};

// Fills `header` from the 128 raw bytes; false when the header cannot describe a picture
// we can hold safely.
bool ParseHeader(const uint8_t* raw, THeader& header) {
  // Little-endian 16-bit field: bytes 0x63 0x00 at offset 8 give xmax 99.
  auto word = [raw](int at) { return static_cast<int32_t>(raw[at] | raw[at + 1] << 8); };
  header.version = raw[1];
  header.bits_per_plane = raw[3];
  const int32_t xmin = word(4), ymin = word(6), xmax = word(8), ymax = word(10);
  header.palette = raw + 16;
  header.planes = raw[65];
  header.bytes_per_line = word(66);
  if (xmax < xmin || ymax < ymin) return false;
  // Both ends are inclusive: xmin 0 and xmax 99 make a width of 100.
  header.width = xmax - xmin + 1;
  header.height = ymax - ymin + 1;
  if (header.width > kPcxMaxSide || header.height > kPcxMaxSide ||
      int64_t{header.width} * header.height > kPcxMaxDots) {
    return false;
  }
  if (header.planes < 1 || header.planes > kPcxMaxPlanes) return false;
  if (header.bits_per_plane < 1 || header.bits_per_plane > kPcxMaxBitsPerPlane) return false;
  // Bytes one plane needs for a row, rounded up: width 100 at 1 bit gives 13, so bytes_per_line
  // may be 1 through 45.
  const int32_t needed = (header.width * header.bits_per_plane + 7) / 8;
  return header.bytes_per_line >= 1 && header.bytes_per_line <= needed + kPcxMaxLineSlack;
}

// Most bytes the run-length code can produce from `remaining` file bytes: 63 per pair.
int64_t MostDecodable(int64_t remaining) {
  // Each two-byte pair yields at most one 63-byte run, and a lone odd byte one literal: 5
  // remaining bytes allow at most 2*63+1 = 127.
  return remaining < 0 ? 0 : remaining / 2 * 63 + remaining % 2;
}

void SetHeaderPalette(TUniDIB& image, const THeader& header) {
  TLogPalette palette{};
  // The header holds 16 entries; deeper pictures take no more from it.
  const int count = std::min(1 << header.bits_per_pixel(), 16);
  for (int i = 0; i < count; ++i) {
    const uint8_t* rgb = header.palette + 3 * i;
    palette.Entries[i] = {rgb[0], rgb[1], rgb[2], 0};
  }
  image.SetPalette(palette);
}

void SetDefaultPalette(TUniDIB& image) {
  TLogPalette palette{};
  // Entry 0 stays black from the zeroed palette; a one-bit picture gets black and white, deeper
  // ones the 16 fixed colours.
  if (image.BitCount() == 1) {
    palette.Entries[1] = {0xFF, 0xFF, 0xFF, 0};
  } else {
    for (int i = 0; i < 16; ++i) {
      palette.Entries[i] = {kDefault16[i][0], kDefault16[i][1], kDefault16[i][2], 0};
    }
  }
  image.SetPalette(palette);
}

// Puts the decoded planes of one picture row into its memory row, never past Stride.
void PlaceRow(TUniDIB& image, int32_t mem_row, const THeader& header,
              const std::vector<uint8_t>& line) {
  uint8_t* row = image.Row(mem_row);
  const int32_t stride = image.Stride;
  const int32_t bpl = header.bytes_per_line;
  const int planes = header.planes;
  if (planes == 1) {
    std::memcpy(row, line.data(), static_cast<size_t>(std::min(bpl, stride)));
  } else if (header.bits_per_plane == 1) {
    // Bit planes: plane k of the file is bit k of the colour index.
    for (int32_t x = 0; x < header.width && x / 8 < bpl; ++x) {
      uint32_t index = 0;
      for (int k = 0; k < planes; ++k) {
        // With 4 planes at x = 10, bit 5 of byte 1 is taken from each plane and becomes bits 0..3
        // of the index.
        index |= static_cast<uint32_t>((line[k * bpl + x / 8] >> (7 - x % 8)) & 1) << k;
      }
      image.SetPixel(x, mem_row, index);
    }
  } else {
    // Interleaved planes: red, green, blue (and alpha) into blue-green-red(-alpha) order;
    // other layouts go in reverse plane order.
    for (int k = 0; k < planes; ++k) {
      // For three or four 8-bit planes, red goes to slot 2, green to 1, blue to 0 and a fourth
      // plane to 3; source byte j lands at slot + j * planes.
      const int slot =
          header.bits_per_plane == 8 && planes >= 3 ? (k < 3 ? 2 - k : 3) : planes - 1 - k;
      const uint8_t* src = line.data() + static_cast<size_t>(k) * bpl;
      for (int64_t j = 0, at = slot; j < bpl && at < stride; ++j, at += planes) row[at] = src[j];
    }
  }
}

void Decode(TBufferedFile& file, TUniDIB& image, const THeader& header) {
  const int32_t bpl = header.bytes_per_line;
  std::vector<uint8_t> line(static_cast<size_t>(header.planes) * bpl);
  // One run counter for the whole picture: runs carry across planes and rows.
  uint32_t run = 0;
  uint8_t value = 0;
  for (int32_t r = 0; r < header.height; ++r) {
    for (int p = 0; p < header.planes; ++p) {
      uint8_t* dst = line.data() + static_cast<size_t>(p) * bpl;
      int32_t j = 0;
      while (j < bpl) {
        // A code with its top two bits set carries a count in its low six bits and is followed by
        // the value; any other byte is one literal. A count of 0 leaves run at 0 and loops on.
        // Example: 0xC5 0x20 gives five bytes of 0x20.
        while (run == 0) {
          const uint8_t code = file.ReadByte();
          if ((code & 0xC0) == 0xC0) {
            run = code & 0x3F;
            value = file.ReadByte();
          } else {
            run = 1;
            value = code;
          }
        }
        // A run longer than what is left of this plane's line is split, and its remainder fills
        // the start of the next plane or row.
        const int32_t n = static_cast<int32_t>(std::min<uint32_t>(run, bpl - j));
        std::memset(dst + j, value, static_cast<size_t>(n));
        j += n;
        run -= static_cast<uint32_t>(n);
      }
    }
    // Row r of the file goes to memory row height - 1 - r because the image is stored bottom-up.
    PlaceRow(image, header.height - 1 - r, header, line);
  }
}

void ReadTrailingPalette(TBufferedFile& file, TUniDIB& image) {
  // The last 769 bytes must be the marker 12 and then 256 red, green, blue triples; with any other
  // marker the image is left as it is.
  file.Seek(file.Size() - kTrailingPaletteSize);
  if (file.ReadByte() != kPaletteMarker) return;
  TLogPalette palette{};
  for (auto& entry : palette.Entries) {
    entry.Red = file.ReadByte();
    entry.Green = file.ReadByte();
    entry.Blue = file.ReadByte();
  }
  image.SetPalette(palette);
}

}  // namespace

namespace {

int DecodePCX(std::unique_ptr<TBufferedFile> file, std::unique_ptr<TUniDIB>& image) {
  try {
    file->Fill(kHeaderSize);
    // The first byte is checked in the buffer without being consumed, so it is still read into raw
    // below.
    if (file->Available() < kHeaderSize || file->Buffer[file->Index] != kManufacturer) {
      return pcxNotPcx;
    }
    uint8_t raw[kHeaderSize];
    for (uint8_t& b : raw) b = file->ReadByte();
    THeader header;
    if (!ParseHeader(raw, header)) return pcxError;
    // A file too short for the picture it declares would run out mid-way anyway; saying so
    // now spares allocating memory for a picture that cannot be there.
    const int64_t wanted = int64_t{header.height} * header.planes * header.bytes_per_line;
    // Example: 100 rows of one plane at 14 bytes want 1400 bytes; a file with 20 bytes after the
    // header can yield at most 630 and is refused.
    if (wanted > MostDecodable(file->Size() - kHeaderSize)) return pcxReadError;

    auto dib = std::make_unique<TUniDIB>(header.width, header.height,
                                         static_cast<uint8_t>(header.bits_per_pixel()), 0);
    const int bpp = header.bits_per_pixel();
    const uint8_t v = header.version;
    // Versions 2, 4 and 5 take up to 16 colours from the header below 8 bits; versions 0 and 3 get
    // the fixed colours; an 8-bit version-5 picture takes the trailing palette after decoding.
    if ((v == 2 || v == 4 || v == 5) && bpp < 8) {
      SetHeaderPalette(*dib, header);
    } else if ((v == 0 || v == 3) && bpp <= 8) {
      SetDefaultPalette(*dib);
    }
    Decode(*file, *dib, header);
    // Decode leaves the position just after the picture data, so at least 769 bytes must remain
    // for a trailing palette.
    if (v == 5 && bpp == 8 && file->Size() - file->Position() >= kTrailingPaletteSize) {
      ReadTrailingPalette(*file, *dib);
    }
    image = std::move(dib);
    return pcxOk;
  } catch (const EReadError&) {
    return pcxReadError;
  } catch (...) {
    return pcxError;
  }
}

}  // namespace

int LoadPCX(const std::string& file_name, std::unique_ptr<TUniDIB>& image) {
  // Cleared first so that every failing return leaves the image empty.
  image.reset();
  std::unique_ptr<TBufferedFile> file;
  try {
    file = std::make_unique<TBufferedFile>(file_name);
  } catch (const std::exception&) {
    return pcxCannotOpen;
  }
  return DecodePCX(std::move(file), image);
}

int LoadPCXBytes(const std::string& bytes, std::unique_ptr<TUniDIB>& image) {
  image.reset();
  std::unique_ptr<TBufferedFile> file;
  try {
    file = std::make_unique<TBufferedFile>(bytes, "(received picture)");
  } catch (const std::exception&) {
    return pcxCannotOpen;
  }
  return DecodePCX(std::move(file), image);
}

std::unique_ptr<TBitmap> LoadPCXBitmap(const std::string& file_name, int* result) {
  std::unique_ptr<TUniDIB> image;
  const int code = LoadPCX(file_name, image);
  if (result != nullptr) *result = code;
  if (code != pcxOk) return nullptr;
  // Only two-colour pictures pass; the palette is then replaced so index 0 draws black and index 1
  // white, whatever the file said.
  if (image->Colors != 2) throw ETessera(kPcxNotTwoColor);
  TLogPalette palette{};
  palette.Entries[1] = {0xFF, 0xFF, 0xFF, 0};
  image->SetPalette(palette);
  auto bitmap = std::make_unique<TBitmap>(image->Width(), image->AbsHeight());
  image->Draw(*bitmap);
  return bitmap;
}

const char* PcxResultText(int code) {
  switch (code) {
    case pcxOk:
      return "picture read";
    case pcxCannotOpen:
      return "the file cannot be opened";
    case pcxReadError:
      return "the file ends too early";
    case pcxNotPcx:
      return "not a PCX file";
    default:
      return "damaged or unsupported PCX picture";
  }
}

}  // namespace tessera
