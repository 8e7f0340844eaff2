// FindFirstFlashCard, FindNextFlashCard: the storage cards device.conf names, each a host
// folder shown as a folder in the device's root.
#include <sys/stat.h>

#include "base/device.h"
#include "base/unicode.h"
#include "files/device_path.h"
#include "files/find_object.h"

HANDLE FindFirstFlashCard(WIN32_FIND_DATAW* found) {
  using namespace corv;
  if (found == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<FoundEntry> cards;
  for (const auto& [name, folder] : device_config().storage_cards) {
    if (!is_valid_device_name(to_utf16(name))) continue;
    auto host = host_path_for(std::u16string(1, u'\\') + to_utf16(name));
    FoundEntry card{name, {}, FILE_ATTRIBUTE_TEMPORARY};
    // A card whose folder is not there (not inserted) is not reported.
    if (host && ::stat(host->c_str(), &card.info) == 0 && S_ISDIR(card.info.st_mode)) {
      cards.push_back(std::move(card));
    }
  }
  return start_find(std::move(cards), found, ERROR_NO_MORE_FILES);
}

BOOL FindNextFlashCard(HANDLE find, WIN32_FIND_DATAW* found) {
  return corv::continue_find(find, found);
}
