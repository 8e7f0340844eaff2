// The ID3v2 frame reader on any bytes: the text frames of a tag, cut short or malformed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sound/tag_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const corv::sound::TagField& field :
       corv::sound::read_id3v2_text_frames(std::span<const uint8_t>(data, size))) {
    // A value never claims more than the tag held.
    if (field.bytes.size() < corv::sound::TagField::kValuePadding ||
        static_cast<size_t>(field.length()) > size) {
      std::abort();
    }
  }
  return 0;
}
