#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace tr {

// The cross-promotion catalogue's files in the game's data folder: the descriptor
// cache and one icon per app index. Every path is made here, from fixed names and an
// index, never from what a server sent.
class SelfCrossPromoUtils {
 public:
  static constexpr std::string_view kSettingsFileName = "Omvara_SelfCrossPromo.json";

  // Empty paths when the run has no data folder (a replay keeps nothing on disk).
  [[nodiscard]] static std::filesystem::path GetSettingsFilePath();
  [[nodiscard]] static bool ConfigFileExists();
  [[nodiscard]] static std::filesystem::path GetImagePath(int index);
  // The file's picture; null when the file does not exist or does not decode (logged).
  [[nodiscard]] static std::shared_ptr<Texture> LoadPNG(const std::filesystem::path& path);
  // A sprite of the whole of a copy of the texture; null for null.
  [[nodiscard]] static std::shared_ptr<Sprite> SpriteFromTex2d(const std::shared_ptr<Texture>& texture);
  [[nodiscard]] static std::shared_ptr<Sprite> GetSprite(int index);

  // Replaces `path` with `bytes` through a temporary file beside it, renamed over the
  // old one: a crash mid-write leaves the old file or the new one, never a torn one.
  // False with why in `error`.
  static bool WriteReplacing(const std::filesystem::path& path, std::string_view bytes, std::string& error);
  static void DeleteIfExists(const std::filesystem::path& path);
};

}  // namespace tr
