// Checks a capture of the benchmark drive (trashroute --capture DIR) for level-of-detail
// switches that show: for every switch the renderer listed, the pixels of its screen
// box that changed across it, against what the same box changes by in the pairs of
// frames around it where nothing switched there.
// usage: tr_compare_frames DIR [--threshold N] [--factor F] [--margin N] [--neighbours N] [--trace FRAME]
// Exit status: 0 no pop, 1 some switch changed far more than the motion explains,
// 2 bad arguments or an unreadable capture.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/FrameCompare.h"
#include "platform/render/ImageDecode.h"

namespace {

// The defaults quoted here are plain text; keep them in step with FrameCompare::Rules, which
// supplies the values used when an option is absent.
constexpr const char* kUsage =
    "usage: tr_compare_frames DIR [--threshold N] [--factor F] [--margin N] [--neighbours N] [--trace FRAME]\n"
    "  DIR holds frame-NNNNN.png and switches.tsv from trashroute --capture DIR\n"
    "  --threshold N   a pixel changed when a channel moved by more than N of 255 (default 24)\n"
    "  --factor F      a pop changes more than F x the mean motion around it and more than\n"
    "                  its peak...\n"
    "  --margin N      ...by N pixels (defaults 2 and 8)\n"
    "  --neighbours N  pairs of frames on each side that measure the motion (default 6)\n"
    "  --trace FRAME   also print, for each switch in FRAME, its box's change in every pair of\n"
    "                  frames from 8 before to 8 after\n";

// Pads to at least five digits, so frame 7 is frame-00007.png; frame 100000 simply takes six.
std::string frame_file(const std::filesystem::path& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05d.png", frame);
  return (dir / name).string();
}

// Frames read on demand; a few kept, as the switches come in frame order.
class FrameCache {
 public:
  explicit FrameCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // Returns null for a negative frame, a file that cannot be opened or a picture that cannot be
  // decoded; only the last sets error(). The image belongs to the cache, and a later call for a
  // frame more than 16 ahead may drop it. Map entries do not move when others are added or
  // removed, so pointers to kept frames stay good.
  const tr::FrameImage* at(int frame) {
    if (frame < 0) {
      return nullptr;
    }
    if (const auto it = frames_.find(frame); it != frames_.end()) {
      return &it->second;
    }
    // Runs only when a frame has to be read: reading frame 40 drops those below 24. The map is
    // ordered by frame number, so the oldest is at the front.
    while (!frames_.empty() && frames_.begin()->first < frame - 16) {
      frames_.erase(frames_.begin());
    }
    std::ifstream in(frame_file(dir_, frame), std::ios::binary);
    if (!in) {
      return nullptr;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tr::detail::DecodedImage image = tr::detail::decode_image(bytes, 16384);
    if (!image.ok()) {
      // The first failure is kept, so later ones do not hide where the trouble began.
      if (error_.empty()) {
        error_ = frame_file(dir_, frame) + ": " + image.error;
      }
      return nullptr;
    }
    // The entry is made only after decoding succeeds, so a failed frame is never found in the map
    // as an empty image.
    tr::FrameImage& kept = frames_[frame];
    kept.width = image.width;
    kept.height = image.height;
    kept.rgba = std::move(image.rgba);
    return &kept;
  }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  std::filesystem::path dir_;
  std::map<int, tr::FrameImage> frames_;
  std::string error_;
};

// Accepts the text only if all of it is a number within low to high, both included; "12px" fails
// on the leftover characters. The range test is written as a negation so that NaN, for which each
// comparison is false, is refused too. out is left alone on failure.
bool read_number(const char* text, double low, double high, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= low && v <= high)) {
    return false;
  }
  out = v;
  return true;
}

// Builds a label such as "Box Full>Coarse", which is also the grouping key of the report. The
// tables are indexed by the enum values, so a change to either enum's order or length must be made
// here as well.
std::string kind_of(const tr::DetailSwitch& s) {
  static constexpr const char* kDetails[] = {"Full", "Coarse", "Far", "Hidden"};
  static constexpr const char* kMeshes[] = {"Box", "Cylinder", "Sphere", "Plane", "Wedge", "AtlasBox"};
  return std::string(kMeshes[static_cast<int>(s.mesh)]) + " " + kDetails[static_cast<int>(s.from)] + ">" +
         kDetails[static_cast<int>(s.to)];
}

