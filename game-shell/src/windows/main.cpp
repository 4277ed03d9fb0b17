// The Windows player shell. The window is the Microsoft Edge that Windows ships, in its app mode: a
// window of its own with no browser controls, over a profile folder that belongs to this game alone.
// Everything before the window (config, base folder, server, fatal errors) is the shared start-up.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

#include <cmath>
#include <iostream>
#include <string>

#include "shell_startup.hpp"

namespace {

using zarvok::shell::WindowRequest;

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
  return out;
}

std::filesystem::path knownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  std::filesystem::path result;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)) && path) result = path;
  ::CoTaskMemFree(path);
  if (result.empty()) {
    std::error_code error;
    result = std::filesystem::temp_directory_path(error);
  }
  return result;
}

std::wstring registryPath(HKEY root, const wchar_t* key) {
  wchar_t value[MAX_PATH * 2];
  DWORD size = sizeof value;
  if (::RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return {};
  return value;
}

// Where Edge is: its App Paths entry (per user, then per machine), else the folders it installs to.
std::filesystem::path findEdge() {
  constexpr const wchar_t* kAppPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
  std::error_code error;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    const std::filesystem::path candidate = registryPath(root, kAppPath);
    if (!candidate.empty() && std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  for (const wchar_t* variable : {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
    wchar_t folder[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(variable, folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) continue;
    const auto candidate = std::filesystem::path(folder) / L"Microsoft" / L"Edge" / L"Application" / L"msedge.exe";
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

struct WindowsShell final : zarvok::shell::ShellPlatform {
  std::optional<std::filesystem::path> executablePath() override {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
      const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) return std::nullopt;
      if (length < path.size()) {
        path.resize(length);
        return std::filesystem::path(path);
      }
      if (path.size() >= 32768) return std::nullopt;
      path.resize(path.size() * 2);
    }
  }

  void showAlert(const std::string& message) override {
    ::MessageBoxW(nullptr, wide(message).c_str(), L"Zarvok Player", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  }

  std::filesystem::path userDataFolder() override { return knownFolder(FOLDERID_LocalAppData); }
  // Edge keeps its caches inside the profile folder.
  std::filesystem::path userCacheFolder() override { return userDataFolder(); }

  int runWindow(const WindowRequest& request) override;

 private:
  int openEdge(const WindowRequest& request);
};

int WindowsShell::runWindow(const WindowRequest& request) {
  // A second start of a game that is already open would hand its address to the Edge that owns the
  // profile and end at once, taking its server with it: the player would get a window that cannot
  // load. The open window is the game; this start does nothing.
  const std::wstring gate = L"Local\\ZarvokPlayer-" + request.dataFolder.filename().wstring();
  HANDLE running = ::CreateMutexW(nullptr, FALSE, gate.c_str());
  if (running && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    std::cerr << "this game is already open\n";
    ::CloseHandle(running);
    return 0;
  }
  const int status = openEdge(request);
  if (running) ::CloseHandle(running);
  return status;
}

int WindowsShell::openEdge(const WindowRequest& request) {
  const auto edge = findEdge();
  if (edge.empty()) {
    zarvok::shell::showFatalError(*this, std::cerr, "Couldn't open a window: Microsoft Edge was not found");
    return 1;
  }
  std::error_code error;
  std::filesystem::create_directories(request.dataFolder, error);

  // The config gives the inner size; Edge is told the outer one, so the frame and title bar of an
  // ordinary window (at 96 dots per inch, Edge's unit) are added.
  RECT frame{0, 0, static_cast<LONG>(std::lround(request.width)), static_cast<LONG>(std::lround(request.height))};
  ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const auto outerWidth = std::to_wstring(frame.right - frame.left);
  const auto outerHeight = std::to_wstring(frame.bottom - frame.top);

  std::wstring command = quoted(edge.wstring());
  command += L" " + quoted(L"--app=" + wide(request.url));
  command += L" " + quoted(L"--user-data-dir=" + request.dataFolder.wstring());
  command += L" --window-size=" + outerWidth + L"," + outerHeight;
  // A game starts its music with its first scene, as in a tab the player opened.
  command += L" --autoplay-policy=no-user-gesture-required --no-first-run --no-default-browser-check";

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(edge.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    zarvok::shell::showFatalError(*this, std::cerr,
                                  "Couldn't open a window: Microsoft Edge did not start (error " +
                                      std::to_string(::GetLastError()) + ")");
    return 1;
  }
  ::CloseHandle(process.hThread);
  // The profile is this game's alone, so the Edge started here is the one that owns the window, and
  // it ends when the player closes it.
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hProcess);
  return 0;
}

}  // namespace

int main() {
  // A line feed is a line feed, as on the other systems, not a carriage return and line feed.
  ::_setmode(::_fileno(stderr), _O_BINARY);
  WindowsShell shell;
  return zarvok::shell::runShell(shell, std::cerr);
}
