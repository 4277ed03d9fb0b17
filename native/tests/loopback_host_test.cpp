#include <gtest/gtest.h>

#include "zarvok/native/loopback_host.hpp"

namespace zarvok {
namespace {

TEST(LoopbackHost, AcceptsOnlyLoopbackNamesWithTheServersOwnPort) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1:4173", true},
      {"localhost:4173", true},
      {"LocalHost:4173", true},
      {"[::1]:4173", true},
      // Names a rebinding page would send, and near misses.
      {"evil.example:4173", false},
      {"127.0.0.1.nip.io:4173", false},
      {"localhost.evil.example:4173", false},
      {"localhost.:4173", false},
      {"127.0.0.2:4173", false},
      {"0.0.0.0:4173", false},
      {"[::ffff:127.0.0.1]:4173", false},
      // The port must be there and be this one.
      {"127.0.0.1", false},
      {"localhost", false},
      {"127.0.0.1:80", false},
      {"127.0.0.1:41730", false},
      {"127.0.0.1:04173", false},
      {"127.0.0.1:4173 ", false},
      {"user@127.0.0.1:4173", false},
      {":4173", false},
      {"", false},
  };
  for (const auto& [host, expected] : cases) EXPECT_EQ(isLoopbackHost(host, 4173), expected) << '"' << host << '"';
}

}  // namespace
}  // namespace zarvok
