// Posted by an image window's download task to the window that hosts the
// control, after every download whatever its outcome (wParam, lParam 0);
// the host hands it to the image control, which repaints.
#pragma once

#define WM_ASYNC_IMAGE 11025
