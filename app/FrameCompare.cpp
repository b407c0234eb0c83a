/*
 * Writes a capture's switch list as text, reads it back, and judges for each listed switch whether
 * the pixels it changed exceed what motion alone changes in the same box. parse builds a list in
 * frame order, which measure depends on. measure counts pixels with changed_pixels, first for the
 * switch's own pair of frames and then for the pairs around it, and hands the counts to is_pop.
 * Nothing is kept between calls; the frames come from the caller's frame_at.
 */
#include "app/FrameCompare.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

namespace tr {

namespace {

// A name's position is its enum value: format indexes by the enum and parse casts the index back,
// so the order here has to follow DrawDetail and PrimitiveMesh.
constexpr std::array<std::string_view, 4> kDetails{"Full", "Coarse", "Far", "Hidden"};
constexpr std::array<std::string_view, 6> kMeshes{"Box", "Cylinder", "Sphere", "Plane", "Wedge", "AtlasBox"};

template <std::size_t N>
int index_of(const std::array<std::string_view, N>& names, std::string_view name) {
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

bool parse_int(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The number must take up the whole text: "12px" stops from_chars early, so ptr falls short of
  // end and the field is refused.
  return !text.empty() && ec == std::errc() && ptr == end;
}

// The fields of a line split at its tabs, the last one keeping the rest of the line.
std::vector<std::string_view> fields(std::string_view line, std::size_t count) {
  std::vector<std::string_view> out;
  // Stops one short of count, so tabs in the last field stay in it; a line with too few tabs gives
  // fewer fields, which parse reports.
  while (out.size() + 1 < count) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      break;
    }
    out.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  out.push_back(line);
  return out;
}

}  // namespace

int FrameCompare::changed_pixels(const FrameImage& a, const FrameImage& b, const PixelBox& box, int threshold) {
  if (a.width != b.width || a.height != b.height) {
    return -1;
  }
  const auto pixels = static_cast<std::size_t>(a.width) * static_cast<std::size_t>(std::max(0, a.height));
  // A buffer shorter than its dimensions need is also -1, which keeps the reads below in bounds.
  if (a.rgba.size() < pixels * 4 || b.rgba.size() < pixels * 4) {
    return -1;
  }
  // A box from -5 to 10 is counted from 0 to 10; one wholly outside the frame shrinks to nothing
  // and gives 0, not -1.
  const int x0 = std::clamp(box.x0, 0, a.width);
  const int x1 = std::clamp(box.x1, 0, a.width);
  const int y0 = std::clamp(box.y0, 0, a.height);
  const int y1 = std::clamp(box.y1, 0, a.height);
  int changed = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + x) * 4;
      // The largest channel difference decides, not the sum: at threshold 24, differences of 20,
      // 20 and 20 leave a pixel unchanged, while a single 25 changes it.
      int most = 0;
      for (std::size_t c = 0; c < 3; ++c) {
        most = std::max(most, std::abs(static_cast<int>(a.rgba[at + c]) - static_cast<int>(b.rgba[at + c])));
      }
      changed += most > threshold ? 1 : 0;
    }
  }
  return changed;
}

std::string FrameCompare::format(const CapturedSwitch& s) {
  const DetailSwitch& c = s.change;
  std::string line = std::to_string(s.frame);
  for (const std::string_view part :
       {kDetails[static_cast<std::size_t>(c.from)], kDetails[static_cast<std::size_t>(c.to)],
        kMeshes[static_cast<std::size_t>(c.mesh)]}) {
    line += '\t';
    line += part;
  }
  for (const int v : {c.box.x0, c.box.y0, c.box.x1, c.box.y1}) {
    line += '\t';
    line += std::to_string(v);
  }
  line += '\t';
  // A name is the rest of its line: tabs and line ends in it would break the list.
  for (const char ch : c.name) {
    line += ch == '\t' || ch == '\n' || ch == '\r' ? ' ' : ch;
  }
  return line;
}

