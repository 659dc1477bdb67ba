#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <typeindex>

#include "model/PrinterBarCode.h"
#include "model/PrinterBox.h"
#include "model/PrinterDateTime.h"
#include "model/PrinterImage.h"
#include "model/PrinterLine.h"
#include "model/PrinterText.h"
#include "model/Template.h"
#include "platform/Errors.h"

namespace tessera {
namespace {

std::vector<std::filesystem::path> Examples() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TESSERA_SOURCE_DIR) + "/data/examples")) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  return files;
}

TEST(TemplateRoundTrip, ExamplesAreWrittenBackByteForByte) {
  const auto files = Examples();
  ASSERT_GE(files.size(), 2u);
  for (const auto& file : files) {
    const std::string bytes = TMemoryStream::LoadFromFile(file.string()).Bytes();
    TTemplate label;
    label.LoadFromText(bytes);
    EXPECT_EQ(label.Text(), bytes) << file;

    // Each example shows every element kind, a variable, a counter and Cyrillic text.
    std::set<std::type_index> kinds;
    for (int i = 0; i < label.Elements.Count(); ++i) kinds.insert(typeid(label.Elements.Items(i)));
    EXPECT_EQ(kinds.size(), 6u) << file;
    EXPECT_GE(label.Settings.Variables.Count(), 1) << file;
    EXPECT_GE(label.Settings.Counters.Count(), 1) << file;
    EXPECT_NE(bytes.find('\xE0'), std::string::npos) << file;  // a Windows-1251 letter
    EXPECT_EQ(bytes.find("\r\n\r\n"), std::string::npos) << file;
  }
}

// Lines as other tools and older files write them, and what this program writes back.
TEST(TemplateRoundTrip, OlderSpellingsAreWrittenInTheCanonicalForm) {
  const std::string legacy =
      "\n"
      "  FI\"OLD\"\n"
      "V1,5,R,\"a,b\"\r"
      "C2,4,L0,5,\"up\"\n"
      "C3,4,L0,-5,\"down\"\r\n\r\n"
      "Zb\r\n"
      "Q0,B24+0\r\n"
      "A8,8,0,1,1,1,r,\"x\"\r\n"
      "B8,40,0,e80,1,2,20,Y,\"1234567\"\r\n"
      "B8,80,0,ean,1,2,20,b,\"1\"\r\n"
      "LW0,0,5,5\r\n"
      "x0,0,1,1,1\r\n"
      "GG1,2,\"L\"\r\n"
      "FE\r\n"
      "X1,1,1,9,9\r\n";
  const std::string canonical =
      "FS\"OLD\"\r\n"
      "V01,05,R ,\"a,b\"\r\n"
      "C02,04,L0,+5,\"up\"\r\n"
      "C03,04,L0,-5,\"down\"\r\n"
      "D9\r\nI1\r\nZB\r\nQ400,24\r\nR0,0\r\n"
      "A8,8,0,1,1,1,R,\"x\"\r\n"
      "B8,40,0,E80,1,2,20,N,\"1234567\"\r\n"
      "B8,80,0,ean,1,2,20,B,\"1\"\r\n"  // an unknown code is kept as read
      "LE0,0,5,5\r\n"
      "GG1,2,\"L\"\r\n"
      "X1,1,1,9,9\r\n"
      "FE\r\n";
  TTemplate label;
  label.LoadFromText(legacy);
  EXPECT_EQ(label.Text(), canonical);
  TTemplate again;
  again.LoadFromText(canonical);
  EXPECT_EQ(again.Text(), canonical);
}

TEST(TemplateRoundTrip, BadNumberStopsWhereItIs) {
  // In the header: the element lines are not read at all.
  TTemplate label;
  EXPECT_THROW(label.LoadFromText("FS\"A\"\r\nD9\r\nQx,40\r\nLO1,1,1,1\r\nFE\r\n"), EConvertError);
  EXPECT_EQ(label.Settings.Name, "A");
  EXPECT_EQ(label.Elements.Count(), 0);

  // In an element: the header is complete, the elements up to the failing one are kept.
  label.Clear();
  EXPECT_THROW(
      label.LoadFromText("FS\"B\"\r\nR8,8\r\nLO1,1,1,1\r\nX1,1,1,1,\r\nLO2,2,2,2\r\nFE\r\n"),
      EConvertError);
  EXPECT_EQ(label.Text(),
            "FS\"B\"\r\nD9\r\nI1\r\nZT\r\nQ400,40\r\nR8,8\r\nLO1,1,1,1\r\nX1,1,1,1,0\r\nFE\r\n");

  label.Clear();
  EXPECT_EQ(label.Text(), "FS\"Untitled\"\r\nD9\r\nI1\r\nZT\r\nQ400,40\r\nR0,0\r\nFE\r\n");
}

}  // namespace
}  // namespace tessera
