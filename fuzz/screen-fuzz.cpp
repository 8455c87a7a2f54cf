// The local screen's ANSI interpreter on any bytes, fed in pieces as screen
// files and the door send them: the cursor and the text window stay on the
// screen after every piece.
#include <string_view>

#include <vantor/platform.h>

#include "fuzz/fuzz-support.h"

using namespace vantor;

namespace {

// The cursor inside the screen, the window inside the screen and in order.
void CheckScreen() {
  FuzzCheck(localScreen.row >= 1 && localScreen.row <= kScreenRows, "cursor row on the screen");
  FuzzCheck(localScreen.col >= 1 && localScreen.col <= kScreenCols, "cursor column on the screen");
  FuzzCheck(localScreen.windowTop >= 1 && localScreen.windowTop <= localScreen.windowBottom &&
                localScreen.windowBottom <= kScreenRows,
            "window on the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetLocalScreen();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte sets the window, as the door's status line does.
  if (!bytes.empty()) {
    int top = 1 + (uint8_t(bytes[0]) % 25);
    ScreenSetWindow(top, top + (uint8_t(bytes[0]) / 25) % (26 - top));
    bytes.remove_prefix(1);
  }
  CheckScreen();
  size_t piece = 1;
  while (!bytes.empty()) {
    size_t take = piece < bytes.size() ? piece : bytes.size();
    ScreenWriteAnsi(bytes.substr(0, take));
    bytes.remove_prefix(take);
    piece = piece * 3 % 17 + 1;
    CheckScreen();
  }
  return 0;
}
