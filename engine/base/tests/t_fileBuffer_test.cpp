/*
 * Tests the checked file format of t_fileBufferWrite and t_fileBufferRead: the content is followed
 * by a 44-byte block and then the number 44. The block holds version 1, a magic number, the
 * content's digest, its length and a digest of those four fields. CheckedFile builds this layout
 * by hand, so written files can be compared byte for byte and damaged copies made. Other tests
 * cover typed fields, the unchecked whole-file mode, the .zvbak side file, bounded reads and
 * seeks, and the writer's replace and zero-fill behaviour.
 */
#include "base/t_fileBuffer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/n_crypto.h"
#include "base/t_path.h"
#include "testsupport/jx_test_support.h"

namespace t_fileBuffer_test {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes Md5(const Bytes& data) {
  Bytes digest(16);
  n_crypto::Hash(digest.data(), data.data(), data.size());
  return digest;
}

// Least significant byte first, so 258 gives 02 01 00 00.
Bytes Le32(unsigned int v) {
  return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A checked file built by hand from the documented layout.
Bytes CheckedFile(const Bytes& content, unsigned int magic = 0x0132665E) {
  // For n = 3 content bytes: version at 3, magic at 7, content digest at 11 to 26, length at 27,
  // block digest at 31 to 46 and the trailing 44 at 47, 51 bytes in all.
  const Bytes covered = Cat({Le32(1), Le32(magic), Md5(content), Le32(static_cast<unsigned int>(content.size()))});
  return Cat({content, covered, Md5(covered), Le32(44)});
}

// Each test gets a fresh temporary folder; Path turns a name there into the t_path that the reader
// and writer take.
class FileBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = jxtest::MakeTempDir("filebuffer"); }

