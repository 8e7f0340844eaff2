#include "sound/codecs.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>

#include "base/device.h"
#include "base/device_log.h"
#include "base/shared_library.h"

namespace corv::sound {
namespace {

namespace fs = std::filesystem;

// Where the module may be, in the order tried (see codecs.h).
std::vector<fs::path> module_candidates() {
  std::vector<fs::path> candidates{installed_codec_module_path()};
  if (std::string programs = device_config().host_programs; !programs.empty()) {
    candidates.push_back(fs::path(programs) / kCodecModuleInBuildTree);
  }
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    for (fs::path folder = self.parent_path(); !folder.empty(); folder = folder.parent_path()) {
      candidates.push_back(folder / kCodecModuleInBuildTree);
      if (folder == folder.root_path()) break;
    }
  }
  return candidates;
}

struct LoadedModule {
  const CodecCalls* calls = nullptr;  // null when it could not be loaded
  std::string failure;                // why not
};

// Loads the module once per process; it stays loaded, since its decoders outlive any call.
const LoadedModule& loaded_module() {
  static std::once_flag once;
  static LoadedModule module;
  std::call_once(once, [] {
    module.failure = "corv-sound-codecs.so not found";
    std::error_code error;
    for (const fs::path& candidate : module_candidates()) {
      if (!fs::is_regular_file(candidate, error)) continue;
      void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        const char* reason = ::dlerror();
        module.failure = reason != nullptr ? reason : "cannot be loaded";
        continue;
      }
      using Entry = const CodecCalls* (*)();
      auto entry = reinterpret_cast<Entry>(::dlsym(handle, kCodecEntryName));
      const CodecCalls* calls = entry != nullptr ? entry() : nullptr;
      if (calls == nullptr || calls->version != kCodecCallsVersion) {
        module.failure = candidate.string() + " is of another build";
        continue;
      }
      module.calls = calls;
      LogLine("sound.codecs.load").add("path", candidate.string()).write();
      return;
    }
    LogLine("sound.codecs.unavailable").add("reason", module.failure).write();
  });
  return module;
}

}  // namespace

fs::path installed_codec_module_path() { return device_folder() / "bin" / "corv-sound-codecs.so"; }

std::unique_ptr<Decoder> open_sound_file(const fs::path& host_path, std::string& refusal,
                                         FileKind& kind) {
  const LoadedModule& module = loaded_module();
  if (module.calls == nullptr) {
    refusal = "the sound decoders cannot be loaded: " + module.failure;
    return nullptr;
  }
  return module.calls->open_file(host_path, refusal, kind);
}

std::vector<TagField> sound_file_tags(const fs::path& host_path, FileKind kind) {
  const LoadedModule& module = loaded_module();
  if (module.calls == nullptr) return {};
  return module.calls->read_tag_fields(host_path, kind);
}

void preload_sound_codecs() {
  static std::once_flag started;
  std::call_once(started, [] {
    std::error_code error;
    for (const fs::path& candidate : module_candidates()) {
      if (!fs::is_regular_file(candidate, error)) continue;
      // The flags are loaded_module's, which later takes the module from the loader.
      preload_library(candidate.string(), RTLD_NOW | RTLD_LOCAL);
      return;
    }
  });
}

}  // namespace corv::sound
