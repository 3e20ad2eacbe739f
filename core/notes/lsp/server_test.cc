// quillmd lsp end to end, through pipes to the built tool: initialize and
// the encodings, the sync of ranged edits, diagnostics pulled and pushed
// (one publish for a burst), watched files, a client that writes before it
// reads, every kind of bad input and the exit statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "core/notes/lsp/internal/session.h"
#include "core/notes/lsp/lsp_client_test.h"
#include "quillmere/version.h"

namespace quill::lsp {
namespace {

namespace fs = std::filesystem;
using testing::lspClient;

// Serializes a value to text so each test compares whole messages as one string. The expected
// strings below list object keys in alphabetical order, which is the order this writer emits them
// in.
std::string W(const json::Value& v) { return json::write(v); }

// Looks up one member of an object. It returns a shared empty value when v is not an object or
// lacks the key, so chained lookups on a missing path yield that empty value instead of throwing.
const json::Value& At(const json::Value& v, std::string_view name) {
  static const json::Value none;
  const auto* o = std::get_if<json::Object>(&v.v);
  if (!o) return none;
  auto it = o->find(std::string(name));
  return it == o->end() ? none : it->second;
}

// Each test gets a fresh temporary directory holding the workspace folder ws. Its helpers write
// notes there, build their URIs and drive an lspClient, which talks to its own server process.
class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id plus this counter keeps the directory apart between tests in one run and
    // between runs of the binary side by side. The remove_all below clears anything left under the
    // same name.
    static int n = 0;
    dir_ = ::testing::TempDir() + "lsp_server_test." + std::to_string(getpid()) + "." +
           std::to_string(n++);
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "/ws");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the text byte for byte in binary mode, so no newline translation happens. It creates
  // the parent folders first, so nested names such as branch/n0.md work.
  void spit(const std::string& name, const std::string& text) const {
    fs::create_directories(fs::path(dir_ + "/ws/" + name).parent_path());
    std::ofstream(dir_ + "/ws/" + name, std::ios::binary) << text;
  }
  std::string uri(const std::string& name) const { return "file://" + dir_ + "/ws/" + name; }
  // Lives in the test directory but outside ws, so the server's walk of the workspace never
  // indexes the log it writes.
  std::string errFile() const { return dir_ + "/stderr"; }

