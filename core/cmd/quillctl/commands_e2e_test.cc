// Every command of quillctl run as a process against quillmere-sim, each
// program a process of its own as a user would run them, on POSIX and on
// Windows alike. Waits are arranged to end at their first poll, so no test
// sleeps through the half-second pauses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/cmd/quillctl/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::ran;

// A UTF-8 path as the file system functions take it on either system.
fs::path osPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// quillmere-sim serving the scratch directory's pipe, with the built-in
// household or one given as JSON, and the fault options given.
class Sim : public ::testing::Test {
 protected:
  void serve(const std::string& household = "", const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{"--pipe", scratch_.pipe()};
    args.insert(args.end(), options.begin(), options.end());
    if (!household.empty()) {
      std::ofstream(osPath(dir_ + "/household.json"), std::ios::binary) << household;
      args.insert(args.end(), {"--state", dir_ + "/household.json"});
    }
    ASSERT_EQ(sim_.start(args), "");
  }

  ran run(std::vector<std::string> words, const std::string& input = "") {
    words.insert(words.begin(), e2e::program("quillctl"));
    return e2e::run(words, env_, input);
  }

  // A file in the scratch directory.
  std::string file(const std::string& name, const std::string& content = "data") {
    std::string path = dir_ + "/" + name;
    std::ofstream(osPath(path), std::ios::binary) << content;
    return path;
  }

  e2e::scratch scratch_;
  std::string dir_ = scratch_.path();
  std::vector<std::string> env_ = {"QUILLCTL_PIPE=" + scratch_.pipe(), "TZ=UTC"};
  e2e::sim sim_;
};

