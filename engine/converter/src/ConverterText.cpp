#include "converter/ConverterText.h"

#include <cstdarg>
#include <cstdio>
#include <type_traits>

#include "win32/codepage.h"
#include "win32/files.h"
#include "win32/format.h"
#include "win32/text_convert.h"

namespace {

// Last resort when the platform refuses a text: keep ASCII, mark the rest.
template <typename To, typename From>
To AsciiOnly(const From& text) {
  To out;
  out.reserve(text.size());
  for (auto c : text) {
    const auto code = static_cast<unsigned long>(static_cast<std::make_unsigned_t<decltype(c)>>(c));
    out.push_back(static_cast<typename To::value_type>(code < 0x80 ? code : '?'));
  }
  return out;
}

void Write(FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::string ToAnsiLossy(const std::wstring& text) noexcept {
  try {
    std::string out;
    if (WideToCodePage(CP_ACP, text, out)) return out;
    return AsciiOnly<std::string>(text);
  } catch (...) {
    return std::string();
  }
}

std::wstring FromAnsi(const std::string& text) {
  std::wstring out;
  if (CodePageToWide(CP_ACP, text, out)) return out;
  return AsciiOnly<std::wstring>(text);
}

// A wide path that names no file becomes the empty path, which every file
// operation refuses, rather than the bytes of another name.
std::filesystem::path ToFsPath(const std::wstring& path) {
  std::string out;
  if (!WidePathToNative(path, out)) return {};
  return std::filesystem::path(out);
}

std::wstring FromFsPath(const std::filesystem::path& path) { return NativePathToWide(path.c_str()); }

// A text that names no file is made absolute as text: the library it goes
// to refuses it with its own reason.
std::wstring AbsolutePath(const std::wstring& path) {
  std::string native;
  if (!WidePathToNative(path, native)) {
    if (path.starts_with(L'/')) return path;
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? path : FromFsPath(here) + L"/" + path;
  }
  return FromFsPath(std::filesystem::absolute(std::filesystem::path(native)));
}

std::string FormatClassic(const char* format, ...) {
  const FormattingLocaleScope formatting;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (size > 0) {
    out.resize(static_cast<size_t>(size) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(size));
  }
  va_end(args);
  return out;
}

void WriteStdout(const std::string& text) { Write(stdout, text); }

void WriteStderr(const std::string& text) { Write(stderr, text); }