  // Initializes the workspace folder ws with the client's capabilities
  // (work done progress always, to know when the walk is over) and waits
  // for the walk's end.
  json::Value start(lspClient& c, json::Object caps = {}) {
    // Overwrites any window entry the caller passed. Without work done progress the wait below
    // would have no end message to find.
    caps["window"] = json::Object{{"workDoneProgress", true}};
    // Returns the whole reply message, so callers read the answer through At(r, "result").
    json::Value r = c.Request(
        "initialize",
        json::Object{{"processId", nullptr},
                     {"capabilities", caps},
                     {"workspaceFolders",
                      json::Array{json::Object{{"uri", "file://" + dir_ + "/ws"}, {"name", "ws"}}}}});
    // Sent only after the initialize reply has arrived. The walk's progress is then awaited among
    // the messages that follow.
    c.Notify("initialized", json::Object{});
    // Matches the progress end by searching the serialized value for the string token "end", so
    // the exact shape of the value does not matter.
    auto end = c.Until([](const json::Value& m) {
      return String(Member(m, "method")) == "$/progress" &&
             W(At(At(m, "params"), "value")).find("\"end\"") != std::string::npos;
    });
    // EXPECT rather than ASSERT, so the reply is still returned and the test goes on when no end
    // arrives.
    EXPECT_TRUE(end.has_value());
    return r;
  }
  // The version defaults to 1, and published diagnostics echo it back as "version":1.
  void open(lspClient& c, const std::string& name, const std::string& text, int64_t version = 1) {
    c.Notify("textDocument/didOpen",
             json::Object{{"textDocument", json::Object{{"uri", uri(name)},
                                                        {"languageId", "markdown"},
                                                        {"version", version},
                                                        {"text", text}}}});
  }
  // Builds the didChange message without sending it, so a test can frame several and write them in
  // one Raw call.
  static json::Value change(const std::string& u, int64_t version, json::Array changes) {
    return lspClient::Message(
        "textDocument/didChange",
        json::Object{{"textDocument", json::Object{{"uri", u}, {"version", version}}},
                     {"contentChanges", std::move(changes)}});
  }
  // A ranged content change. Lines and characters are counted in whatever position encoding the
  // server negotiated.
  static json::Value edit(int64_t l0, int64_t c0, int64_t l1, int64_t c1, std::string text) {
    return json::Object{
        {"range", json::Object{{"start", json::Object{{"line", l0}, {"character", c0}}},
                               {"end", json::Object{{"line", l1}, {"character", c1}}}}},
        {"text", std::move(text)}};
  }
  // Returns only the serialized result. An error reply yields the serialized empty value, so
  // callers that need the error code request directly.
  std::string diagnostics(lspClient& c, const std::string& name) {
    return W(At(c.Request("textDocument/diagnostic",
                          json::Object{{"textDocument", json::Object{{"uri", uri(name)}}}}),
                "result"));
  }
  // The next publishDiagnostics for name, as {version, diagnostics}.
  std::string published(lspClient& c, const std::string& name) {
    // Reads on until a publish for this note's URI arrives, passing over every other message.
    auto m = c.Until([&](const json::Value& m) {
      return String(Member(m, "method")) == "textDocument/publishDiagnostics" &&
             String(Member(At(m, "params"), "uri")) == uri(name);
    });
    // Returns a sentinel instead of failing, so EXPECT_EQ prints a readable mismatch.
    if (!m) return "no publish";
    // The URI is dropped because it holds the per-run temporary path and has already been matched.
    // This leaves version and diagnostics, and a publish on close carries no version.
    json::Object p = std::get<json::Object>(At(*m, "params").v);
    p.erase("uri");
    return W(p);
  }

  std::string dir_;
};

// A client that offers no position encodings gets utf-16 in the reply.
TEST_F(Server, InitializeAnnouncesAndNegotiates) {
  lspClient c;
  json::Value r = start(c);
  EXPECT_EQ(W(At(r, "result")),
            "{\"capabilities\":{\"codeActionProvider\":{\"codeActionKinds\":[\"quickfix\"]},"
            "\"completionProvider\":{\"triggerCharacters\":[\"(\",\"/\",\"#\",\"^\"]},"
            "\"definitionProvider\":true,\"diagnosticProvider\":{\"interFileDependencies\":true,"
            "\"workspaceDiagnostics\":false},\"documentFormattingProvider\":true,"
            "\"documentHighlightProvider\":true,\"documentLinkProvider\":{},"
            "\"documentRangeFormattingProvider\":true,\"documentSymbolProvider\":true,"
            "\"foldingRangeProvider\":true,\"hoverProvider\":true,\"referencesProvider\":true,"
            "\"renameProvider\":{\"prepareProvider\":true},\"selectionRangeProvider\":true,"
            "\"textDocumentSync\":{\"change\":2,\"openClose\":true,\"save\":{\"includeText\":false}},"
            "\"workspace\":{\"fileOperations\":{\"willRename\":{\"filters\":["
            "{\"pattern\":{\"glob\":\"**/*\",\"matches\":\"file\"}},"
            "{\"pattern\":{\"glob\":\"**\",\"matches\":\"folder\"}}]}},"
            "\"workspaceFolders\":{\"changeNotifications\":true,\"supported\":true}},"
            "\"workspaceSymbolProvider\":true},\"positionEncoding\":\"utf-16\","
            "\"serverInfo\":{\"name\":\"quillmd\",\"version\":\"" +
                std::string(quill::version) + "\"}}");
  // Each client below is a new server process. utf-8 is chosen when offered, even though the
  // client lists it after utf-16.
  lspClient utf8;
  r = start(utf8, {{"general", json::Object{{"positionEncodings", json::Array{"utf-16", "utf-8"}}}}});
  EXPECT_EQ(W(At(At(r, "result"), "positionEncoding")), "\"utf-8\"");
  lspClient other;
  // Only utf-32 is offered, so the server falls back to utf-16, the encoding every client must
  // accept.
  r = start(other, {{"general", json::Object{{"positionEncodings", json::Array{"utf-32"}}}}});
  EXPECT_EQ(W(At(At(r, "result"), "positionEncoding")), "\"utf-16\"");
}