TEST_F(Sim, Reports) {
  serve();
  struct {
    std::vector<std::string> words;
    int status;
    std::string out, err;
  } cases[] = {
      {{"status"},
       0,
       "device:    desk (windows) dev-desk-0001\n"
       "listening: 100.101.102.103,fd7a:115c:a1e0::1:41641\n"
       "sync:      on\n"
       "devices:   4\n"
       "  laptop             connected   queued 0\n"
       "  phone              offline     queued 2\n"
       "  old tablet         revoked     queued 0\n"
       "  living-room tv     connected   queued 0\n",
       ""},
      {{"peers", "list"},
       0,
       "laptop               macos    connected   queued 0   dev-lap-0002\n"
       "phone                android  offline     queued 2   dev-phone-0003\n"
       "old tablet           ios      revoked     queued 0   dev-old-0004\n"
       "living-room tv       linux    connected   queued 0   dev-tv-0005\n",
       ""},
      {{"doctor"},
       6,
       "core 0.0.1\n"
       "ok     listening on 100.101.102.103, fd7a:115c:a1e0::1\n"
       "ok     4 paired device(s)\n"
       "ok     laptop is connected\n"
       "WARN   phone is offline (queued 2)\n"
       "FAIL   old tablet: revoked (pair again)\n"
       "ok     living-room tv is connected\n",
       ""},
      {{"inbox", "list", "--limit", "3"},
       0,
       "12-16 07:26  laptop       received  hello from the laptop  ev-0001\n"
       "12-16 08:26  phone        received  (sensitive, hidden)  ev-0002\n"
       "12-16 09:26  laptop       copied    a longer note with several lines, tabs and more text "
       "than a\u2026  ev-0003\n",
       ""},
      {{"inbox", "show", "ev-0001"}, 0, "hello from the laptop\n", ""},
      {{"inbox", "show", "ev-0002"},
       0,
       "",
       "this item looks sensitive; its text is only shown in the Quillmere window\n"},
      {{"inbox", "show", "ev-9"}, 7, "", "quillctl: no such inbox item\n"},
      {{"settings", "get"},
       0,
       "Theme = system\ncapture = on\ndownload_dir = C:\\Users\\user\\Downloads\n"
       "max_item_bytes = 1048576\n",
       ""},
      {{"settings", "get", "Theme", "extra"}, 0, "system\n", ""},
      {{"--json", "settings", "get", "Theme"}, 0, "{\"key\":\"Theme\",\"value\":\"system\"}\n", ""},
      {{"transfers"},
       0,
       "t-0001 <- laptop       offered      0B/1.5K photo.jpg\n"
       "t-0002 -> phone        done         5.0G/5.0G notes.txt\n"
       "t-0003 <- laptop       offered      0B/3.0M slides.pdf\n"
       "t-0004 <- phone        expired      0B/4.0K old-offer.zip\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    ran r = run(c.words);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(Sim, ClipSend) {
  serve();
  ran piped = run({"clip", "send", "--to", "LAP"}, "hi\n");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, "sent to laptop\n");

  ran all = run({"clip", "send", "--text", "hello"});
  EXPECT_EQ(all.out, "sent to laptop, living-room tv\n");

  ran offline = run({"clip", "send", "--to", "phone", "--text", "x"});
  EXPECT_EQ(offline.status, 6);
  EXPECT_EQ(offline.err, "quillctl: phone is offline\n");

  ran revoked = run({"clip", "send", "--to", "old", "--text", "x"});
  EXPECT_EQ(revoked.status, 4);
  EXPECT_EQ(revoked.err, "quillctl: no paired device matches \"old\"\n");

  ran blank = run({"clip", "send"}, " \n");
  EXPECT_EQ(blank.status, 2);
  EXPECT_TRUE(blank.err.starts_with("quillctl: nothing to send\nusage: "));
}

TEST_F(Sim, AnswersOffers) {
  serve();
  struct {
    std::vector<std::string> words;
    int status;
    std::string out, err;
  } steps[] = {
      {{"file", "accept", "t-0001"}, 0, "accepted\n", ""},
      {{"transfers"}, 0, "", ""},  // the accepted file moves on with each listing
      {{"file", "cancel", "t-0001"}, 0, "canceled\n", ""},
      {{"file", "reject", "t-0003"}, 0, "rejected\n", ""},
      {{"file", "accept", "t-0004"}, 7, "", "quillctl: the offer has expired\n"},
      {{"file", "accept", "t-0404"}, 7, "", "quillctl: no such transfer\n"},
      {{"--json", "file", "reject", "t-0003"},
       2,
       "{\"error\":{\"code\":\"INVALID\",\"message\":\"the transfer has ended\"},\"ok\":false}\n",
       ""},
      {{"transfers"},
       0,
       "t-0001 <- laptop       cancelled    256B/1.5K photo.jpg\n"
       "t-0002 -> phone        done         5.0G/5.0G notes.txt\n"
       "t-0003 <- laptop       rejected     0B/3.0M slides.pdf\n"
       "t-0004 <- phone        expired      0B/4.0K old-offer.zip\n",
       ""},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::PrintToString(s.words));
    ran r = run(s.words);
    EXPECT_EQ(r.status, s.status);
    if (!s.out.empty() || s.status) {
      EXPECT_EQ(r.out, s.out);
    }
    EXPECT_EQ(r.err, s.err);
  }
}

// Files offered to one device of a household whose transfers end in a given
// way at the first listing.
std::string household(const std::string& device) {
  return R"({"peers":[{"device_id":"d1","name":"Écran","state":"connected","steps":1,)" + device +
         "}]}";
}

TEST_F(Sim, WaitOutcomes) {
  struct {
    std::string device;
    int status;
    std::string err;
  } cases[] = {
      {R"("ends":"")", 0, ""},
      {R"("declines":true)", 7, "quillctl: f.txt was rejected\n"},
      {R"("ends":"cancelled")", 7, "quillctl: f.txt was cancelled\n"},
      {R"("ends":"failed","end_error":"HASH_MISMATCH")", 5,
       "quillctl: f.txt failed HASH_MISMATCH\n"},
      {R"("ends":"failed","end_error":"DISK_FULL")", 1, "quillctl: f.txt failed DISK_FULL\n"},
      {R"("ends":"expired")", 1, "quillctl: f.txt expired \n"},
  };
  std::string f = file("f.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    serve(household(c.device));
    ran r = run({"file", "send", "--wait", "--to", "écr", f});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "offered " + f + " as t-0001\n");
    EXPECT_EQ(r.err, c.err);
    sim_.stop();
  }
}

// A path as quillctl hands it to the service: with the system's own
// separators, inside a JSON string.
std::string jsonPath(const std::string& path) {
#ifdef _WIN32
  std::string out;
  for (char c : path) out += c == '/' ? std::string("\\\\") : std::string(1, c);
  return out;
#else
  return path;
#endif
}

