// Holder of the URL guide: the system folder's "ruzu_urlGuide.bin" read
// whole into a private named block, reloaded when the URL guide serial
// moves. One process-wide holder (Instance), never destroyed; searches go
// through t_urlGuideSearcher under the caller's shared-memory lock.
#pragma once

#include <cstdint>

#include "base/t_filemapAsync.h"
#include "base/t_path.h"

class t_urlGuideFilemap : public t_filemapAsync {
 public:
  static t_urlGuideFilemap* Instance();

  t_urlGuideFilemap();
  ~t_urlGuideFilemap() override = default;

  bool CBAsyncLoad(t_error& err) override;
  bool GetSysFileName(t_error& err, t_path& path);
  // The content size of the last load.
  uint32_t GetContentSize() const { return m_size; }

 private:
  uint32_t m_size = 0;
};
