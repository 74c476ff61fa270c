// Read-only reader of the compound document inside a skin image (an skn
// file): a 276-byte prefix, then an OLE2 structured-storage document whose
// sectors are addressed from the end of the prefix. The handles Storage and
// Stream are what the rest of the skin reader uses; the other classes do the
// work behind them.
#ifndef JX_UI_SKN_POLE_H
#define JX_UI_SKN_POLE_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace POLE {

class StorageIO;
class StreamIO;

// The length of the skin image's prefix in front of the document.
constexpr uint32_t kSknPrefixSize = 276;

class Storage {
 public:
  // Open results.
  enum { Ok = 0, OpenFailed = 1, NotOLE = 2, BadOLE = 3 };

  // A storage over the skn file at `filename`; nothing is read until open().
  explicit Storage(const char* filename);
  // A storage over a whole skn image in memory (prefix included). The bytes
  // are not copied: they must outlive the storage.
  Storage(const unsigned char* data, std::size_t size);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // Loads the document; true when result() is Ok. Opening an open storage
  // closes it first.
  bool open();
  void close();
  int result();
  // The bytes of the document that are really there (the prefix's document
  // size, cut to the file); 0 when not open.
  std::uint64_t documentSize();

  // Names directly under the directory `path`, in listing order; empty when
  // `path` is not a directory.
  std::list<std::string> entries(const std::string& path = "/");
  // Whether `name` names a directory entry (the root "/" included).
  bool isDirectory(const std::string& name);

 private:
  StorageIO* m_io;
  friend class Stream;
};

class Stream {
 public:
  // Opens the stream at `name` ("/skininfo-ver2.0.xml"); fail() tells whether
  // that path named a stream.
  Stream(Storage* storage, const std::string& name);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  std::string fullName();
  unsigned long tell();
  void seek(unsigned long pos);
  // The stream's recorded size; 0 when it did not open.
  unsigned long size();
  // The next byte, or -1 at or past the end.
  int getch();
  // Copies up to `maxlen` bytes from the position and advances past them.
  unsigned long read(unsigned char* data, unsigned long maxlen);
  bool eof();
  bool fail();

 private:
  StreamIO* m_io;
};

}  // namespace POLE

#endif  // JX_UI_SKN_POLE_H
