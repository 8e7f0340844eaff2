// Special folders of the device shell. An item list is a block from the shell's
// allocator carrying the folder's device path; the allocator remembers the lists it
// handed out, so SHGetPathFromIDListW refuses anything else instead of reading it.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_set>

#include "corv/shell.h"

struct ITEMIDLIST {
  WCHAR path[MAX_PATH];  // the folder's device path, terminated
};

namespace corv {
namespace {

// The one shell allocator of the process. Release never destroys it, as on the
// platform where SHGetMalloc hands out the same object each time.
class ShellAllocator final : public IMalloc {
 public:
  void* Alloc(ULONG size) override { return std::malloc(size == 0 ? 1 : size); }

  void Free(void* block) override {
    if (block == nullptr) return;
    {
      std::lock_guard lock(mutex_);
      item_lists_.erase(block);
    }
    std::free(block);
  }

  ULONG Release() override { return 1; }

  LPITEMIDLIST make_item_list(std::u16string_view path) {
    auto* list = static_cast<ITEMIDLIST*>(Alloc(sizeof(ITEMIDLIST)));
    if (list == nullptr) return nullptr;
    std::memset(list, 0, sizeof(*list));
    std::copy(path.begin(), path.end(), list->path);
    std::lock_guard lock(mutex_);
    item_lists_.insert(list);
    return list;
  }

  bool is_item_list(const void* block) {
    std::lock_guard lock(mutex_);
    return item_lists_.count(const_cast<void*>(block)) != 0;
  }

 private:
  std::mutex mutex_;
  std::unordered_set<void*> item_lists_;  // lists handed out and not yet freed
};

ShellAllocator& shell_allocator() {
  static ShellAllocator* instance = new ShellAllocator;  // lives as long as the process
  return *instance;
}

}  // namespace
}  // namespace corv

HRESULT SHGetSpecialFolderLocation(HWND /*owner*/, int folder, LPITEMIDLIST* item_list) {
  if (item_list == nullptr) return E_INVALIDARG;
  *item_list = nullptr;
  std::u16string_view path;
  switch (folder) {
    case CSIDL_PERSONAL:
      path = u"\\My Documents";
      break;
    case CSIDL_APPDATA:
      path = u"\\Application Data";
      break;
    default:
      return E_INVALIDARG;
  }
  *item_list = corv::shell_allocator().make_item_list(path);
  return *item_list == nullptr ? E_FAIL : S_OK;
}

BOOL SHGetPathFromIDListW(LPITEMIDLIST item_list, LPWSTR path) {
  if (path == nullptr || !corv::shell_allocator().is_item_list(item_list)) return FALSE;
  const WCHAR* source = item_list->path;
  do {
    *path++ = *source;
  } while (*source++ != 0);
  return TRUE;
}

HRESULT SHGetMalloc(IMalloc** allocator) {
  if (allocator == nullptr) return E_INVALIDARG;
  *allocator = &corv::shell_allocator();
  return S_OK;
}