bool FrameCompare::parse(std::string_view text, std::vector<CapturedSwitch>& out, std::string& error) {
  out.clear();
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may lack a line end; end + 1 would then pass the end of the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    // Skipped lines have already been counted, so the number in an error matches the line in the
    // file.
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const auto bad = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      // A failed parse leaves no partial list behind.
      out.clear();
      return false;
    };
    const std::vector<std::string_view> f = fields(line, 9);
    if (f.size() != 9) {
      return bad("expected 9 fields separated by tabs, found " + std::to_string(f.size()));
    }
    CapturedSwitch s;
    if (!parse_int(f[0], s.frame) || s.frame < 0) {
      return bad("frame " + std::string(f[0]) + " is not a frame number");
    }
    const int from = index_of(kDetails, f[1]);
    const int to = index_of(kDetails, f[2]);
    const int mesh = index_of(kMeshes, f[3]);
    if (from < 0 || to < 0) {
      return bad("unknown detail " + std::string(from < 0 ? f[1] : f[2]));
    }
    if (mesh < 0) {
      return bad("unknown mesh " + std::string(f[3]));
    }
    s.change.from = static_cast<DrawDetail>(from);
    s.change.to = static_cast<DrawDetail>(to);
    s.change.mesh = static_cast<PrimitiveMesh>(mesh);
    std::array<int*, 4> box{&s.change.box.x0, &s.change.box.y0, &s.change.box.x1, &s.change.box.y1};
    for (std::size_t i = 0; i < box.size(); ++i) {
      if (!parse_int(f[4 + i], *box[i])) {
        return bad("box corner " + std::string(f[4 + i]) + " is not a whole number");
      }
    }
    if (s.change.box.x1 < s.change.box.x0 || s.change.box.y1 < s.change.box.y0) {
      return bad("the box's far corner lies before its near one");
    }
    // Equal frames pass, as several switches may land together; a step back would break the binary
    // search in measure.
    if (!out.empty() && s.frame < out.back().frame) {
      return bad("frame " + std::to_string(s.frame) + " comes after frame " + std::to_string(out.back().frame));
    }
    s.change.name = std::string(f[8]);
    out.push_back(std::move(s));
  }
  return true;
}

bool FrameCompare::is_pop(int changed, double motion, int peak, const Rules& rules) {
  // With factor 2 and margin 8, a mean of 10 and a peak of 30 explain max(20, 30) = 30 pixels, so
  // 38 changed is no pop and 39 is.
  const double explained = std::max(rules.factor * motion, static_cast<double>(peak));
  return static_cast<double>(changed) > explained + static_cast<double>(rules.margin);
}

std::vector<SwitchChange> FrameCompare::measure(const std::vector<CapturedSwitch>& switches,
                                                const FrameSource& frame_at, const Rules& rules, std::string& error) {
  std::vector<SwitchChange> out;
  error.clear();
  // The change in `box` from frame `to` - 1 to `to`; -1 when either frame is missing.
  const auto change_at = [&](int to, const PixelBox& box) {
    if (to < 1) {
      return -1;
    }
    // Both pointers are in use at once, so frame_at has to keep the first frame valid while it
    // fetches the second.
    const FrameImage* before = frame_at(to - 1);
    const FrameImage* after = frame_at(to);
    if (before == nullptr || after == nullptr) {
      return -1;
    }
    return changed_pixels(*before, *after, box, rules.threshold);
  };
  // Whether any switch lands in the pair ending at `to` over `box`.
  const auto switched_over = [&](int to, const PixelBox& box) {
    const auto first = std::lower_bound(switches.begin(), switches.end(), to,
                                        [](const CapturedSwitch& s, int frame) { return s.frame < frame; });
    for (auto it = first; it != switches.end() && it->frame == to; ++it) {
      if (it->change.box.overlaps(box)) {
        return true;
      }
    }
    return false;
  };
  for (const CapturedSwitch& s : switches) {
    const int changed = change_at(s.frame, s.change.box);
    if (changed < 0) {
      if (s.frame >= 1 && error.empty() && frame_at(s.frame) != nullptr && frame_at(s.frame - 1) != nullptr) {
        error = "frames " + std::to_string(s.frame - 1) + " and " + std::to_string(s.frame) + " differ in size";
      }
      continue;
    }
    SwitchChange c;
    c.at = s;
    c.area = s.change.box.area();
    c.changed = changed;
    double sum = 0.0;
    for (int k = 1; k <= rules.neighbours; ++k) {
      // For frame 10 and k = 2 these are the pairs ending at 8 and 12; the switch's own pair is
      // never among them.
      for (const int to : {s.frame - k, s.frame + k}) {
        // Another switch's change would pass for motion here, raising the bar and hiding a pop.
        if (switched_over(to, s.change.box)) {
          continue;
        }
        const int motion = change_at(to, s.change.box);
        if (motion >= 0) {
          sum += motion;
          c.motion_peak = std::max(c.motion_peak, motion);
          ++c.motion_pairs;
        }
      }
    }
    // Pairs off the capture's ends are not in the divisor. With no pairs at all, mean and peak are
    // 0 and the margin alone decides.
    c.motion = c.motion_pairs > 0 ? sum / c.motion_pairs : 0.0;
    c.pop = is_pop(c.changed, c.motion, c.motion_peak, rules);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace tr
