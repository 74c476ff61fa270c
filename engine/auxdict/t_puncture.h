// The punctuation table: for up to 34 punctuation keys a half-width and a
// full-width Chinese text, loaded from "punctures.ini" (the user's copy,
// else the system copy) into a named block shared by the engine processes
// of the user, reloaded when the punctuation serial moves. The process-wide
// instance (punctureSingleton) is used on the engine's thread; Convert runs
// under the caller's shared-memory lock. The quote pairing states belong to
// the process.
//
// punctures.ini: a [version] section with main=1; every other section is one
// key, named by the letter-pair encoding of the key's code unit, with Name,
// ChHalf and ChFull each the letter-pair encoding of a zero-terminated
// UTF-16LE text.
#pragma once

#include <cstdint>

#include "base/n_crossProcessNames.h"
#include "base/t_error.h"
#include "base/t_mutex.h"
#include "base/t_path.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"

class t_puncture : public t_versionReg::t_interface {
 public:
  static constexpr int32_t c_formatStamp = 20070516;
  static constexpr int c_itemCount = 34;
  static constexpr int c_textUnits = 129;  // 128 units and a terminator
  // The closing-mark partners of the double and the single quote.
  static constexpr char16_t c_quoteBit = 0x80;

  struct t_data {
    struct t_item {
      uint16_t key;  // 0: a free item
      char16_t half[c_textUnits];
      char16_t full[c_textUnits];
      void Init(char16_t k, const char16_t* halfText, const char16_t* fullText);
      // The text, or null when it is not terminated inside its field.
      const char16_t* GetString(bool fullWidth) const;
    };
    int32_t stamp;
    uint32_t version;
    t_item items[c_itemCount];

    const char16_t* Convert(char16_t key, bool fullWidth) const;
    bool CheckVersion(int32_t formatStamp, uint32_t v) const { return stamp == formatStamp && version == v; }
    // Adds or replaces the texts of key; ignored when 34 other keys are held.
    void AddPuncture(char16_t key, const char16_t* name, const char16_t* halfText, const char16_t* fullText);
  };
  static_assert(sizeof(t_data::t_item) == 518);
  static_assert(sizeof(t_data) == 17620);

  static constexpr const char16_t* c_szNameMutexProc = n_crossProcessNames::c_punctuationMutex;
  static constexpr const char16_t* c_szFilename = u"punctures.ini";

  t_puncture();
  virtual ~t_puncture() = default;
  t_puncture(const t_puncture&) = delete;
  t_puncture& operator=(const t_puncture&) = delete;

  bool Create(t_error& err);
  bool CBUpdate(t_error& err, int32_t newVersion, bool flag) override;

  // The key's text as a pointer into the block, or null. With pairQuotes,
  // every second double (single) quote gives the closing mark.
  const char16_t* Convert(t_lockerMemSharable& lock, char16_t key, bool fullWidth, bool pairQuotes);
  const t_data* GetData(t_lockerMemSharable& lock) const;

  // Fills the image from the user's file, else the system file. A damaged
  // user file is moved into the Backup folder; the system file never is.
  static void Load(t_data& data, int32_t formatStamp, uint32_t version);
  // Reads one punctures.ini into the image.
  static bool ExternalLoadIni(t_error& err, const t_path& path, t_data& data);

 private:
  t_mutex m_mutex{4};
  t_shareMem_t<t_lockerMemSharable> m_block;
  bool m_singleQuote = false;
  bool m_doubleQuote = false;
};

t_puncture* punctureSingleton();
