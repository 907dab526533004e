// A plain GET through the shared options.
#pragma once

#include "services/CurlHttpBase.h"

class CCurlHttpQuery : public CCurlHttpBase {
 public:
  using CCurlHttpBase::CCurlHttpBase;
};
