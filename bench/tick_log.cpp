// SPDX-License-Identifier: Zlib
#include "bench/tick_log.h"

#include "platform/forms.h"

#include <cstdio>
#include <utility>

namespace {

// Wraps another backend and forwards its calls, changing only OpenWindow. Once the inner window is
// open, that method replaces each timer's handler with one that logs the time and then runs the
// original. The new handlers point back to this object, so it must outlive the form's ticks.
class TTickLogBackend : public TBackend {
public:
  TTickLogBackend(std::unique_ptr<TBackend> Inner, const std::string& LogPath)
      : Inner(std::move(Inner)) {
    // When the file cannot be opened Log stays null, and LogTick then writes nothing while the
    // game runs on.
    if (!LogPath.empty())
      Log.reset(std::fopen(LogPath.c_str(), "ab")); // binary: the same bytes on Windows
  }

  bool OpenWindow(TForm& Form, std::string& Why) override {
    if (!Inner->OpenWindow(Form, Why))
      return false;
    // The zero point of the log: with ShownAt 5000000, a tick at 5016000 is written as 16000.
    ShownAt = Inner->NowUs();
    // Each timer's handler, with the tick's time logged before it runs.
    for (TTimer* T : Form.Timers)
      T->OnTimer = [this, Handler = std::move(T->OnTimer)](TObject& Sender) {
        // Logged first, so the handler's own running time does not shift its tick's entry.
        LogTick();
        if (Handler)
          Handler(Sender);
      };
    return true;
  }
  void CloseWindow() override { Inner->CloseWindow(); }
  void Present(TForm& Form) override { Inner->Present(Form); }
  std::int64_t NowUs() override { return Inner->NowUs(); }
  TWindowEvent NextEvent(std::int64_t Until) override { return Inner->NextEvent(Until); }
  bool HostRunsLoop() const override { return Inner->HostRunsLoop(); }
  int OpenBox(const std::string& Title, const std::string& Message) override {
    return Inner->OpenBox(Title, Message);
  }
  bool BoxGone(int Id, std::int64_t Until) override { return Inner->BoxGone(Id, Until); }
  bool ErrorsToStandardError() const override { return Inner->ErrorsToStandardError(); }

private:
  void LogTick() {
    if (!Log)
      return;
    std::fprintf(Log.get(), "%lld\n", static_cast<long long>(Inner->NowUs() - ShownAt));
    std::fflush(Log.get());
  }

  std::unique_ptr<TBackend> Inner;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> Log{nullptr, std::fclose};
  std::int64_t ShownAt = 0;
};

} // namespace

std::unique_ptr<TBackend> WithTickLog(std::unique_ptr<TBackend> Inner, const std::string& LogPath) {
  return std::make_unique<TTickLogBackend>(std::move(Inner), LogPath);
}
