// The window-less steps of start-up: the crash-dump module, the installation
// check, the working folders and opening addresses from settings.
#pragma once

#include <string>

#include "win32/types.h"

class CFaultkeepObserverBase;

// Loads "faultkeeper.dll" and registers the observer with its manager (a null
// observer registers nothing). Each missing piece is reported in a system
// message box (caption "提示"); start-up then goes on without crash reports.
// True when the manager was reached.
bool LoadCrashModule(CFaultkeepObserverBase* observer);

// Start-up's first step: registers a crash-report observer that lives until
// the process ends, so that a crash reaches the log server. The HTTP library
// must have been set up before (CCurlHttpGlobal::Init, before any thread).
bool RegisterCrashReports();

// The page the installation box opens: the site address, or the product
// page (root + "/zoomdeck") when it is empty or exactly the site root.
std::wstring InstallPageUrl(const std::wstring& siteUrl, const std::wstring& siteRoot);

// True when "config.ini" is in the data folder. Otherwise asks
// "检测到程序不完整，请重新下载安装！" with "下载软件" and "取消", opens the
// install page on "下载软件", and returns false (start-up then ends with 0).
bool CheckInstallation();

// Opens an address from settings in the browser; only http and https
// addresses are opened. True when it was handed on.
bool OpenWebAddress(HWND owner, const std::wstring& url);

// Empties "temp" and "preview" (plain files only; each is made when missing)
// and deletes the old error log.
void CleanWorkingFolders();

// The error log "qvError.log" in the data folder; empty without a data folder.
std::wstring ErrorLogPath();
