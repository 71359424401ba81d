#include "platform/forms.h"

#include "platform/errors.h"

#include <algorithm>

TApplication Application;

void TApplication::Initialize(std::unique_ptr<TBackend> System) {
  WindowSystem = std::move(System);
}

int TApplication::Run() {
  if (StartFailed || !MainForm)
    return 1;
  WindowSystem->Run(*this, *MainForm);
  return 0;
}

bool TApplication::Dispatch(const std::function<void()>& Handler) {
  try {
    Handler();
    return true;
  } catch (const Exception& E) {
    // A frame that fails on every tick would otherwise stack one box on another.
    std::string Message = E.Message();
    if (std::find(Shown.begin(), Shown.end(), Message) == Shown.end()) {
      Shown.push_back(Message);
      if (WindowSystem)
        WindowSystem->ShowError(Message);
    }
    return false;
  }
}

void TApplication::CloseMainForm() {
  if (!MainForm)
    return;
  TCloseAction Action = caFree;
  TForm& F = *MainForm;
  Dispatch([&] {
    if (F.OnClose)
      F.OnClose(F, Action);
  });
  Terminate();
}
