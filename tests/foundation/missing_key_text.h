// The text the keyed vector throws for a key it does not hold, checked for
// the vector itself and for those that pass its lookups on.
#pragma once

#include <gtest/gtest.h>

template <class Lookup>
void ExpectMissingKeyText(Lookup lookup) {
  try {
    lookup();
    ADD_FAILURE() << "no throw";
  } catch (const wchar_t* text) {
    EXPECT_STREQ(L"call KvVector<KEY, VALUE>::Get(KEY key):\n在数组中找不到对应的key", text);
  }
}