// Takes its own copy because it sorts. For an even count it gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
  if (v.empty()) {
    return 0.0;
  }
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::cerr << kUsage;
    // Asking for help is a success; giving no directory is a bad argument.
    return argc < 2 ? 2 : 0;
  }
  const std::filesystem::path dir = argv[1];
  tr::FrameCompare::Rules rules;
  int trace = -1;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    double value = 0.0;
    const bool known = option == "--threshold" || option == "--factor" || option == "--margin" ||
                       option == "--neighbours" || option == "--trace";
    // Each option takes a value, so a known name at the very end of the line is an error as well.
    if (!known || i + 1 >= argc) {
      std::cerr << "tr_compare_frames: " << (known ? option + " needs a value" : "unknown option " + option) << "\n"
                << kUsage;
      return 2;
    }
    const char* text = argv[++i];
    const double high = option == "--threshold" ? 255.0 : option == "--factor" ? 1000.0 : 1000000.0;
    // At least one pair on each side is required, since the motion is measured from those pairs;
    // the other options may be 0.
    const double low = option == "--neighbours" ? 1.0 : 0.0;
    // The range is tested first, so the conversion to int is reached only with a value that fits.
    // Only the factor may have a fraction: 2.5 is refused as a threshold.
    if (!read_number(text, low, high, value) || (option != "--factor" && value != static_cast<int>(value))) {
      std::cerr << "tr_compare_frames: " << option << " takes a number from " << low << " to " << high << " (got "
                << text << ")\n";
      return 2;
    }
    if (option == "--threshold") {
      rules.threshold = static_cast<int>(value);
    } else if (option == "--factor") {
      rules.factor = value;
    } else if (option == "--trace") {
      trace = static_cast<int>(value);
    } else if (option == "--margin") {
      rules.margin = static_cast<int>(value);
    } else {
      rules.neighbours = static_cast<int>(value);
    }
  }
  std::ifstream list_file(dir / "switches.tsv", std::ios::binary);
  if (!list_file) {
    std::cerr << "tr_compare_frames: cannot read " << (dir / "switches.tsv").string() << "\n";
    return 2;
  }
  std::stringstream text;
  text << list_file.rdbuf();
  std::vector<tr::CapturedSwitch> switches;
  std::string error;
  if (!tr::FrameCompare::parse(text.str(), switches, error)) {
    std::cerr << "tr_compare_frames: " << (dir / "switches.tsv").string() << ": " << error << "\n";
    return 2;
  }
  int frames = 0;
  // Counts from frame 0 up to the first gap: with files 0, 1 and 3 the count is 2, and frame 3 is
  // not part of it.
  while (std::filesystem::exists(frame_file(dir, frames))) {
    ++frames;
  }
  // A change is measured between two neighbouring frames, so one picture gives nothing to compare.
  if (frames < 2) {
    std::cerr << "tr_compare_frames: " << dir.string() << " holds fewer than two frames (frame-00000.png, ...)\n";
    return 2;
  }
  FrameCache cache(dir);
  const std::vector<tr::SwitchChange> changes = tr::FrameCompare::measure(
      switches, [&](int frame) { return cache.at(frame); }, rules, error);
  // An error from the measuring is reported first; otherwise a picture that failed to decode still
  // stops the run here, before any results are written.
  if (error.empty()) {
    error = cache.error();
  }
  if (!error.empty()) {
    std::cerr << "tr_compare_frames: " << error << "\n";
    return 2;
  }
  // Every switch measured, for a closer look.
  std::ofstream out(dir / "switch-changes.tsv", std::ios::binary);
  out << "# frame\tkind\tname\tbox x0 y0 x1 y1\tarea\tchanged\tmotion\tmotion peak\tmotion pairs\tpop\n";
  for (const tr::SwitchChange& c : changes) {
    const tr::PixelBox& b = c.at.change.box;
    // The fields follow the header's column order, with the four box corners sharing one column
    // separated by spaces. Change both together.
    out << c.at.frame << '\t' << kind_of(c.at.change) << '\t' << c.at.change.name << '\t' << b.x0 << ' ' << b.y0 << ' '
        << b.x1 << ' ' << b.y1 << '\t' << c.area << '\t' << c.changed << '\t' << c.motion << '\t' << c.motion_peak
        << '\t' << c.motion_pairs << '\t' << (c.pop ? "pop" : "") << '\n';
  }
  std::printf(
      "capture: %d frames, %zu switches listed, %zu measured (threshold %d; motion from %d pairs either side; a pop\n"
      "         changes more than %.1f x the mean motion and more than its peak, by %d px)\n",
      frames, switches.size(), changes.size(), rules.threshold, rules.neighbours, rules.factor, rules.margin);
  // The lists point into changes, which must not grow or be reordered from here on. The map sorts
  // by label, which fixes the order of the table's rows.
  std::map<std::string, std::vector<const tr::SwitchChange*>> kinds;
  for (const tr::SwitchChange& c : changes) {
    kinds[kind_of(c.at.change)].push_back(&c);
  }
  std::printf("%-22s %7s %9s %9s %9s %9s %9s %6s\n", "kind", "count", "box px", "changed", "max", "motion",
              "max excess", "pops");
  int pops = 0;
  for (const auto& [kind, list] : kinds) {
    std::vector<double> area;
    std::vector<double> changed;
    std::vector<double> motion;
    double most = 0.0;
    // Starts far below zero because excess is negative where the box changed less than its motion;
    // starting at 0 would hide that for a kind whose switches are all quiet.
    double excess = -1e30;
    int kind_pops = 0;
    for (const tr::SwitchChange* c : list) {
      area.push_back(c->area);
      changed.push_back(c->changed);
      motion.push_back(c->motion);
      most = std::max(most, static_cast<double>(c->changed));
      excess = std::max(excess, c->excess());
      kind_pops += c->pop ? 1 : 0;
    }
    pops += kind_pops;
    std::printf("%-22s %7zu %9.0f %9.0f %9.0f %9.1f %10.1f %6d\n", kind.c_str(), list.size(), median(area),
                median(changed), most, median(motion), excess, kind_pops);
  }
  std::printf(
      "(box px, changed and motion are medians; motion: the same box's change in the pairs around the switch\n"
      " without one; excess: changed less motion)\n");
  std::vector<const tr::SwitchChange*> worst;
  for (const tr::SwitchChange& c : changes) {
    worst.push_back(&c);
  }
  std::sort(worst.begin(), worst.end(),
            [](const tr::SwitchChange* a, const tr::SwitchChange* b) { return a->excess() > b->excess(); });
  // Cuts the list to ten but never lengthens it; growing it would add null pointers that the loop
  // below would follow.
  worst.resize(std::min<std::size_t>(worst.size(), 10));
  std::printf("largest excess:\n");
  for (const tr::SwitchChange* c : worst) {
    const tr::PixelBox& b = c->at.change.box;
    std::printf("  frame %5d  %-20s %-28s box %d,%d-%d,%d (%d px): changed %d, motion %.1f (peak %d)%s\n", c->at.frame,
                kind_of(c->at.change).c_str(), c->at.change.name.c_str(), b.x0, b.y0, b.x1, b.y1, c->area, c->changed,
                c->motion, c->motion_peak, c->pop ? "  POP" : "");
  }
  // Goes through the listed switches, not the measured ones, so a switch that measure() left out
  // can still be traced.
  for (const tr::CapturedSwitch& s : switches) {
    if (s.frame != trace) {
      continue;
    }
    const tr::PixelBox& b = s.change.box;
    std::printf("trace of %s %s, box %d,%d-%d,%d: the pixels it changed in each pair of frames\n",
                kind_of(s.change).c_str(), s.change.name.c_str(), b.x0, b.y0, b.x1, b.y1);
    // Each pair is named by its later frame, so the first possible is 1. Tracing frame 3 starts at
    // pair 0 > 1, and near the end the loop stops at the last counted frame.
    for (int to = std::max(1, trace - 8); to <= trace + 8 && to < frames; ++to) {
      const tr::FrameImage* before = cache.at(to - 1);
      // Loading the second frame cannot drop the first, because the cache keeps the 16 frames
      // before the one it reads.
      const tr::FrameImage* after = before != nullptr ? cache.at(to) : nullptr;
      if (after == nullptr) {
        break;
      }
      std::printf("  %5d > %5d  %6d%s\n", to - 1, to,
                  tr::FrameCompare::changed_pixels(*before, *after, b, rules.threshold),
                  to == trace ? "  <- the switch" : "");
    }
  }
  std::printf("pops: %d of %zu switches (every switch: %s)\n", pops, changes.size(),
              (dir / "switch-changes.tsv").string().c_str());
  // The status tells a script whether there was a pop; the bad arguments and unreadable captures
  // above have already returned 2.
  return pops > 0 ? 1 : 0;
}
