// ScriptReader: hands a script over line by line, never holding more than one
// line of it, so a script of any size (or one that never ends) costs the
// runner the same small memory.
//
// Lines end at '\n'. A line longer than kMaxLineLength characters is refused
// as soon as that many have been read; a last line with no line end is
// reported as such (a file cut off in the middle of a line), not run.
//
// A script held in memory or in a regular file can be read again from its
// beginning (Rewind), up to the length read the first time, so a replay is
// checked whole before it runs and then runs exactly what was checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScriptReader {
 public:
  static constexpr std::size_t kMaxLineLength = 16384;
  static constexpr std::uint64_t kWhole = std::numeric_limits<std::uint64_t>::max();

  enum class Result {
    kLine,       // `line` holds the next line, without its '\n'
    kEnd,        // the script ended after a whole line (or was empty)
    kTooLong,    // the next line is longer than kMaxLineLength
    kNoLineEnd,  // the script ended in the middle of a line; `line` holds that part
    kReadError,  // the script could not be read; see Error()
  };

  // Reads up to `size` bytes, from `offset` bytes into the script, into
  // `buffer`; returns how many, 0 at the end, or -1 on an error, with a
  // message in `error`. A source that cannot be read again (a pipe) ignores
  // `offset` and reads on.
  using Source = std::function<long(char* buffer, std::size_t size, std::uint64_t offset, std::string& error)>;

  // `name` says where the script comes from, for messages.
  ScriptReader(std::string name, Source source, bool rewindable);
  // A script held in memory.
  static ScriptReader FromText(std::string_view text);
  // A script read from an open file descriptor (not closed here): a regular
  // file from where the descriptor stands, and it can be read again;
  // anything else (a pipe, a terminal) once.
  static ScriptReader FromDescriptor(std::string name, int fd);
  // The script file at `path`, opened without waiting (a named pipe with no
  // writer would hold open() forever) and closed with the reader. None, with
  // the reason in `error`, when it cannot be opened or is not a regular file
  // ("a named pipe, not a regular file").
  static std::optional<ScriptReader> OpenFile(const std::string& path, std::string& error);

  Result Next(std::string& line);
  // The first bytes of what is left to read, up to `size` of them (fewer
  // when the script is shorter), reading no further than the end of the
  // next line, so a script typed line by line never waits for more; they are
  // still handed out by Next().
  std::string_view Peek(std::size_t size);
  // How many bytes of the script the lines handed out so far took, their
  // line ends included.
  std::uint64_t Offset() const { return source_offset_ - (end_ - begin_); }
  bool Rewindable() const { return rewindable_; }
  // Reads the script again from its beginning, and at most `length` bytes
  // of it: what follows is not read, as though the script ended there.
  // Only for a reader that is Rewindable().
  void Rewind(std::uint64_t length);

  const std::string& Name() const { return name_; }
  const std::string& Error() const { return error_; }

 private:
  bool Fill();

  std::string name_;
  Source source_;
  bool rewindable_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;  // the unread part of buffer_
  std::uint64_t source_offset_ = 0;  // bytes taken from the source
  std::uint64_t length_ = kWhole;    // bytes of the source to read, at most
  bool at_end_ = false;
  std::string error_;
};
