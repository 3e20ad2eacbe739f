/*
 * Checks each whole-text pattern on one valid id and on near misses: one character short or long,
 * a character outside its alphabet, upper case, or a trailing LF. It then checks which digits
 * BlobRef captures, and where it finds them, in longer texts.
 */
#include "core/notes/ids.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quill::notes;

// Letters only; the "digits" cases swap the first six for "234567", the other part of the base32
// alphabet.
const std::string b32 = "abcdefghijklmnopqrstuvwxyz";  // 26 characters of the alphabet
const std::string hex32 = "0123456789abcdef0123456789abcdef";
const std::string hex64 = hex32 + hex32;

TEST(NotesIDs, Table) {
  struct {
    const char* name;
    // The accessor is held as a function pointer, so each case calls it and gets the shared static
    // Pattern.
    const quill::proto::Pattern& (*pattern)();
    std::string text;
    bool want;
  } cases[] = {
      {"device", DeviceID, "dev_" + b32, true},
      {"device 25", DeviceID, "dev_" + b32.substr(1), false},
      {"device 8", DeviceID, "dev_" + b32.substr(1) + "8", false},
      {"device LF", DeviceID, "dev_" + b32 + "\n", false},

      {"note", NoteID, "nt_" + b32, true},
      {"note digits", NoteID, "nt_234567" + b32.substr(6), true},
      {"note 27", NoteID, "nt_" + b32 + "a", false},
      {"note upper", NoteID, "nt_" + b32.substr(1) + "Z", false},
      {"note 1", NoteID, "nt_" + b32.substr(1) + "1", false},
      {"note LF", NoteID, "nt_" + b32 + "\n", false},
      {"note device prefix", NoteID, "dev_" + b32, false},

      {"revision", RevisionID, "r_" + hex32, true},
      {"revision 31", RevisionID, "r_" + hex32.substr(1), false},
      {"revision 33", RevisionID, "r_" + hex32 + "0", false},
      {"revision upper", RevisionID, "r_" + hex32.substr(1) + "F", false},
      {"revision g", RevisionID, "r_" + hex32.substr(1) + "g", false},
      {"revision LF", RevisionID, "r_" + hex32 + "\n", false},

      {"blob name", BlobName, hex64, true},
      {"blob name 63", BlobName, hex64.substr(1), false},
      {"blob name upper", BlobName, hex64.substr(1) + "A", false},
      {"blob name LF", BlobName, hex64 + "\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.text);
    // SCOPED_TRACE above names the failing case and its text, since the loop runs every case in
    // one test.
    EXPECT_EQ(c.pattern().Matches(c.text), c.want);
  }
}

TEST(NotesIDs, BlobRef) {
  struct {
    std::string text;
    std::optional<std::string> want;  // the captured digits
  } cases[] = {
      {"blob:" + hex64, hex64},
      {"see ![x](blob:" + hex64 + ") here", hex64},
      {"blob:" + hex64 + "abc", hex64},  // more digits follow: the first 64
      {"blob:" + hex64 + "\n", hex64},
      {"\xff\xfe"
       "blob:" +
           hex64,
       hex64},
      {"xblob:" + hex64, hex64},
      {"blob:" + hex64.substr(1), std::nullopt},
      {"blob:" + hex64.substr(1) + "A", std::nullopt},
      {"BLOB:" + hex64, std::nullopt},
      {"blob: " + hex64, std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Groups gives nullopt when nothing matches, otherwise the captured groups, here one.
    auto g = BlobRef().Groups(c.text);
    if (!c.want) {
      EXPECT_EQ(g, std::nullopt);
      continue;
    }
    // ASSERT rather than EXPECT: the next lines dereference g.
    ASSERT_TRUE(g);
    ASSERT_EQ(g->size(), 1u);
    EXPECT_EQ((*g)[0], *c.want);
  }
  // The first of several references.
  std::string two = "blob:" + hex64 + " blob:" + std::string(64, 'f');
  // Of two references, the leftmost one's digits are captured.
  auto g = BlobRef().Groups(two);
  ASSERT_TRUE(g);
  EXPECT_EQ((*g)[0], hex64);
}

}  // namespace
