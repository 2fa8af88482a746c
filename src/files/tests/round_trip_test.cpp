// Every fixture, opened in a file buffer, changed and changed back, saves to its exact bytes.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_bytes.h"
#include "support/test_world.h"

namespace tazel {
namespace {

TEST(ROUND_TRIP, AnEditUndoneByHandSavesTheFileByteForByte) {
  for (const auto& entry : std::filesystem::directory_iterator(TAZEL_TEST_DATA)) {
    if (entry.path().extension() == ".py") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string bytes = read_file(entry.path());
    TEST_WORLD world;
    world.write(name, bytes);
    EBUF& buffer = world.open(name);
    run(buffer, INSERT_CHAR, 'x');
    run(buffer, BACKSPACE);
    EXPECT_NE(buffer.changes, 0);
    ASSERT_TRUE(save_buffer(world.file_list, buffer));
    EXPECT_EQ(world.read(name), bytes);
    EXPECT_EQ(buffer.changes, 0);
  }
}

}  // namespace
}  // namespace tazel
