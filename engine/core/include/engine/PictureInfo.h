// Picture information and preview: the limits and the preview-box arithmetic.
#pragma once

#include <cstdint>

// Sources (and enlarged results) wider or taller than this are refused.
constexpr uint32_t kPictureSizeLimit = 8000;
constexpr uint32_t kPreviewBoxWidth = 320;
constexpr uint32_t kPreviewBoxHeight = 180;

// Text appended, without a separator, to the path of a refused source.
#define PICTURE_SIZE_LIMIT_TEXT L"图片尺寸超过限制值！"

// Fits width x height into the preview box, keeping the aspect ratio; a
// picture smaller than the box keeps its size. Never gives less than 1 x 1.
void FitThumbnailSize(uint32_t& width, uint32_t& height);

// Starts the picture library once for the process; safe from any thread.
void EnsurePictureLibrary();
