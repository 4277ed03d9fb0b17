/*
 * Checks option parsing: --automation takes no value, the fixed picker and save answers need both
 * a value and --automation, and the dev server has to be a loopback URL.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app_options.hpp"

namespace zarvok {
namespace {

// Prepends the program name as argv[0]; the char pointers point into args, which stays alive until
// parseOptions returns.
AppOptions parse(std::vector<std::string> args) {
  args.insert(args.begin(), "zarvok");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  return parseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(AppOptions, AutomationIsOnlyEverAskedFor) {
  EXPECT_FALSE(parse({}).automation);
  EXPECT_TRUE(parse({"--automation"}).automation);
  EXPECT_FALSE(parse({"--automation=yes"}).error.empty());
}

TEST(AppOptions, PickerAnswersExistOnlyUnderAutomation) {
  EXPECT_EQ(parse({"--automation", "--automation-pick", "/tmp/home"}).automationPick, "/tmp/home");
  // Without automation a fixed answer would silently replace the author's choice.
  EXPECT_FALSE(parse({"--automation-pick", "/tmp/home"}).error.empty());
  EXPECT_FALSE(parse({"--automation", "--automation-pick"}).error.empty());
  EXPECT_EQ(parse({"--automation", "--automation-save", "/tmp/home/a.zv-pack"}).automationSave, "/tmp/home/a.zv-pack");
  EXPECT_FALSE(parse({"--automation-save", "/tmp/home"}).error.empty());
  EXPECT_FALSE(parse({"--automation", "--automation-save"}).error.empty());
}

TEST(AppOptions, TheDevServerMustRunOnThisMachine) {
  // Its page gets the whole bridge, so a server elsewhere would get the user's files.
  EXPECT_EQ(parse({"--dev-server", "http://127.0.0.1:5173/"}).devServerUrl, "http://127.0.0.1:5173/");
  EXPECT_EQ(parse({"--dev-server=http://localhost:5173"}).devServerUrl, "http://localhost:5173");
  // Rejects a public host, a LAN address, a host that only begins with the loopback address, and a
  // non-HTTP URL; each one must leave devServerUrl unset and report an error.
  for (const char* url : {"https://example.org/", "http://192.168.1.5:5173/", "http://127.0.0.1.example.org/", "file:///tmp/x"}) {
    const auto options = parse({"--dev-server", url});
    EXPECT_FALSE(options.devServerUrl) << url;
    EXPECT_FALSE(options.error.empty()) << url;
  }
  EXPECT_FALSE(parse({"--dev-server"}).error.empty());
  // originOf keeps the scheme, host and port and drops the path.
  EXPECT_EQ(originOf("http://127.0.0.1:5173/src/main.ts"), "http://127.0.0.1:5173");
}

}  // namespace
}  // namespace zarvok