// The edits of one change apply in order, each against the text the previous ones left.
TEST_F(Server, RangedEditsInEitherEncoding) {
  // "😀" is two UTF-16 units and four bytes; "é" one unit and two bytes.
  const std::string text = "# T\n\n\xF0\x9F\x98\x80 [a](gone.md)\n";
  // This is what the edits produce: é inserted before '[', gone renamed lost, and '!' at the
  // line's end.
  const std::string after = "# T\n\n\xF0\x9F\x98\x80 \xC3\xA9[a](lost.md)!\n";
  // One row per encoding. The expected link start is 4 in utf-16 (😀 2 + space 1 + é 1) and 7 in
  // utf-8 (4 + 1 + 2). The ends differ by the same 3.
  struct row {
    const char* encoding;
    std::string edits;  // the link's range after the edits
  } rows[] = {{"utf-16", "{\"end\":{\"character\":15,\"line\":2},\"start\":{\"character\":4,\"line\":2}}"},
              {"utf-8", "{\"end\":{\"character\":18,\"line\":2},\"start\":{\"character\":7,\"line\":2}}"}};
  for (const row& r : rows) {
    bool utf8 = std::string_view(r.encoding) == "utf-8";
    lspClient c;
    start(c, {{"general", json::Object{{"positionEncodings", json::Array{r.encoding}}}}});
    open(c, "x.md", text);
    // Before '[': 3 units or 5 bytes; "gone" then starts 5 units or 9 bytes on.
    int64_t bracket = utf8 ? 5 : 3;
    c.Raw(lspClient::Framed(change(
        uri("x.md"), 2,
        json::Array{edit(2, bracket, 2, bracket, "\xC3\xA9"),
                    edit(2, bracket + (utf8 ? 6 : 5), 2, bracket + (utf8 ? 10 : 9), "lost"),
                    edit(2, 999, 2, 999, "!"),  // past the line's end: at its end
                    edit(9, 0, 9, 5, "")})));   // past the note's end: nothing to remove
    // Pulled at once after the raw write. Requests are answered after the earlier change, so the
    // pull sees all four edits.
    std::string got = diagnostics(c, "x.md");
    EXPECT_EQ(got, "{\"items\":[{\"code\":\"no-such-file\",\"message\":\"no such file or folder: "
                   "lost.md\",\"range\":" + r.edits +
                       ",\"severity\":1,\"source\":\"quillmd\"}],\"kind\":\"full\"}")
        << r.encoding;
    // A note opened with the same text reads the same.
    open(c, "fresh.md", after);
    EXPECT_EQ(diagnostics(c, "fresh.md"), got) << r.encoding;
    // A change without a range replaces the text.
    c.Notify("textDocument/didChange",
             json::Object{{"textDocument", json::Object{{"uri", uri("x.md")}, {"version", 3}}},
                          {"contentChanges", json::Array{json::Object{{"text", "# T\n"}}}}});
    EXPECT_EQ(diagnostics(c, "x.md"), "{\"items\":[],\"kind\":\"full\"}");
  }
}

