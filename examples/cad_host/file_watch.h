#pragma once
// Watching the files a page loaded, for cad_host --watch: each file's folder is watched (inotify),
// so that a file saved in place and one an editor writes beside it and renames over it both count.
// A thread of its own waits for the kernel's word; nothing runs while nothing changes.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class FileWatch {
 public:
  // `changed` gets the name (the URL the page loaded it by) of a watched file that was written or
  // replaced, on the watch's own thread.
  explicit FileWatch(std::function<void(const std::string& name)> changed);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // False when the system cannot watch (no inotify).
  bool Ready() const { return fd_ >= 0; }
  // Watches the file at `path` (absolute) under `name`, and a link's final target too; false when its
  // folder cannot be watched.
  bool Add(const std::string& path, const std::string& name);
  // Forgets every file (the folders stay watched).
  void Clear();
  // The names watched.
  size_t Count();

 private:
  void Run();

  std::function<void(const std::string&)> changed_;
  int fd_ = -1;
  int stop_[2] = {-1, -1};  // a pipe whose closing ends the thread
  std::mutex mutex_;
  std::map<int, std::string> folders_;        // watch descriptor -> folder
  std::map<std::string, std::string> files_;  // path -> name
  std::thread thread_;
};
