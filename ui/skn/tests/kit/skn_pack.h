// The two wrappers around a compound document: the skn image (a 276-byte
// prefix, the document, trailing bytes) and the jpys package (a 12-byte
// header and a zlib body holding the skn image).
#ifndef JX_UI_SKN_TESTS_KIT_SKN_PACK_H
#define JX_UI_SKN_TESTS_KIT_SKN_PACK_H

#include <cstdint>
#include <string>

#include "ui/skn/tests/kit/cfb_writer.h"

namespace sknkit {

// "FSPJ", any value at 4, A = trailing.size() at 8, B = document.size() at
// 12, zeros to 276, the document, the trailing bytes.
Bytes WrapSkn(const Bytes& document, const Bytes& trailing = {});

struct JpysOptions {
  uint32_t valueAt4 = 0;
  // Declared image size at offset 8: the image's own length unless set.
  bool overrideDeclaredSize = false;
  uint32_t declaredSize = 0;
  // Damage to the zlib body: flip bytes in its middle, or cut it short.
  bool corruptBody = false;
  bool truncateBody = false;
};
// "SYPJ", valueAt4, the declared size, and the zlib body of `skn`.
Bytes WrapJpys(const Bytes& skn, const JpysOptions& options = {});

// Writes bytes to a file (0600); false on failure.
bool WriteFile(const std::string& path, const Bytes& bytes);
// Reads a whole file; empty on failure.
Bytes ReadFile(const std::string& path);

}  // namespace sknkit

#endif  // JX_UI_SKN_TESTS_KIT_SKN_PACK_H