// b.md is written to disk before start, so the walk indexes it. Its heading "# X" answers the
// anchor x, which is why a.md's first publish is empty.
TEST_F(Server, DiagnosticsPushedOncePerBurst) {
  spit("b.md", "# X\n\n[^1] [^1]\n\n[^1]: one\n[^1]: two\n[^2] [up](../../out.md)\n");
  lspClient c;
  start(c);
  open(c, "a.md", "[b](b.md#x)\n");
  EXPECT_EQ(published(c, "a.md"), "{\"diagnostics\":[],\"version\":1}");
  // Fifteen keystrokes in one write, read in one go: one check, one publish,
  // for the last version.
  std::string burst;
  for (int v = 2; v <= 16; v++)
    burst += lspClient::Framed(change(uri("a.md"), v, json::Array{edit(0, 0, 0, 0, "z")}));
  ASSERT_LT(burst.size(), 4096u);  // a pipe passes it whole
  c.Raw(burst);
  EXPECT_EQ(published(c, "a.md"), "{\"diagnostics\":[],\"version\":16}");
  // With 15 z's, '[' sits at 15 and the anchor's x at 24, so this edit turns #x into #y. The
  // expected range therefore starts at 15.
  c.Raw(lspClient::Framed(change(uri("a.md"), 17, json::Array{edit(0, 24, 0, 25, "y")})));
  EXPECT_EQ(published(c, "a.md"),
            "{\"diagnostics\":[{\"code\":\"no-such-anchor\",\"data\":{\"anchor\":\"y\",\"path\":"
            "\"b.md\"},\"message\":\"no anchor \\\"y\\\" in b.md\",\"range\":{\"end\":{\"character\":"
            "25,\"line\":0},\"start\":{\"character\":15,\"line\":0}},\"severity\":1,\"source\":"
            "\"quillmd\"}],\"version\":17}");
  // No message in Seen may be another publish, so the three matched above were the only ones. In
  // particular the burst produced no intermediate publish.
  for (const json::Value& m : c.Seen())
    EXPECT_NE(String(Member(m, "method")), "textDocument/publishDiagnostics") << W(m);
  // Footnotes are warnings, links above the root errors; b.md is not open,
  // so it is pulled.
  EXPECT_EQ(diagnostics(c, "b.md"),
            "{\"items\":[{\"code\":\"footnote-redefined\",\"message\":\"footnote [^1] defined again "
            "(first on line 5)\",\"range\":{\"end\":{\"character\":4,\"line\":5},\"start\":{"
            "\"character\":0,\"line\":5}},\"severity\":2,\"source\":\"quillmd\"},{\"code\":"
            "\"footnote-undefined\",\"message\":\"footnote [^2] has no definition\",\"range\":{"
            "\"end\":{\"character\":4,\"line\":6},\"start\":{\"character\":0,\"line\":6}},"
            "\"severity\":2,\"source\":\"quillmd\"},{\"code\":\"above-root\",\"message\":\"link "
            "climbs above the workspace root: ../../out.md\",\"range\":{\"end\":{\"character\":22,"
            "\"line\":6},\"start\":{\"character\":5,\"line\":6}},\"severity\":1,\"source\":"
            "\"quillmd\"}],\"kind\":\"full\"}");
  // Closing clears the note's diagnostics.
  c.Notify("textDocument/didClose", json::Object{{"textDocument", json::Object{{"uri", uri("a.md")}}}});
  // A publish on close carries no version.
  EXPECT_EQ(published(c, "a.md"), "{\"diagnostics\":[]}");
}

