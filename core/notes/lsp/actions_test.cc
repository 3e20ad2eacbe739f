/*
 * Tests quick fixes for links to a missing anchor. A no-such-anchor diagnostic is sent back in the
 * request's context, and the answer must offer each anchor of the target note as a replacement
 * fragment, nearest first, with only the first fix preferred.
 */
#include <gtest/gtest.h>

#include "core/notes/lsp/links_fixture_test.h"

namespace quill::lsp {
namespace {

using testing::Range;

std::vector<noteindex::noteText> notes() {
  std::vector<noteindex::noteText> n = testing::FixtureNotes();
  // Two links to plans/q3.md with anchors it lacks. "[x]" starts at character 0, and "[y]" starts
  // at 28, after the first link's 23 characters and " and ".
  n.push_back({"b.md", "[x](plans/q3.md#budgte) and [y](plans/q3.md#q)\n"});
  return n;
}

json::Value missing(int64_t character, const std::string& anchor,
                    const std::string& code = "no-such-anchor") {
  return json::Object{
      {"code", code},
      {"data", json::Object{{"anchor", anchor}, {"path", "plans/q3.md"}}},
      {"message", "no anchor \"" + anchor + "\" in plans/q3.md"},
      {"range", json::Object{{"start", json::Object{{"line", 0}, {"character", character}}},
                             {"end", json::Object{{"line", 0}, {"character", character + 3}}}}}};
}

json::Value params(const session& s, json::Array diagnostics, json::Value only = nullptr) {
  json::Value p = testing::DocIn(s, "b.md");
  json::Object context{{"diagnostics", std::move(diagnostics)}};
  if (!std::holds_alternative<std::nullptr_t>(only.v)) context["only"] = std::move(only);
  std::get<json::Object>(p.v)["context"] = std::move(context);
  p = json::parse(json::write(p)).value();  // numbers as a client's params hold them
  return p;
}

// Keys are in alphabetical order, since the expected text is compared byte for byte with the
// written answer.
std::string fix(const json::Value& diagnostic, const std::string& range, const std::string& anchor,
                bool preferred) {
  return "{\"diagnostics\":[" + json::write(diagnostic) +
         "],\"edit\":{\"changes\":{\"ROOT/b.md\":[{\"newText\":\"" + anchor +
         "\",\"range\":" + range + "}]}}," + (preferred ? "\"isPreferred\":true," : "") +
         "\"kind\":\"quickfix\",\"title\":\"Change to \\\"#" + anchor + "\\\"\"}";
}

TEST(CodeAction, NearestAnchors) {
  session s = testing::Fixture(encoding::utf16, notes());
  json::Value first = missing(0, "budgte"), second = missing(28, "q");
  // Only the fragment is replaced. In "[x](plans/q3.md#budgte)" the '#' is at 15, so "budgte"
  // spans 16 to 22. The diagnostic's own three-character range is not used for the edit.
  const std::string a = Range(0, 16, 0, 22), b = Range(0, 44, 0, 45);
  // "budgte" gets budget before budget-1 and q3, while "q" gets q3 first; only the first fix of
  // each diagnostic is preferred.
  EXPECT_EQ(testing::Answer(s, CodeAction(s, params(s, {first, second}))),
            "[" + fix(first, a, "budget", true) + "," + fix(first, a, "budget-1", false) + "," +
                fix(first, a, "q3", false) + "," + fix(second, b, "q3", true) + "," +
                fix(second, b, "budget", false) + "," + fix(second, b, "budget-1", false) + "]");
}

TEST(CodeAction, NothingToFix) {
  session s = testing::Fixture(encoding::utf16, notes());
  json::Value other = missing(0, "budgte", "no-such-file");
  json::Value elsewhere = missing(5, "budgte");  // no link starts there
  json::Value noData = missing(0, "budgte");
  std::get<json::Object>(noData.v).erase("data");
  // None of these gives a fix: another code, a range where no link starts, no data member, an only
  // list without quickfix, and no context at all.
  const json::Value cases[] = {
      params(s, {other, elsewhere, noData}),
      params(s, {missing(0, "budgte")}, json::Array{"refactor"}),
      testing::DocIn(s, "b.md"),
  };
  for (const json::Value& p : cases)
    EXPECT_EQ(testing::Answer(s, CodeAction(s, p)), "[]") << json::write(p);
  // A kind the fixes fall under still gets them.
  EXPECT_NE(
      testing::Answer(s, CodeAction(s, params(s, {missing(0, "budgte")}, json::Array{"quickfix"}))),
      "[]");
}

}  // namespace
}  // namespace quill::lsp
