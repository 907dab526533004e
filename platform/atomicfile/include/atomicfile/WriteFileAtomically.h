// A whole file written beside `path` without a name (or, where the file system
// has no unnamed files, under a short temporary one), synced, and only then
// given its final name: readers see the old file or the new one, never a part;
// a failure or a killed process leaves what was there.
#pragma once

#include <cstddef>
#include <string>

namespace atomicfile {

struct WriteResult {
  int error = 0;           // errno of the step that failed; 0 on success
  bool inFolder = false;   // the temporary file could not be made in the folder
  bool Failed() const { return error != 0; }
};

// The new file gets the mode of any newly created file (0666 less the umask).
WriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size);

// Whether a file of `probeBytes` can be written into `folder` (with or without
// its trailing '/'), tried with a file nobody sees that is gone at once: 0, or
// the errno that a real write there would meet (no permission, a read-only or
// full file system).
int ProbeFolderForWrite(const std::string& folder, size_t probeBytes);

}  // namespace atomicfile
