// What broken content costs: path files past the path walker's limits (and
// B-splines of high order computed directly), and look-ups through damaged
// ZIP packs, and starting a run's log over a huge earlier log, one far past
// what a run may write.
// The inputs are the fuzz seeds that carry these faults. Each case prints
// the median wall time of its rounds. Measure in a Release build.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "Entities/path_move_effector.h"
#include "engine/kite.h"
#include "framework/bspline.h"
#include "framework/log.h"
#include "platform/system.h"

namespace {

constexpr int kRounds = 9;
const std::string kCorpus = QB_FUZZ_CORPUS;

double MedianMs(const std::function<void()>& work) {
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void PathFiles() {
  for (const char* file : {"resolution-2147483647.xml", "degree-24-60-points.xml", "degree-30-60-points.xml",
                           "degree-16-at-the-limits.xml", "spline.xml"}) {
    std::size_t samples = 0;
    const double ms = MedianMs([&] {
      PathMoveEffector walker(kCorpus + "/path_file/" + file);
      walker.BuildSpline();
      samples = walker.GetSamples().size();
    });
    std::printf("path file %-28s %9.3f ms  %zu samples\n", file, ms, samples);
  }
  // The sampler itself, past the files' limit: polynomial in the order.
  std::vector<ROZOFramework::Point3D> control(60);
  for (std::size_t i = 0; i < control.size(); ++i) control[i] = {i * 13.0, (i * 29 % 61) * 1.0, 0};
  for (int order : {24, 30}) {
    std::vector<ROZOFramework::Point3D> curve(100);
    const double ms = MedianMs([&] { ROZOFramework::BSplineCurve(control.data(), 59, order, curve.data(), 100); });
    std::printf("BSplineCurve order %d, 60 points, 100 samples %9.3f ms\n", order, ms);
  }
}

void Packs(Kite& kite) {
  for (const char* pack : {"plain.zip", "extra-field-65282.zip", "comment-65000.zip", "offset-past-the-file.zip"}) {
    const std::string path = kCorpus + "/zip_pack/" + pack;
    bool attached = false;
    int loaded = 0;
    const double ms = MedianMs([&] {
      attached = kite.Resource_AttachPack(path.c_str());
      loaded = 0;
      for (int i = 0; i < 20; ++i) {
        if (void* data = kite.Resource_Load("data\\b.txt")) {
          kite.Resource_Free(data);
          ++loaded;
        }
      }
      kite.Resource_RemoveAllPacks();
    });
    std::printf("pack %-26s attach and 20 look-ups %9.3f ms  attached %d, %d loaded\n", pack, ms, attached, loaded);
  }
}

// The header a start writes, over no earlier log, over the 1 MiB a start
// keeps, and over a 200 MB one; "let go" adds the wait for the old file to
// be closed, which start-up does not do.
void LogStart() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("qb-log-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string log = (folder / "Log.html").string();
  const std::string huge = (folder / "huge.html").string();
  {
    // Runs of rows, as a level that fails every frame would write them without
    // the log's byte limit and repeat counting.
    std::string rows;
    for (int i = 0; rows.size() < (1u << 20); ++i) {
      rows += "<TR>\n\t<TD>12:00:00:  </TD><TD>Error: attempt to call a nil value " + std::to_string(i) +
              "</TD>\n</TR>\n";
    }
    ROZOFramework::CLog writer;
    writer.SetPath(huge);
    writer.WriteHeader();
    std::vector<std::uint8_t> bytes;
    platform::ReadWholeFile(huge, bytes);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t footer = text.rfind("</TBODY>");
    std::string body;
    while (body.size() < (200u << 20)) body += rows;
    const std::string_view written(text);
    platform::ReplaceFile(huge, {written.substr(0, footer), body, written.substr(footer)}, false);
  }
  const auto start = [&](bool letGo) {
    const auto begin = std::chrono::steady_clock::now();
    double started = 0;
    {
      ROZOFramework::CLog run;
      run.SetPath(log);
      run.WriteHeader();
      run.Info("started");
      started = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    }
    return letGo ? std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count()
                 : started;
  };
  for (const bool letGo : {false, true}) {
    const char* what = letGo ? ", let go" : "";
    const auto measure = [&](const char* label, const std::function<void()>& prepare) {
      std::vector<double> times;
      for (int round = 0; round < kRounds; ++round) {
        prepare();
        times.push_back(start(letGo));
      }
      std::sort(times.begin(), times.end());
      std::printf("log start %-26s %9.3f ms\n", (std::string(label) + what).c_str(), times[times.size() / 2]);
    };
    measure("no earlier log", [&] { fs::remove(log); });
    measure("1 MiB kept", [&] {});
    measure("200 MB earlier", [&] { fs::copy_file(huge, log, fs::copy_options::overwrite_existing); });
  }
  fs::remove_all(folder);
}

}  // namespace

int main() {
  LogStart();
  PathFiles();
  Kite* kite = kiteCreate(KITE_VERSION);
  if (!kite) return 1;
  Packs(*kite);
  kite->Release();
  return 0;
}