// Watched change types follow the protocol: 1 created, 2 changed, 3 deleted.
TEST_F(Server, WatchedFilesAreReadAgain) {
  spit("b.md", "# Old\n");
  lspClient c;
  start(c, {{"workspace", json::Object{{"didChangeWatchedFiles",
                                         json::Object{{"dynamicRegistration", true}}}}}});
  // Stays false when no registerCapability arrives. If several arrive, the last one decides.
  bool registered = false;
  for (const json::Value& m : c.Seen())
    if (String(Member(m, "method")) == "client/registerCapability")
      registered = W(At(m, "params")) ==
                   "{\"registrations\":[{\"id\":\"quillmd-watch\",\"method\":\"workspace/"
                   "didChangeWatchedFiles\",\"registerOptions\":{\"watchers\":[{\"globPattern\":"
                   "\"**/*.{md,markdown}\"}]}}]}";
  EXPECT_TRUE(registered);
  open(c, "a.md", "[b](b.md#new)\n");
  // b.md's heading is still "# Old", so the anchor new is missing.
  EXPECT_NE(published(c, "a.md").find("no anchor \\\"new\\\" in b.md"), std::string::npos);
  auto watched = [&](const std::string& name, int type) {
    c.Notify("workspace/didChangeWatchedFiles",
             json::Object{{"changes", json::Array{json::Object{{"uri", uri(name)}, {"type", type}}}}});
  };
  spit("b.md", "# New\n");
  watched("b.md", 2);
  // After b.md is changed to "# New", the anchor resolves and a.md is published again with no
  // diagnostics.
  EXPECT_EQ(published(c, "a.md"), "{\"diagnostics\":[],\"version\":1}");
  fs::remove(dir_ + "/ws/b.md");
  watched("b.md", 3);
  EXPECT_NE(published(c, "a.md").find("no-such-file"), std::string::npos);
  // An open note keeps the client's text whatever the disk says.
  spit("a.md", "[nothing](nothing.md)\n");
  watched("a.md", 2);
  // Waiting for this fresh note's publish gives the server time to handle the watched change
  // before a.md is pulled.
  open(c, "probe.md", "x\n");
  EXPECT_EQ(published(c, "probe.md"), "{\"diagnostics\":[],\"version\":1}");
  EXPECT_NE(diagnostics(c, "a.md").find("b.md#new"), std::string::npos);

  // A branch switch: 500 notes appear at once. (The time is printed for a
  // reader, not asserted.)
  json::Array changes;
  // Note i links to note i+1 with the anchor from its heading "# N{i+1}", and 2000 x's pad each
  // note. Only n499's link, to n500, points nowhere.
  for (int i = 0; i < 500; i++) {
    std::string name = "branch/n" + std::to_string(i) + ".md";
    spit(name, "# N" + std::to_string(i) + "\n\n[next](n" + std::to_string(i + 1) + ".md#n" +
                   std::to_string(i + 1) + ")\n" + std::string(2000, 'x') + "\n");
    changes.push_back(json::Object{{"uri", uri(name)}, {"type", 1}});
  }
  auto t0 = std::chrono::steady_clock::now();
  // The pull right after the notification is answered only once the 500 notes are read, so the
  // time covers reading, indexing and the answer.
  c.Notify("workspace/didChangeWatchedFiles", json::Object{{"changes", changes}});
  std::string last = diagnostics(c, "branch/n499.md");
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("500 watched files read and indexed, answer included: %.1f ms\n", ms);
  EXPECT_NE(last.find("no such file or folder: n500.md#n500"), std::string::npos) << last;
  // n8 exists and carries the heading N8, so n7's link and anchor both resolve.
  EXPECT_EQ(diagnostics(c, "branch/n7.md"), "{\"items\":[],\"kind\":\"full\"}");
}

