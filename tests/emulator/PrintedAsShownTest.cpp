// One truth: every row of the table is printed by the virtual printer (its interpreter, as
// the program feeds it), drawn by the designer's exact view and, where the values come from
// a data file, by the proofs of `render-page --data`; all three agree dot for dot.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/TemplateText.h"
#include "editor/PageEditor.h"
#include "emulator/EmulatorSupport.h"
#include "emulator/PrinterInterpreter.h"
#include "model/Template.h"
#include "platform/PngFile.h"
#include "print/ExactView.h"
#include "print/LabelRenderer.h"
#include "print/PrinterStore.h"
#include "render/BitmapOps.h"
#include "support/Golden.h"
#include "support/Shell.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

// What "P" prints, drawn as the virtual printer draws it.
class TRenderingOutput : public TLabelOutput {
 public:
  // The renderer is built on the same store the interpreter writes to, so a graphic stored by name
  // (here "DOT") is the one the printed label draws.
  explicit TRenderingOutput(const TPrinterStore& store) : renderer_(store) {}
  void Print(const std::vector<std::string>& lines, const TLabelFields& fields,
             int32_t copies) override {
    // Each copy gets its own Render call and its own bitmap, so "P1" leaves exactly one entry in
    // labels, which Printed checks.
    for (int32_t i = 0; i < copies; ++i) labels.push_back(renderer_.Render(lines, fields));
  }
  std::vector<TBitmap> labels;

 private:
  TLabelRenderer renderer_;
};

// One case of the table: the printer command lines that make up the template's body, and whether
// the printed bitmap is also compared with a stored image.
struct TRow {
  std::string name;
  std::vector<std::string> lines;  // between FS"TABLE" and FE
  bool golden = false;             // kept as tests/data/golden/print-<name>.png
};

// A 16 x 12 two-colour picture stored in the printer as "DOT" and beside the template.
TBitmap DotPicture() {
  // Starts all white and blackens the dots where x + y is a multiple of 3, plus the whole top row;
  // for example (1,2) is black because 3 % 3 == 0, while (1,1) stays white.
  TBitmap picture(16, 12, clWhite);
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      if ((x + y) % 3 == 0 || y == 0) picture.SetPixel(x, y, clBlack);
    }
  }
  return picture;
}

// Builds three rows for each rotation 0 to 3, then one row each for reversed areas, lines, paper
// direction, reference point, variables and counters, graphics, and date and time; the Q header
// comes first in every row except the variables row, where it follows the V and C declarations.
std::vector<TRow> Rows() {
  const std::string header = "Q300,24";
  std::vector<TRow> rows;
  for (int r = 0; r < 4; ++r) {
    const std::string rot = std::to_string(r);
    rows.push_back({"text-rotation-",
                    {header, "A120,120," + rot + ",2,1,2,N,\"Text 12\"",
                     "A120,120," + rot + ",1,2,1,N,\"ab\""}});
    rows.push_back({"barcodes-rotation-",
                    {header, "B150,170," + rot + ",E30,1,2,40,B,\"460123456789\"",
                     "B300,200," + rot + ",E80,1,2,30,N,\"9638507\""}});
    rows.push_back(
        {"upc-code39-rotation-",
         {header, "B120,120," + rot + ",UA,1,2,40,B,\"03600029145\"",
          "B240,160," + rot + ",3,1,3,30,B,\"AB-12\"", "B200,200," + rot + ",3C,1,2,20,N,\"X9\""}});
    // Only the three rows pushed in this pass are renamed: "text-rotation-" becomes
    // "text-rotation-1" when r is 1. Only rotation 1 is marked golden, so three of the twelve
    // rotated rows are compared with stored images.
    for (size_t i = rows.size() - 3; i < rows.size(); ++i) {
      rows[i].name += rot;
      rows[i].golden = r == 1;
    }
  }
  // From here on, a row that passes true as its third initialiser is golden; a row that omits it
  // keeps the default false.
  rows.push_back(
      {"reversed-text",
       {header, "X8,8,3,200,100", "A24,40,0,2,1,1,R,\"Fragile\"", "A24,70,1,1,1,1,R,\"Up\""},
       true});
  rows.push_back({"lines-boxes-xor",
                  {header, "LO8,8,300,4", "LO8,20,4,180", "X40,40,5,300,200", "LE20,100,320,16",
                   "LE100,20,8,200"}});
  rows.push_back({"direction-zb",
                  {header, "ZB", "A16,16,0,3,1,1,N,\"Turned\"",
                   "B16,60,0,E30,2,4,50,B,\"400638133393\"", "LO8,200,200,4"},
                  true});
  rows.push_back({"reference-point",
                  {header, "R40,24", "A0,0,0,2,1,1,N,\"Origin\"", "X0,30,2,200,120",
                   "B8,40,0,3,1,2,40,N,\"REF\""}});
  rows.push_back(
      {"variables-counters",
       {"V00,12,N ,\"NAME\"", "V01,06,R*,\"CITY\"", "V02,12,N ,\"CODE\"", "C00,08,R0,+1,\"SERIAL\"",
        "C01,04,L ,+5,\"LOT\"", header, "A16,16,0,2,1,1,N,\"To: \"V00\"\"",
        "A16,40,0,1,1,1,N,V01\" lot \"C01", "B16,60,0,3C,2,5,60,B,\"\"C00\"\"",
        "B16,150,0,E30,1,2,40,B,V02", "A200,200,0,1,1,1,R,C00"},
       true});
  rows.push_back(
      {"graphics", {header, "GG16,16,\"DOT\"", "GG200,100,\"DOT\"", "A40,16,0,1,1,1,N,\"logo\""}});
  rows.push_back({"date-time",
                  {header, "TDDD.MN.Y4", "A16,16,0,2,1,1,N,\"Date \"TD", "TTH:M:S",
                   "A16,60,0,1,1,1,R,\"at \"TT"}});
  return rows;
}

