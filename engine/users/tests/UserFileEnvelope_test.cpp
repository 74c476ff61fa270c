/*
 * Tests UserFile's encrypted envelope and the Var serialisers that images are built from. A saved
 * file holds a 16-byte initialisation vector and a 16-byte enciphered header (tag "User", byte 4
 * the image length modulo 16, byte 5 the checksum flag). The image follows, rounded up to whole
 * 16-byte blocks, plus 16 more bytes when the flag is set. Loading refuses damaged, truncated,
 * foreign-key or flag-mismatched files. The serialiser tests check little-endian 4-byte fields,
 * length-prefixed strings and arrays, and record blocks with offset tables. Load returns the bytes
 * consumed, 0 without data or heap, and -1 on short or inconsistent data.
 */
#include "users/UserFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/n_crypto.h"
#include "base/t_file.h"
#include "testsupport/jx_test_support.h"
#include "users/VarComplexDynArray.h"
#include "users/VarSimple.h"
#include "users/VarSimpleArray.h"
#include "users/VarSimpleDynArray.h"
#include "users/VarStringW.h"
#include "users/VarUserAcc.h"

namespace UserFileEnvelope_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

const unsigned char c_key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

t_path TempFile(const char* name) { return t_path(jxtest::U16(jxtest::MakeTempDir("env") + "/" + name).c_str()); }

// Returns an empty vector when the file cannot be opened.
Bytes ReadAll(const t_path& path) {
  t_error err;
  t_fileBufRead file;
  if (!file.Open(err, path)) return {};
  return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetFileSize());
}

void WriteAll(const t_path& path, const Bytes& bytes) {
  t_error err;
  ASSERT_TRUE(t_fileWrite::WriteReplacing(err, path, {std::span<const unsigned char>(bytes)}));
}

// The deciphered header block of an envelope.
Bytes Header(const Bytes& file) {
  n_crypto::aes_key_st schedule;
  n_crypto::SetDecKeySym(&schedule, c_key, 128);
  unsigned char iv[16];
  std::copy(file.begin(), file.begin() + 16, iv);
  Bytes header(16);
  n_crypto::DecSym(iv, header.data(), file.data() + 16, 16, &schedule);
  return header;
}

Bytes Image(const UserFile& file) {
  int length = 0;
  const unsigned char* data = file.GetData(&length);
  // A null image compares as empty.
  return data == nullptr ? Bytes() : Bytes(data, data + length);
}

TEST(UserFileEnvelope, SavesAndLoadsImagesOfEverySize) {
  // For example, 17 bytes with checksum give 16 + 16 + 32 + 16 = 80, and header byte 4 is 17 mod
  // 16 = 1; without the checksum they give 64. Zero bytes add no data block, giving 48 with the
  // digest. 100 bytes round up to 112, giving 144 without it.
  struct Case {
    int length;
    bool checkSum;
    size_t fileSize;
    unsigned char tail;  // header byte 4
  } const cases[] = {
      {0, true, 48, 0},  {5, true, 64, 5},   {16, true, 64, 0},
      {17, true, 80, 1}, {17, false, 64, 1}, {100, false, 144, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const t_path path = TempFile("user.dat");
    Bytes image(static_cast<size_t>(c.length));
    // A varying pattern, so a misplaced or lost byte changes the comparison.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 7 + 1);
    t_error err;
    t_mutex::t_locker locker;
    UserFile out;
    out.Init(path, c_key);
    out.SetCheckSum(c.checkSum);
    out.SetData(image.data(), c.length);
    ASSERT_TRUE(out.Save(err, locker));
    const Bytes file = ReadAll(path);
    ASSERT_EQ(file.size(), c.fileSize);
    const Bytes header = Header(file);
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 4), (Bytes{'U', 's', 'e', 'r'}));
    EXPECT_EQ(header[4], c.tail);
    EXPECT_EQ(header[5], c.checkSum ? 1 : 0);

    UserFile in;
    in.Init(path, c_key);
    in.SetCheckSum(c.checkSum);
    ASSERT_TRUE(in.Load(err, locker));
    EXPECT_EQ(Image(in), image);
  }
}

