#include "platform/win32/win32_clipboard.h"

#include <cstring>

#include "platform/win32/windows_api.h"

namespace tazel {

void WIN32_CLIPBOARD::put(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
  if (block == nullptr) return;
  char* bytes = static_cast<char*>(GlobalLock(block));
  if (bytes == nullptr) {
    GlobalFree(block);
    return;
  }
  std::memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = '\0';
  GlobalUnlock(block);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  // Once set, the block belongs to the clipboard.
  if (SetClipboardData(CF_TEXT, block) == nullptr) GlobalFree(block);
  CloseClipboard();
}

std::optional<std::string> WIN32_CLIPBOARD::get() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::string> text;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(block))) {
      // Bounded by the block's size: another program's text may lack its NUL.
      const std::string_view whole(bytes, GlobalSize(block));
      text = std::string(whole.substr(0, whole.find('\0')));
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace tazel
