// Build tool: draws the sample cross-promotion catalogue's icons (app/PromoIcons) into
// a folder, the PNG files content/crosspromo/icons holds.
// usage: tr_make_promo_icons FOLDER
#include <filesystem>
#include <iostream>
#include <string>

#include "app/PromoIcons.h"
#include "platform/desktop/PngFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tr_make_promo_icons FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  constexpr int kSize = 128;
  for (const tr::PromoIconDesign& d : tr::promo_icon_designs()) {
    if (std::string(d.name).rfind("HouseAd", 0) == 0) {
      continue;
    }
    const std::string file = (folder / (std::string(d.name) + ".png")).string();
    if (!tr::write_png(file, kSize, kSize, tr::promo_icon_rgba(d.icon, kSize))) {
      return 1;
    }
  }
  return 0;
}
