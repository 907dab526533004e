// The advertising module "pellaro" as the program reaches it: two plain
// exports hand out and release one manager, which takes the page's clicks
// and reports status texts to an observer, from a thread of its own.
#pragma once

// Called back by the manager, from any thread; the text lives for the call.
class IBLLAdvertiseMgrInterface {
 public:
  virtual void OnAdStatus(const wchar_t* status) = 0;

 protected:
  ~IBLLAdvertiseMgrInterface() = default;
};

class AdvertiseManager {
 public:
  // The page's three texts, in the page's order.
  virtual void OnAdClick(const wchar_t* target, const wchar_t* tag, const wchar_t* extra) = 0;
  // Null stops the reports; once it returns no report is under way.
  virtual void SetObserver(IBLLAdvertiseMgrInterface* observer) = 0;
  virtual void SetUserId(const wchar_t* userId) = 0;
  // Stops the reports when `observer` is the one set (another client sharing
  // the manager may have set itself since); once it returns no report to it
  // is under way.
  virtual void RemoveObserver(IBLLAdvertiseMgrInterface* observer) = 0;

 protected:
  ~AdvertiseManager() = default;
};

extern "C" {
// Each call takes a reference to the one manager.
typedef AdvertiseManager* (*FN_getBLLAdvertiseMgrDLL)();
// Gives a reference back; the last one stops the manager's thread and frees
// it, and no report follows. Never waits for a launcher.
typedef void (*FN_releaseBLLAdvertiseMgrDLL)();
}