TEST_F(Sim, FileSendPaths) {
  serve(household(R"("steps":1)"));
  std::string plain = file("plain.txt");
  file("with space.txt");
  file("\u00e9t\u00e9.txt");
  fs::create_directory(osPath(dir_ + "/sub"));

  ran ok =
      run({"--json", "file", "send", dir_ + "/with space.txt", dir_ + "/sub/../\u00e9t\u00e9.txt"});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "{\"transfer_id\":\"t-0001\"}\n{\"transfer_id\":\"t-0002\"}\n");
  ran list = run({"--json", "transfers"});
  EXPECT_NE(list.out.find("\"path\":\"" + jsonPath(dir_ + "/\u00e9t\u00e9.txt") + "\""),
            std::string::npos)
      << list.out;

  ran dir = run({"file", "send", plain, dir_ + "/sub", plain});
  EXPECT_EQ(dir.status, 2);
  EXPECT_EQ(dir.out, "offered " + plain + " as t-0003\n");
  EXPECT_EQ(dir.err, "quillctl: " + dir_ + "/sub is not a readable file\n");

  ran twoPeers = run({"file", "send", "--to", "nobody", plain});
  EXPECT_EQ(twoPeers.status, 4);
  EXPECT_EQ(twoPeers.err, "quillctl: no paired device matches \"nobody\"\n");
}

#ifndef _WIN32
// Making symbolic links on Windows takes a privilege that tests cannot count
// on.
TEST_F(Sim, FileSendFollowsSymlinks) {
  serve(household(R"("steps":1)"));
  file("plain.txt");
  fs::create_directory(dir_ + "/sub");
  fs::create_symlink(dir_ + "/plain.txt", dir_ + "/to-file");
  fs::create_symlink(dir_ + "/sub", dir_ + "/to-dir");

  ran toFile = run({"--json", "file", "send", dir_ + "/to-file"});
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.out, "{\"transfer_id\":\"t-0001\"}\n");

  ran toDir = run({"file", "send", dir_ + "/to-dir"});
  EXPECT_EQ(toDir.status, 2);
  EXPECT_EQ(toDir.err, "quillctl: " + dir_ + "/to-dir is not a readable file\n");
}
#endif

TEST_F(Sim, Faults) {
  struct {
    std::string fault;
    int status;
    std::string msg, code;
  } cases[] = {
      {"--drop", 3, "the connection to Quillmere was lost", "NO_SERVER"},
      {"--no-newline", 3, "the connection to Quillmere was lost", "NO_SERVER"},
      {"--garbage", 1, "unreadable reply", "INTERNAL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    serve("", {c.fault});
    ran text = run({"status"});
    EXPECT_EQ(text.status, c.status);
    EXPECT_EQ(text.err, "quillctl: " + c.msg + "\n");
    ran js = run({"--json", "status"});
    EXPECT_EQ(js.status, c.status);
    EXPECT_EQ(js.out, "{\"error\":{\"code\":\"" + c.code + "\",\"message\":\"" + c.msg +
                          "\"},\"ok\":false}\n");
    sim_.stop();
  }
}

TEST_F(Sim, LargeReplyPrintedWhole) {
  serve("", {"--big", "16"});
  ran r = run({"--json", "peers"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string want = "{\"blob\":\"" + std::string(16 << 20, 'x') + "\"}\n";
  EXPECT_EQ(r.out.size(), want.size());
  EXPECT_TRUE(r.out == want);
}

TEST_F(Sim, ServiceDown) {
  // Usage errors come first, so a stopped service does not matter to them.
  ran usage = run({"file", "send", "--to"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_TRUE(usage.err.starts_with("quillctl: --to needs a value\nusage: "));

  for (std::vector<std::string> words : {std::vector<std::string>{"status"},
                                         {"peers"},
                                         {"doctor"},
                                         {"transfers"},
                                         {"settings", "get"},
                                         {"inbox"},
                                         {"file", "accept", "t"}}) {
    SCOPED_TRACE(words[0]);
    ran r = run(words);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err,
              "quillctl: Quillmere is not running (or the control channel is unavailable)\n");
  }
}

}  // namespace