TEST(UserFileEnvelope, RefusesDamagedForeignAndMismatchedFiles) {
  const t_path path = TempFile("acc.dat");
  const Bytes image = {'s', 'o', 'm', 'e', ' ', 'a', 'c', 'c', 'o', 'u', 'n', 't', 's', '!', '!', '!', '?'};
  t_error err;
  t_mutex::t_locker locker;
  UserFile out;
  out.Init(path, c_key);
  out.SetCheckSum(true);
  out.SetData(image.data(), static_cast<int>(image.size()));
  ASSERT_TRUE(out.Save(err, locker));
  const Bytes first = ReadAll(path);
  ASSERT_TRUE(out.Save(err, locker));
  const Bytes good = ReadAll(path);
  EXPECT_NE(first, good);  // a fresh initialisation vector each time

  // Replaces the file with the given bytes and reports whether a fresh UserFile loads exactly the
  // original image under the given key and flag.
  auto loads = [&](const Bytes& file, const unsigned char* key, bool checkSum) {
    WriteAll(path, file);
    UserFile in;
    in.Init(path, key);
    in.SetCheckSum(checkSum);
    t_error e;
    return in.Load(e, locker) && Image(in) == image;
  };
  EXPECT_TRUE(loads(first, c_key, true));
  EXPECT_TRUE(loads(good, c_key, true));

  Bytes vector = good;
  // Byte 0 lies in the vector; byte 50 lies in the first data block after the 32 bytes of vector
  // and header.
  vector[0] ^= 0x40;
  Bytes body = good;
  body[50] ^= 1;
  Bytes cut = good;
  cut.resize(good.size() - 3);  // not whole blocks
  // Only the vector and header remain, with neither data blocks nor digest.
  Bytes shortFile(good.begin(), good.begin() + 32);
  const unsigned char other[16] = {9};
  EXPECT_FALSE(loads(vector, c_key, true));
  EXPECT_FALSE(loads(body, c_key, true));
  EXPECT_FALSE(loads(cut, c_key, true));
  EXPECT_FALSE(loads(shortFile, c_key, true));
  EXPECT_FALSE(loads(good, other, true));
  EXPECT_FALSE(loads(good, c_key, false));  // header says a digest follows

  // An empty image without digest makes a file too short to load.
  UserFile empty;
  empty.Init(path, c_key);
  empty.SetData(nullptr, 0);
  ASSERT_TRUE(empty.Save(err, locker));
  // 16 bytes of vector plus 16 of header, where the zero-length case with checksum gave 48.
  EXPECT_EQ(ReadAll(path).size(), 32u);
  EXPECT_FALSE(empty.Load(err, locker));

  UserFile missing;
  missing.Init(TempFile("none.dat"), c_key);
  EXPECT_FALSE(missing.Load(err, locker));
}

