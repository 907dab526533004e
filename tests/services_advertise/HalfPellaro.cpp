// An advertising module without its release export.
#include "vendor/Advertise.h"

extern "C" __attribute__((visibility("default"))) AdvertiseManager* getBLLAdvertiseMgrDLL() { return nullptr; }
