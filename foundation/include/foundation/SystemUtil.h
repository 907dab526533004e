// Drives, shutdown, autostart, shortcuts, network state, disk space, random
// values and date and duration texts. See win32/volumes.h, win32/run_key.h,
// win32/desktop_entries.h, win32/session.h and wininet/wininet.h for what each
// system facility means here.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "win32/types.h"

DWORD GetLogicalDrivesText(DWORD length, wchar_t* buffer);  // 0 or the system error
bool EnableShutdownPrivilege();
bool ShutdownSystem(int kind, bool force);  // 0 log off, 1 shut down, 2 restart
bool IsAutoRunSet(const std::wstring& name);
// False for an empty name, a key that cannot be opened, or a failed write or delete.
bool SetAutoRun(bool set, const std::wstring& name, const std::wstring& command);
bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target, const std::wstring& arguments,
                    const std::wstring& description, const std::wstring& iconPath, int iconIndex);
bool IsWow64();
bool IsNetworkConnected(DWORD* flags);
// The volume of the path itself; texts "Err:GetDiskSpace,路径非法,<path>" and
// "Err:GetDiskSpace,无法获取磁盘容量,<path>,<error>".
bool GetDiskSpace(const std::wstring& path, uint64_t& freeBytes, uint64_t& totalBytes, std::wstring& error);
bool GetDiskFreeRatio(float& ratio, const std::wstring& path, std::wstring& error);
bool HasEnoughDiskSpace(const std::wstring& path, uint64_t needed);

uint32_t GetRandomNumber(uint32_t n, bool reseed);
std::wstring GetRandomText(size_t length);
std::string GetRandomTextA(size_t length);

std::wstring GetDateTime();     // "%Y%m%d#%H-%M-%S" of the local time
std::wstring GetTimeStampMs();  // "YYYYMMDD#hh-mm-ss.mmm"
std::wstring FormatTm(const struct tm& t);
std::wstring FormatTimeValue(int64_t value);
std::wstring FormatDurationMs(uint32_t ms);  // "hh-mm-ss.mmm", hours not wrapped
std::wstring FormatDurationBetween(uint32_t a, uint32_t b);
std::string FormatDurationMsA(uint32_t ms);
std::string FormatDurationBetweenA(uint32_t a, uint32_t b);
int64_t MakeTimeValue(int year, int month, int day, int hour, int minute, int second);
bool TimeToTm(struct tm& out, int64_t value);
bool GetLocalTimeValue(int64_t& value, bool showError);
void ShowTimeError(int error);
