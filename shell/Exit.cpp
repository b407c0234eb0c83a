#include "shell/Exit.h"

#include "garage/BrushPaint.h"
#include "platform/core/Runtime.h"

namespace tr {

void Exit::describe(Describe<Exit>& d) {
  d.name("Exit");
  d.handler("ExitGame", &Exit::ExitGame);
  d.handler("RetryGame", &Exit::RetryGame);
  d.handler("Garage", &Exit::Garage);
}

void Exit::ExitGame() { Runtime::current().host().quit(); }

// Both reloads go straight to the runtime, without a loading panel.
void Exit::RetryGame() { (void)Runtime::current().load_scene("Game"); }

void Exit::Garage() {
  // The painter's hand-over texture is cleared: no texture is ever handed over from here.
  BrushPaint::paintedTexture = nullptr;
  (void)Runtime::current().load_scene("scene");
}

}  // namespace tr
