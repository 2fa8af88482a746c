// The key map is the one fixed table that turns a KEY into the ACTION it asks for.
#pragma once

#include <span>

#include "console/action.h"
#include "console/key.h"

namespace tazel {

struct KEY_BINDING {
  KEY key;
  ACTION action;
};

// Every binding, sorted by KEY; the same everywhere in the editor and never changed.
std::span<const KEY_BINDING> key_map();

// The bound ACTION; else INSERT_CHAR for a key with a character and without Alt, else NONE.
ACTION lookup_action(KEY key);

}  // namespace tazel