TEST_F(Server, FoldersComeAndGo) {
  // ws2 lies beside ws, outside the first folder, so it is written directly rather than through
  // spit.
  fs::create_directories(dir_ + "/ws2");
  std::ofstream(dir_ + "/ws2/c.md") << "[x](y.md)\n";
  lspClient c;
  start(c);
  std::string other = "file://" + dir_ + "/ws2";
  // Serializes the whole reply, so both results and error codes can be searched.
  auto pull = [&](const std::string& u) {
    return W(c.Request("textDocument/diagnostic",
                       json::Object{{"textDocument", json::Object{{"uri", u}}}}));
  };
  c.Notify("workspace/didChangeWorkspaceFolders",
           json::Object{{"event", json::Object{{"added", json::Array{json::Object{{"uri", other}, {"name", "2"}}}},
                                               {"removed", json::Array{}}}}});
  // Adding a folder starts another walk; this waits for any message carrying a progress end.
  EXPECT_TRUE(c.Until([](const json::Value& m) {
                 return W(m).find("\"kind\":\"end\"") != std::string::npos;
               }).has_value());
  EXPECT_NE(pull(other + "/c.md").find("no such file or folder: y.md"), std::string::npos);
  c.Notify("workspace/didChangeWorkspaceFolders",
           json::Object{{"event", json::Object{{"added", json::Array{}},
                                               {"removed", json::Array{json::Object{{"uri", other}, {"name", "2"}}}}}}});
  // Once ws2 is removed, c.md is no longer a note of the workspace, and the pull's reply holds
  // error -32803.
  EXPECT_NE(pull(other + "/c.md").find("-32803"), std::string::npos);
  // A note outside every folder is served in a folder of its own.
  std::string lone = "file://" + dir_ + "/ws2/lone.md";
  c.Notify("textDocument/didOpen",
           json::Object{{"textDocument", json::Object{{"uri", lone}, {"languageId", "markdown"},
                                                      {"version", 4}, {"text", "[c](c.md) [z](z.md)\n"}}}});
  // c.md sits beside lone.md on disk, so its link resolves and no diagnostic names it, while z.md
  // is absent.
  std::string got = pull(lone);
  EXPECT_NE(got.find("no such file or folder: z.md"), std::string::npos) << got;
  EXPECT_EQ(got.find("c.md"), std::string::npos) << got;
}

TEST_F(Server, NotesThatAreNotUTF8OrCannotBeRead) {
  // Bytes that are not UTF-8 count one character each; a note that cannot
  // be read is left out with a line in the log.
  spit("bad.md", "\xFF\xFE [x](gone.md)\n");
  // dead.md is a symbolic link to a missing target, so reading it fails with "No such file or
  // directory".
  fs::create_symlink(dir_ + "/ws/nowhere", dir_ + "/ws/dead.md");
  // This client sends the server's standard error to errFile, so Stderr returns the log.
  lspClient c(errFile());
  start(c);
  EXPECT_EQ(diagnostics(c, "bad.md"),
            "{\"items\":[{\"code\":\"no-such-file\",\"message\":\"no such file or folder: "
            "gone.md\",\"range\":{\"end\":{\"character\":14,\"line\":0},\"start\":{"
            "\"character\":3,\"line\":0}},\"severity\":1,\"source\":\"quillmd\"}],\"kind\":\"full\"}");
  EXPECT_EQ(W(At(c.Request("textDocument/diagnostic",
                           json::Object{{"textDocument", json::Object{{"uri", uri("dead.md")}}}}),
                 "error")),
            "{\"code\":-32803,\"message\":\"not a note of the workspace: " + uri("dead.md") + "\"}");
  // Shutdown then exit, so the status is 0 and the log holds only the unreadable note.
  c.Request("shutdown", nullptr);
  c.Notify("exit", nullptr);
  EXPECT_EQ(c.Wait(), 0);
  EXPECT_EQ(c.Stderr(), "quillmd lsp: cannot read dead.md: No such file or directory\n");
}

TEST_F(Server, AClientThatWritesWithoutReadingIsReadToTheEnd) {
  // A client may write all it has before it reads. Here the answers (about
  // 4 MB) fill the pipe back long before the client is done writing (a note
  // of 2 MB); a server that stopped reading while it waited to write would
  // leave the two waiting on each other for good.
  std::string headings;
  // 400 headings make each empty-query workspace/symbol answer large. 100 answers add up to the
  // several megabytes the test needs.
  for (int i = 0; i < 400; i++) headings += "# Heading number " + std::to_string(i) + "\n";
  spit("many.md", headings);
  lspClient c;
  start(c);
  std::string burst;
  for (int i = 0; i < 100; i++)
    burst += lspClient::Framed(lspClient::Message(
        "workspace/symbol", json::Object{{"query", ""}}, json::Value(int64_t{1000 + i})));
  burst += lspClient::Framed(lspClient::Message(
      "textDocument/didOpen",
      json::Object{{"textDocument", json::Object{{"uri", uri("big.md")},
                                                 {"languageId", "markdown"},
                                                 {"version", 1},
                                                 {"text", std::string(2 << 20, 'x')}}}}));
  // The write runs on its own thread because it blocks until the server has read it all, and the
  // test must be able to give up.
  auto written = std::async(std::launch::async, [&] { c.Raw(burst); });
  if (written.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // The future's destructor waits for the write, so killing the server, which makes the write
    // fail, is what lets the test return.
    kill(c.Pid(), SIGKILL);  // so that the write fails and the test ends
    FAIL() << "the server stopped reading";
  }
  // Only now does the client read. All 100 replies must be there, buffered by the server while it
  // went on reading.
  for (int i = 0; i < 100; i++)
    ASSERT_TRUE(c.Until([&](const json::Value& m) {
      return lspClient::IsReplyTo(m, json::Value(int64_t{1000 + i}));
    }));
  c.Request("shutdown", nullptr);
  c.Notify("exit", nullptr);
  EXPECT_EQ(c.Wait(), 0);
}

