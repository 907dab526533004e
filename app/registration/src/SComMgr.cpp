/*
 * Each SComMgr method forwards to the toolkit's free function of the same name; CreateComponents
 * chains the two.
 */
#include "app/SComMgr.h"

namespace SOUI {

BOOL SComMgr::CreateRenderFactory(IRenderFactory** out) { return SOUI::CreateRenderFactory(out); }

BOOL SComMgr::CreateImgDecoderFactory(IImgDecoderFactory** out) { return SOUI::CreateImgDecoderFactory(out); }

BOOL CreateComponents(SComMgr& mgr, IRenderFactory** render, IImgDecoderFactory** decoder) {
  if (!render || !decoder) return FALSE;
  *render = nullptr;
  *decoder = nullptr;
  if (!mgr.CreateRenderFactory(render) || !*render) return FALSE;
  // A failed decoder is not an error: the render factory is still returned without one.
  if (mgr.CreateImgDecoderFactory(decoder) && *decoder) (*render)->SetImgDecoderFactory(*decoder);
  return TRUE;
}

}  // namespace SOUI