TEST(UserFileEnvelope, SimpleValuesRoundTripAndRefuseShortData) {
  t_heap heap(0x1000);
  unsigned char buf[64] = {};

  VarSimple<int, 0> i;
  i.SetValue(-2);
  EXPECT_EQ(i.Save(buf), 4);
  // -2 is stored as four little-endian bytes; read back as unsigned it becomes 0xFFFFFFFE.
  EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
  VarSimple<unsigned int, 0u> u;
  EXPECT_EQ(u.Load(buf, 4, nullptr), 4);
  EXPECT_EQ(u.Get(), 0xFFFFFFFEu);
  // Three bytes are too few for the 4-byte value, and a null buffer reads nothing.
  EXPECT_EQ(u.Load(buf, 3, nullptr), -1);
  EXPECT_EQ(u.Load(nullptr, 4, nullptr), 0);
  VarSimple<bool, false> b;
  const unsigned char odd = 0x03;
  // Any nonzero byte reads as true.
  EXPECT_EQ(b.Load(&odd, 1, nullptr), 1);
  EXPECT_TRUE(b.Get());
  EXPECT_EQ(b.Load(&odd, 0, nullptr), -1);

  VarSimpleArray<unsigned char, 16ul> a;
  EXPECT_EQ(a.Load(c_key, 15, nullptr), -1);
  EXPECT_EQ(a.Load(c_key, 16, nullptr), 16);
  // A null value zero-fills all 16 bytes.
  a.SetValue(nullptr);
  EXPECT_EQ(Bytes(a.GetValue(nullptr), a.GetValue(nullptr) + 16), Bytes(16, 0));

  VarStringW s;
  s.SetValue(u"hé", nullptr);
  ASSERT_EQ(s.Save(buf), 8);
  // A 4-byte byte count, here 4 for two UTF-16 units, then the units little-endian; é is 0xE9
  // 0x00.
  EXPECT_EQ(Bytes(buf, buf + 8), (Bytes{4, 0, 0, 0, 'h', 0, 0xE9, 0}));
  VarStringW back;
  EXPECT_EQ(back.Load(buf, 8, &heap), 8);
  EXPECT_EQ(std::u16string(back.Get()), u"hé");
  EXPECT_EQ(back.Load(buf, 7, &heap), -1);  // count passes the data
  buf[0] = 3;
  EXPECT_EQ(back.Load(buf, 8, &heap), -1);  // odd count
  buf[0] = 0;
  // A zero count consumes just the 4-byte count and gives an empty string.
  EXPECT_EQ(back.Load(buf, 4, &heap), 4);
  EXPECT_EQ(std::u16string(back.Get()), u"");

  // 8 is the byte count of the two words that follow, so Load consumes 12.
  const unsigned char dyn[] = {8, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  VarSimpleDynArray<unsigned int> words;
  EXPECT_EQ(words.Load(dyn, sizeof dyn, &heap), 12);
  int count = 0;
  EXPECT_EQ(words.GetValue(&count)[1], 2u);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(words.Load(dyn, 11, &heap), -1);
  // Without a heap nothing is loaded and 0 is returned.
  EXPECT_EQ(words.Load(dyn, sizeof dyn, nullptr), 0);
  // A byte count of 6 is not a whole number of 4-byte words, so the word array refuses it, while
  // the byte array takes all 4 + 6 = 10.
  const unsigned char ragged[] = {6, 0, 0, 0, 1, 0, 0, 0, 2, 0};
  EXPECT_EQ(words.Load(ragged, sizeof ragged, &heap), -1);
  VarSimpleDynArray<unsigned char> bytes;
  EXPECT_EQ(bytes.Load(ragged, sizeof ragged, &heap), 10);
}

VarUserAcc Account(unsigned int id, const char16_t* name, const char16_t* nick) {
  VarUserAcc a;
  a.SetUserId(id);
  a.SetUserName(name, nullptr);
  a.SetUserNick(nick, nullptr);
  a.SetLocalPasswd(c_key, nullptr);
  return a;
}

TEST(UserFileEnvelope, RecordBlocksIndexTheirRecords) {
  t_heap heap(0x1000);
  VarUserAcc one = Account(7, u"a", u"b");
  VarUserAcc* records[] = {&one};
  VarComplexDynArray<VarUserAcc, 1> block;
  EXPECT_EQ(block.Save(nullptr, nullptr), 4);  // no records: the zero total
  block.SetValue(records, 1);
  // 44 bytes: a 12-byte head holding the total 44, a 4 and the record offset 12, then the 32-byte
  // record.
  ASSERT_EQ(block.Save(nullptr, nullptr), 44);
  Bytes out(44);
  // A buffer without a heap writes nothing and returns 0.
  EXPECT_EQ(block.Save(out.data(), nullptr), 0);  // nothing written without a heap
  ASSERT_EQ(block.Save(out.data(), &heap), 44);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), (Bytes{44, 0, 0, 0, 4, 0, 0, 0, 12, 0, 0, 0}));

  VarComplexDynArray<VarUserAcc, 1> back;
  ASSERT_EQ(back.Load(out.data(), out.size(), &heap), 44);
  int count = 0;
  VarUserAcc* const* loaded = back.GetValue(&count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(loaded[0]->GetUserId(), 7u);
  EXPECT_EQ(std::u16string(loaded[0]->GetUserNick()), u"b");

  EXPECT_EQ(back.Load(out.data(), 43, &heap), -1);  // total passes the data
  Bytes skipped = out;
  skipped[8] = 44;  // an offset at the total is skipped
  ASSERT_EQ(back.Load(skipped.data(), skipped.size(), &heap), 44);
  back.GetValue(&count);
  EXPECT_EQ(count, 0);
  Bytes inside = out;
  // From offset 40 only 4 bytes remain inside the 44-byte total, too few for the 32-byte record.
  inside[8] = 40;  // a record that would run past the block
  EXPECT_EQ(back.Load(inside.data(), inside.size(), &heap), -1);
  const Bytes zero = {0, 0, 0, 0, 0xAA};
  // A zero total is read as an empty block of 4 bytes; the trailing 0xAA is not consumed.
  EXPECT_EQ(back.Load(zero.data(), zero.size(), &heap), 4);
}

}  // namespace

}  // namespace UserFileEnvelope_test
