/*
 * Checks two readers of JSON text. One parses a whole text and returns the document, or nullopt
 * and a message with line and column; the other goes line by line, returns the whole records and
 * lists the lines it had to skip. Both report bad input through their results instead of letting a
 * parser exception out, and the tests compare those messages from their first character.
 */
#include "engine/core/json_read.h"

#include <gtest/gtest.h>

namespace engine {

TEST(ReadJsonTest, EveryParserErrorComesBackWithItsPlace) {
  struct Case {
    const char* name;
    std::string text;
    const char* place;    // where the message says the problem is
    const char* problem;  // part of the message after the place
  };
  // Columns count from 1 and give the start of the offending token: in the first text the number
  // begins at character 11, after the key, the colon and a space.
  const Case cases[] = {
      {"number too large for a double", R"({"level": 1e400})", "line 1, column 11", "number overflow parsing '1e400'"},
      {"negative overflow on a later line", "{\n  \"a\": [1,\n    -2e999]\n}", "line 3, column 5", "'-2e999'"},
      {"syntax error", "{\"a\": 1,\n \"b\" 2}", "line 2, column 6", "expected ':'"},
      {"end of input", "[1, 2", "line 1, column 6", "unexpected end of input"},
      {"empty text", "", "line 1, column 1", "unexpected end of input"},
      {"trailing bytes", "{} x", "line 1, column 4", "expected end of input"},
      {"ill-formed UTF-8", "[\"\xff\"]", "line 1, column 3", "ill-formed UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lead = std::string("not valid JSON: ") + c.place + ": ";
    std::string error;
    EXPECT_FALSE(ReadJson(c.text, &error).has_value());
    // rfind with position 0 can match only at the start, so this is a prefix test. The problem
    // text is then searched for behind the prefix.
    EXPECT_EQ(error.rfind(lead, 0), 0u) << error;
    EXPECT_NE(error.find(c.problem, lead.size()), std::string::npos) << error;
    std::string plainError;
    EXPECT_FALSE(ReadJson<nlohmann::json>(c.text, &plainError).has_value()) << "the unordered kind too";
    EXPECT_EQ(plainError, error);
  }
}

TEST(ReadJsonTest, ReadsDocumentsInTheirOrderAndSkipsAByteOrderMark) {
  std::string error = "untouched";
  const auto doc = ReadJson("\xEF\xBB\xBF{\"b\": 1e308, \"a\": [true, null, \"x\"]}", &error);
  ASSERT_TRUE(doc.has_value());
  // The default document type keeps "b" before "a" as written, and 1e308 still fits a double,
  // unlike the 1e400 above.
  EXPECT_EQ(doc->dump(), R"({"b":1e+308,"a":[true,null,"x"]})");
  EXPECT_EQ(error, "untouched");
  EXPECT_FALSE(ReadJson("{").has_value()) << "no error text asked for";
}

TEST(ReadJsonLinesTest, ATornLineIsSkippedAndNamed) {
  const std::string text = "{\"a\":1}\n{\"b\":\n\n{\"c\":3}\n  \n{\"d\"";
  std::vector<std::string> skipped;
  const auto records = ReadJsonLines(text, "sdk/events.jsonl", &skipped);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["a"], 1);
  EXPECT_EQ(records[1]["c"], 3) << "the record after a torn one is whole";
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0].rfind("sdk/events.jsonl: line 2: skipped, not a whole record (not valid JSON: line 1", 0), 0u)
      << skipped[0];
  EXPECT_EQ(skipped[1].rfind("sdk/events.jsonl: line 6: ", 0), 0u) << skipped[1];
  EXPECT_EQ(ReadJsonLines("", "x").size(), 0u);
}

}  // namespace engine
