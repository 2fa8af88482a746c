// A BENCH_BUFFER is a file-sized text area whose output goes nowhere, in a BENCH_WORLD that holds
// what every buffer shares, for the benchmarks that time commands on large texts.
#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>

#include "buffer/buffer.h"
#include "platform/fake/fake_console.h"

namespace tazel::bench {

class DISCARDING_CLIPBOARD final : public CLIPBOARD {
 public:
  void put(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  std::optional<std::string> get() override { return std::nullopt; }
};

class BENCH_BUFFER final : public BUFFER {
 public:
  explicit BENCH_BUFFER(BUFFER_CONTEXT& context) : BUFFER(context, 24, 80, 0x17, 0x71, "", 10) {}
  void put_text(int, int, uint32_t, std::string_view text, std::string_view) override {
    benchmark::DoNotOptimize(text.data());
  }
  void message(std::string_view, MESSAGE_KIND) override {}
  // Every question is answered alike.
  char ask(std::string_view) override { return answer; }
  void set_cursor_size(int) override {}
  void place_cursor(int, int, int row, int) override { benchmark::DoNotOptimize(row); }

  int press(ACTION action, char ch = 0) {
    COMMAND command = key_command(action, ch);
    return handle(command, UNDO_MERGE::OWN_GROUP);
  }

  char answer = 0;
};

struct BENCH_WORLD {
  FAKE_CONSOLE console{25, 80};
  SCREEN screen{console};
  DISCARDING_CLIPBOARD system;
  CLIPBOARD_STATE clipboard{system};
  SEARCH_STATE search;
  BUFFER_CONTEXT context{screen, clipboard, search, {}};
  BENCH_BUFFER buffer{context};
};

}  // namespace tazel::bench
