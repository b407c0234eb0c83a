/*
 * Maps the cross-promotion catalogue and its icons to files in the game's data folder, and reads,
 * replaces and deletes such files. With no runtime or no data folder the path functions return an
 * empty path, which the other functions here accept as "no file". Icons go from an index to a
 * path, then to a texture and, through GetSprite, to a sprite, with null passed along when a step
 * fails.
 */
#include "services/SelfCrossPromoUtils.h"

#include <fstream>
#include <span>
#include <system_error>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"

namespace tr {

namespace {

std::filesystem::path data_dir() {
  return Runtime::has_current() ? Runtime::current().data_dir() : std::filesystem::path();
}

}  // namespace

std::filesystem::path SelfCrossPromoUtils::GetSettingsFilePath() {
  const std::filesystem::path dir = data_dir();
  // An empty folder is passed on as it is; joining the name to it would give a relative path,
  // looked up in the working directory.
  return dir.empty() ? dir : dir / kSettingsFileName;
}

bool SelfCrossPromoUtils::ConfigFileExists() {
  const std::filesystem::path file = GetSettingsFilePath();
  // Passing an error code makes a failed file check count as "not there" instead of throwing.
  std::error_code ec;
  return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

std::filesystem::path SelfCrossPromoUtils::GetImagePath(int index) {
  const std::filesystem::path dir = data_dir();
  return dir.empty() ? dir : dir / ("SelfCrossPromo_" + std::to_string(index) + ".png");
}

std::shared_ptr<Texture> SelfCrossPromoUtils::LoadPNG(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing icon gives null without a report, while a file that exists but cannot be read or
  // decoded is reported.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    return nullptr;
  }
  const std::optional<std::string> bytes = read_text_file(path);
  if (!bytes) {
    report_error("SelfCrossPromo", "cannot read ", path.filename().string());
    return nullptr;
  }
  auto texture = Texture::create(path.filename().string(), 2, 2);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
  if (!texture->load_image(std::span<const std::uint8_t>(data, bytes->size()))) {
    report_error("SelfCrossPromo", path.filename().string(), " is not a picture the game can show");
    return nullptr;
  }
  return texture;
}

std::shared_ptr<Sprite> SelfCrossPromoUtils::SpriteFromTex2d(const std::shared_ptr<Texture>& texture) {
  if (texture == nullptr) {
    return nullptr;
  }
  // The sprite gets its own copy of the texture, and its rectangle covers the full width and
  // height.
  auto copy = texture->copy(texture->name());
  return std::make_shared<Sprite>(
      texture->name(), std::move(copy),
      Rect{0.0F, 0.0F, static_cast<float>(texture->width()), static_cast<float>(texture->height())});
}

std::shared_ptr<Sprite> SelfCrossPromoUtils::GetSprite(int index) {
  return SpriteFromTex2d(LoadPNG(GetImagePath(index)));
}

// Writes the bytes to a neighbouring file first and then renames it over the target, so a failed
// write leaves the earlier file as it was. On failure it removes the temporary file, fills `error`
// and returns false; on success `error` is left untouched.
bool SelfCrossPromoUtils::WriteReplacing(const std::filesystem::path& path, std::string_view bytes,
                                         std::string& error) {
  if (path.empty()) {
    error = "this run has no data folder";
    return false;
  }
  std::filesystem::path temporary = path;
  // For SelfCrossPromo_0.png this gives SelfCrossPromo_0.png.partial in the same folder, which
  // keeps the rename within one directory.
  temporary += ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the check that follows also catches a write that
    // fails at the last moment, such as on a full disk.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      error = "cannot write " + temporary.filename().string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    error = "cannot replace " + path.filename().string() + ": " + ec.message();
    return false;
  }
  return true;
}

void SelfCrossPromoUtils::DeleteIfExists(const std::filesystem::path& path) {
  // The error is dropped on purpose: a file that is already absent, or cannot be removed, does not
  // stop the caller.
  std::error_code ec;
  if (!path.empty()) {
    std::filesystem::remove(path, ec);
  }
}

}  // namespace tr