TEST_F(Server, BadInputIsAnswered) {
  lspClient c;
  // Returns the raw body text of the next message, so bytes and key order are compared exactly. It
  // returns "nothing" when no message comes.
  auto next = [&] {
    auto m = c.Next();
    return m ? c.LastBody() : std::string("nothing");
  };
  // Wraps a body in its Content-Length header.
  auto frame = [](std::string body) { return Frame(body); };
  // Before initialize: a request is refused, a notification dropped.
  c.Raw(frame("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{}}"));
  c.Raw(frame("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"workspace/symbol\",\"params\":{}}"));
  EXPECT_EQ(next(), "{\"error\":{\"code\":-32002,\"message\":\"initialize comes first\"},\"id\":1,"
                    "\"jsonrpc\":\"2.0\"}");
  c.Raw(frame("{\"jsonrpc\":\"2.0\",\"id\":\"s-1\",\"method\":\"initialize\",\"params\":{\"capabilities\":{}}}"));
  // Only the opening of the reply is compared. The string id s-1 is echoed as given.
  EXPECT_EQ(next().substr(0, 33), "{\"id\":\"s-1\",\"jsonrpc\":\"2.0\",\"resu");
  c.Raw(frame("{\"jsonrpc\":\"2.0\",\"method\":\"initialized\",\"params\":{}}"));
  struct row {
    std::string send, want;
  };
  // Ten bytes over maxMessage, sent in full, so the server must reject the message by its declared
  // length.
  const std::string huge(maxMessage + 10, ' ');
  // Each row expects the first reply to its bytes, compared as a prefix of want. The server keeps
  // reading after each error, so later rows still get answers.
  const row rows[] = {
      {frame("{\"jsonrpc\":\"2.0\",\"id\":7.0,\"method\":\"no/such\"}"),
       "{\"error\":{\"code\":-32601,\"message\":\"no such method: no/such\"},\"id\":7,\"jsonrpc\":\"2.0\"}"},
      {frame("{\"jsonrpc\":\"2.0\",\"method\":\"$/unknown\",\"params\":{}}") +
           frame("{\"jsonrpc\":\"2.0\",\"method\":\"no/such\"}") + frame("{nope"),
       "{\"error\":{\"code\":-32700,\"message\":\"not JSON: "},
      {"Content-Type: x\r\n\r\n",
       "{\"error\":{\"code\":-32700,\"message\":\"a message header without a valid Content-Length\"},"
       "\"id\":null,\"jsonrpc\":\"2.0\"}"},
      {"Content-Length: " + std::to_string(huge.size()) + "\r\n\r\n" + huge,
       "{\"error\":{\"code\":-32700,\"message\":\"message too large\"},\"id\":null,\"jsonrpc\":\"2.0\"}"},
      {frame("[1]"),
       "{\"error\":{\"code\":-32600,\"message\":\"not a request, notification or reply\"},\"id\":null,"
       "\"jsonrpc\":\"2.0\"}"},
      {frame("{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}"),
       "{\"error\":{\"code\":-32600,\"message\":\"an id is a number or a string\"},\"id\":null,"
       "\"jsonrpc\":\"2.0\"}"},
      // Cancelled while it waits: not run.
      {frame("{\"jsonrpc\":\"2.0\",\"id\":8,\"method\":\"textDocument/diagnostic\",\"params\":{}}") +
           frame("{\"jsonrpc\":\"2.0\",\"method\":\"$/cancelRequest\",\"params\":{\"id\":8}}"),
       "{\"error\":{\"code\":-32800,\"message\":\"cancelled\"},\"id\":8,\"jsonrpc\":\"2.0\"}"},
      {frame("{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"textDocument/diagnostic\",\"params\":{}}"),
       "{\"error\":{\"code\":-32602,\"message\":\"textDocument.uri is missing\"},\"id\":9,\"jsonrpc\":\"2.0\"}"},
      {frame("{\"jsonrpc\":\"2.0\",\"id\":10,\"method\":\"textDocument/diagnostic\",\"params\":"
             "{\"textDocument\":{\"uri\":\"file:///nowhere/x.md\"}}}"),
       "{\"error\":{\"code\":-32803,\"message\":\"not a note of the workspace: file:///nowhere/x.md\"},"
       "\"id\":10,\"jsonrpc\":\"2.0\"}"},
      {frame("{\"jsonrpc\":\"2.0\",\"id\":11,\"method\":\"shutdown\"}"),
       "{\"id\":11,\"jsonrpc\":\"2.0\",\"result\":null}"},
      {frame("{\"jsonrpc\":\"2.0\",\"id\":12,\"method\":\"textDocument/diagnostic\",\"params\":{}}"),
       "{\"error\":{\"code\":-32600,\"message\":\"the server is shutting down\"},\"id\":12,\"jsonrpc\":\"2.0\"}"},
  };
  // Rows run in order on one server, so the shutdown row must stay before the last one.
  for (const row& r : rows) {
    c.Raw(r.send);
    std::string got = next();
    EXPECT_EQ(got.substr(0, r.want.size()), r.want) << r.send.substr(0, 200);
  }
  // The server has shut down, so exit ends it with status 0 and sends no reply.
  c.Raw(frame("{\"jsonrpc\":\"2.0\",\"method\":\"exit\"}"));
  EXPECT_EQ(next(), "nothing");
  EXPECT_EQ(c.Wait(), 0);
}

