// Stands in for msedge.exe in the shell's test under wine: records the command line it was given and
// what the game server answered for the --app address, then ends as if the player closed the window.
// Writes "<folder of this exe>\\edge-log.txt". When "edge-requests.txt" lies beside it, each of its
// lines ("<path>" or "<path> <Range header value>") is asked of the server too, and summed up in one
// line: "== <path> | <status line> | <Location> | <body length> | <body, when short>". While
// "edge-hold.txt" lies beside it, it stays running after writing the log, like an open window.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
  }
  return out;
}

// GET <path> from http://127.0.0.1:<port>/; the whole answer, headers included.
std::string fetch(const std::string& url, const std::string& path = "/", const std::string& range = "") {
  const std::string prefix = "http://127.0.0.1:";
  if (url.rfind(prefix, 0) != 0) return "bad url";
  const auto port = static_cast<u_short>(std::stoi(url.substr(prefix.size())));
  WSADATA data;
  ::WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "connect failed";
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n";
  if (!range.empty()) request += "Range: " + range + "\r\n";
  request += "\r\n";
  ::send(s, request.data(), static_cast<int>(request.size()), 0);
  std::string answer;
  char buffer[4096];
  int got;
  while ((got = ::recv(s, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(got));
  ::closesocket(s);
  return answer;
}

std::string summary(const std::string& path, const std::string& answer) {
  const auto headerEnd = answer.find("\r\n\r\n");
  const std::string head = answer.substr(0, headerEnd);
  const std::string body = headerEnd == std::string::npos ? "" : answer.substr(headerEnd + 4);
  std::string location;
  if (const auto at = head.find("\r\nLocation: "); at != std::string::npos) {
    location = head.substr(at + 12, head.find("\r\n", at + 12) - at - 12);
  }
  return "== " + path + " | " + head.substr(0, head.find("\r\n")) + " | " + location + " | " +
         std::to_string(body.size()) + " | " + (body.size() <= 64 ? body : "") + "\n";
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::string log;
  std::string app;
  for (int i = 1; i < count; ++i) {
    const auto arg = utf8(args[i]);
    log += "arg " + arg + "\n";
    if (arg.rfind("--app=", 0) == 0) app = arg.substr(6);
  }
  log += "answer\n" + fetch(app) + "\n";

  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring folder = std::wstring(self, length).substr(0, std::wstring(self, length).find_last_of(L'\\') + 1);
  if (FILE* requests = _wfopen((folder + L"edge-requests.txt").c_str(), L"rb")) {
    char line[1024];
    while (std::fgets(line, sizeof line, requests)) {
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      if (text.empty()) continue;
      const auto space = text.find(' ');
      const std::string path = text.substr(0, space);
      const std::string range = space == std::string::npos ? "" : text.substr(space + 1);
      log += summary(path, fetch(app, path, range));
    }
    std::fclose(requests);
  }
  const std::wstring path = folder + L"edge-log.txt";
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (!out) return 2;
  std::fwrite(log.data(), 1, log.size(), out);
  std::fclose(out);
  // The window stays "open" while "edge-hold.txt" lies beside it (at most a minute).
  for (int i = 0; i < 600 && ::GetFileAttributesW((folder + L"edge-hold.txt").c_str()) != INVALID_FILE_ATTRIBUTES; ++i) {
    ::Sleep(100);
  }
  return 0;
}
