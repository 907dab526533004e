// Umbrella header of the Windows subset: include this one.
#pragma once

#include "win32/types.h"
#if __has_include("win32/errors.h")
#include "win32/errors.h"
#endif
#if __has_include("win32/format.h")
#include "win32/format.h"
#endif
#if __has_include("win32/chars.h")
#include "win32/chars.h"
#endif
#if __has_include("win32/codepage.h")
#include "win32/codepage.h"
#endif
#if __has_include("win32/debug.h")
#include "win32/debug.h"
#endif
#if __has_include("win32/files.h")
#include "win32/files.h"
#endif
#if __has_include("win32/folders.h")
#include "win32/folders.h"
#endif
#if __has_include("win32/threads.h")
#include "win32/threads.h"
#endif
#include "win32/handles.h"
#include "win32/thread_suspend.h"
#include "win32/paths.h"
#include "win32/file_dialog.h"
#include "win32/shell_dialogs.h"
#include "win32/system.h"
#include "win32/named_mutex.h"
#if __has_include("win32/modules.h")
#include "win32/modules.h"
#endif
#if __has_include("win32/shell.h")
#include "win32/shell.h"
#endif
#if __has_include("win32/msgbox.h")
#include "win32/msgbox.h"
#endif
#if __has_include("win32/ole.h")
#include "win32/ole.h"
#endif
#if __has_include("win32/messages.h")
#include "win32/messages.h"
#endif
#if __has_include("win32/windowing.h")
#include "win32/windowing.h"
#endif
#if __has_include("win32/tray.h")
#include "win32/tray.h"
#endif
#if __has_include("win32/driver.h")
#include "win32/driver.h"
#endif
