/*
 * Checks KvVector, which keeps values in insertion order while Keys returns its keys sorted, and
 * CStateUtil, a set of bit flags. The vector tests trace positions through erasure, and a lookup
 * of a missing key must throw the shared text. The flag test steps one value through set, add and
 * remove, checking it after each step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/KvVector.h"
#include "foundation/StateUtil.h"
#include "missing_key_text.h"

namespace {

TEST(KvVector, PositionsFollowInsertionAndErasure) {
  KvVector<std::wstring, int> v;
  v.Add(L"b", 1);
  v.Add(L"a", 2);
  v.Add(L"c", 3);
  EXPECT_EQ(0, v.IndexOf(L"b"));
  EXPECT_EQ(1, v.IndexOf(L"a"));
  EXPECT_EQ(2, v.IndexOf(L"c"));
  // Keys come back sorted, not in insertion order.
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), v.Keys());
  EXPECT_EQ(2, v.At(1));

  v.EraseAt(0);
  ASSERT_EQ(2u, v.Size());
  EXPECT_EQ(2, v.At(0));
  EXPECT_EQ(3, v.At(1));
  EXPECT_EQ(0, v.IndexOf(L"a"));
  EXPECT_EQ(1, v.IndexOf(L"c"));
  EXPECT_EQ(-1, v.IndexOf(L"b"));

  v.Erase(L"c");
  ASSERT_EQ(1u, v.Size());
  EXPECT_EQ(2, v.Get(L"a"));
  EXPECT_EQ(0, v.IndexOf(L"a"));

  // A missing key and an out-of-range position are both ignored.
  v.Erase(L"zz");
  v.EraseAt(5);
  EXPECT_EQ(1u, v.Size());
  EXPECT_EQ(1u, v.Keys().size());  // IndexOf of a missing key added nothing
}

TEST(KvVector, GetOfMissingKeyThrowsTheText) {
  KvVector<std::wstring, std::shared_ptr<int>> v;
  ExpectMissingKeyText([&] { v.Get(L"none"); });
}

TEST(StateUtil, Bits) {
  CStateUtil s;
  EXPECT_TRUE(s.CheckState(0));
  s.SetState(1);
  // CheckState needs every bit of its argument: state 1 lacks bit 2 of 3; after AddState(6) the
  // state is 7, after RemoveState(2) it is 5, which holds 5 but not 2.
  EXPECT_FALSE(s.CheckState(3));
  s.AddState(6);
  EXPECT_TRUE(s.CheckState(3));
  s.RemoveState(2);
  EXPECT_TRUE(s.CheckState(5));
  EXPECT_FALSE(s.CheckState(2));
  CStateUtil copy(s);
  EXPECT_TRUE(copy.CheckState(5));
}

}  // namespace
