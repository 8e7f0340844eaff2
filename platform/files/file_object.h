// An open host file or folder behind a device HANDLE (CreateFileW).
#pragma once

#include <unistd.h>

#include "files/handle_table.h"

namespace corv {

// The descriptor closes with the last reference to the handle. A folder is held as an
// O_PATH descriptor: it can be asked about, not read.
class FileObject : public HandleObject {
 public:
  explicit FileObject(int descriptor) : descriptor_(descriptor) {}
  ~FileObject() override { ::close(descriptor_); }
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

}  // namespace corv
