#include "replay/Watch.h"

#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "game/Game.h"
#include "platform/ScriptDriver.h"
#include "replay/ScriptReader.h"
#include "replay/ScriptRunner.h"
#include "replay/StateReport.h"

namespace {

// Passes what is written on to `out` and keeps the last whole line.
class LastLineKept : public std::streambuf {
 public:
  explicit LastLineKept(std::ostream& out) : out_(out) {}
  const std::string& LastLine() const { return last_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    out_.put(ch);
    if (ch == '\n') {
      last_ = std::move(line_);
      line_.clear();
    } else {
      line_ += ch;
    }
    return c;
  }
  int sync() override {
    out_.flush();
    return 0;
  }

 private:
  std::ostream& out_;
  std::string line_, last_;
};

}  // namespace

int WatchReplay(const std::string& file, Game& game, ScriptDriver& driver, std::ostream& errors) {
  std::string error;
  std::optional<ScriptReader> script = ScriptReader::OpenFile(file, error);
  if (!script) {
    errors << Printable("brennok: cannot read " + file + ": " + error) << "\n";
    return 1;
  }
  ScriptRunner runner(game, driver, "brennok");
  LastLineKept said(errors);
  std::ostream said_stream(&said);
  const int status = runner.RunReplay(*script, said_stream);
  said_stream.flush();
  if (status == 3 && !game.windows.Ended()) {
    game.windows.ShowNotice("Повтор разошёлся с записью. " + said.LastLine());
    driver.Linger(game.windows);
  }
  return status;
}
