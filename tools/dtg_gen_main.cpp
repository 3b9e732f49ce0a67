// dtg-gen: writes generated ".dtg" recordings for tests, samples and benchmarks.
//
//   dtg-gen file out.dtg --seed 7 --trips 5 [--junk] [--filler] [--no-trailer] [--end-of-data]
//   dtg-gen corpus folder --bytes 256M --seed 1
//   dtg-gen drive out.dtg --class bus --minutes 60 --jitter 1.7 --jumps 0.02 (and out.dtg.manoeuvres.csv)
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/error.h"
#include "base/utf8_path.h"
#include "tools/dtg_generator.h"
#include "tools/driving_simulator.h"

// Declares the options of three subcommands, parses the command line once and runs the one that
// was chosen. Results are 0 for success, 73 when generating or writing throws, and CLI11's own
// code when the arguments are wrong.
int main(int argc, char** argv) {
  CLI::App app{"Generates realistic DTG recorder files, the same bytes for the same seed."};
  // Exactly one subcommand must be given, which is why the last branch below can take it for
  // granted that corpus was chosen.
  app.require_subcommand(1);

  // The options are bound to these variables by reference, so they must live until parsing is
  // done. Their initial values are the defaults that capture_default_str puts into the help text,
  // and they stay when an option is not given.
  vorn::gen::GeneratorOptions o;
  std::string out;
  auto* file = app.add_subcommand("file", "write one file");
  file->add_option("out", out, "file to write")->required();
  file->add_option("--seed", o.seed, "random seed")->capture_default_str();
  file->add_option("--trips", o.trips, "number of trips")->capture_default_str()->check(CLI::NonNegativeNumber);
  // The false in the size transform makes K, M and G powers of 1024, so 64M means 67108864 bytes.
  file->add_option("--bytes", o.targetBytes, "add trips until the file has this size instead (e.g. 64M)")
      ->transform(CLI::AsSizeValue(false));
  file->add_option("--short-share", o.shortTripShare, "share of trips under ten minutes")
      ->capture_default_str()->check(CLI::Range(0.0, 1.0));
  file->add_option("--long-share", o.longTripShare, "share of trips of 2 to 5 hours")
      ->capture_default_str()->check(CLI::Range(0.0, 1.0));
  file->add_option("--min-minutes", o.normalMinutesMin, "shortest normal trip")->capture_default_str();
  file->add_option("--max-minutes", o.normalMinutesMax, "longest normal trip")->capture_default_str();
  file->add_flag("--junk", o.junkBeforeFirstHeader, "junk bytes before the first header");
  file->add_flag("--filler", o.fillerRecords, "filler records between samples");
  file->add_flag("--no-trailer", o.missingTrailer, "last trip without trailer");
  file->add_flag("--end-of-data", o.endOfDataWord, "end-of-data word after the last trip");

  std::string folder;
  // 256 shifted by 20 bits is 268435456, the same number that "256M" gives on the command line.
  std::uint64_t totalBytes = 256ull << 20;
  std::uint64_t corpusSeed = 1;
  auto* corpus = app.add_subcommand("corpus", "fill a folder with about N bytes of files");
  corpus->add_option("folder", folder, "folder to fill")->required();
  corpus->add_option("--bytes", totalBytes, "total size (e.g. 256M)")->transform(CLI::AsSizeValue(false));
  corpus->add_option("--seed", corpusSeed, "random seed")->capture_default_str();

  vorn::gen::SimulationOptions sim;
  std::string simOut, simClass = "truck";
  auto* drive = app.add_subcommand("drive", "write one trip of simulated driving and its true manoeuvres beside it");
  drive->add_option("out", simOut, "file to write; the manoeuvres go to OUT.manoeuvres.csv")->required();
  drive->add_option("--seed", sim.seed, "random seed")->capture_default_str();
  // Only these three spellings get through, so the later mapping to a class can treat whatever is
  // neither bus nor taxi as a truck.
  drive->add_option("--class", simClass, "truck, bus or taxi")->capture_default_str()
      ->check(CLI::IsMember({"truck", "bus", "taxi"}));
  // The upper limit is one day: 1440 minutes are 86400 simulated seconds.
  drive->add_option("--minutes", sim.minutes, "length of the trip")->capture_default_str()->check(CLI::Range(1, 1440));
  drive->add_option("--jitter", sim.headingNoise, "standard deviation of the heading's jitter, degrees")
      ->capture_default_str()->check(CLI::Range(0.0, 45.0));
  drive->add_option("--jumps", sim.glitchShare, "share of moving seconds whose heading jumps for that second")
      ->capture_default_str()->check(CLI::Range(0.0, 1.0));
  drive->add_option("--hard", sim.hardShare, "share of manoeuvres driven hard")->capture_default_str()
      ->check(CLI::Range(0.0, 1.0));

  // Paths as UTF-8 on every platform (on Windows from the UTF-16 command line).
  std::vector<std::string> args = vorn::utf8Arguments(argc, argv);
  // Holds pointers into the strings of args, so args must neither change nor go away before
  // parsing has finished.
  std::vector<char*> utf8Argv;
  for (std::string& arg : args) utf8Argv.push_back(arg.data());
  // The macro returns from main itself on a parse error or a request for help, so nothing below
  // runs in those cases.
  CLI11_PARSE(app, static_cast<int>(utf8Argv.size()), utf8Argv.data());
  try {
    // A subcommand converts to true once it has been parsed, which tells the three apart.
    if (*file) {
      vorn::gen::writeFile(vorn::utf8Path(out), vorn::gen::generateDtgFile(o));
    } else if (*drive) {
      sim.vehicleClass = simClass == "bus"    ? vorn::gen::SimulatedClass::Bus
                         : simClass == "taxi" ? vorn::gen::SimulatedClass::Taxi
                                              : vorn::gen::SimulatedClass::Truck;
      // Simulated once and used for both files, so the manoeuvres in the CSV match the seconds in
      // the recording.
      const vorn::gen::Simulation simulation = vorn::gen::simulateDriving(sim);
      vorn::gen::writeFile(vorn::utf8Path(simOut), vorn::gen::simulationDtgFile(simulation, sim));
      const std::string csv = vorn::gen::manoeuvresCsv(simulation);
      // The suffix is added to the whole name, so out.dtg gets out.dtg.manoeuvres.csv beside it.
      // The text is copied into bytes because writeFile is given byte vectors.
      vorn::gen::writeFile(vorn::utf8Path(simOut + ".manoeuvres.csv"), std::vector<std::uint8_t>(csv.begin(), csv.end()));
    } else {
      const auto files = vorn::gen::generateCorpus(vorn::utf8Path(folder), totalBytes, corpusSeed);
      std::cout << files.size() << " files written to " << folder << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "dtg-gen: " << e.what() << "\n";
    return 73;  // cannot create output
  }
  return 0;
}
