#include "resources/movie_module.h"

#include <dlfcn.h>

#include <utility>

#include "platform/paths.h"

namespace {

// Whether the module is unloaded again when the last movie closes: that gives back most of the
// ~24 MB that FFmpeg and the libraries behind it map. Under AddressSanitizer it stays loaded: one
// of those libraries (libpixman) allocates about 12 kB once and keeps it for its life, which
// becomes unreachable when it is unloaded and would be reported as a leak of an unknown module,
// with no name to suppress it by.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnloadWhenUnused = false;
#else
constexpr bool kUnloadWhenUnused = true;
#endif

std::string ProgramFolder() {
  const std::string program = ExecutablePath();
  const size_t slash = program.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : program.substr(0, slash);
}

std::vector<std::string> ProgramFolders() {
  std::vector<std::string> folders;
  const std::string program = ProgramFolder();
  if (!program.empty()) {
    folders.push_back(program);
    folders.push_back(JoinPath(program, KRV_MOVIE_MODULE_FROM_BIN));
  }
  folders.push_back(KRV_MOVIE_MODULE_INSTALLED);
  return folders;
}

std::string LoaderError() {
  const char* error = dlerror();
  return error ? error : "unknown error";
}

}  // namespace

CMovieModule::CMovieModule(std::vector<std::string> folders, bool unloadWhenUnused)
    : folders_(std::move(folders)), unloadWhenUnused_(unloadWhenUnused) {}

CMovieModule::~CMovieModule() {
  std::lock_guard lock(mutex_);
  if (users_ == 0) UnloadLocked();
}

const MovieModuleEntry* CMovieModule::Acquire(std::string* why) {
  std::lock_guard lock(mutex_);
  if (!entry_ && !LoadLocked(why)) return nullptr;
  ++users_;
  return entry_;
}

void CMovieModule::Release() {
  std::lock_guard lock(mutex_);
  if (users_ > 0 && --users_ == 0 && unloadWhenUnused_) UnloadLocked();
}

bool CMovieModule::IsLoaded() const {
  std::lock_guard lock(mutex_);
  return handle_ != nullptr;
}

void CMovieModule::SetFolders(std::vector<std::string> folders) {
  std::lock_guard lock(mutex_);
  folders_ = std::move(folders);
  if (users_ == 0) UnloadLocked();
}

std::string CMovieModule::Versions() {
  std::string why;
  const MovieModuleEntry* entry = Acquire(&why);
  if (!entry) return "FFmpeg (not loaded: " + why + ")";
  std::string versions = entry->versions();
  Release();
  return versions;
}

const MovieModuleEntry* CMovieModule::LoadLocked(std::string* why) {
  std::string path;
  for (const std::string& folder : folders_) {
    if (folder.empty() || folder[0] != '/') continue;
    const std::string candidate = JoinPath(folder, kMovieModuleFile);
    if (FileExists(candidate)) {
      path = candidate;
      break;
    }
  }
  if (path.empty()) {
    std::string searched;
    for (const std::string& folder : folders_)
      if (!folder.empty() && folder[0] == '/') searched += (searched.empty() ? "" : ", ") + folder;
    if (why)
      *why = searched.empty() ? "no folder to look for " + std::string(kMovieModuleFile) + " in"
                              : std::string(kMovieModuleFile) + " is in none of " + searched;
    return nullptr;
  }
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (why) *why = LoaderError();
    return nullptr;
  }
  using EntryFunction = const MovieModuleEntry* (*)();
  auto function = reinterpret_cast<EntryFunction>(dlsym(handle, kMovieModuleEntryName));
  const MovieModuleEntry* entry = function ? function() : nullptr;
  if (!entry || entry->abi != kMovieModuleAbi || !entry->create || !entry->destroy || !entry->versions) {
    if (why)
      *why = path + (function ? " is from another version of the program" : " has no " + std::string(kMovieModuleEntryName));
    dlclose(handle);
    return nullptr;
  }
  handle_ = handle;
  entry_ = entry;
  return entry_;
}

void CMovieModule::UnloadLocked() {
  if (!handle_) return;
  entry_ = nullptr;
  dlclose(handle_);
  handle_ = nullptr;
}

CMovieModule& ProgramMovieModule() {
  // Never destroyed: a decoder closed during the program's exit still finds it.
  static CMovieModule* module = new CMovieModule(ProgramFolders(), kUnloadWhenUnused);
  return *module;
}

void UseMovieModuleFolder(const std::string& folder) { ProgramMovieModule().SetFolders({folder}); }
