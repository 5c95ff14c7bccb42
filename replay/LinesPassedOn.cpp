/*
 * Builds each line in line_ and, at its newline, writes it to out_ when pass_ accepts it.
 */
#include "replay/LinesPassedOn.h"

#include <utility>

LinesPassedOn::LinesPassedOn(std::ostream& out, std::function<bool(const std::string& line)> pass)
    : out_(out), pass_(std::move(pass)) {}

LinesPassedOn::~LinesPassedOn() { out_ << line_; }

LinesPassedOn::int_type LinesPassedOn::overflow(int_type c) {
  // No put area is ever set, so each character arrives here alone.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  line_ += traits_type::to_char_type(c);
  if (line_.back() == '\n') {
    if (pass_(line_)) out_ << line_;
    line_.clear();
  }
  return c;
}

int LinesPassedOn::sync() {
  out_.flush();
  return 0;
}
