/*
 * Cuts a byte source into lines through one growing buffer. Next scans the unread part for '\n'
 * and calls Fill only when there is none; Fill moves the unread bytes to the front, adds a chunk
 * when the buffer is full, and appends whatever the source returns.
 */
#include "app/ScriptReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The buffer's starting size and the step by which it grows.
constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

ScriptReader::ScriptReader(std::string name, Source source)
    : name_(std::move(name)), source_(std::move(source)), buffer_(kChunk) {}

ScriptReader ScriptReader::FromText(std::string_view text) {
  auto rest = std::make_shared<std::string_view>(text);
  // The remaining text sits behind a shared pointer because each call must shorten it from inside
  // a copyable lambda; the viewed text must outlive the reader.
  return ScriptReader("the script", [rest](char* buffer, std::size_t size, std::string&) -> long {
    const std::size_t n = std::min(size, rest->size());
    std::copy_n(rest->data(), n, buffer);
    rest->remove_prefix(n);
    return static_cast<long>(n);
  });
}

ScriptReader ScriptReader::FromDescriptor(std::string name, int fd) {
  return ScriptReader(std::move(name), [fd](char* buffer, std::size_t size, std::string& error) -> long {
    for (;;) {
      // Reads interrupted by a signal are retried; zero bytes means end of file.
      const ssize_t n = ::read(fd, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return -1;
    }
  });
}

// Reads more of the script after the unread part; false at the end or on an
// error (then error_ is set).
bool ScriptReader::Fill() {
  if (at_end_) return false;
  if (begin_ > 0) {
    std::copy(buffer_.begin() + static_cast<long>(begin_), buffer_.begin() + static_cast<long>(end_), buffer_.begin());
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() + kChunk);
  const long n = source_(buffer_.data() + end_, buffer_.size() - end_, error_);
  // A source returning 0 or -1 ends reading for good: at_end_ makes every later Fill return false
  // without calling the source again.
  if (n <= 0) {
    at_end_ = true;
    if (n < 0 && error_.empty()) error_ = "read error";
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  return true;
}

ScriptReader::Result ScriptReader::Next(std::string& line) {
  line.clear();
  if (!error_.empty()) return Result::kReadError;
  std::size_t scanned = begin_;
  for (;;) {
    const auto first = buffer_.begin() + static_cast<long>(scanned);
    const auto last = buffer_.begin() + static_cast<long>(end_);
    const auto newline = std::find(first, last, '\n');
    const std::size_t length = static_cast<std::size_t>(newline - buffer_.begin()) - begin_;
    // The length runs from begin_ to the newline, or to the end of the data, so a line is refused
    // as soon as more than kMaxLineLength bytes have arrived without a '\n'.
    if (length > kMaxLineLength) return Result::kTooLong;
    if (newline != last) {
      line.assign(buffer_.data() + begin_, length);
      begin_ += length + 1;
      return Result::kLine;
    }
    // Resumes after the bytes already searched: with begin_ 10 and end_ 30, twenty bytes have been
    // scanned, they sit at 0 to 19 after Fill, and the search goes on from 20.
    scanned = end_ - begin_;  // Fill() moves the unread part to the front
    if (!Fill()) {
      if (!error_.empty()) return Result::kReadError;
      if (end_ == begin_) return Result::kEnd;
      line.assign(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      return Result::kNoLineEnd;
    }
  }
}
