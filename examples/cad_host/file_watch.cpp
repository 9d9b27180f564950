/*
 * Turns inotify events on folders into the names of changed files. Add fills two maps, watch
 * descriptor to folder and full path to name; the thread in Run joins an event's folder with its
 * file name, looks the path up and reports the name it finds. Callers and the thread share the
 * maps, so mutex_ guards both.
 */
#include "examples/cad_host/file_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <vector>

FileWatch::FileWatch(std::function<void(const std::string& name)> changed) : changed_(std::move(changed)) {
  fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd_ < 0 || pipe2(stop_, O_CLOEXEC) != 0) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

FileWatch::~FileWatch() {
  // No thread runs when the constructor failed. Otherwise closing the write end wakes poll, and
  // the descriptors the thread polls are closed only after the join.
  if (fd_ < 0) return;
  close(stop_[1]);
  thread_.join();
  close(stop_[0]);
  close(fd_);
}

bool FileWatch::Add(const std::string& path, const std::string& name) {
  if (fd_ < 0) return false;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // Saved in place (closed after writing) or put there by a rename; the folder's own entry for a
  // file renamed over another is a move to it.
  const int wd = inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
  if (wd < 0) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_[wd] = folder;
    files_[path] = name;
  }
  // A link is saved where it points: its final target is watched too, under the same name.
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::canonical(path, ec);
  // The recursion ends at the target, whose canonical path is itself.
  if (!ec && target != std::filesystem::absolute(path, ec).lexically_normal()) Add(target.string(), name);
  return true;
}

void FileWatch::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.clear();
}

size_t FileWatch::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A link and its target are two paths under one name, which counts once.
  std::set<std::string> names;
  for (const auto& [path, name] : files_) names.insert(name);
  return names.size();
}

void FileWatch::Run() {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    pollfd watch[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(watch, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watch[1].revents) return;  // the stop pipe closed
    const ssize_t n = read(fd_, buffer.data(), buffer.size());
    if (n <= 0) continue;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      // Stepped before the checks, so that a continue goes on to the next event.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0) continue;
      std::string name;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto folder = folders_.find(event->wd);
        if (folder == folders_.end()) continue;
        auto file = files_.find(folder->second + "/" + event->name);
        if (file == files_.end()) continue;
        name = file->second;
      }
      // Called with the lock released, so the callback may itself use Add, Clear or Count.
      changed_(name);
    }
  }
}
