#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Files, ReplaceFileContentWritesWholeOrNothing) {
  const fs::path dir = fs::temp_directory_path() / ("corvex-files-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "data.txt").string();

  ASSERT_TRUE(platform::replaceFileContent(path, "first"));
  ASSERT_TRUE(platform::replaceFileContent(path, "second, longer"));
  EXPECT_EQ(contentOf(path), "second, longer");
  EXPECT_FALSE(fs::exists(path + ".tmp"));

  std::string error;
  const std::string missing = (dir / "no folder" / "data.txt").string();
  EXPECT_FALSE(platform::replaceFileContent(missing, "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir / "no folder"));
  fs::remove_all(dir);
}

}  // namespace
