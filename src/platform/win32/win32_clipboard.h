// The WIN32_CLIPBOARD is the Windows clipboard's CF_TEXT format.
#pragma once

#include "platform/clipboard.h"

namespace tazel {

class WIN32_CLIPBOARD : public CLIPBOARD {
 public:
  void put(std::string_view text) override;
  std::optional<std::string> get() override;
};

}  // namespace tazel
