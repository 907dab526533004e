// A POST of a form body. The caller sets the body, then calls run; the body
// stays in the object until the transfer has ended.
#pragma once

#include <string>

#include "services/CurlHttpBase.h"

class CCurlHttpPost : public CCurlHttpBase {
 public:
  using CCurlHttpBase::CCurlHttpBase;

  bool curSetOpt() override;

  const std::string& getFormBody() const { return m_formBody; }
  void setFormBody(const std::string& body) { m_formBody = body; }

 private:
  std::string m_formBody;
};
