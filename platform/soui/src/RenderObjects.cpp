#include "RenderObjects.h"

#include "WideText.h"
#include "soui/SAttrParse.h"

namespace SOUI {

std::string MapFontFace(const std::wstring& face) {
  // Faces of the layouts that Linux lacks; the CJK faces cover Latin text too.
  static const struct {
    const wchar_t* name;
    const char* installed;
  } kMap[] = {
      {L"微软雅黑", "Noto Sans CJK SC"}, {L"Microsoft YaHei", "Noto Sans CJK SC"}, {L"黑体", "Noto Sans CJK SC"},
      {L"SimHei", "Noto Sans CJK SC"},   {L"宋体", "Noto Serif CJK SC"},        {L"SimSun", "Noto Serif CJK SC"},
      {L"新宋体", "Noto Serif CJK SC"},  {L"Tahoma", "Noto Sans CJK SC"},       {L"Arial", "Noto Sans CJK SC"},
  };
  if (face.empty()) return "Noto Sans CJK SC";
  for (const auto& m : kMap)
    if (EqualNoCase(m.name, face.c_str())) return m.installed;
  // Unknown faces go to fontconfig, with the CJK face as fallback for missing glyphs.
  return WideToUtf8(face) + ",Noto Sans CJK SC";
}

SFontPango::SFontPango(const FontDesc& desc) : desc_(desc), pango_(pango_font_description_new()) {
  pango_font_description_set_family(pango_, MapFontFace(desc.face).c_str());
  pango_font_description_set_absolute_size(pango_, (desc.size > 0 ? desc.size : 14) * PANGO_SCALE);
  pango_font_description_set_weight(pango_, desc.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(pango_, desc.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
}

SFontPango::~SFontPango() { pango_font_description_free(pango_); }

}  // namespace SOUI
