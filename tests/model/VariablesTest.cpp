/*
 * Tests for the variable and counter lists of the label header. AddFromLine parses one line,
 * without its letter, into a new item, and EmitLines writes every item in insertion order after a
 * prefix. A counter is a variable with a Step; TCounterList can be used as a TVariableList, yet
 * each list refuses the other's item type.
 */
#include <gtest/gtest.h>

#include "model/Variables.h"
#include "platform/Errors.h"

namespace tessera {
namespace {

// One round trip: the line as read, the canonical line written back, and the fields expected in
// between.
struct ItemCase {
  std::string line;  // with its letter
  std::string written;
  int32_t number, length;
  char align, pad;
  std::string name;
  int32_t step;  // counters only
};

// Reads through the list as the header reader does, then writes back.
template <class List>
void CheckRoundTrips(const std::vector<ItemCase>& cases) {
  for (const auto& c : cases) {
    List list;
    // substr(1) drops the V or C, as the header reader passes the line.
    list.AddFromLine(c.line.substr(1));
    ASSERT_EQ(list.Count(), 1) << c.line;
    const TVariable& item = list.Items(0);
    EXPECT_EQ(item.Number, c.number) << c.line;
    EXPECT_EQ(item.Length, c.length) << c.line;
    EXPECT_EQ(item.Align, c.align) << c.line;
    EXPECT_EQ(item.PadChar, c.pad) << c.line;
    EXPECT_EQ(item.Name, c.name) << c.line;
    // Only counters have a Step, so it is checked only when the item is a TCounter.
    if (auto* counter = dynamic_cast<const TCounter*>(&item)) {
      EXPECT_EQ(counter->Step, c.step) << c.line;
    }
    EXPECT_EQ(list.EmitLines(""), c.written + "\r\n") << c.line;
  }
}

TEST(Variables, ParseAndWriteBack) {
  // Number and length are written with at least two digits (7 → 07, −3 → −03, 123 unchanged). An
  // empty align field becomes N. The pad is taken only from a field of exactly two characters and
  // is otherwise a space. The name drops its first and last character whether or not they are
  // quotes, so noquotes → oquote.
  CheckRoundTrips<TVariableList>({
      {"V03,12,R ,\"Batch\"", "V03,12,R ,\"Batch\"", 3, 12, 'R', ' ', "Batch", 0},
      {"V03,12,R,\"Batch\"", "V03,12,R ,\"Batch\"", 3, 12, 'R', ' ', "Batch", 0},
      {"V7,5,L*,\"a,b\"", "V07,05,L*,\"a,b\"", 7, 5, 'L', '*', "a,b", 0},
      {"V123,30,C,\"x\"", "V123,30,C ,\"x\"", 123, 30, 'C', ' ', "x", 0},
      {"V00,08,,\"Q\"", "V00,08,N ,\"Q\"", 0, 8, 'N', ' ', "Q", 0},   // empty: both kept
      {"V1,2,RXY,\"n\"", "V01,02,R ,\"n\"", 1, 2, 'R', ' ', "n", 0},  // pad only from two
      {"V1,2,R,noquotes", "V01,02,R ,\"oquote\"", 1, 2, 'R', ' ', "oquote", 0},
      {"V1,2,R,\"", "V01,02,R ,\"\"", 1, 2, 'R', ' ', "", 0},
      {"V-3,8,N ,\"neg\"", "V-03,08,N ,\"neg\"", -3, 8, 'N', ' ', "neg", 0},
      {"V00,10,N ,\"\xCF\xE0\xF0\xF2\xE8\xFF\"", "V00,10,N ,\"\xCF\xE0\xF0\xF2\xE8\xFF\"", 0, 10,
       'N', ' ', "\xCF\xE0\xF0\xF2\xE8\xFF", 0},
  });
}

TEST(Counters, ParseAndWriteBack) {
  // Counters pad with 0 where variables pad with a space, and the step is always written with a
  // sign: 2 → +2, 0 → +0.
  CheckRoundTrips<TCounterList>({
      {"C01,05,L0,-2,\"Down\"", "C01,05,L0,-2,\"Down\"", 1, 5, 'L', '0', "Down", -2},
      {"C01,05,L0,2,\"Up\"", "C01,05,L0,+2,\"Up\"", 1, 5, 'L', '0', "Up", 2},
      {"C00,08,N0,+12,\"Big\"", "C00,08,N0,+12,\"Big\"", 0, 8, 'N', '0', "Big", 12},
      {"C00,08,N,0,\"Zero\"", "C00,08,N0,+0,\"Zero\"", 0, 8, 'N', '0', "Zero", 0},
      {"C00,08,R ,1,\"a,b\"", "C00,08,R ,+1,\"a,b\"", 0, 8, 'R', ' ', "a,b", 1},
      {"C00,08,N0,-2147483648,\"Min\"", "C00,08,N0,-2147483648,\"Min\"", 0, 8, 'N', '0', "Min",
       INT32_MIN},
  });
}

TEST(Variables, Defaults) {
  // EmitLine puts its prefix in front of the item's line.
  EXPECT_EQ(TVariable().EmitLine("P"), "PV00,08,N ,\"Variable\"\r\n");
  EXPECT_EQ(TCounter().EmitLine(""), "C00,08,N0,+1,\"Counter\"\r\n");
}

TEST(Variables, BadNumberDiscardsTheItem) {
  struct Case {
    bool counter;
    std::string line, bad;
  };
  // A failed number throws EConvertError quoting the field text and adds nothing, so only the
  // earlier "kept" item remains. A missing field reports '' and "8 " is not trimmed.
  const Case cases[] = {
      {false, "x,08,N ,\"a\"", "x"},
      {false, "00,,N ,\"a\"", ""},
      {false, "", ""},
      {true, "00,08,N0,up,\"a\"", "up"},
      {true, "00,08,N0", ""},
      {true, "00,8 ,N0,+1,\"a\"", "8 "},
  };
  for (const auto& c : cases) {
    TVariableList variables;
    TCounterList counters;
    TVariableList& list = c.counter ? counters : variables;
    list.AddFromLine(c.counter ? "01,02,N0,+1,\"kept\"" : "01,02,N ,\"kept\"");
    try {
      list.AddFromLine(c.line);
      ADD_FAILURE() << c.line << " was accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "'" + c.bad + "' is not a valid integer value") << c.line;
    }
    ASSERT_EQ(list.Count(), 1) << c.line;
    EXPECT_EQ(list.Items(0).Name, "kept");
  }
}

TEST(VariableLists, OwnIndexAndWriteInOrder) {
  TCounterList counters;
  // An empty list returns its prefix unchanged.
  EXPECT_EQ(counters.EmitLines("FS\"x\"\r\n"), "FS\"x\"\r\n");
  counters.AddFromLine("00,04,N0,+1,\"a\"");
  counters.AddFromLine("01,04,N0,-1,\"b\"");
  counters.Add(std::make_unique<TCounter>());
  EXPECT_EQ(counters.EmitLines(">"),
            ">C00,04,N0,+1,\"a\"\r\nC01,04,N0,-1,\"b\"\r\nC00,08,N0,+1,\"Counter\"\r\n");
  EXPECT_EQ(counters.Items(1).Step, -1);

  for (int bad : {-1, 3}) {
    try {
      counters.Items(bad);
      ADD_FAILURE() << bad;
    } catch (const EListError& e) {
      // The message carries the offending index.
      EXPECT_EQ(e.what(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
  EXPECT_THROW(counters.Delete(3), EListError);
  // Deleting shifts later items down, so "b" becomes item 0.
  counters.Delete(0);
  ASSERT_EQ(counters.Count(), 2);
  EXPECT_EQ(counters.Items(0).Name, "b");

  // A counter list holds counters only, a variable list variables only.
  EXPECT_THROW(counters.Add(std::make_unique<TVariable>()), ETessera);
  TVariableList variables;
  EXPECT_THROW(variables.Add(std::make_unique<TCounter>()), ETessera);
  EXPECT_EQ(counters.Count(), 2);
  EXPECT_EQ(variables.Count(), 0);
  counters.Clear();
  EXPECT_EQ(counters.Count(), 0);
}

}  // namespace
}  // namespace tessera
