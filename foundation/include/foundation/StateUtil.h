// A word of flag bits.
#pragma once

#include <cstdint>

class CStateUtil {
 public:
  CStateUtil() = default;
  CStateUtil(const CStateUtil& other) = default;
  CStateUtil& operator=(const CStateUtil& other) = default;

  virtual void SetState(int32_t value) { m_flags = value; }
  virtual void AddState(int32_t bits) { m_flags |= bits; }
  virtual void RemoveState(int32_t bits) { m_flags &= ~bits; }
  // True when every bit of `bits` is set (so 0 always passes).
  virtual bool CheckState(int32_t bits) { return (m_flags & bits) == bits; }

 protected:
  // No virtual destructor: the word is passed by value, and derived objects
  // are never deleted through this base.
  int32_t m_flags = 0;
};
