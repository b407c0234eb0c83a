#pragma once

namespace tr {

class Harness;

// Commands that act as the player's devices, through the runtime's input router, so
// they do exactly what the mouse, the touch screen and the keyboard do:
//   pointer down X Y     the one pointer goes down at X Y (canvas units, 1280×720,
//                        origin top left)
//   pointer move X Y     ... moves there (held or not)
//   pointer up           ... is let go where it is
//   scroll NOTCHES       mouse-wheel steps at the pointer (positive: away from the user)
//   key down NAME        a key is held (Space, Up, Down, Left, Right, W, A, S, D,
//   key up NAME          Escape, Enter, Tab) / let go
// The harness adds them itself; see docs/automation.md.
void add_input_commands(Harness& harness);

}  // namespace tr
