#include "cli/json_text.h"

#include <gtest/gtest.h>

namespace vorn::cli {
namespace {

TEST(JsonText, EscapesWhatJsonMustAndKeepsHangul) {
  const struct {
    std::string_view text;
    const char* json;
  } cases[] = {
      {"", R"("")"},
      {"정상", R"("정상")"},
      {R"(Error\이상_10분미만)", R"("Error\\이상_10분미만")"},
      {R"(expected "0A2")", R"("expected \"0A2\"")"},
      {"a\r\nb\tc", R"("a\r\nb\tc")"},
      {std::string_view("\0\x1b\x7f", 3), R"("\u0000\u001b\u007f")"},
      {"\xBC\xAD", R"("\ufffd\ufffd")"},       // CP949 bytes, not UTF-8
      {"\xEC\xA0", R"("\ufffd\ufffd")"},       // a sequence cut short
      {"\xC2\x85", "\"\xC2\x85\""},            // U+0085 is well-formed: JSON takes it as it is
  };
  for (const auto& c : cases) EXPECT_EQ(jsonString(c.text), c.json) << c.json;
}

// Names that jsonString shows alike (each stray byte as \ufffd) differ in
// their "path_bytes"; a well-formed name has none, so it differs from all
// of them too, and every member is JSON text of well-formed UTF-8.
TEST(JsonText, NamesThatAreNotUtf8StayApart) {
  const struct {
    std::string_view name;
    const char* members;
  } cases[] = {
      {"a\xBC.txt", R"("path": "a\ufffd.txt", "path_bytes": "a\\xBC.txt")"},
      {"a\xBD.txt", R"("path": "a\ufffd.txt", "path_bytes": "a\\xBD.txt")"},
      {"a\xEF\xBF\xBD.txt", "\"path\": \"a\xEF\xBF\xBD.txt\""},  // U+FFFD itself, well-formed
      {"a\\xBC\xBC.txt", R"("path": "a\\xBC\ufffd.txt", "path_bytes": "a\\\\xBC\\xBC.txt")"},
      {"a\\\xBC\xBC.txt", R"("path": "a\\\ufffd\ufffd.txt", "path_bytes": "a\\\\\\xBC\\xBC.txt")"},
      {"정상/\xEC\xA0.txt", R"("path": "정상/\ufffd\ufffd.txt", "path_bytes": "정상/\\xEC\\xA0.txt")"},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonPathMembers(c.name), c.members) << c.members;
}

}  // namespace
}  // namespace vorn::cli
