// The shared format rule, under the picture subset's name.
#pragma once

#include "pictureformat/PictureFormat.h"

namespace Gdiplus {

using pictureformat::NameFileInLibraryText;
using pictureformat::NoDecoderText;
using pictureformat::SniffEnlargeableFormat;
using pictureformat::SniffPictureFormat;

}  // namespace Gdiplus
