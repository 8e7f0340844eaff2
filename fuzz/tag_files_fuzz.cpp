// Sound files as the user's music folder may hold them: the tag fields of any bytes read as
// an MP3 (ID3v2 frames and ID3v1) and as an Ogg Vorbis file (its comments), through TagLib.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/atomic_file.h"
#include "sound/decoder.h"
#include "sound/tag_fields.h"

namespace {

struct FuzzFolder {
  std::filesystem::path folder;
  FuzzFolder() {
    char pattern[] = "/tmp/corv-fuzz-XXXXXX";
    folder = ::mkdtemp(pattern);
  }
  ~FuzzFolder() {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFolder files;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::filesystem::path mp3 = files.folder / "track.mp3";
  std::filesystem::path ogg = files.folder / "track.ogg";
  corv::replace_file_atomically(mp3, bytes);
  corv::replace_file_atomically(ogg, bytes);
  corv::sound::read_tag_fields(mp3, corv::sound::FileKind::mp3);
  corv::sound::read_tag_fields(ogg, corv::sound::FileKind::ogg);
  return 0;
}
