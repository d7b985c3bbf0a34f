#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

namespace underdig {

// A fresh temporary directory, removed with everything in it at the end of the test.
struct TestDir {
  std::string path;
  explicit TestDir(const std::string& tag = "underdig_test_") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (tag + "XXXXXX")).string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TestDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;
};

}  // namespace underdig
