// Writes an archive as the host does for a build, from a plan in a JSON file:
// { root, staged?, destination, date, entries, threads?, holdBytes?, zip64From? }.
// The editor's writers-comparison test and the build benchmark run it.
#include <fstream>
#include <iostream>

#include "archive_writer.hpp"
#include "path_scope.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_archive <plan.json>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  // With exceptions off, unreadable or invalid JSON yields a discarded value, which fails
  // is_object and gives exit code 2.
  auto args = nlohmann::json::parse(in, nullptr, false);
  if (!args.is_object() || !args.contains("destination") || !args["destination"].is_string()) {
    std::cerr << "write_archive: the plan must be an object with a destination\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path destination = fs::absolute(args["destination"].get<std::string>());
  // The scope allows the destination's folder, the plan's root when given, and the folder holding
  // the staged path.
  std::vector<fs::path> folders{destination.parent_path()};
  if (args.contains("root") && args["root"].is_string()) folders.emplace_back(args["root"].get<std::string>());
  if (args.contains("staged") && args["staged"].is_string()) folders.push_back(fs::path(args["staged"].get<std::string>()).parent_path());
  std::error_code ec;
  // A failure to create the folder is ignored here.
  fs::create_directories(destination.parent_path(), ec);
  const zarvok::PathScope scope(folders);
  auto plan = zarvok::parseGamePlan(args, scope);
  if (!plan) {
    std::cerr << "write_archive: " << plan.error().message << "\n";
    return 1;
  }
  zarvok::ArchiveOptions options;
  options.destination = destination;
  // Missing date and threads become 0; missing holdBytes and zip64From keep the ArchiveOptions
  // defaults.
  options.dateMs = args.value("date", std::int64_t{0});
  options.threads = args.value("threads", 0u);
  options.holdBytes = args.value("holdBytes", options.holdBytes);
  options.zip64From = args.value("zip64From", options.zip64From);
  auto written = zarvok::writeArchive(*plan, options);
  if (!written) {
    std::cerr << "write_archive: " << written.error().message << "\n";
    return 1;
  }
  // On success the archive's size and entry count go to standard output as one line of JSON.
  std::cout << nlohmann::json{{"size", written->size}, {"entries", written->entries}}.dump() << "\n";
  return 0;
}
