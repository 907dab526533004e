/*
 * Sends the request as a POST whose fields are the stored form body.
 */
#include "services/CurlHttpPost.h"

bool CCurlHttpPost::curSetOpt() {
  return setOption(CURLOPT_POST, 1L) && setOption(CURLOPT_POSTFIELDS, m_formBody.c_str());
}
