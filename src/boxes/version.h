// The product's name and version, as the status line's banner and the help show them.
#pragma once

#include <string_view>

namespace tazel {

inline constexpr std::string_view PRODUCT = "tazel";
inline constexpr std::string_view VERSION_BANNER = "tazel v4.00";

}  // namespace tazel
