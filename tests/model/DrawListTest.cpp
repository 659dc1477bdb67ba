/*
 * Tests TDrawList, which owns a template's ordered printer elements and reads and writes them as
 * printer command lines. Load feeds text through a memory stream positioned at its end, as the
 * header reader leaves it. Written saves into a fresh stream, and every save ends with "FE". The
 * tests cover each element kind's round trip and normalisation, and the lines that are skipped.
 * They also check that commands the printer runs at once are refused, keeping only what came
 * before. Further tests cover the element and preview limits, index errors, appending on load, and
 * saving at the stream's current position.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "model/DrawList.h"
#include "model/ImmediateCommands.h"
#include "model/PrinterBarCode.h"
#include "model/PrinterBox.h"
#include "model/PrinterDateTime.h"
#include "model/PrinterImage.h"
#include "model/PrinterLine.h"
#include "model/PrinterText.h"
#include "platform/Errors.h"

namespace tessera {
namespace {

std::string Written(const TDrawList& list) {
  TMemoryStream stream;
  list.SaveToStream(stream);
  return stream.Bytes();
}

void Load(TDrawList& list, const std::string& text) {
  TMemoryStream stream(text);
  stream.SetPosition(stream.Size());  // as left behind by the header reader
  list.LoadFromStream(stream);
}

TEST(DrawList, EveryElementLineRoundTrips) {
  struct Case {
    std::string line, written;
    // The element class the line must create.
    const std::type_info& kind;
  };
  // The written form may differ: lowercase letters become uppercase, an unknown text mode becomes
  // R and an unknown bar-code mode becomes N, "LW" becomes "LE", and an unquoted image name
  // changes. Non-ASCII text and stray spaces or quotes in fields pass through.
  const Case cases[] = {
      {"A8,16,0,1,1,1,N,\"Text\"", "A8,16,0,1,1,1,N,\"Text\"", typeid(TPrinterText)},
      {"A13,5,3,4,2,3,R,\"a,b\"", "A13,5,3,4,2,3,R,\"a,b\"", typeid(TPrinterText)},
      {"A8,16,0,1,1,1,n,\"x\"", "A8,16,0,1,1,1,N,\"x\"", typeid(TPrinterText)},
      {"A8,16,0,1,1,1,B,\"x\"", "A8,16,0,1,1,1,R,\"x\"", typeid(TPrinterText)},
      {"A8,16,0,1,1,1,N,\"abc \"V00\" \"", "A8,16,0,1,1,1,N,\"abc \"V00\" \"",
       typeid(TPrinterText)},
      {"A8,16,0,1,1,1,N,bare", "A8,16,0,1,1,1,N,bare", typeid(TPrinterText)},
      {"A8,16,0,1,1,1,N,\"\xCF\xF0\xE8\xE2\xE5\xF2\"",
       "A8,16,0,1,1,1,N,\"\xCF\xF0\xE8\xE2\xE5\xF2\"", typeid(TPrinterText)},
      {"B16,24,0,E30,1,2,10,N,\"012345678901\"", "B16,24,0,E30,1,2,10,N,\"012345678901\"",
       typeid(TPrinterBarCode)},
      {"B0,0,1,E80,2,4,40,B,\"1234567\"", "B0,0,1,E80,2,4,40,B,\"1234567\"",
       typeid(TPrinterBarCode)},
      {"B0,0,2,UA,2,4,40,N,\"01234567890\"", "B0,0,2,UA,2,4,40,N,\"01234567890\"",
       typeid(TPrinterBarCode)},
      {"B0,0,3,3,2,5,40,N,\"AB\"", "B0,0,3,3,2,5,40,N,\"AB\"", typeid(TPrinterBarCode)},
      {"B0,0,0,3C,2,5,40,N,\"AB\"", "B0,0,0,3C,2,5,40,N,\"AB\"", typeid(TPrinterBarCode)},
      {"B0,0,0,e30,1,2,10,b,\"1\"", "B0,0,0,E30,1,2,10,B,\"1\"", typeid(TPrinterBarCode)},
      {"B0,0,0,3c,1,2,10,Y,\"1\"", "B0,0,0,3C,1,2,10,N,\"1\"", typeid(TPrinterBarCode)},
      {"B0,0,0,QR,1,2,10,N,\"1\"", "B0,0,0,QR,1,2,10,N,\"1\"", typeid(TPrinterBarCode)},
      {"B0,0,0,E30 ,1,2,10,N,\"1\"", "B0,0,0,E30 ,1,2,10,N,\"1\"", typeid(TPrinterBarCode)},
      {"B0,0,0,3,1,2,10,N,\"A,B\"C", "B0,0,0,3,1,2,10,N,\"A,B\"C", typeid(TPrinterBarCode)},
      {"LO16,32,200,3", "LO16,32,200,3", typeid(TPrinterLine)},
      {"LW0,0,5,5", "LE0,0,5,5", typeid(TPrinterLine)},
      {"X8,8,2,200,120", "X8,8,2,200,120", typeid(TPrinterBox)},
      {"GG16,8,\"LOGO\"", "GG16,8,\"LOGO\"", typeid(TPrinterImage)},
      {"GG16,8,LOGO", "GG16,8,\"OG\"", typeid(TPrinterImage)},
      {"TTH-M-S", "TTH-M-S", typeid(TPrinterDateTime)},
      {"TDDD-ME-Y2", "TDDD-ME-Y2", typeid(TPrinterDateTime)},
      {"TX", "TX", typeid(TPrinterDateTime)},  // every "T" line is a date/time element
  };
  for (const auto& c : cases) {
    // A fresh list per case keeps the counts apart.
    TDrawList list;
    Load(list, c.line + "\r\n");
    ASSERT_EQ(list.Count(), 1) << c.line;
    EXPECT_EQ(typeid(list.Items(0)), c.kind) << c.line;
    EXPECT_EQ(Written(list), c.written + "\r\nFE\r\n") << c.line;
  }
}

TEST(DrawList, SkipsWhatIsNotAnElementLine) {
  TDrawList list;
  Load(list, "");
  Load(list, "\r\n\r\n  \r\n");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Written(list), "FE\r\n");

  // Form, variable, counter and setup commands, blank lines and lines with a lowercase element
  // letter are all skipped. Surrounding whitespace and control characters are dropped from
  // "LO1,2,3,4". A closing FE does not end reading, and an unterminated last line still counts.
  Load(list,
       "FS\"x\"\r\nV00,08,N ,\"v\"\r\nC00,08,N0,+1,\"c\"\r\nD9\r\nI1\r\nZT\r\nQ400,40\r\nR0,0\r\n"
       "\t LO1,2,3,4 \x01\r\n"
       "a8,8,0,1,1,1,N,\"lower\"\r\nlo1,1,1,1\r\nNo\r\nSP\r\n\xC0\xC1\r\n"
       "FE\r\n"
       "X1,2,3,4,5");  // after the closing line and unterminated: still read
  EXPECT_EQ(Written(list), "LO1,2,3,4\r\nX1,2,3,4,5\r\nFE\r\n");
}

// A template passed on as a job must not carry commands the printer runs at once: "TS"
// would move the clock under everyone's dates, "FK" delete another user's form.
TEST(DrawList, PrinterCommandsThatActAtOnceAreRefusedNamingTheCommand) {
  // The message starts with the quoted command as written, case kept. Leading whitespace and a
  // trailing control character do not hide it.
  const struct {
    const char* line;
    const char* command;
  } cases[] = {{"TS01,02,26,10,00,00", "\"TS\""},
               {" \tTS\x01", "\"TS\""},
               {"FK\"OTHER\"", "\"FK\""},
               {"FR\"OTHER\"", "\"FR\""},
               {"GK\"LOGO\"", "\"GK\""},
               {"GM\"LOGO\",12", "\"GM\""},
               {"GI", "\"GI\""},
               {"P1,1", "\"P\""},
               {"N", "\"N\""},
               {"?", "\"?\""},
               {"o", "\"o\""},
               {"O", "\"O\""}};
  for (const auto& c : cases) {
    TDrawList list;
    try {
      // The text comes before the command and the box after, so a count of 1 shows reading stopped
      // at the command.
      Load(list, std::string("A8,8,0,1,1,1,N,\"t\"\r\n") + c.line + "\r\nX1,1,1,1,1\r\n");
      ADD_FAILURE() << c.line << " was read";
    } catch (const ETessera& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.command, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("Remove the line"), std::string::npos) << e.what();
    }
    EXPECT_EQ(list.Count(), 1) << c.line << ": nothing after the command is read";
  }
  // For TS the advice points to the Page Setup time page.
  EXPECT_NE(ImmediateCommandProblem("TS1,1,1,1,1,1").find("Time page of Page Setup"),
            std::string::npos);
}

TEST(DrawList, DateAndTimeFormatLinesAndFormNamesStayReadable) {
  TDrawList list;
  // FS, FI, "No", lowercase "ts" and ">" are skipped; only the two date/time format lines stay.
  Load(list, "FS\"A\"\r\nFI\"A\"\r\nTDDD-ME-Y2\r\nTTH-M-S\r\nNo\r\nts1\r\n>\r\nFE\r\n");
  EXPECT_EQ(Written(list), "TDDD-ME-Y2\r\nTTH-M-S\r\nFE\r\n");
}

// The text element that failed stays in the list with X read and the unread fields at their
// defaults. The box after it is never read.
TEST(DrawList, BadNumberKeepsTheFailingElement) {
  TDrawList list;
  try {
    Load(list, "LO1,2,3,4\r\nA8,x,0,1,1,1,N,\"t\"\r\nX1,1,1,1,1\r\n");
    ADD_FAILURE() << "accepted";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
  }
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(1).X, 8);
  EXPECT_EQ(list.Items(1).Y, 0);
  EXPECT_EQ(Written(list), "LO1,2,3,4\r\nA8,0,0,1,1,1,N,\"Text\"\r\nFE\r\n");
}

TEST(DrawList, TextPreambleComesBackAsDateTimeElements) {
  TDrawList list;
  auto text = std::make_unique<TPrinterText>(8, 8);
  // The preamble is written as separate lines before the text line.
  text->Preamble = "TDDD-ME-Y2\r\nTTH-M-S\r\n";
  text->Data = "\"Date \"TD\" \"";
  list.Add(std::make_unique<TPrinterBox>(0, 0));
  list.Add(std::move(text));
  const std::string first = Written(list);
  EXPECT_EQ(first,
            "X0,0,1,0,0\r\nTDDD-ME-Y2\r\nTTH-M-S\r\nA8,8,0,1,1,1,N,\"Date \"TD\" \"\r\nFE\r\n");

  TDrawList again;
  Load(again, first);
  // Reading back gives the box, two date/time elements and a text with no preamble. Writing again
  // gives the same bytes, so the round trip is stable.
  ASSERT_EQ(again.Count(), 4);
  EXPECT_EQ(typeid(again.Items(1)), typeid(TPrinterDateTime));
  EXPECT_EQ(typeid(again.Items(2)), typeid(TPrinterDateTime));
  EXPECT_EQ(dynamic_cast<TPrinterText&>(again.Items(3)).Preamble, "");
  EXPECT_EQ(Written(again), first);
}

TEST(DrawList, ReadsUpToTheElementLimitAndRefusesMore) {
  std::string text;
  // Each element is followed by FE to show that closing lines do not stop reading or count as
  // elements.
  for (int i = 0; i < TDrawList::kMaxElements; ++i) text += "LO0,0,1,1\r\nFE\r\n";
  TDrawList list;
  Load(list, text);
  EXPECT_EQ(list.Count(), TDrawList::kMaxElements);
  TDrawList over;
  try {
    Load(over, text + "X1,2,3,4,5\r\n");
    FAIL() << "read more elements than a template may hold";
  } catch (const ETessera& e) {
    // The message gives the limit as a number.
    EXPECT_NE(std::string(e.what()).find("more than 100000 elements"), std::string::npos)
        << e.what();
  }
}

TEST(DrawList, RefusesElementsWhosePreviewsTogetherPassTheBudget) {
  // Each text previews at its 4 Mi-dot bound; sixteen of them stay just under 64 Mi dots.
  const std::string huge = "A0,0,0,1,100,100,N,\"WWWWWWWWWW\"\r\n";
  std::string text;
  // Sixteen texts fit the budget; a seventeenth is refused.
  for (int i = 0; i < 16; ++i) text += huge;
  TDrawList list;
  Load(list, text);
  EXPECT_EQ(list.Count(), 16);
  TDrawList over;
  try {
    Load(over, text + huge);
    FAIL() << "previews beyond the budget were kept";
  } catch (const ETessera& e) {
    EXPECT_NE(std::string(e.what()).find("more than 256 MB"), std::string::npos) << e.what();
  }
}

TEST(DrawList, OwnsIndexesAndAppends) {
  TDrawList list;
  Load(list, "LO1,1,1,1\r\nLO2,2,2,2\r\n");
  // Loading adds to the elements already in the list.
  Load(list, "LO3,3,3,3\r\n");  // loading appends
  EXPECT_EQ(list.Count(), 3);
  // Add returns the element now owned by the list.
  EXPECT_EQ(list.Add(std::make_unique<TPrinterBox>(4, 4)).X, 4);

  // After the Add there are 4 elements, so -1 and 4 are both out of range and the message echoes
  // the index.
  for (int bad : {-1, 4}) {
    try {
      list.Items(bad);
      ADD_FAILURE() << bad;
    } catch (const EListError& e) {
      EXPECT_EQ(e.what(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
  EXPECT_THROW(list.Delete(4), EListError);
  // Adding a null element is refused.
  EXPECT_THROW(list.Add(nullptr), ETessera);

  // Deleting index 1 shifts the later elements down.
  list.Delete(1);
  EXPECT_EQ(Written(list), "LO1,1,1,1\r\nLO3,3,3,3\r\nX4,4,1,4,4\r\nFE\r\n");

  // Written at the stream's position, after the header already there.
  TMemoryStream stream(std::string("HEADER\r\n"));
  stream.SetPosition(stream.Size());
  list.SaveToStream(stream);
  EXPECT_EQ(stream.Bytes(), "HEADER\r\nLO1,1,1,1\r\nLO3,3,3,3\r\nX4,4,1,4,4\r\nFE\r\n");

  // An emptied list still writes the closing line.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Written(list), "FE\r\n");
}

}  // namespace
}  // namespace tessera
