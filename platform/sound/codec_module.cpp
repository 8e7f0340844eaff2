// The file decoders' module: its one entry point hands the engine the calls of codecs.h.
#include "sound/codecs.h"

namespace {

std::unique_ptr<corv::sound::Decoder> open_file(const std::filesystem::path& host_path,
                                                std::string& refusal, corv::sound::FileKind& kind) {
  std::unique_ptr<corv::sound::FileDecoder> decoder =
      corv::sound::FileDecoder::open(host_path, refusal);
  if (decoder != nullptr) kind = decoder->kind();
  return decoder;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const corv::sound::CodecCalls*
corv_sound_codec_calls() {
  static const corv::sound::CodecCalls calls{corv::sound::kCodecCallsVersion, &open_file,
                                             &corv::sound::read_tag_fields};
  return &calls;
}
