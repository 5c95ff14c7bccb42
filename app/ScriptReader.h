// ScriptReader: hands a script over line by line, never holding more than one
// line of it, so a script of any size (or one that never ends) costs the
// runner the same small memory.
//
// Lines end at '\n'. A line longer than kMaxLineLength characters is refused
// as soon as that many have been read; a last line with no line end is
// reported as such (a file cut off in the middle of a line), not run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ScriptReader {
 public:
  static constexpr std::size_t kMaxLineLength = 16384;

  enum class Result {
    kLine,       // `line` holds the next line, without its '\n'
    kEnd,        // the script ended after a whole line (or was empty)
    kTooLong,    // the next line is longer than kMaxLineLength
    kNoLineEnd,  // the script ended in the middle of a line; `line` holds that part
    kReadError,  // the script could not be read; see Error()
  };

  // Reads up to `size` bytes into `buffer`; returns how many, 0 at the end,
  // or -1 on an error, with a message in `error`.
  using Source = std::function<long(char* buffer, std::size_t size, std::string& error)>;

  // `name` says where the script comes from, for messages.
  ScriptReader(std::string name, Source source);
  // A script held in memory.
  static ScriptReader FromText(std::string_view text);
  // A script read from an open file descriptor (not closed here).
  static ScriptReader FromDescriptor(std::string name, int fd);

  Result Next(std::string& line);
  const std::string& Name() const { return name_; }
  const std::string& Error() const { return error_; }

 private:
  bool Fill();

  std::string name_;
  Source source_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;  // the unread part of buffer_
  bool at_end_ = false;
  std::string error_;
};
