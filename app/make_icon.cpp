// Build tool: draws the application icon (platform/desktop/AppIcon) into a PNG file,
// so the installed desktop entry has a picture without a picture file in the tree.
// usage: tr_make_icon SIZE FILE
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/desktop/AppIcon.h"
#include "platform/desktop/PngFile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tr_make_icon SIZE FILE\n";
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) {
    std::cerr << "tr_make_icon: SIZE must be 16..1024\n";
    return 2;
  }
  return tr::write_png(argv[2], size, size, tr::draw_app_icon(size)) ? 0 : 1;
}
