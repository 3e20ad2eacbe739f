#include "core/clip/secrets.h"

#include <gtest/gtest.h>

#include <string>

using namespace quill::clip;

namespace {

struct Case {
  std::string text;
  bool want;
};

void check(const quill::proto::Pattern& p, const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(p.Matches(c.text), c.want) << c.text;
}

TEST(ClipSecrets, JWT) {
  const std::string head = "eyJhbGciOiJIUzI1NiJ9", body = "eyJzdWIiOiIxMjM0In0",
                    sig = "dBjftJeZ4CVP-mB92K27uhbU_JdQ";
  check(JWT(), {
                   {head + "." + body + "." + sig, true},
                   {head + "." + body + ".", true},  // unsigned: empty third segment
                   {"eyJabcde.abcde.", true},
                   {"eyJabcd.abcde.x", false},  // 4 characters after eyJ
                   {"eyJabcde.abcd.x", false},  // second segment of 4
                   {head + "." + body, false},
                   {head + "." + body + "." + sig + ".x", false},
                   {head + "." + body + "." + sig + "\n", false},
                   {head + ".\n" + body + "." + sig, false},
                   {head + ". " + body + "." + sig, false},
                   {" " + head + "." + body + "." + sig, false},
                   {head + "." + body + "." + sig + "=", false},
                   {head + "." + body + "+/." + sig, false},
                   {"EyJhbGciOiJIUzI1NiJ9." + body + "." + sig, false},
               });
}

TEST(ClipSecrets, OneTimeCode) {
  check(OneTimeCode(), {
                           {"123456", true},
                           {"1234567", true},
                           {"12345678", true},
                           {"12345", false},
                           {"123456789", false},
                           {"123 456", false},
                           {"123456\n", false},
                           {" 123456", false},
                           {"12345a", false},
                           {"\u0661\u0662\u0663\u0664\u0665\u0666", false},  // Arabic-Indic digits
                           {"", false},
                       });
}

TEST(ClipSecrets, VendorToken) {
  const std::string aws = "AKIAIOSFODNN7EXAMPLE";
  const std::string alnum30 = "abcdefghijklmnopqrstuvwxyzABCD";
  const std::string google = "AIzaSyA1234567890abcdefghijklmnopqrstuv";  // AIza + 35
  ASSERT_EQ(aws.size(), 20u);
  ASSERT_EQ(google.size(), 39u);
  check(VendorToken(),
        {
            {aws, true},
            {"aws_access_key_id = " + aws + "\n", true},
            {aws + "-", true},
            {aws + "X", false},  // closing word boundary
            {aws + "1", false},
            {aws + "_", false},
            {"x" + aws, false},
            {"AKIAIOSFODNN7EXAMPL", false},
            {"AKIAiosfodnn7example", false},
            {"ASIAIOSFODNN7EXAMPLE", false},

            {"ghp_" + alnum30, true},
            {"gho_" + alnum30, true},
            {"ghu_" + alnum30, true},
            {"ghs_" + alnum30, true},
            {"ghr_" + alnum30, true},
            {"token ghp_" + alnum30 + "EFGH1234 rest", true},  // more characters follow
            {"ghp_" + alnum30 + "_", true},
            {"ghp_" + alnum30.substr(1), false},
            {"gha_" + alnum30, false},
            {"xghp_" + alnum30, false},
            {"ghp_" + alnum30.substr(1) + "-", false},

            {"github_pat_11ABCDEFG0_" + alnum30.substr(8) + "XYZ", true},
            {"github_pat_" + alnum30.substr(1), false},

            {"sk-proj-" + alnum30.substr(10), true},
            {"sk-" + alnum30.substr(10), true},
            {"sk-" + alnum30.substr(11), false},
            {"task-" + alnum30, false},  // no word boundary before sk-

            {"xoxb-1234567890", true},
            {"xoxa-1234567890", true},
            {"xoxp-1234-5678-abcd", true},
            {"xoxr-1234567890", true},
            {"xoxs-1234567890", true},
            {"xoxb-123456789", false},
            {"xoxc-1234567890", false},
            {"Xoxb-1234567890", false},

            {google, true},
            {"key=" + google + "&x=1", true},
            {google + "a", false},  // closing word boundary
            {google + "0", false},
            {google.substr(1), false},
            {google.substr(0, 38), false},

            {"glpat-" + alnum30.substr(10), true},
            {"glpat-" + alnum30.substr(11), false},

            {"hello world", false},
            {"", false},
            {"\xff\xfe sk-\xff" + alnum30, false},
        });
}

TEST(ClipSecrets, VendorTokenFindsTheLeftmost) {
  const std::string text = "a xoxb-1234567890 then AKIAIOSFODNN7EXAMPLE";
  EXPECT_EQ(VendorToken().Find(text), "xoxb-1234567890");
  const std::string more = "ghp_abcdefghijklmnopqrstuvwxyz0123456789!";
  EXPECT_EQ(VendorToken().Find(more), "ghp_abcdefghijklmnopqrstuvwxyz0123456789");
}

}  // namespace
