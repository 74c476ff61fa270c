/*
 * Builds URL guide content in memory and checks how t_urlGuideSearcher reads it: exact input and
 * candidate lookups, refusal of inconsistent headers, empty or broken indexes, and random damage
 * read within bounds. Guide::Build lays out a 40-byte header, an input table, a candidate table, a
 * tip table and a string pool, and Sample fills it with three tips. The last test writes the same
 * content as the system guide file and reads it through t_urlGuideFilemap's shared block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "aux_test_env.h"
#include "aux_test_files.h"
#include "auxdict/t_urlGuideFilemap.h"
#include "auxdict/t_urlGuideSearcher.h"
#include "base/lstring.h"
#include "base/t_fileBuffer.h"
#include "base/t_shareMem.h"

namespace t_urlGuide_test {
namespace {

// flags are copied as three raw bytes into each tip record.
struct Tip {
  std::u16string hint, url;
  uint8_t flags[3];
};

// Writes v in the machine's byte order at byte offset at.
void Put32(std::vector<unsigned char>& out, size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); }

// A guide content: keys must be given in sorted order; each names a tip.
struct Guide {
  std::vector<std::pair<std::u16string, uint32_t>> inputs, cands;
  std::vector<Tip> tips;

  // Every string goes into one pool and its pool offset is stored in the tables; the pool is
  // appended after the last table, at poolAt.
  std::vector<unsigned char> Build() const {
    std::vector<unsigned char> pool;
    auto addSz = [&](const std::u16string& s) {
      const auto at = static_cast<uint32_t>(pool.size());
      // Each unit is written low byte first, including the terminating zero.
      for (char16_t u : s + u'\0') {
        pool.push_back(static_cast<unsigned char>(u));
        pool.push_back(static_cast<unsigned char>(u >> 8));
      }
      return at;
    };
    auto addLstr = [&](const std::u16string& s) {
      const auto at = static_cast<uint32_t>(pool.size());
      pool.resize(pool.size() + 2 + 2 * s.size());
      n_lstring::Make(pool.data() + at, static_cast<int>(2 + 2 * s.size()), s.data(), static_cast<int>(s.size()));
      return at;
    };
    // Table starts follow from the counts: 8 bytes per input or candidate entry and 12 per tip;
    // with Sample, inputs at 40, candidates at 64, tips at 80 and the pool at 116.
    const uint32_t inputAt = 40;
    const uint32_t candAt = inputAt + 8 * static_cast<uint32_t>(inputs.size());
    const uint32_t tipAt = candAt + 8 * static_cast<uint32_t>(cands.size());
    const uint32_t poolAt = tipAt + 12 * static_cast<uint32_t>(tips.size());
    std::vector<unsigned char> out(poolAt);
    // Header words in order: format 3, update version 11, ad version 22, the three counts, the
    // three table offsets and the pool offset.
    const uint32_t header[10] = {3,
                                 11,
                                 22,
                                 static_cast<uint32_t>(tips.size()),
                                 static_cast<uint32_t>(inputs.size()),
                                 static_cast<uint32_t>(cands.size()),
                                 inputAt,
                                 candAt,
                                 tipAt,
                                 poolAt};
    std::memcpy(out.data(), header, sizeof header);
    for (size_t i = 0; i < inputs.size(); ++i) {
      Put32(out, inputAt + 8 * i, addSz(inputs[i].first));
      Put32(out, inputAt + 8 * i + 4, inputs[i].second);
    }
    for (size_t i = 0; i < cands.size(); ++i) {
      Put32(out, candAt + 8 * i, addLstr(cands[i].first));
      Put32(out, candAt + 8 * i + 4, cands[i].second);
    }
    for (size_t i = 0; i < tips.size(); ++i) {
      Put32(out, tipAt + 12 * i, addSz(tips[i].hint));
      Put32(out, tipAt + 12 * i + 4, addSz(tips[i].url));
      // The record's last byte stays 0.
      std::memcpy(out.data() + tipAt + 12 * i + 8, tips[i].flags, 3);
    }
    out.insert(out.end(), pool.begin(), pool.end());
    return out;
  }
};

Guide Sample() {
  Guide g;
  g.tips = {{u"微博", u"https://weibo.com", {1, 0, 0}},
            {u"知乎", u"https://www.zhihu.com", {0, 1, 0}},
            {u"维基百科", u"https://zh.wikipedia.org", {0, 0, 1}}};
  // The values are tip indexes: weibo to 0, wiki to 2, zhihu to 1, with keys in sorted order.
  g.inputs = {{u"weibo", 0}, {u"wiki", 2}, {u"zhihu", 1}};
  // 知 (U+77E5) sorts before 维 (U+7EF4), so the candidate keys are in order too.
  g.cands = {{u"知乎", 1}, {u"维基百科", 2}};
  return g;
}

std::vector<unsigned char> L(const std::u16string& s) {
  std::vector<unsigned char> out(2 + 2 * s.size());
  n_lstring::Make(out.data(), static_cast<int>(out.size()), s.data(), static_cast<int>(s.size()));
  return out;
}

std::u16string Hint(const t_urlGuideSearcher& s, const t_urlTipData* tip) {
  const char16_t* h = s.GetSzHint(tip);
  return h == nullptr ? u"<none>" : std::u16string(h);
}

TEST(UrlGuideSearcher, FindsInputsAndCandidatesExactly) {
  const std::vector<unsigned char> content = Sample().Build();
  t_urlGuideSearcher s;
  ASSERT_TRUE(s.SetBasePtr(content.data(), static_cast<uint32_t>(content.size())));
  EXPECT_EQ(s.GetContentVersionUpdate(), 11);
  EXPECT_EQ(s.GetContentVersionAd(), 22);

  const struct {
    const char16_t* input;
    const char16_t* hint;
  } inputs[] = {{u"weibo", u"微博"}, {u"wiki", u"维基百科"}, {u"zhihu", u"知乎"}, {u"Weibo", u"<none>"},
                {u"wei", u"<none>"}, {u"weibos", u"<none>"}, {u"", u"<none>"}};
  // Lookups are exact and case-sensitive: a prefix, a longer text, another case or the empty text
  // finds nothing.
  for (const auto& c : inputs) EXPECT_EQ(Hint(s, s.MatchInput(c.input)), c.hint) << auxtest::Utf8(c.input);

  const t_urlTipData* wiki = s.MatchCand(L(u"维基百科").data());
  ASSERT_NE(wiki, nullptr);
  // Tip index 2 is the record 24 bytes into the tip records.
  const auto* first = reinterpret_cast<const unsigned char*>(s.MatchInput(u"weibo"));
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(wiki) - first, 24);
  EXPECT_EQ(std::u16string(s.GetSzUrl(wiki)), u"https://zh.wikipedia.org");
  // Matches the third flag byte written for this tip, {0, 0, 1}.
  EXPECT_EQ(wiki->hintFlag, 1);
  EXPECT_EQ(s.MatchCand(L(u"维基").data()), nullptr);
  EXPECT_EQ(s.MatchCand(L(u"微博").data()), nullptr);  // only an input key
}

TEST(UrlGuideSearcher, RefusesBadHeaders) {
  const std::vector<unsigned char> good = Sample().Build();
  const struct {
    const char* name;
    size_t at;
    int32_t value;
  } cases[] = {
      {"format 2", 0, 2},
      {"no tips", 12, 0},
      {"more inputs than tips", 16, 4},
      {"more candidates than tips", 20, 4},
      {"negative inputs", 16, -1},
      {"input index at 44", 24, 44},
      {"candidate index negative", 28, -8},
      {"tips past the end", 32, 0x7FFFFFF0},
      {"pool past the end", 36, 100000},
      {"tips misaligned", 32, 58},
  };
  // Each case overwrites one 4-byte header word; after a refusal, lookups find nothing and the
  // update version reads -1.
  for (const auto& c : cases) {
    std::vector<unsigned char> bad = good;
    std::memcpy(bad.data() + c.at, &c.value, 4);
    t_urlGuideSearcher s;
    EXPECT_FALSE(s.SetBasePtr(bad.data(), static_cast<uint32_t>(bad.size()))) << c.name;
    EXPECT_EQ(s.MatchInput(u"weibo"), nullptr) << c.name;
    EXPECT_EQ(s.GetContentVersionUpdate(), -1) << c.name;
  }
  t_urlGuideSearcher s;
  EXPECT_FALSE(s.SetBasePtr(nullptr, 100));
  // 39 bytes cannot hold the 40-byte header.
  EXPECT_FALSE(s.SetBasePtr(good.data(), 39));
  // Cut into the string pool: the header still fits, the texts do not.
  ASSERT_TRUE(s.SetBasePtr(good.data(), static_cast<uint32_t>(good.size() - 2)));
  // The pool ends with the wikipedia URL, so dropping the last 2 bytes removes its terminating
  // zero and GetSzUrl gives null.
  EXPECT_EQ(s.GetSzUrl(s.MatchCand(L(u"维基百科").data())), nullptr);
}

TEST(UrlGuideSearcher, EmptyIndexesAndBadEntriesFindNothing) {
  Guide g = Sample();
  g.inputs.clear();
  std::vector<unsigned char> content = g.Build();
  t_urlGuideSearcher s;
  ASSERT_TRUE(s.SetBasePtr(content.data(), static_cast<uint32_t>(content.size())));
  EXPECT_EQ(s.MatchInput(u"weibo"), nullptr);
  EXPECT_NE(s.MatchCand(L(u"知乎").data()), nullptr);

  g = Sample();
  g.cands.clear();
  g.inputs[1].second = 3;  // no such tip
  content = g.Build();
  ASSERT_TRUE(s.SetBasePtr(content.data(), static_cast<uint32_t>(content.size())));
  EXPECT_EQ(s.MatchCand(L(u"知乎").data()), nullptr);
  EXPECT_EQ(s.MatchInput(u"wiki"), nullptr);
  EXPECT_NE(s.MatchInput(u"zhihu"), nullptr);
  EXPECT_NE(s.MatchInput(u"weibo"), nullptr);
  // The key of "weibo" moved past the pool.
  Put32(content, 40, 0xFFFFFF00);
  ASSERT_TRUE(s.SetBasePtr(content.data(), static_cast<uint32_t>(content.size())));
  // Only that entry is lost; the other keys are still found.
  EXPECT_EQ(s.MatchInput(u"weibo"), nullptr);
  EXPECT_NE(s.MatchInput(u"zhihu"), nullptr);
}

TEST(UrlGuideSearcher, DamagedContentIsReadInBounds) {
  const std::vector<unsigned char> good = Sample().Build();
  std::mt19937 rng(20240611);
  // Even rounds overwrite 4 random bytes; odd rounds keep the header and fill the rest with random
  // small values; every round then truncates to a random length, possibly 0.
  for (int round = 0; round < 3000; ++round) {
    std::vector<unsigned char> bytes = good;
    if (round % 2 == 0) {
      for (int k = 0; k < 4; ++k) bytes[rng() % bytes.size()] = static_cast<unsigned char>(rng());
    } else {
      bytes.resize(40 + rng() % 200);
      for (size_t i = 40; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(rng() % 64);
    }
    bytes.resize(rng() % (bytes.size() + 1));
    // A copy of exactly the given length, so that the sanitizer sees any
    // read past it.
    std::vector<unsigned char> exact(bytes);
    exact.shrink_to_fit();
    t_urlGuideSearcher s;
    // Content that SetBasePtr refuses is skipped; accepted content is searched and the results
    // ignored.
    if (!s.SetBasePtr(exact.empty() ? nullptr : exact.data(), static_cast<uint32_t>(exact.size()))) continue;
    for (const char16_t* input : {u"weibo", u"wiki", u"zhihu", u"a"}) {
      const t_urlTipData* tip = s.MatchInput(input);
      s.GetSzHint(tip);
      s.GetSzUrl(tip);
    }
    s.GetSzHint(s.MatchCand(L(u"知乎").data()));
  }
}

TEST(UrlGuideFilemap, LoadsTheSystemFileIntoTheBlock) {
  const auxtest::Folders& folders = auxtest::SetUpEngine();
  const std::vector<unsigned char> content = Sample().Build();
  t_fileBufferWrite out;
  t_error err;
  ASSERT_TRUE(out.Write(err, content.data(), static_cast<unsigned long>(content.size())));
  // The content is written where the engine looks for ruzu_urlGuide.bin in the system folder.
  ASSERT_TRUE(out.Close(err, t_path(auxtest::U16(folders.sys + "/ruzu_urlGuide.bin").c_str())));

  t_urlGuideFilemap* guide = t_urlGuideFilemap::Instance();
  ASSERT_EQ(guide, t_urlGuideFilemap::Instance());
  {
    t_lockerMemSharable lock;
    ASSERT_TRUE(lock.Lock(err));
    // The braces release this lock before CheckVersion is called.
    ASSERT_TRUE(guide->Create(err, lock));
  }
  ASSERT_TRUE(guide->CheckVersion(err, false));
  EXPECT_EQ(guide->GetContentSize(), content.size());
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  ASSERT_TRUE(guide->IsInited(lock));
  t_urlGuideSearcher s;
  // Reading the block through a searcher proves the loaded bytes are the content written above.
  ASSERT_TRUE(s.SetBasePtr(guide->GetBasePtr(lock), guide->GetSize()));
  EXPECT_EQ(std::u16string(s.GetSzUrl(s.MatchInput(u"zhihu"))), u"https://www.zhihu.com");
}

}  // namespace

}  // namespace t_urlGuide_test
