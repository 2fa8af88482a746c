// FAKE_SETTINGS is a settings store held in memory, with the registry's rules: texts are kept up
// to their first NUL, a text of the reading limit or longer reads as absent, and what a writable
// key wrote is stored when the key is closed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/settings_store.h"

namespace tazel {

class FAKE_SETTINGS final : public SETTINGS_STORE {
 public:
  using VALUE = std::variant<std::string, uint32_t>;
  using VALUES = std::map<std::string, VALUE, std::less<>>;

  std::unique_ptr<SETTINGS_KEY> open(SETTINGS_ACCESS access) override {
    ++opened;
    if (unavailable) return nullptr;
    return std::make_unique<KEY>(*this, access == SETTINGS_ACCESS::WRITABLE);
  }

  std::string own_folder(MISSING_FOLDER) override { return folder; }

  VALUES values;
  // The store cannot be opened at all, as a registry key without access.
  bool unavailable = false;
  int opened = 0;
  // What own_folder gives: none until a test sets one.
  std::string folder;

 private:
  class KEY final : public SETTINGS_KEY {
   public:
    KEY(FAKE_SETTINGS& store, bool writable) : store_(store), writable_(writable) {}
    ~KEY() override {
      for (auto& [name, value] : written_) store_.values[name] = std::move(value);
    }
    std::optional<std::string> read_text(std::string_view name) override {
      const auto found = store_.values.find(name);
      if (found == store_.values.end()) return std::nullopt;
      const std::string* text = std::get_if<std::string>(&found->second);
      if (text == nullptr || text->size() + 1 > SETTINGS_VALUE_LIMIT) return std::nullopt;
      return *text;
    }
    std::optional<uint32_t> read_number(std::string_view name) override {
      const auto found = store_.values.find(name);
      if (found == store_.values.end()) return std::nullopt;
      const uint32_t* number = std::get_if<uint32_t>(&found->second);
      return number ? std::optional(*number) : std::nullopt;
    }
    bool write_text(std::string_view name, std::string_view text) override {
      if (!writable_) return false;
      written_[std::string(name)] = std::string(text.substr(0, text.find('\0')));
      return true;
    }
    bool write_number(std::string_view name, uint32_t value) override {
      if (!writable_) return false;
      written_[std::string(name)] = value;
      return true;
    }

   private:
    FAKE_SETTINGS& store_;
    bool writable_;
    VALUES written_;
  };
};

}  // namespace tazel
