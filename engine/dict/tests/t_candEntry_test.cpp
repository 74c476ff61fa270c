/*
 * Checks candidate records: the defaults of a fresh record, what SetNoFreq clears and keeps, and
 * how AbsorbInfoFromSameCand takes name kind, rank, reading, segments and gram id from a duplicate
 * of the same candidate.
 */
#include "dict/t_candEntry.h"

#include <gtest/gtest.h>

TEST(t_candEntry, FreshSetNoFreqAndAbsorb) {
  // Default-initialised, so that only the members' own initialisers count.
  t_candEntry made;
  const t_candEntry& fresh = made;
  EXPECT_EQ(fresh.m_lstrCand, nullptr);
  EXPECT_EQ(fresh.m_prPos, 0.0);
  EXPECT_EQ(fresh.m_userFreq, 0);

  // Each string starts with a two-byte length of 2, followed by one two-byte unit.
  static const unsigned char word[] = {2, 0, 'a', 0}, pys[] = {2, 0, 1, 0}, segs[] = {2, 0, 1, 0};
  t_candEntry e;
  e.m_lstrCand = word;
  e.m_lstrPys = pys;
  e.m_lstrSegs = segs;
  e.m_cComp = 3;
  e.m_sysFreq = 77;
  e.m_idGram = 5;
  e.SetNoFreq();
  EXPECT_EQ(e.m_lstrCand, word);
  EXPECT_EQ(e.m_cComp, 3);
  EXPECT_EQ(e.m_sysFreq, 77);
  EXPECT_EQ(e.m_lstrPys, nullptr);
  EXPECT_EQ(e.m_lstrSegs, nullptr);
  EXPECT_EQ(e.m_idGram, 0);
  EXPECT_EQ(e.m_freqType, 11);
  EXPECT_EQ(e.m_realType, 11);

  struct t_case {
    uint8_t mine, other, expectKind, expectRank;
  } kinds[] = {{0, 128, 0, 0}, {2, 64, 64, 9}, {64, 2, 64, 0}};
  for (const t_case& c : kinds) {
    t_candEntry a, b;
    a.m_nametype = c.mine;
    b.m_nametype = c.other;
    b.namerank = 9;
    a.AbsorbInfoFromSameCand(b);
    EXPECT_EQ(a.m_nametype, c.expectKind);
    EXPECT_EQ(a.namerank, c.expectRank);
  }
  // A reading is taken only where this record lacks one; segments follow it
  // when both cover the same span.
  static const unsigned char otherPys[] = {2, 0, 2, 0}, otherSegs[] = {2, 0, 2, 0};
  t_candEntry withPy, without, other;
  other.m_lstrPys = otherPys;
  other.m_lstrSegs = otherSegs;
  other.m_idGram = 8;
  withPy.m_lstrPys = pys;
  withPy.m_lstrSegs = segs;
  withPy.AbsorbInfoFromSameCand(other);
  EXPECT_EQ(withPy.m_lstrSegs, segs);
  // The gram id is taken even though this record's reading and segments are kept.
  EXPECT_EQ(withPy.m_idGram, 8);
  without.AbsorbInfoFromSameCand(other);
  EXPECT_EQ(without.m_lstrPys, otherPys);
  EXPECT_EQ(without.m_lstrSegs, otherSegs);
}
