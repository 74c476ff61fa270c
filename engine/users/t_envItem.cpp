/*
 * Stores one setting value as raw bytes on a heap the caller passes in, tagged with a value type,
 * a sync mode, a version-register serial and a touched flag. A bool takes one byte, an int or
 * dword four bytes through n_byteCoding, and text (type Str or None) a terminated UTF-16 string.
 * The getters convert between these forms, so any item can be read as any type. Setters and copies
 * mark the item touched and reuse the buffer when it is large enough. DumpTo and DumpFrom write
 * and read a record: a header holding the type, the mode and a 32-bit size, then the value bytes.
 */
#include "users/t_envItem.h"

#include <cstring>
#include <iterator>

#include "base/ZVIniText.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/n_byteCoding.h"
#include "base/n_crypto.h"

using n_envConst::ModeSync;
using n_envConst::Type;

namespace {

// Type None counts as text, so values of unknown type are kept and read as strings.
bool IsText(Type type) { return type.GetCode() == Type::Str || type.GetCode() == Type::None; }
bool IsNumber(Type type) { return type.GetCode() == Type::Int || type.GetCode() == Type::Dword; }

// Settings are read as unsigned so that values of 2^31 and more survive;
// a leading '-' (written by older versions for such values) wraps as before.
unsigned int ReadUnsigned(const char16_t* text) { return crt_wcstoul(text, nullptr, 10); }

}  // namespace

// Text "ab" takes 6 bytes (two units plus the terminator), a bool 1, an int or dword 4, and an
// item with no value 0.
std::uint32_t t_envItem::GetCBData() const {
  if (m_value == nullptr) return 0;
  if (IsText(m_type)) {
    const char16_t* text = GetValueSz();
    return text == nullptr ? 0 : static_cast<std::uint32_t>(2 * (crt_wcslen(text) + 1));
  }
  if (m_type.GetCode() == Type::Bool) return 1;
  if (IsNumber(m_type)) return 4;
  return 0;
}

// The buffer only grows. A smaller value overwrites the existing buffer in place; a larger one
// gets a fresh heap block, and the old block stays on the heap.
unsigned char* t_envItem::Reserve(std::uint32_t n, t_heap& heap) {
  if (m_capacity < n) {
    auto* fresh = static_cast<unsigned char*>(heap.Malloc(n));
    if (fresh == nullptr) return nullptr;
    m_value = fresh;
    m_capacity = n;
  }
  return m_value;
}

bool t_envItem::Create(t_heap& heap, const t_envEntryKey& key, const char16_t* value, const char16_t* type,
                       const char16_t* mode) {
  m_touched = true;
  if (value == nullptr) value = u"";
  m_type = Type(type);
  m_mode = ModeSync(mode);
  // An explicit mode or type text wins; otherwise the definition's mode and type are used. The
  // serial is filled in only while it is still -1.
  if (m_mode.GetCode() == ModeSync::NotGiven) m_mode = t_envEntryBase::GetModeSync(key);
  if (m_serial == -1) m_serial = t_envEntryBase::GetSerial(key);
  if (m_type.GetCode() == Type::None) m_type = t_envEntryBase::GetType(key);

  const std::size_t length = crt_wcslen(value);
  // A value of c_maxValueSize units or more is refused, and the item is not built.
  if (length >= c_maxValueSize) return false;
  switch (m_type.GetCode()) {
    case Type::Bool:
      // Bools and numbers are parsed as unsigned decimal, so "3000000000" keeps its value instead
      // of overflowing int.
      SetValueBool(ReadUnsigned(value) != 0, heap);
      break;
    case Type::Int:
    case Type::Dword:
      SetValueDword(ReadUnsigned(value), heap);
      break;
    default:
      // A text the setters would refuse (a line break, a control
      // character) is not taken from the file either: the default stays.
      if (!ZVIsPlainSettingText(value)) return false;
      SetValueSz(value, heap);
      break;
  }
  return true;
}

bool t_envItem::GetValueBool() const {
  // Text is read with wtoi: "12" is true, while "0" and "abc" are false.
  if (IsText(m_type)) return crt__wtoi(GetValueSz()) != 0;
  if (m_value == nullptr) return false;
  if (m_type.GetCode() == Type::Bool) return m_value[0] != 0;
  if (IsNumber(m_type)) return GetValueDword() != 0;
  return false;
}

// The same 32 bits are reinterpreted as signed, so a stored 4294967295 reads -1.
int t_envItem::GetValueInt() const { return static_cast<int>(GetValueDword()); }

unsigned int t_envItem::GetValueDword() const {
  if (IsText(m_type)) {
    const char16_t* text = GetValueSz();
    return text != nullptr ? ReadUnsigned(text) : 0;
  }
  if (m_value == nullptr) return 0;
  if (m_type.GetCode() == Type::Bool) return m_value[0] != 0 ? 1 : 0;
  if (IsNumber(m_type)) return n_byteCoding::Get32(m_value);
  return 0;
}

const char16_t* t_envItem::GetValueSz() const {
  return IsText(m_type) ? reinterpret_cast<const char16_t*>(m_value) : nullptr;
}

void t_envItem::SetValueBool(bool v, t_heap& heap) {
  m_touched = true;
  if (unsigned char* p = Reserve(1, heap)) p[0] = v ? 1 : 0;
}

