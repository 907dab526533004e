// The library's process-wide set-up. The program calls Init before it
// starts any thread; every request object calls it too, which then finds
// the set-up done.
#pragma once

class CCurlHttpGlobal {
 public:
  virtual ~CCurlHttpGlobal() = default;

  // Once per process; false when the library reports failure (a later call
  // tries again).
  static bool Init();
  // The library's global clean-up; a later Init sets the library up again.
  static bool Cleanup();
};
