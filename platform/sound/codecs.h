// The file decoders (libsndfile with its codecs, TagLib for tags) live in a module of their
// own, corv-sound-codecs.so, loaded when the first file is opened or when a ring is coming
// (after the beep that comes before it), so a program that only shows the clock never maps
// them. The engine reaches them only through the calls below; the beep needs none of them.
//
// Where the module is: where `corv install` put it (DEVICE/bin), else beside the build it
// recorded (device.conf host_programs), else in the build tree that holds the running program. When
// it cannot be loaded no file plays: each open is refused as a format the device cannot play, and
// the device log says why once ("sound.codecs.unavailable").
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sound/decoder.h"
#include "sound/tag_fields.h"

namespace corv::sound {

// What the module hands out, by its one exported function kCodecEntryName.
struct CodecCalls {
  int version;  // kCodecCallsVersion of the module's build
  // FileDecoder::open; sets `kind` when it opens.
  std::unique_ptr<Decoder> (*open_file)(const std::filesystem::path& host_path,
                                        std::string& refusal, FileKind& kind);
  std::vector<TagField> (*read_tag_fields)(const std::filesystem::path& host_path, FileKind kind);
};
constexpr int kCodecCallsVersion = 1;
constexpr const char* kCodecEntryName = "corv_sound_codec_calls";
constexpr const char* kCodecModuleInBuildTree = "platform/corv-sound-codecs.so";

// DEVICE/bin/corv-sound-codecs.so, outside the device's file system.
std::filesystem::path installed_codec_module_path();

// A file's decoder, or null with `refusal` saying why (the module's absence included).
std::unique_ptr<Decoder> open_sound_file(const std::filesystem::path& host_path,
                                         std::string& refusal, FileKind& kind);
// The file's tag fields; none when the module is absent.
std::vector<TagField> sound_file_tags(const std::filesystem::path& host_path, FileKind kind);
// Loads the module in the background, ahead of a sound that is coming; the first file
// opened then finds it loaded. Once per process.
void preload_sound_codecs();

}  // namespace corv::sound