// Wraps the lines in FS"TABLE" ... FE, ending each line with CR LF. The same text is read into
// both editors and written to table.txt for the proofs.
std::string TemplateText(const TRow& row) {
  std::string text = "FS\"TABLE\"\r\n";
  for (const std::string& line : row.lines) text += line + "\r\n";
  return text + "FE\r\n";
}

// rfind with position 0 tests for a prefix, so this is true when any line starts with "TD" or
// "TT", the rows whose printed text depends on the clock.
bool UsesDateOrTime(const TRow& row) {
  for (const std::string& line : row.lines) {
    if (line.rfind("TD", 0) == 0 || line.rfind("TT", 0) == 0) return true;
  }
  return false;
}

class PrintedAsShown : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp writes DOT.PCX into the test folder so the exact view can find the picture by name
    // once the test changes into that folder. The current directory is recorded so TearDown can
    // restore it.
    dir_ = testing::TestFolderPath("tessera-one-truth");
    fs::create_directories(dir_);
    pcx_ = testing::MakePcx(DotPicture());
    std::ofstream(dir_ / "DOT.PCX", std::ios::binary) << pcx_;
    previous_ = fs::current_path();
  }
  void TearDown() override {
    // The old directory is restored before the folder is removed, so the process is not left
    // standing in a deleted directory for later tests.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  // The label the virtual printer prints when the program sends the template's lines and
  // answers its prompts with the exact view's sample values.
  TBitmap Printed(const TTemplate& label, const TLabelFields& samples) {
    // A fresh store holds only the "DOT" graphic, using the same PCX bytes as DOT.PCX beside the
    // template, so the printer and the exact view draw the same picture.
    TPrinterStore store("", 64);
    EXPECT_TRUE(store.Put(TStoreKind::Graphic, "DOT", pcx_));
    // The clock returns the same fixed moment as the editor's ExactViewClock, so date and time
    // rows print the same text on both sides.
    TPrinterClock clock([] { return testing::FixedMoment(); });
    TRenderingOutput output(store);
    TPrinterInterpreter printer(store, clock, output);
    const int32_t code_page = label.Settings.CodePage;
    // The printer is fed this sequence: "N", every printer line of the template, "?" to start the
    // prompts, one answer per V or C declaration in template order, then "P1". All answers are
    // gathered so any error shows up below.
    std::string answers = printer.Feed("N\r\n");
    for (const TLabelLine& line : PrinterLinesOf(label))
      answers += printer.Feed(line.Text + "\r\n");
    answers += printer.Feed("?\r\n");
    for (const TLabelLine& line : PrinterLinesOf(label)) {
      // Only declaration lines are answered, meaning lines with no element that start with V or C.
      // The two digits after the letter give the number ("V01,06,..." gives 1). Counters get "1";
      // variables get their sample value converted to the template's code page.
      if (line.Element >= 0 || (line.Text[0] != 'V' && line.Text[0] != 'C')) continue;
      const int32_t number = std::stoi(line.Text.substr(1, 2));
      const std::string value =
          line.Text[0] == 'C' ? "1" : ToPrinterCodePage(samples.variables.at(number), code_page);
      answers += printer.Feed(value + "\r\n");
    }
    answers += printer.Feed("P1\r\n");
    // Any "ERROR" anywhere in the interpreter's answers fails the row, and the whole answer text
    // is shown.
    EXPECT_EQ(answers.find("ERROR"), std::string::npos) << answers;
    EXPECT_EQ(output.labels.size(), 1u);
    // When nothing came out, a 1 by 1 bitmap is returned so the caller can go on; the count check
    // above has already failed in that case.
    return output.labels.empty() ? TBitmap(1, 1) : output.labels.front();
  }

  fs::path dir_, previous_;
  std::string pcx_;
};

