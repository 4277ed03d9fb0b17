// Build-time tool: packs the editor's production build into one compressed blob that the host
// embeds. Usage: pack_editor <dist folder> <output file>
#include <cstdio>
#include <fstream>

#include "embedded_pack.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <dist folder> <output file>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dist = argv[1];
  if (!std::filesystem::is_regular_file(dist / "index.html")) {
    std::fprintf(stderr, "pack_editor: %s has no index.html; build the editor first (make editor)\n", argv[1]);
    return 1;
  }
  auto pack = zarvok::buildPack(dist);
  if (!pack) {
    std::fprintf(stderr, "pack_editor: %s\n", pack.error().message.c_str());
    return 1;
  }
  const std::string temporary = std::string(argv[2]) + ".tmp";
  std::ofstream(temporary, std::ios::binary).write(pack->data(), static_cast<std::streamsize>(pack->size()));
  std::filesystem::rename(temporary, argv[2]);
  return 0;
}
