// The toolkit's two components that start-up needs before any window: the
// render factory and the image-decoder factory. Both are linked into the
// program, so creating one cannot fail for a missing module.
#pragma once

#include "soui/IRender.h"

namespace SOUI {

class SComMgr {
 public:
  // Each stores a new object with one reference in *out; FALSE without out.
  BOOL CreateRenderFactory(IRenderFactory** out);
  BOOL CreateImgDecoderFactory(IImgDecoderFactory** out);
};

// Start-up's order: the render factory first, then the decoder, which the
// render factory is given. FALSE when the render factory could not be made;
// a missing decoder leaves *decoder null.
BOOL CreateComponents(SComMgr& mgr, IRenderFactory** render, IImgDecoderFactory** decoder);

}  // namespace SOUI
