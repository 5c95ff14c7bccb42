// brennok: the game's executable.
//
// Real windows through SDL, real sound and video, one Game; the intro starts
// the run and the event loop goes on until a screen ends the program. A copy
// started while another runs ends in the intro's start-up, before any window
// shows. The bare-name sounds are looked up in the current directory and,
// when a file is not there, in the program folder, so the game sounds the
// same wherever it is started from. The options are in app/Options.h; a wrong
// one ends the program with status 2 before any window shows. Every run is
// recorded as a replay (replay/Recorder.h, replay/ReplayFile.h) unless the player
// says otherwise; a copy that finds another running records nothing.
// With --replay FILE it records nothing and shows that replay instead
// (app/WatchJumps.h), ending with the replay's exit status. With --export
// FILE OUT it opens no window and writes the replay as a video (app/Export.h).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "assets/Pictures.h"
#include "game/BuildVersion.h"
#include "app/DataFolder.h"
#include "app/Export.h"
#include "game/Game.h"
#include "app/Options.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"
#include "app/Settings.h"
#include "app/WatchJumps.h"
#include "media/PlaybackMedia.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlWatchBackend.h"
#include "platform/WindowSystem.h"

namespace {

// SDL ends the event loop on SIGINT and SIGTERM as on the last window's
// close, and the replay gets its last state; the terminal closing (SIGHUP)
// and Ctrl-\ (SIGQUIT) end the game the same way.
void EndAsOnSigterm(int) { ::kill(::getpid(), SIGTERM); }

void EndOnHangUpAndQuit() {
  struct sigaction action {};
  action.sa_handler = EndAsOnSigterm;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

// "2026-12-13T19:30:05Z"
std::string UtcTime(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The executable's own folder, asked of the kernel as SDL asks it (an export
// starts no SDL).
std::string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : program.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  const Options options =
      ReadOptions(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)), std::getenv("BRENNOK_SCALE"));
  if (!options.error.empty()) {
    std::fprintf(stderr, "brennok: %s\n%s\nTry 'brennok --help'.\n", options.error.c_str(), kOptionsUsage);
    return 2;
  }
  if (options.help || options.version) {
    std::fputs(options.help ? kHelpText : ("brennok " + std::string(BuildVersion()) + "\n").c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!options.export_replay.empty()) {
    const ExportRequest request{options.export_replay, options.export_video,
                                DataFolder(ExecutableFolder(), BRENNOK_DATA_FROM_PROGRAM),
                                options.chosen.scale.value_or(options.environment_scale.value_or(1)),
                                options.chosen.volume.value_or(100), options.chosen.mute.value_or(false)};
    return ExportReplay(request, std::cerr);
  }
  const bool watching = !options.replay_file.empty();
  SettingsFile settings_file(SettingsFile::Path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  const Settings kept = settings_file.Load(std::cerr);
  Settings settings = Overlay(kept, options.chosen);
  // Watching, the backend is the one made for it; else the player's.
  const std::unique_ptr<SdlWatchBackend> viewer = watching ? std::make_unique<SdlWatchBackend>() : nullptr;
  const std::unique_ptr<SdlBackend> player = watching ? nullptr : std::make_unique<SdlBackend>();
  SdlBackend& backend = viewer ? *viewer : *player;
  if (!backend.Ready()) {
    std::fputs("brennok: no display to open the windows on\n", stderr);
    return 1;
  }
  EndOnHangUpAndQuit();
  backend.SetProgramFolder(DataFolder(backend.ProgramFolder(), BRENNOK_DATA_FROM_PROGRAM));
  if (const std::optional<int> scale = ChosenScale(options, kept)) {
    backend.SetScale(*scale);
  } else if (const auto desktop = backend.DesktopSize()) {
    backend.SetScale(ChooseScale(desktop->first, desktop->second));
  }
  backend.SetIcon(assets::Get("Form1", "icon48mask"), assets::Get("Form1", "icon48"));
  if (watching) {
    const WatchOptions watch{options.replay_file, backend.ProgramFolder(), settings.volume.value_or(100),
                             settings.mute.value_or(false), {}};
    return WatchWithJumps(*viewer, watch, std::cerr);
  }
  WindowSystem windows(backend);
  media::PlaybackMedia media(backend.Clock(), backend.ProgramFolder());
  media.SetVolume(settings.volume.value_or(100));
  media.SetMuted(settings.mute.value_or(false));
  // The one copy being played keeps what the player chose on its command line.
  const bool keeping = !backend.OtherCopyRunning();
  if (keeping && settings != kept) settings_file.Save(settings, std::cerr);
  // M turns the sound off and on, and that is kept; the game's rules never
  // see the key.
  windows.SetKeyCommand('M', [&] {
    media.SetMuted(!media.Muted());
    settings.mute = media.Muted();
    if (keeping) settings_file.Save(settings, std::cerr);
  });
  Game game(windows, media);
  std::optional<ReplayFile> replay;
  std::optional<Recorder> recorder;
  if (!options.no_record && keeping) {
    const std::time_t start = std::time(nullptr);
    replay.emplace(ReplayFile::ForRun(options.record_file, start));
    if (replay->Open()) {
      recorder.emplace(
          game, [&replay](std::string_view text) { return replay->Write(text); }, BuildVersion(), UtcTime(start));
      windows.SetJournal(&*recorder);
    }
  }
  windows.Begin([&game] { game.Start(); });
  backend.Run(windows);
  windows.SetJournal(nullptr);
  return 0;
}
