/*
 * Builds a PNG in memory from raw RGBA bytes, so that tests need neither image files nor a
 * compressor. `encode` appends the signature and then three chunks through `chunk`, which adds
 * length and checksum. The IDAT payload is a zlib stream: stored blocks that copy the filtered
 * rows, closed by `adler32` over those same uncompressed bytes. Numbers written by `put32` are
 * big-endian, while the stored-block lengths are little-endian.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tr::test {

// Writes an uncompressed RGBA8 PNG (deflate "stored" blocks), rows top to bottom as the
// format has them: just enough to hand the decoder real files.
class PngWriter {
 public:
  // `rgba` must hold width × height × 4 bytes, because rows are copied straight from its data
  // pointer.
  static std::vector<std::uint8_t> encode(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(out, "IHDR", header);

    std::vector<std::uint8_t> raw;
    const auto row_bytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
      raw.push_back(0);  // filter: none
      const auto* row = rgba.data() + static_cast<std::size_t>(y) * row_bytes;
      raw.insert(raw.end(), row, row + row_bytes);
    }
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t at = 0;
    do {
      // A stored block has a 16-bit length, hence the 65535 limit. A 300 × 200 image has 200 ×
      // 1201 = 240200 raw bytes and takes four blocks, the last of 43595.
      const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
      const bool last = at + n == raw.size();
      z.push_back(last ? 1 : 0);
      z.push_back(static_cast<std::uint8_t>(n & 0xFF));
      z.push_back(static_cast<std::uint8_t>(n >> 8));
      z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
      z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
      z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + n));
      at += n;
    } while (at < raw.size());
    put32(z, adler32(raw));
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
  }

 private:
  static void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.insert(v.end(), {static_cast<std::uint8_t>(x >> 24), static_cast<std::uint8_t>(x >> 16),
                       static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x)});
  }
  static std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : data) {
      a = (a + byte) % 65521U;
      b = (b + a) % 65521U;
    }
    return (b << 16) | a;
  }
  static std::uint32_t crc32(const std::vector<std::uint8_t>& data) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const std::uint8_t byte : data) {
      crc ^= byte;
      for (int k = 0; k < 8; ++k) {
        // `0U - (crc & 1U)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
      }
    }
    return ~crc;
  }
  static void chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers type and data but not the length, so those two are joined first.
    std::vector<std::uint8_t> typed(type.begin(), type.end());
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, crc32(typed));
  }
};

}  // namespace tr::test
