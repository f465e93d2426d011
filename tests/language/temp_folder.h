// A fresh folder below the system's temporary folder, removed with everything in it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vltest {
using namespace vl;

class TempFolder {
  public:
    TempFolder() {
        static int counter = 0;
        // The process id separates test programs running at once, the counter the folders within
        // one.
        path_ =
            std::filesystem::temp_directory_path() /
            ("vl_language_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        // A process id can come round again, so leftovers of an earlier run are cleared.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code the removal does not throw on a file system error, which would end
        // the program from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
        auto p = path_ / name;
        // Binary mode keeps "\r\n" and code page bytes as given; the temporary stream closes
        // before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace vltest
