/*
 * Builds one large project text in memory and times three paths over it: parse and load, save to
 * text, and a round trip through a file. The text comes from the project's own Save, so the loader
 * reads what the program itself writes. The benchmarks share that text and fetch it before their
 * timed loops, which keeps its construction out of the results.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "actions/action_registration.h"
#include "base/text_helpers.h"
#include "engine/ini_file.h"
#include "engine/preset_handler.h"
#include "engine/translate_params.h"

// Reading and writing a project of 100 presets with 100 entries each, every entry with MIDI
// actions and half of them with rules.
namespace korvane {
namespace {

constexpr int kPresets = 100;
constexpr int kEntries = 100;

std::string LargeProjectText() {
  // Has to come before the entries below, whose action texts are turned into actions through the
  // registered tags.
  RegisterAllActions();
  TGlobalTranslateParams context;
  TPresetHandler project(context, {});
  for (int p = 0; p < kPresets; ++p) {
    TTransList& preset = project.NewPreset();
    preset.Name = "Preset " + std::to_string(p);
    for (int e = 0; e < kEntries; ++e) {
      // The entry number becomes a two-digit hex controller, 00 to 63 for 0 to 99, so it stays a
      // valid data byte. On even entries the rules double pp and cap the result: pp=50 sends 100,
      // while pp=100 gives 200 and sends 127.
      TEntryRef entry =
          TEntryRef::Make("MID1B0" + HexField(e, 2, 2) + "pp", nullptr,
                          e % 2 == 0 ? "Actv01Stop00OutO00StMa00000002qq=pp*2if(qq>127)qq=127" : "",
                          "MID1B1" + HexField(e, 2, 2) + "qq");
      entry->Name = "Controller " + std::to_string(e);
      preset.Add(entry);
    }
  }
  TIniFile ini;
  project.Save(ini, nullptr);
  return ini.ToText();
}

const std::string& ProjectText() {
  // Built on the first call and then kept, so the returned reference stays valid for later
  // benchmarks.
  static const std::string text = LargeProjectText();
  return text;
}

void BM_LoadProject(benchmark::State& state) {
  TGlobalTranslateParams context;
  TPresetHandler project(context, {});
  const std::string& text = ProjectText();
  for (auto _ : state) {
    // Parsing the text is part of the measured time. The same handler is loaded again on each
    // pass.
    project.Load(TIniFile::FromText(text), "bench.kvpj", false, false, nullptr);
    benchmark::DoNotOptimize(project.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state) {
  TGlobalTranslateParams context;
  TPresetHandler project(context, {});
  project.Load(TIniFile::FromText(ProjectText()), "bench.kvpj", false, false, nullptr);
  for (auto _ : state) {
    TIniFile ini;
    project.Save(ini, nullptr);
    benchmark::DoNotOptimize(ini.ToText());
  }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

// With the disk: the file is replaced as a whole and flushed each time.
void BM_SaveAndLoadProjectFile(benchmark::State& state) {
  TGlobalTranslateParams context;
  TPresetHandler project(context, {});
  project.Load(TIniFile::FromText(ProjectText()), "bench.kvpj", false, false, nullptr);
  // The process id keeps two runs at the same time from replacing each other's file.
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("korvane-bench-" + std::to_string(::getpid()) + ".kvpj"))
                               .string();
  for (auto _ : state) {
    project.SaveToFile(file, nullptr);
    project.LoadFromFile(file, false, false, nullptr);
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_SaveAndLoadProjectFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
