/*
 * Checks how terminalText makes raw text fit to print: control bytes and bytes that are not valid
 * UTF-8 come out as \xNN, while printable text passes unchanged.
 */
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

namespace vorn::cli {
namespace {

TEST(TerminalText, EscapesControlCharactersAndBrokenUtf8Only) {
  const struct {
    // A std::string and not a char pointer, so that a case can hold a NUL byte.
    std::string raw, shown;
  } cases[] = {
      {"in/a.dtg", "in/a.dtg"},
      {"국토부파일/결과.LOG", "국토부파일/결과.LOG"},
      {"C:\\data\\a.dtg", "C:\\data\\a.dtg"},                       // backslashes stay
      {"a\x1b[2Jb", "a\\x1b[2Jb"},                                   // ESC
      {std::string("a\0b", 3), "a\\x00b"},
      {"\a\b\t\n\r\x7F", "\\x07\\x08\\x09\\x0a\\x0d\\x7f"},
      {"a\xC2\x9B" "31m", "a\\xc2\\x9b31m"},                         // C1 control (CSI) in UTF-8
      {"\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9"},                      // U+00A0, é: printable
      {"a\x9B" "31m", "a\\x9b31m"},                                  // a lone byte, not UTF-8
      {"\xEA\xB0", "\\xea\\xb0"},                                    // cut sequence
      {"\xC0\xAF\xED\xA0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},         // overlong, surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                      // four bytes
  };
  for (const auto& c : cases) EXPECT_EQ(terminalText(c.raw), c.shown) << c.shown;
}

TEST(TerminalText, LineBreaksKeptWhenAsked) {
  EXPECT_EQ(terminalText("error: a\x1b\nmore\n", LineBreaks::Keep), "error: a\\x1b\nmore\n");
  // Only the line feed is kept: a carriage return, which would let later text overwrite the line,
  // is still escaped.
  EXPECT_EQ(terminalText("a\rb", LineBreaks::Keep), "a\\x0db");
}

}  // namespace
}  // namespace vorn::cli