  std::string Native(const std::string& name) const { return dir_ + "/" + name; }
  t_path Path(const std::string& name) const {
    const std::string s = Native(name);
    return t_path(jxtest::U16(s).c_str());
  }
  Bytes Load(const std::string& name) const {
    std::ifstream f(Native(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  void Store(const std::string& name, const Bytes& data) const {
    std::ofstream f(Native(name), std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  bool Exists(const std::string& name) const { return std::ifstream(Native(name)).good(); }

  bool WriteChecked(const std::string& name, const Bytes& content) {
    t_error err;
    t_fileBufferWrite w;
    // Close writes the content and its block to the given path.
    return w.Write(err, content.data(), content.size()) && w.Close(err, Path(name));
  }
  // Opens with verification and returns the whole content, or nullopt.
  std::optional<Bytes> ReadChecked(const std::string& name,
                                   t_fileBufferRead::t_verify v = t_fileBufferRead::e_verifyBlock) {
    t_error err;
    t_fileBufferRead r;
    if (!r.Open(err, Path(name), nullptr, v)) return std::nullopt;
    Bytes content(r.GetFileSize());
    // Eof confirms that the reported size was the whole content.
    if (!r.Read(err, content.data(), content.size()) || !r.Eof()) return std::nullopt;
    return content;
  }

  std::string dir_;
};

TEST_F(FileBufferTest, WrittenFileHasTheDocumentedLayout) {
  const Bytes abc = {'a', 'b', 'c'};
  ASSERT_TRUE(WriteChecked("f.bin", abc));
  const Bytes file = Load("f.bin");
  // 3 content bytes plus 48 bytes of block and trailer.
  ASSERT_EQ(file.size(), 51u);
  EXPECT_EQ(file, CheckedFile(abc));
  EXPECT_EQ(Bytes(file.begin() + 7, file.begin() + 11), (Bytes{0x5E, 0x66, 0x32, 0x01}));
  EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0x2C, 0, 0, 0}));
  // A successful write leaves no side file behind.
  EXPECT_FALSE(Exists("f.bin.zvbak"));
  EXPECT_EQ(ReadChecked("f.bin"), abc);

  // Empty content: the block and its length alone.
  ASSERT_TRUE(WriteChecked("empty.bin", {}));
  EXPECT_EQ(Load("empty.bin").size(), 48u);
  EXPECT_EQ(ReadChecked("empty.bin"), Bytes{});
}

TEST_F(FileBufferTest, TypedWritesAndReadsTravelThroughTheContent) {
  t_error err;
  t_fileBufferWrite w;
  ASSERT_TRUE(w.WriteDword(err, 258));
  ASSERT_TRUE(w.WriteString(err, u"ab"));
  ASSERT_TRUE(w.Close(err, Path("typed.bin")));

  t_fileBufferRead r;
  ASSERT_TRUE(r.Open(err, Path("typed.bin"), nullptr, t_fileBufferRead::e_verifyBlock));
  // GetFileSize counts content only: 4 bytes for the dword and 6 for the string.
  EXPECT_EQ(r.GetFileSize(), 10u);
  unsigned int v = 0;
  char16_t text[3] = {};
  ASSERT_TRUE(r.ReadDword(err, v));
  ASSERT_TRUE(r.ReadString(err, text, 3));
  EXPECT_EQ(v, 258u);
  EXPECT_EQ(std::u16string(text), u"ab");
  EXPECT_TRUE(r.Eof());
}

TEST_F(FileBufferTest, DamagedFilesFailVerification) {
  const Bytes good = CheckedFile({'a', 'b', 'c'});
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  // The offsets follow the layout for 3 content bytes. 45 points the block one byte early, 0x7F in
  // the top byte of the trailer reaches past the file, and the erased first byte shifts
  // everything.
  const Case cases[] = {
      {"content byte flipped", [](Bytes& f) { f[1] ^= 0x01; }},
      {"version byte flipped", [](Bytes& f) { f[3] ^= 0x01; }},
      {"content digest flipped", [](Bytes& f) { f[11] ^= 0x80; }},
      {"block digest flipped", [](Bytes& f) { f[31] ^= 0x01; }},
      {"trailing length 45", [](Bytes& f) { f[47] = 45; }},
      {"trailing length past the file", [](Bytes& f) { f[50] = 0x7F; }},
      {"content cut short", [](Bytes& f) { f.erase(f.begin()); }},
      {"three bytes only", [](Bytes& f) { f.resize(3); }},
      {"empty file", [](Bytes& f) { f.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = good;
    c.damage(file);
    Store("bad.bin", file);
    EXPECT_EQ(ReadChecked("bad.bin"), std::nullopt);
  }

  // A changed magic with a consistent block digest is accepted.
  Store("magic.bin", CheckedFile({'a', 'b', 'c'}, 0x12345678));
  EXPECT_EQ(ReadChecked("magic.bin"), (Bytes{'a', 'b', 'c'}));
}

TEST_F(FileBufferTest, WholeFileModeTakesTheBytesUnchecked) {
  Store("raw.bin", {1, 2, 3});
  EXPECT_EQ(ReadChecked("raw.bin", t_fileBufferRead::e_wholeFile), (Bytes{1, 2, 3}));
  // A checked file comes back with its block and trailer, 48 bytes longer than its content.
  const Bytes checked = CheckedFile({'x'});
  Store("checked.bin", checked);
  EXPECT_EQ(ReadChecked("checked.bin", t_fileBufferRead::e_wholeFile), checked);
}

TEST_F(FileBufferTest, SideFileIsReadOnlyWhenTheFileCannotBeOpened) {
  const Bytes content = {'n', 'e', 'w'};
  Store("f.bin.zvbak", CheckedFile(content));
  // With no f.bin, the reader falls back to f.bin.zvbak in both modes.
  EXPECT_EQ(ReadChecked("f.bin"), content);
  EXPECT_EQ(ReadChecked("f.bin", t_fileBufferRead::e_wholeFile), CheckedFile(content));

  // A file that opens but is bad is not replaced by its side file.
  Bytes bad = CheckedFile({'o', 'l', 'd'});
  bad[0] ^= 1;
  Store("f.bin", bad);
  EXPECT_EQ(ReadChecked("f.bin"), std::nullopt);

  EXPECT_EQ(ReadChecked("missing.bin"), std::nullopt);
}

TEST_F(FileBufferTest, ReaderBoundsReadsAndSeeks) {
  Store("f.bin", CheckedFile({1, 2, 3, 4}));
  t_error err;
  t_fileBufferRead r;
  ASSERT_TRUE(r.Open(err, Path("f.bin"), nullptr, t_fileBufferRead::e_verifyBlock));
  unsigned char buf[8] = {};
  ASSERT_TRUE(r.Read(err, buf, 3));
  // A refused read leaves the position alone, so one byte remains.
  EXPECT_FALSE(r.Read(err, buf, 2));  // crosses the end of the content
  EXPECT_EQ(r.GetRemain(), 1u);
  ASSERT_TRUE(r.Read(err, buf, 1));
  EXPECT_EQ(buf[0], 4);
  // Seeking to the end of the content, 4, is allowed; 5 is not.
  EXPECT_TRUE(r.Seek(err, 4));
  EXPECT_FALSE(r.Seek(err, 5));
  ASSERT_TRUE(r.Seek(err, 1));
  ASSERT_TRUE(r.Read(err, buf, 3));
  EXPECT_EQ(Bytes(buf, buf + 3), (Bytes{2, 3, 4}));
}

TEST_F(FileBufferTest, WriterReplacesTheFileAndKeepsTheBlockAfterAllContent) {
  Store("f.bin", {9, 9, 9});
  t_error err;
  t_fileBufferWrite w;
  ASSERT_TRUE(w.WriteDword(err, 0));
  ASSERT_TRUE(w.WriteDword(err, 7));
  // Patch the first field, leaving the position inside the content.
  ASSERT_TRUE(w.Seek(err, 0));
  ASSERT_TRUE(w.WriteDword(err, 5));
  ASSERT_TRUE(w.Close(err, Path("f.bin")));
  EXPECT_FALSE(Exists("f.bin.zvbak"));
  // The block goes after all 8 content bytes, not after the position Seek left at 4, and the old
  // 3-byte file is replaced.
  EXPECT_EQ(ReadChecked("f.bin"), Cat({Le32(5), Le32(7)}));
}

TEST_F(FileBufferTest, SeekPastTheEndFillsTheGapWithZeros) {
  t_error err;
  t_fileBufferWrite w;
  ASSERT_TRUE(w.WriteByte(err, 1));
  // Seeking to 4 past one written byte leaves three zero bytes before the next write.
  ASSERT_TRUE(w.Seek(err, 4));
  ASSERT_TRUE(w.WriteByte(err, 2));
  ASSERT_TRUE(w.Close(err, Path("gap.bin")));
  EXPECT_EQ(ReadChecked("gap.bin"), (Bytes{1, 0, 0, 0, 2}));
}

TEST_F(FileBufferTest, CloseIntoAMissingFolderFails) {
  t_error err;
  t_fileBufferWrite w;
  ASSERT_TRUE(w.WriteByte(err, 1));
  // no/such/folder does not exist under the temporary folder, so Close has nowhere to write.
  EXPECT_FALSE(w.Close(err, Path("no/such/folder/f.bin")));
}

}  // namespace

}  // namespace t_fileBuffer_test
