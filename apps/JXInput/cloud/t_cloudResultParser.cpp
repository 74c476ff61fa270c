/*
 * Walks a cloud-result packet in place: the constructor fixes the usable length and the candidate
 * count. CheckServerResultHeader validates header fields separately. GetNextCand advances one
 * shared read offset through three length-prefixed strings per candidate.
 */
#include "t_cloudResultParser.h"

t_cloudResultParser::t_cloudResultParser(const unsigned char* data, int length)
    : m_data(data), m_readOffset(0), m_length(data != nullptr && length > 0 ? length : 0), m_candCount(0) {
  // The count is read as signed, so a field of 0xFFFF gives -1 and GetNextCand fails at once;
  // under 20 bytes the count stays 0.
  if (m_length >= kHeaderSize) m_candCount = static_cast<int16_t>(m_data[18] | (m_data[19] << 8));
}

bool t_cloudResultParser::CheckServerResultHeader(const t_cloudServerResultHeader*& header) const {
  if (m_length <= kHeaderSize) return false;
  header = reinterpret_cast<const t_cloudServerResultHeader*>(m_data);
  const unsigned length = header->length();
  const unsigned count = header->count();
  return length >= kHeaderSize && length <= kMaxPacketLength && header->m_format == 3 && header->level() >= 2 &&
         count >= 1 && count <= kMaxCandidates;
}

bool t_cloudResultParser::GetNextCand(const unsigned char*& first, const unsigned char*& second,
                                      const unsigned char*& third) {
  if (m_candRead >= m_candCount) return false;
  // Until one candidate has been read, every call starts again just after the 20-byte header.
  if (m_candRead == 0) m_readOffset = kHeaderSize;
  const unsigned char** out[3] = {&first, &second, &third};
  for (int i = 0; i < 3; ++i) {
    // The prefix itself must lie inside the buffer before it is read.
    if (m_length - m_readOffset < 2) return false;
    const unsigned char* prefix = m_data + m_readOffset;
    *out[i] = prefix;
    const int bytes = StringLength(prefix);
    if (bytes == 0 || bytes > kMaxStringBytes) return false;
    // For strings a, b, c, each of 2 bytes, the offset goes 20, 24, 28, 32; with length 32 only
    // the third string may end exactly there.
    m_readOffset += 2 + bytes;
    // A string runs to the end only when it is the candidate's last.
    if (i < 2 ? m_readOffset >= m_length : m_readOffset > m_length) return false;
  }
  ++m_candRead;
  return true;
}
