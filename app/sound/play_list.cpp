// Play list entries: the type tests, making, linking, ordering and releasing them.
#include "app/sound/play_list.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>

#include "corv/text.h"

namespace {

// The last four characters of a name longer than four, compared ignoring case with an
// extension in lower case.
bool HasExtension(LPCWSTR name, const char16_t* extension) {
  if (name == nullptr) return false;
  int length = lstrlenW(name);
  if (length <= 4) return false;
  return lstrcmpiW(name + length - 4, extension) == 0;
}

// The file-name part of a path, as PathFileName gives it, without copying.
LPCWSTR NameKey(LPCWSTR path) {
  LPCWSTR name = path;
  for (LPCWSTR at = path; *at != u'\0'; ++at) {
    if (*at == u'\\' && at != path) name = at + 1;
  }
  return name;
}

// Ordinal comparison of UTF-16 units, as the sorted insertion orders names.
bool NameGreater(LPCWSTR a, LPCWSTR b) {
  while (*a != u'\0' && *a == *b) ++a, ++b;
  return *a > *b;
}

// An entry beside its file-name part, for sorting.
struct KeyedEntry {
  const char16_t* key;  // not terminated
  size_t length;
  PlayListEntry* entry;
};

// Merges two lists sorted by name; on equal names the first list's entries come first.
PlayListEntry* MergeByName(PlayListEntry* first, PlayListEntry* second) {
  PlayListEntry head{};
  PlayListEntry* tail = &head;
  while (first != nullptr && second != nullptr) {
    if (NameGreater(NameKey(first->Path), NameKey(second->Path))) {
      tail->Next = second;
      second = second->Next;
    } else {
      tail->Next = first;
      first = first->Next;
    }
    tail = tail->Next;
  }
  tail->Next = first != nullptr ? first : second;
  return head.Next;
}

}  // namespace

bool IsPlayableFile(LPCWSTR name) {
  return HasExtension(name, u".wav") || HasExtension(name, u".ogg") || HasExtension(name, u".mp3");
}

bool IsPlayListFile(LPCWSTR name) { return HasExtension(name, u".asx"); }

PlayListEntry* PlayListNewEntry(LPCWSTR path, BYTE onCard) {
  if (path == nullptr || lstrlenW(path) > MAX_PATH - 1) return nullptr;
  auto* entry = new (std::nothrow) PlayListEntry;
  if (entry == nullptr) return nullptr;
  lstrcpynW(entry->Path, path, MAX_PATH);
  entry->OnCard = onCard;
  entry->Next = nullptr;
  return entry;
}

PlayListEntry* PlayListAppend(PlayListEntry* list, PlayListEntry* entry) {
  entry->Next = nullptr;
  if (list == nullptr) return entry;
  PlayListEntry* last = list;
  while (last->Next != nullptr) last = last->Next;
  last->Next = entry;
  return list;
}

PlayListEntry* PlayListInsertSorted(PlayListEntry* list, PlayListEntry* entry) {
  LPCWSTR key = NameKey(entry->Path);
  PlayListEntry** link = &list;
  while (*link != nullptr && !NameGreater(NameKey((*link)->Path), key)) link = &(*link)->Next;
  entry->Next = *link;
  *link = entry;
  return list;
}

// Orders the list by splitting and merging it; for when no room for a table of keys can
// be had.
PlayListEntry* SortByMerging(PlayListEntry* list) {
  if (list == nullptr || list->Next == nullptr) return list;
  // Split in halves (the slow pointer ends at the first half's last entry).
  PlayListEntry* slow = list;
  for (PlayListEntry* fast = list->Next; fast != nullptr && fast->Next != nullptr;
       fast = fast->Next->Next) {
    slow = slow->Next;
  }
  PlayListEntry* second = slow->Next;
  slow->Next = nullptr;
  return MergeByName(SortByMerging(list), SortByMerging(second));
}

PlayListEntry* PlayListSortByName(PlayListEntry* list) {
  if (list == nullptr || list->Next == nullptr) return list;
  // Each entry's key is found once and copied next to the others, so the comparisons read
  // one small block instead of every entry; a stable sort keeps equal names in list order.
  size_t count = 0;
  size_t units = 0;
  for (PlayListEntry* entry = list; entry != nullptr; entry = entry->Next) {
    ++count;
    units += static_cast<size_t>(lstrlenW(NameKey(entry->Path)));
  }
  auto* keyed = static_cast<KeyedEntry*>(std::malloc(sizeof(KeyedEntry) * count));
  auto* pool = static_cast<char16_t*>(std::malloc(sizeof(char16_t) * (units + 1)));
  if (keyed == nullptr || pool == nullptr) {
    std::free(keyed);
    std::free(pool);
    return SortByMerging(list);
  }
  size_t index = 0;
  size_t used = 0;
  for (PlayListEntry* entry = list; entry != nullptr; entry = entry->Next) {
    LPCWSTR key = NameKey(entry->Path);
    size_t length = static_cast<size_t>(lstrlenW(key));
    std::copy_n(key, length, pool + used);
    keyed[index++] = KeyedEntry{pool + used, length, entry};
    used += length;
  }
  // Ordinal by UTF-16 unit, a key that is the start of another first: as NameGreater.
  std::stable_sort(keyed, keyed + count, [](const KeyedEntry& a, const KeyedEntry& b) {
    return std::u16string_view(a.key, a.length) < std::u16string_view(b.key, b.length);
  });
  for (index = 0; index + 1 < count; ++index) keyed[index].entry->Next = keyed[index + 1].entry;
  keyed[count - 1].entry->Next = nullptr;
  PlayListEntry* first = keyed[0].entry;
  std::free(keyed);
  std::free(pool);
  return first;
}

void PlayListFree(PlayListEntry* list) {
  while (list != nullptr) {
    PlayListEntry* next = list->Next;
    delete list;
    list = next;
  }
}
