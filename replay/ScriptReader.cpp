/*
 * Reads a script through a Source callback into a growable buffer and hands it out one line at a
 * time. The three factories differ only in their Source: text held in memory, a descriptor the
 * caller owns, or a file this reader opens and closes itself. Fill moves the unread part to the
 * front of the buffer and reads more, never past length_, which is how Rewind can limit a second
 * pass to the bytes of the first. Next and Peek both call Fill on demand, and Offset counts only
 * the bytes already handed out.
 */
#include "replay/ScriptReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The size the buffer starts at, and the step it grows by whenever one line fills it.
constexpr std::size_t kChunk = 64 * 1024;

// A descriptor the reader closes when its last copy goes.
struct OwnedDescriptor {
  // Held by a shared_ptr captured in the Source, so copies of the std::function share the one
  // descriptor and it is closed exactly once.
  explicit OwnedDescriptor(int descriptor) : fd(descriptor) {}
  ~OwnedDescriptor() { ::close(fd); }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  int fd;
};

// What a file that is not a regular one is, for the message.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

// Returns the number of bytes read, 0 at the end, or -1 with the message in `error`. Interrupted
// calls are retried. A positioned read ignores the descriptor's file position, so reading again
// from an earlier offset works.
long ReadSome(int fd, char* buffer, std::size_t size, off_t at, bool positioned, std::string& error) {
  for (;;) {
    const ssize_t n = positioned ? ::pread(fd, buffer, size, at) : ::read(fd, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    error = std::strerror(errno);
    return -1;
  }
}

}  // namespace

ScriptReader::ScriptReader(std::string name, Source source, bool rewindable)
    : name_(std::move(name)), source_(std::move(source)), rewindable_(rewindable), buffer_(kChunk) {}

ScriptReader ScriptReader::FromText(std::string_view text) {
  // The lambda captures a string_view, so the caller's text must outlive the reader and every copy
  // of it.
  return ScriptReader(
      "the script",
      [text](char* buffer, std::size_t size, std::uint64_t offset, std::string&) -> long {
        if (offset >= text.size()) return 0;
        const std::size_t n = std::min<std::size_t>(size, text.size() - offset);
        std::copy_n(text.data() + offset, n, buffer);
        return static_cast<long>(n);
      },
      true);
}

ScriptReader ScriptReader::FromDescriptor(std::string name, int fd) {
  struct stat status {};
  // Only for a regular file is the current position used as the script's start; pread then adds
  // the script offset to it. Anything else gets -1 and is read sequentially, once.
  const off_t start = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? ::lseek(fd, 0, SEEK_CUR) : -1;
  const bool positioned = start >= 0;
  return ScriptReader(
      std::move(name),
      [fd, start, positioned](char* buffer, std::size_t size, std::uint64_t offset, std::string& error) {
        return ReadSome(fd, buffer, size, start + static_cast<off_t>(offset), positioned, error);
      },
      positioned);
}

std::optional<ScriptReader> ScriptReader::OpenFile(const std::string& path, std::string& error) {
  // O_NONBLOCK stops open from waiting on a FIFO that has no writer. O_NOCTTY keeps a terminal
  // device from becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  // Wrapped before the checks that follow, so each early return closes the descriptor when `owned`
  // goes out of scope.
  auto owned = std::make_shared<OwnedDescriptor>(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    error = std::string(KindOf(status.st_mode)) + ", not a regular file";
    return std::nullopt;
  }
  // Reading a regular file waits for the disk in any case.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return ScriptReader(
      path,
      [owned](char* buffer, std::size_t size, std::uint64_t offset, std::string& read_error) {
        return ReadSome(owned->fd, buffer, size, static_cast<off_t>(offset), true, read_error);
      },
      true);
}

void ScriptReader::Rewind(std::uint64_t length) {
  // The buffer keeps its grown size. Only the positions and the end and error state are reset.
  begin_ = end_ = 0;
  source_offset_ = 0;
  length_ = length;
  at_end_ = false;
  error_.clear();
}

// Reads more of the script after the unread part; false at the end or on an
// error (then error_ is set).
bool ScriptReader::Fill() {
  if (at_end_) return false;
  // Compacts the buffer: the unread bytes move to index 0, so begin_ is 0 and the space after end_
  // is free for the next read.
  if (begin_ > 0) {
    std::copy(buffer_.begin() + static_cast<long>(begin_), buffer_.begin() + static_cast<long>(end_), buffer_.begin());
    end_ -= begin_;
    begin_ = 0;
  }
  // The buffer is full of one unfinished line: it grows by one chunk so the line can keep going
  // until Next refuses it as too long.
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() + kChunk);
  const std::size_t room = static_cast<std::size_t>(
      std::min<std::uint64_t>(buffer_.size() - end_, length_ - std::min(length_, source_offset_)));
  const long n = room == 0 ? 0 : source_(buffer_.data() + end_, room, source_offset_, error_);
  if (n <= 0) {
    at_end_ = true;
    // A Source that returned -1 but gave no message still leaves a non-empty error_, because Next
    // uses that emptiness to tell an error from the end.
    if (n < 0 && error_.empty()) error_ = "read error";
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  source_offset_ += static_cast<std::uint64_t>(n);
  return true;
}

std::string_view ScriptReader::Peek(std::size_t size) {
  const auto line_ended = [this] {
    return std::find(buffer_.begin() + static_cast<long>(begin_), buffer_.begin() + static_cast<long>(end_), '\n') !=
           buffer_.begin() + static_cast<long>(end_);
  };
  // Stops reading once `size` bytes are buffered, a line end is buffered, or the script ends, so
  // Peek never blocks waiting for input past the current line.
  while (end_ - begin_ < size && !line_ended() && Fill()) {
  }
  return std::string_view(buffer_.data() + begin_, std::min(size, end_ - begin_));
}

ScriptReader::Result ScriptReader::Next(std::string& line) {
  line.clear();
  if (!error_.empty()) return Result::kReadError;
  // scanned is where the search for '\n' resumes, so bytes already searched are not searched again
  // after each Fill.
  std::size_t scanned = begin_;
  for (;;) {
    const auto first = buffer_.begin() + static_cast<long>(scanned);
    const auto last = buffer_.begin() + static_cast<long>(end_);
    const auto newline = std::find(first, last, '\n');
    // length counts from the start of the line to the newline, or to the end of the buffer when
    // there is none. A line is therefore refused once kMaxLineLength + 1 characters are buffered,
    // before its end has arrived.
    const std::size_t length = static_cast<std::size_t>(newline - buffer_.begin()) - begin_;
    if (length > kMaxLineLength) return Result::kTooLong;
    if (newline != last) {
      line.assign(buffer_.data() + begin_, length);
      begin_ += length + 1;
      return Result::kLine;
    }
    // The position is taken relative to begin_ before Fill runs, because Fill sets begin_ to 0.
    // The same count then points past the bytes already searched.
    scanned = end_ - begin_;  // Fill() moves the unread part to the front
    if (!Fill()) {
      if (!error_.empty()) return Result::kReadError;
      // Buffered bytes with no newline at the end of the script are handed out as kNoLineEnd and
      // consumed, so a later call returns kEnd.
      if (end_ == begin_) return Result::kEnd;
      line.assign(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      return Result::kNoLineEnd;
    }
  }
}