void t_envItem::SetValueInt(int v, t_heap& heap) { SetValueDword(static_cast<unsigned int>(v), heap); }

void t_envItem::SetValueDword(unsigned int v, t_heap& heap) {
  m_touched = true;
  const std::uint32_t bits = v;
  if (unsigned char* p = Reserve(4, heap)) n_byteCoding::Set32(p, bits);
}

void t_envItem::SetValueSz(const char16_t* text, t_heap& heap) {
  m_touched = true;
  if (text == nullptr) text = u"";
  const auto n = static_cast<std::uint32_t>(2 * (crt_wcslen(text) + 1));
  if (unsigned char* p = Reserve(n, heap)) std::memcpy(p, text, n);
}

void t_envItem::CopyAttrib(const t_envEntryBase& entry) {
  m_type = entry.GetType();
  m_mode = entry.GetModeSync();
  m_serial = entry.GetSerial();
}

// The serial is copied as well, so a merged item is announced under the source's counter.
void t_envItem::CopyFrom(const t_envItem& other, t_heap& heap) {
  m_type = other.m_type;
  m_mode = other.m_mode;
  const std::uint32_t n = other.GetCBData();
  unsigned char* p = Reserve(n, heap);
  if (p != nullptr && n != 0 && other.m_value != nullptr) std::memcpy(p, other.m_value, n);
  m_serial = other.m_serial;
  m_touched = true;
}

// Ints are written signed and dwords unsigned: the same bits save as "-1" for Int but "4294967295"
// for Dword.
t_str t_envItem::GetValueText() const {
  char16_t digits[34] = {};
  switch (m_type.GetCode()) {
    case Type::Bool:
      return t_str(GetValueBool() ? u"1" : u"0");
    case Type::Int:
      crt__itow_s(GetValueInt(), digits, std::size(digits), 10);
      return t_str(digits);
    case Type::Dword:
      crt__ultow_s(GetValueDword(), digits, std::size(digits), 10);
      return t_str(digits);
    case Type::Str:
    case Type::None:
      return t_str(GetValueSz());
  }
  return t_str();
}

bool t_envItem::NetNeedMerge() const {
  const auto code = m_mode.GetCode();
  return code == ModeSync::Remote || code == ModeSync::Max || code == ModeSync::Min;
}

// Only Remote items take the other item's value; Max and Min items count as merge candidates but
// are left unchanged here.
void t_envItem::NetMerge(const t_envItem& other, t_heap& heap) {
  if (m_mode.GetCode() == ModeSync::Remote) CopyFrom(other, heap);
}

// The digest covers the name and the value bytes; type and mode are not hashed.
bool t_envItem::NetGetMd5(const char16_t* name, unsigned char* digest) const {
  if (!NetNeedMerge() || digest == nullptr) return false;
  n_crypto::MD5state_st state;
  n_crypto::HashInit(state);
  n_crypto::HashUpdateSz(state, name != nullptr ? name : u"");
  if (m_value != nullptr) n_crypto::HashUpdate(state, m_value, GetCBData());
  n_crypto::HashFinal(digest, state);
  return true;
}

// The caller must leave room for the header plus GetCBData() bytes; the returned pointer is where
// the next record starts.
unsigned char* t_envItem::DumpTo(unsigned char* out) const {
  const std::uint32_t n = GetCBData();
  out[0] = static_cast<unsigned char>(m_type.GetCode() & 0xFF);
  out[1] = static_cast<unsigned char>(m_mode.GetCode() & 0xFF);
  n_byteCoding::Set32(out + 2, n);
  if (n != 0) std::memcpy(out + c_recordHeaderSize, m_value, n);
  return out + c_recordHeaderSize + n;
}

const unsigned char* t_envItem::DumpFrom(const unsigned char* in, std::uint32_t available, t_heap& heap) {
  if (in == nullptr || available < c_recordHeaderSize) return nullptr;
  const std::uint32_t n = n_byteCoding::Get32(in + 2);
  // The size is checked against the bytes that are left before anything past the header is read.
  if (n > c_maxValueSize || n > available - c_recordHeaderSize) return nullptr;
  // A text value must end in its terminator, or readers would run past it.
  const auto type = static_cast<Type::T>(in[0]);
  if ((type == Type::Str || type == Type::None) &&
      (n < 2 || n % 2 != 0 || in[c_recordHeaderSize + n - 1] != 0 || in[c_recordHeaderSize + n - 2] != 0))
    return nullptr;
  // A bool record must carry exactly 1 byte and a number exactly 4, which is what the getters
  // read.
  if ((type == Type::Bool && n != 1) || ((type == Type::Int || type == Type::Dword) && n != 4)) return nullptr;
  m_touched = true;
  m_type = Type(type);
  m_mode = ModeSync(static_cast<ModeSync::T>(in[1]));
  unsigned char* p = Reserve(n, heap);
  // An empty value needs no buffer, so a null from Reserve is an error only when there are bytes
  // to copy.
  if (p == nullptr && n != 0) return nullptr;
  if (n != 0) std::memcpy(p, in + c_recordHeaderSize, n);
  return in + c_recordHeaderSize + n;
}
