// LinesPassedOn: a stream buffer that hands what is written to it on to
// another stream a whole line at a time, each line only if `pass` says so.
//
// The replay's watchers catch what the runner says this way: one keeps the
// last line for its notice, one leaves out the warnings that every run of a
// replay watched again says again. What is left without a newline reaches
// the stream when the buffer goes.
#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

class LinesPassedOn : public std::streambuf {
 public:
  // `pass` sees each whole line, its newline included.
  LinesPassedOn(std::ostream& out, std::function<bool(const std::string& line)> pass);
  ~LinesPassedOn() override;
  LinesPassedOn(const LinesPassedOn&) = delete;
  LinesPassedOn& operator=(const LinesPassedOn&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  std::ostream& out_;
  const std::function<bool(const std::string&)> pass_;
  std::string line_;
};
