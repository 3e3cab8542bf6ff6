// What the document's reader (DocumentRead.cpp), the loader of its pool section
// (PoolSection.cpp) and its appender (DocumentAppend.cpp) share: opening a document and
// reading its bytes. Used inside store/document only.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/FileIo.h"
#include "store/file/BlockIo.h"
#include "store/memory/Parallel.h"
#include "store/sheet/IoOptions.h"

namespace docfile {

// The document at `path` opened for reading; null when it cannot be, and for what is not
// a regular file, which is never opened (a named pipe's open waits for a writer).
inline FILE* openDocument(const std::u16string& path) {
  return isRegularFile(path) ? _wfopen(path.c_str(), u"rb") : nullptr;
}

// Reads n bytes at `offset` of the file into dst; false on a short read.
inline bool readFully(FILE* f, char* dst, size_t n, uint64_t offset) {
  while (n != 0) {
    const size_t got = readAt(f, dst, n, offset);
    if (got == 0) return false;
    dst += got;
    n -= got;
    offset += got;
  }
  return true;
}

// The workers a read gives `work` bytes of a file of `fileSize` bytes: one on the
// sequential road (parallel reading off, or a file below the parallel threshold), else
// as many as the policy allows with at least an eighth of the threshold each.
inline unsigned readWorkers(const IoOptions& options, uint64_t fileSize, uint64_t work) {
  if (!options.parallel || fileSize < options.minParallelBytes) return 1;
  return threadCount(size_t(work), size_t(std::max<uint64_t>(1, options.minParallelBytes / 8)), options.threads);
}

}  // namespace docfile
