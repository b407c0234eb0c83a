#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/render/Texture.h"

namespace tr {

// Icons drawn in code for the house ads' creatives and the sample cross-promotion
// catalogue (content/crosspromo), so neither needs a picture made elsewhere.
enum class PromoIcon { Truck = 0, City, Paint, Coins, AdChoices, Sweeper, Sorter, Depot };

struct PromoIconDesign {
  PromoIcon icon;
  const char* name;  // texture name, or the file's stem under content/crosspromo/icons
};

// Every design, in PromoIcon order.
[[nodiscard]] const std::vector<PromoIconDesign>& promo_icon_designs();

// `size` × `size` texels of the icon on a rounded tile, transparent outside it.
[[nodiscard]] std::shared_ptr<Texture> draw_promo_icon(PromoIcon icon, int size, const std::string& name);
// The same texels as RGBA bytes, rows top first (as image files store them).
[[nodiscard]] std::vector<std::uint8_t> promo_icon_rgba(PromoIcon icon, int size);

// The house ads' icon and AdChoices textures, under the names their creatives use,
// and the promotion card's own picture (sprite "PromoCardTruck").
void add_house_ad_textures(AssetLibrary& assets);

}  // namespace tr
