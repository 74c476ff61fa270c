/*
 * Checks the typed read and write helpers of the byte stream interfaces through MemStream, an
 * in-memory stream implementing both raw Read and Write. Each typed value goes out little-endian
 * in one Write call and must read back consuming exactly its bytes. Strings go out as a two-byte
 * byte count followed by UTF-16 units with no terminator, while lstrings are copied with their
 * header as they are. Further tests pin what a refused read or write leaves behind: untouched
 * outputs, an unmoved or partly moved read position, and an empty stream.
 */
#include "base/t_byteStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace t_byteStream_test {
namespace {

using Bytes = std::vector<unsigned char>;

// An in-memory stream: writes append, reads consume from the front and
// fail (moving nothing) when fewer bytes remain than asked for.
class MemStream : public t_byteStreamRead, public t_byteStreamWrite {
 public:
  explicit MemStream(Bytes data = {}) : data_(std::move(data)) {}

  // A short read fails before copying, so pos_ and dst stay as they were; the tests on untouched
  // outputs depend on this.
  bool Read(t_error& err, unsigned char* dst, unsigned long n) override {
    if (data_.size() - pos_ < n) return err << u"short";
    std::copy_n(data_.begin() + static_cast<long>(pos_), n, dst);
    pos_ += n;
    return true;
  }
  bool Write(t_error&, const unsigned char* src, unsigned long n) override {
    data_.insert(data_.end(), src, src + n);
    // Counts raw Write calls, so tests can pin how many pieces a typed write uses.
    ++writes_;
    return true;
  }

  const Bytes& data() const { return data_; }
  size_t pos() const { return pos_; }
  int writes() const { return writes_; }