// Each row starts its own server and reads none of its replies. Rows without exit rely on the end
// of input to stop it.
TEST_F(Server, ExitStatuses) {
  struct row {
    const char* name;
    std::string send;
    int status;
    std::string log;
  };
  // Initialize and shutdown share ids 1 and 2 across rows, since every row is a new process.
  const std::string init = Frame("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{}}");
  const std::string shutdown = Frame("{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"shutdown\"}");
  const std::string exit = Frame("{\"jsonrpc\":\"2.0\",\"method\":\"exit\"}");
  // Status 1 comes whenever the server stops without a prior shutdown. Only an end of input with
  // no exit is logged.
  const row rows[] = {
      {"shutdown then exit", init + shutdown + exit, 0, ""},
      {"exit alone", init + exit, 1, ""},
      {"exit before initialize", exit, 1, ""},
      {"shutdown then the end of input", init + shutdown, 0, ""},
      {"the end of input", init,
       1, "quillmd lsp: the client closed the stream without shutdown\n"},
      {"a header without its end", init + "Content-Length: 10\r\n", 1,
       "quillmd lsp: the stream ended inside a message's header without shutdown\n"},
      {"a body cut short", init + "Content-Length: 10\r\n\r\n{}", 1,
       "quillmd lsp: the stream ended inside a message's body without shutdown\n"},
  };
  for (const row& r : rows) {
    lspClient c(errFile());
    c.Raw(r.send);
    EXPECT_EQ(c.Wait(), r.status) << r.name;
    EXPECT_EQ(c.Stderr(), r.log) << r.name;
  }
}

}  // namespace
}  // namespace quill::lsp
