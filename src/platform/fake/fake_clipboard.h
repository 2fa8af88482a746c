// A FAKE_CLIPBOARD stands in for the system clipboard in tests: it holds one text, or none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clipboard.h"

namespace tazel {

class FAKE_CLIPBOARD final : public CLIPBOARD {
 public:
  void put(std::string_view text) override {
    ++puts;
    contents = std::string(text.substr(0, text.find('\0')));
  }
  std::optional<std::string> get() override { return contents; }

  std::optional<std::string> contents;
  int puts = 0;
};

}  // namespace tazel