 private:
  Bytes data_;
  size_t pos_ = 0;
  int writes_ = 0;
};

TEST(ByteStreamTest, TypedWritesAreLittleEndianAndReadBack) {
  struct Case {
    const char* name;
    std::function<bool(t_byteStreamWrite&, t_error&)> write;
    Bytes bytes;
    std::function<bool(t_byteStreamRead&, t_error&)> readsBack;
  };
  // Each case writes one value to a fresh stream, pins its bytes, then reads it back from the same
  // stream.
  const Case cases[] = {
      {"dword",
       [](auto& s, auto& e) { return s.WriteDword(e, 258); },
       {0x02, 0x01, 0, 0},
       [](auto& s, auto& e) {
         unsigned int v = 0;
         return s.ReadDword(e, v) && v == 258;
       }},
      {"dword64",
       [](auto& s, auto& e) { return s.WriteDword64(e, 0x0102030405060708ULL); },
       {8, 7, 6, 5, 4, 3, 2, 1},
       [](auto& s, auto& e) {
         unsigned long long v = 0;
         return s.ReadDword64(e, v) && v == 0x0102030405060708ULL;
       }},
      {"int",
       [](auto& s, auto& e) { return s.WriteInt(e, -2); },
       {0xFE, 0xFF, 0xFF, 0xFF},
       [](auto& s, auto& e) {
         int v = 0;
         return s.ReadInt(e, v) && v == -2;
       }},
      {"word",
       [](auto& s, auto& e) { return s.WriteWord(e, 0xBEEF); },
       {0xEF, 0xBE},
       [](auto& s, auto& e) {
         unsigned short v = 0;
         return s.ReadWord(e, v) && v == 0xBEEF;
       }},
      {"short",
       [](auto& s, auto& e) { return s.WriteShort(e, -2); },
       {0xFE, 0xFF},
       [](auto& s, auto& e) {
         short v = 0;
         return s.ReadShort(e, v) && v == -2;
       }},
      {"tchar",
       [](auto& s, auto& e) { return s.WriteTChar(e, u'中'); },
       {0x2D, 0x4E},
       [](auto& s, auto& e) {
         char16_t v = 0;
         // A UTF-16 unit is written as its two bytes, low byte first.
         return s.ReadTChar(e, v) && v == u'中';
       }},
      {"byte",
       [](auto& s, auto& e) { return s.WriteByte(e, 0xA5); },
       {0xA5},
       [](auto& s, auto& e) {
         unsigned char v = 0;
         return s.ReadByte(e, v) && v == 0xA5;
       }},
      {"char",
       [](auto& s, auto& e) { return s.WriteChar(e, static_cast<char>(-3)); },
       {0xFD},
       [](auto& s, auto& e) {
         char v = 0;
         return s.ReadChar(e, v) && v == static_cast<char>(-3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t_error err;
    MemStream s;
    ASSERT_TRUE(c.write(s, err));
    EXPECT_EQ(s.data(), c.bytes);
    EXPECT_EQ(s.writes(), 1);
    // Reading back from the start works because reads consume from pos_, which writes never move.
    EXPECT_TRUE(c.readsBack(s, err));
    // The read must consume exactly the bytes written, no more.
    EXPECT_EQ(s.pos(), c.bytes.size());
  }
}

TEST(ByteStreamTest, FailedTypedReadLeavesOutputUntouched) {
  t_error err;
  MemStream s({1, 2, 3});
  unsigned int v = 77;
  // Four bytes are needed and three remain, so the read fails, leaves v as it was and moves
  // nothing.
  EXPECT_FALSE(s.ReadDword(err, v));
  EXPECT_EQ(v, 77u);
  EXPECT_EQ(s.pos(), 0u);
}

TEST(ByteStreamTest, StringRoundTripAndBufferLimits) {
  t_error err;
  MemStream s;
  // The count is in bytes, 4 for two units, and the count and the text go out as two Write calls.
  ASSERT_TRUE(s.WriteString(err, u"ab"));
  EXPECT_EQ(s.data(), (Bytes{4, 0, 'a', 0, 'b', 0}));
  EXPECT_EQ(s.writes(), 2);

  char16_t buf[3] = {9, 9, 9};
  MemStream fits(s.data());
  // The buffer size is in units and includes the terminator ReadString adds, so "ab" needs 3.
  ASSERT_TRUE(fits.ReadString(err, buf, 3));
  EXPECT_EQ(std::u16string(buf), u"ab");

  // Two units leave no room for the terminator: the count is consumed, the
  // text is not, and the buffer is untouched.
  char16_t small[2] = {9, 9};
  MemStream tight(s.data());
  EXPECT_FALSE(tight.ReadString(err, small, 2));
  EXPECT_EQ(tight.pos(), 2u);
  EXPECT_EQ(small[0], 9);

  // A count of 3 is not a whole number of units, so the read is refused after the count is
  // consumed.
  MemStream odd({3, 0, 'a', 0, 'b', 0});
  EXPECT_FALSE(odd.ReadString(err, buf, 3));
  EXPECT_EQ(odd.pos(), 2u);
}

TEST(ByteStreamTest, EmptyStringIsJustTheCount) {
  t_error err;
  MemStream s;
  // An empty string writes only a zero count; reading it back stores just the terminator.
  ASSERT_TRUE(s.WriteString(err, u""));
  EXPECT_EQ(s.data(), (Bytes{0, 0}));
  char16_t buf[1] = {9};
  ASSERT_TRUE(s.ReadString(err, buf, 1));
  EXPECT_EQ(buf[0], 0);
}

TEST(ByteStreamTest, StringTooLongForItsCountIsRefused) {
  t_error err;
  MemStream s;
  const std::u16string longest(32767, u'x');
  // 32767 units give a byte count of 65534, stored low byte first as FE FF.
  ASSERT_TRUE(s.WriteString(err, longest.c_str()));
  EXPECT_EQ(s.data().size(), 2u + 65534u);
  EXPECT_EQ(s.data()[0], 0xFE);
  EXPECT_EQ(s.data()[1], 0xFF);

  MemStream refused;
  const std::u16string tooLong(32768, u'x');
  // 32768 units would need a count of 65536, so the write is refused before anything reaches the
  // stream.
  EXPECT_FALSE(refused.WriteString(err, tooLong.c_str()));
  EXPECT_TRUE(refused.data().empty());
}

TEST(ByteStreamTest, LstrIsCopiedAsItLiesOnTheStream) {
  t_error err;
  // An lstring as it lies on the stream: 2 length bytes giving 10, then ten text bytes, 12 in all.
  Bytes stored = {10, 0};
  for (unsigned char i = 0; i < 10; ++i) stored.push_back(static_cast<unsigned char>('a' + i));

  unsigned char buf[12] = {};
  MemStream tooSmall(stored);
  // ReadLstr's size covers header and text, so 11 bytes are too few and nothing is stored.
  EXPECT_FALSE(tooSmall.ReadLstr(err, buf, 11));
  EXPECT_EQ(buf[0], 0);  // nothing stored

  MemStream fits(stored);
  ASSERT_TRUE(fits.ReadLstr(err, buf, 12));
  EXPECT_EQ(Bytes(buf, buf + 12), stored);

  MemStream out;
  // WriteLstr emits header and text in a single Write.
  ASSERT_TRUE(out.WriteLstr(err, buf));
  EXPECT_EQ(out.data(), stored);
  EXPECT_EQ(out.writes(), 1);
}

}  // namespace

}  // namespace t_byteStream_test