// Dots where the page differs from the empty page with the printed label laid on it.
int64_t DifferingDots(const TBitmap& page, const TBitmap& empty_page, const TBitmap& printed) {
  // Counts every dot where the page's colour differs from the empty page with the printed label
  // laid over it, where black on either counts as black. A dot black only in printed but white on
  // page counts 1. The other two bitmaps are read at the page's coordinates.
  int64_t differing = 0;
  for (int32_t y = 0; y < page.Height(); ++y) {
    for (int32_t x = 0; x < page.Width(); ++x) {
      const bool expected = empty_page.IsBlack(x, y) || printed.IsBlack(x, y);
      differing += page.IsBlack(x, y) != expected ? 1 : 0;
    }
  }
  return differing;
}

TEST_F(PrintedAsShown, VirtualPrinterExactViewAndProofsAgreeDotForDot) {
  const std::string cli = std::string(TESSERA_BINARY_DIR) + "/bin/tessera-cli";
  fs::current_path(dir_);  // the exact view previews graphics from NAME.PCX here
  for (const TRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    const std::string text = TemplateText(row);
    // Both editors read the same text, but empty has its elements cleared. Its picture is the bare
    // page, which DifferingDots uses as the background.
    TPageEditor editor, empty;
    ReadTemplateInto(editor.Template, text);
    ReadTemplateInto(empty.Template, text);
    empty.Template.Elements.Clear();
    editor.ExactView = true;
    editor.ExactViewClock = [] { return testing::FixedMoment(); };
    editor.Paint();
    empty.Paint();
    // A non-empty ExactViewProblem means the exact view could not draw the template, and this row
    // stops here.
    ASSERT_EQ(editor.ExactViewProblem, "");
    // These sample values serve both as the printer's answers to its prompts and as the single
    // data row for the proofs.
    const TLabelFields samples = SampleFields(editor.Template, testing::FixedCalendarTime());

    const TBitmap printed = Printed(editor.Template, samples);
    // The printed height must equal the template's YSize, taken from its Q line.
    ASSERT_EQ(printed.Height(), editor.Template.Settings.YSize);
    // The page keeps the designer's orientation; "ZB" turns the paper.
    const TBitmap unturned = editor.Template.Settings.Direction ? RotatedCopy(printed, 2) : printed;
    EXPECT_EQ(DifferingDots(editor.Picture(), empty.Picture(), unturned), 0);
    int64_t black = 0;
    for (int32_t y = 0; y < printed.Height(); ++y) {
      for (int32_t x = 0; x < printed.Width(); ++x) black += printed.IsBlack(x, y) ? 1 : 0;
    }
    // The label must have more than 100 black dots, so a blank label that trivially matches a
    // blank view still fails.
    EXPECT_GT(black, 100) << "the label prints something";

    if (row.golden) {
      // The PNG is written to the test folder and handed to ExpectGolden together with a loader,
      // which compares it with tests/data/golden/print-<name>.png.
      const fs::path png = dir_ / (row.name + ".png");
      SavePng(printed, png.string());
      testing::ExpectGolden(png.string(), "print-" + row.name + ".png",
                            [](const std::string& path) { return LoadPng(path); });
    }

    // The proofs of a data file with the same values (dates and times are the computer's
    // there, so rows that print them are left to the two above).
    if (UsesDateOrTime(row)) continue;
    const fs::path template_file = dir_ / "table.txt", data = dir_ / "rows.csv";
    std::ofstream(template_file, std::ios::binary) << text;
    std::string names, values;
    // Builds a CSV header of variable names and one row of their sample values, both in the
    // template's variable order.
    for (int i = 0; i < editor.Template.Settings.Variables.Count(); ++i) {
      const TVariable& v = editor.Template.Settings.Variables.Items(i);
      names += (i ? "," : "") + v.Name;
      values += (i ? "," : "") + samples.variables.at(v.Number);
    }
    // A template without variables still gets a one-column file ("unused" with the value "x"), so
    // the data file always has a header and a row.
    std::ofstream(data, std::ios::binary) << (names.empty() ? "unused" : names) << "\n"
                                          << (values.empty() ? "x" : values) << "\n";
    const fs::path proofs = dir_ / "proofs";
    // Old proofs are cleared so that row-0001.png below can only come from this run.
    fs::remove_all(proofs);
    // Stderr is merged into the captured output so the tool's message is shown if it fails.
    const testing::TRun run = testing::Shell(testing::Quote(cli) + " render-page " +
                                             testing::Quote(template_file.string()) + " --data " +
                                             testing::Quote(data.string()) + " -o " +
                                             testing::Quote(proofs.string()) + " 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    // The first proof must equal the virtual printer's bitmap dot for dot.
    EXPECT_EQ(LoadPng((proofs / "row-0001.png").string()), printed);
  }
}

}  // namespace
}  // namespace tessera
