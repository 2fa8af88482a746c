#include "boxes/histories.h"

#include <algorithm>

namespace tazel {

void remember_answer(HISTORY& history, std::string_view answer) {
  std::erase(history, answer);
  history.insert(history.begin(), std::string(answer));
}

}  // namespace tazel
