#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace korvane {

namespace {

[[noreturn]] void Fail(int error, const std::string& fileName) {
  throw std::system_error(error, std::generic_category(), "Cannot write file \"" + fileName + "\"");
}

// Closes the descriptor and removes the temporary file unless the write went through.
class TTempFile {
 public:
  TTempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~TTempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  // Close errors count: some file systems report a failed write only there.
  int Close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  void Keep() { kept_ = true; }

 private:
  int fd_;
  std::string path_;
  bool kept_ = false;
};

int WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    content.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

// Beside the target, under a name that no other writer in this process or another one picks
// at the same time, and short enough for any folder that holds the target.
std::string TempName(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path name = target;
  name.replace_filename(".korvane-" + std::to_string(::getpid()) + "-" +
                        std::to_string(counter.fetch_add(1)) + ".tmp");
  return name.string();
}

void SyncDirectory(const std::filesystem::path& target) {
  std::filesystem::path dir = target.parent_path();
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void ReplaceFileContent(const std::string& fileName, std::string_view content) {
  std::filesystem::path target(fileName);
  std::error_code ignored;
  if (std::filesystem::is_symlink(target, ignored)) {
    std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ignored);
    if (!ignored) target = resolved;
  }
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) Fail(EISDIR, fileName);

  std::string tempPath;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    tempPath = TempName(target);
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) Fail(errno, fileName);
  }
  TTempFile temp(fd, tempPath);
  if (exists) ::fchmod(temp.Fd(), existing.st_mode & 07777);
  if (int error = WriteAll(temp.Fd(), content)) Fail(error, fileName);
  if (::fsync(temp.Fd()) != 0) Fail(errno, fileName);
  if (int error = temp.Close()) Fail(error, fileName);
  if (::rename(temp.Path().c_str(), target.c_str()) != 0) Fail(errno, fileName);
  temp.Keep();
  SyncDirectory(target);
}

}  // namespace korvane
