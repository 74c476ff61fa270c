/*
 * Gathers phrase file entries into a map from trigger text to a node whose phrase list is kept
 * newest first. Every trigger and phrase text is copied into the loader's own heap, so the map
 * keys and nodes live as long as the loader. Add resolves duplicates and position clashes as
 * entries arrive and keeps running unit counts, and CalcSize and Fill then turn the map into the
 * flat image in trigger order. ForEachParsed drives the parser for file loads, and the static
 * editor helpers map the sign of a file position to the checked flag.
 */
#include "auxdict/t_abbrLoader.h"

#include <cstring>

#include "auxdict/t_abbrParser.h"
#include "base/crt.h"
#include "base/n_byteCoding.h"

namespace {

constexpr unsigned long c_heapTrunk = 131064;

// The comment block written at the top of every phrase file.
constexpr const char16_t* c_header[] = {
    u";  泽维拼音输入法--自定义短语配置文件",
    u"",
    u";  自定义短语说明：",
    u";  1、自定义短语支持多行、空格、指定位置。",
    u";  2、每条自定义短语最多支持30000个汉字，总共支持100000条自定义短语。",
    u";  3、自定义短语的格式如下：",
    u"",
    u";  单行的格式：",
    u";  字符串+英文逗号+数字（指定排序位置）=短语",
    u"",
    u";  多行的格式：",
    u";  字符串+英文逗号+数字（指定排序位置）=",
    u";  多行短语",
    u"",
    u";  具体格式可以参考下面的实例。",
    u";  自定义短语文件名为phrases.ini，存放在用户文件夹的根目录下。",
    u";  4、最多支持100000行自定义短语。",
    u";  5、自定义短语的用途有：快捷输入手机号、邮箱、诗词、小短文等，大家可以自由发挥。",
    u";  6、时间函数功能。具体定义格式如下：",
    u";  字符串+英文逗号+数字（指定排序位置）=#表达式",
    u";  注意：表达式以英文#开头，后面的表达式中的每一个函数的前面都包含有英文$。",
    u";  函数表如下：",
    u";  函数    \t含义    \t举例",
    u";  $year    \t年(4位) \t2006、2008",
    u";  $year_yy\t年(2位) \t06、08",
    u";  $month     \t月      \t12、8、3",
    u";  $month_mm  \t月      \t12、08、03\t\t//此函数在输入法3.1版之后（含）有效",
    u";  $day     \t日      \t3、13、22",
    u";  $day_dd\t日\t       03、13、22\t//此函数在输入法3.1版之后（含）有效",
    u";  $weekday \t星期    \t0、1、2、5、6",
    u";  $fullhour\t时(24小时制)  \t02、08、13、23",
    u";  $halfhour\t时(12小时制)\t02、08、01、11",
    u";  $ampm    \tAM、PM(英)\tAM、PM（大写）",
    u";  $minute  \t分      \t02、08、15、28",
    u";  $second  \t秒      \t02、08、15、28",
    u";  $year_cn \t年(中文4位)\t二〇〇六",
    u";  $year_yy_cn\t年(中文2位)\t〇六",
    u";  $month_cn\t月(中文)\t十二、八、三",
    u";  $day_cn  \t日(中文)\t三、十三、二十二",
    u";  $weekday_cn \t星期(中文)\t日、一、二、五、六",
    u";  $fullhour_cn\t时(中文24时制)\t二、八、十三、二十三",
    u";  $halfhour_cn\t时(中文12时制)\t二、八、一、十一",
    u";  $ampm_cn \t上午下午(中文)\t上午、下午",
    u";  $minute_cn\t分(中文)\t零二、零八、十五、二十八",
    u";  $second_cn\t秒(中文)\t零二、零八、十五、二十八",
    u"",
    u";  具体你可以参考这个文件最下面的例子，实际体验一下就明白了。",
    u";  你可以用自定义短语来做一个带动态时间的多行回信落款。",
    u"",
};

void PutI16(unsigned char*& p, int16_t v) {
  n_byteCoding::Set16(p, static_cast<uint16_t>(v));
  p += 2;
}

// Runs the parser over the reader, handing every entry to sink, for at most
// the step limit of one reading.
template <typename Sink>
void ForEachParsed(t_fileTextRead& reader, Sink&& sink) {
  t_abbrParser parser;
  char16_t trigger[t_abbrParser::c_triggerUnits];
  t_str phrase;
  int16_t position = 0;
  // Every parser step counts, entries or not, so a file longer than c_maxSteps steps is read only
  // in part.
  for (int step = 0; step < t_abbrLoader::c_maxSteps; ++step) {
    const int r = parser.getNextAbbr(reader, trigger, phrase, position);
    if (r == t_abbrParser::e_end) return;
    // Results other than an entry and the end are passed over.
    if (r == t_abbrParser::e_entry) sink(trigger, phrase, position);
  }
}

}  // namespace

t_abbrLoader::t_abbrLoader() : m_heap(c_heapTrunk) {}

const char16_t* t_abbrLoader::Dup(const char16_t* text, size_t n) {
  return m_heap.DupStrToSz(text, static_cast<int>(n));
}

const t_abbrLoader::t_nodeAbbr* t_abbrLoader::FindAbbrNode(const char16_t* trigger) const {
  auto it = m_tree.find(std::u16string_view(trigger));
  return it == m_tree.end() ? nullptr : it->second;
}

bool t_abbrLoader::Add(const char16_t* trigger, const char16_t* phrase, int16_t position) {
  if (trigger == nullptr || phrase == nullptr) return false;
  const size_t triggerLen = crt_wcslen(trigger);
  auto it = m_tree.find(std::u16string_view(trigger, triggerLen));
  t_nodeAbbr* node = nullptr;
  if (it != m_tree.end()) {
    node = it->second;
  } else {
    // The length limits apply only when a new trigger is made; an existing one is found first.
    if (triggerLen == 0 || triggerLen > c_maxTriggerLen) return false;
    const char16_t* copy = Dup(trigger, triggerLen);
    node = copy != nullptr ? m_heap.New<t_nodeAbbr>() : nullptr;
    if (node == nullptr) return false;
    *node = {copy, nullptr, static_cast<uint16_t>(triggerLen), 0};
    // The key views the heap copy, not the caller's string, so it stays valid after the call.
    m_tree.emplace(std::u16string_view(copy, triggerLen), node);
    // Running sums let CalcSize work without walking the map.
    m_triggerChars += static_cast<long>(triggerLen);
  }
  const size_t phraseLen = crt_wcslen(phrase);
  // Over-long phrases and full triggers are refused before anything in the list moves.
  if (phraseLen > c_maxPhraseLen || node->count >= c_maxPhrasesPerTrigger) return false;

  // Walk the list with a running position: a phrase of the same text moves
  // or is a duplicate; one holding the position gives way by one place, and
  // the push cascades down the rest of the list.
  int16_t p = position;
  for (t_nodePhrase* n = node->phrases; n != nullptr; n = n->next) {
    const bool sameText = crt_wcscmp(n->text, phrase) == 0;
    if (n->position != p) {
      if (sameText) {
        // The same text elsewhere takes the running position and the current flag; no node is
        // made, and any pushes already done stay.
        n->position = p;
        n->system = m_loadingSys;
        return false;
      }
      continue;
    }
    // Same text at the same position: only the flag changes.
    if (sameText) {
      n->system = m_loadingSys;
      return false;
    }
    // E.g. adding x at 1 to a list walked as A at 1, B at 2: A goes to 2 and p becomes 2, then B
    // goes to 3, and x is added at 1.
    n->position = static_cast<int16_t>(p + 1);
    p = static_cast<int16_t>(p + 1);
  }

  const char16_t* copy = Dup(phrase, phraseLen);
  auto* fresh = copy != nullptr ? m_heap.New<t_nodePhrase>() : nullptr;
  if (fresh == nullptr) return false;
  *fresh = {copy, position, static_cast<uint16_t>(phraseLen), m_loadingSys, node->phrases};
  node->phrases = fresh;
  ++node->count;
  ++m_phraseCount;
  m_phraseChars += static_cast<long>(phraseLen);
  return true;
}

bool t_abbrLoader::HasAbbrPhraseAtPos(const char16_t* trigger, const char16_t* phrase, int16_t position) const {
  const t_nodeAbbr* node = FindAbbrNode(trigger);
  for (const t_nodePhrase* n = node != nullptr ? node->phrases : nullptr; n != nullptr; n = n->next)
    if (n->position == position && crt_wcscmp(n->text, phrase) == 0) return true;
  return false;
}

int t_abbrLoader::LoadFromFile(t_fileTextRead& reader) {
  int added = 0;
  ForEachParsed(reader, [&](const char16_t* trigger, const t_str& phrase, int16_t position) {
    // Only positive positions are active entries; zero and negative ones are skipped.
    if (position > 0 && Add(trigger, phrase.sz(), position)) ++added;
  });
  return added;
}

int t_abbrLoader::LoadFiltered(t_fileTextRead& reader, const t_abbrLoader& filter) {
  int added = 0;
  ForEachParsed(reader, [&](const char16_t* trigger, const t_str& phrase, int16_t position) {
    // Inactive entries are kept too, with the position as read.
    if (!filter.HasAbbrPhraseAtPos(trigger, phrase.sz(), position) && Add(trigger, phrase.sz(), position)) ++added;
  });
  return added;
}

unsigned long t_abbrLoader::CalcSize() const {
  // Four bytes of count, 8 per trigger (offset, terminator, phrase count), 5 per phrase (byte
  // length, position, flag) and 2 per unit: trigger ab with phrase xyz gives 4 + 8 + 5 + 10 = 27.
  return 4 + 8ul * m_tree.size() + 5ul * static_cast<unsigned long>(m_phraseCount) +
         2ul * static_cast<unsigned long>(m_triggerChars + m_phraseChars);
}

bool t_abbrLoader::Fill(unsigned char* out, unsigned long size) const {
  if (out == nullptr || size < CalcSize()) return false;
  const auto n = static_cast<int32_t>(m_tree.size());
  n_byteCoding::SetS32(out, n);
  unsigned char* index = out + 4;
  unsigned char* p = index + 4ul * m_tree.size();
  // Map order compares units by value, the same order the image's binary search expects.
  for (const auto& [key, node] : m_tree) {
    const auto offset = static_cast<int32_t>(p - out);
    n_byteCoding::SetS32(index, offset);
    index += 4;
    std::memcpy(p, node->trigger, 2ul * node->length);
    p += 2ul * node->length;
    PutI16(p, 0);
    PutI16(p, static_cast<int16_t>(node->count));
    for (const t_nodePhrase* ph = node->phrases; ph != nullptr; ph = ph->next) {
      // At most 32767 units, so the byte length fits in 16 bits.
      const auto bytes = static_cast<uint16_t>(2u * ph->length);
      n_byteCoding::Set16(p, bytes);
      p += 2;
      std::memcpy(p, ph->text, bytes);
      p += bytes;
      PutI16(p, ph->position);
      *p++ = ph->system ? c_flagSystem : 0;
    }
  }
  // The bytes written must equal CalcSize exactly, which checks the layout against the size
  // formula.
  return static_cast<unsigned long>(p - out) == CalcSize();
}

bool t_abbrLoader::IsMultiLine(const char16_t* text) { return text != nullptr && crt_wcschr(text, u'\n') != nullptr; }

void t_abbrLoader::WriteHeader(t_fileTextWrite& out) {
  for (const char16_t* line : c_header) {
    out << line;
    out.NewLine();
  }
}

// Each entry starts on a new line as trigger, comma, position and equals sign; a multi-line phrase
// starts on the line after.
void t_abbrLoader::WriteEntry(t_fileTextWrite& out, const char16_t* trigger, int position, const char16_t* phrase) {
  out.NewLine();
  out << trigger << u"," << position << u"=";
  if (IsMultiLine(phrase)) out.NewLine();
  out << phrase;
}

bool t_abbrLoader::WriteBack(t_error& err, const t_path& path) const {
  t_fileTextWrite out;
  WriteHeader(out);
  // Triggers in map order, each trigger's phrases newest first.
  for (const auto& [key, node] : m_tree)
    for (const t_nodePhrase* ph = node->phrases; ph != nullptr; ph = ph->next)
      WriteEntry(out, node->trigger, ph->position, ph->text);
  if (!out.Close(err, path, nullptr)) return err << u"回写自定义短语文件";
  return t_error::SUCCEED();
}

int t_abbrLoader::LoadFromFileToArray(t_fileTextRead& reader, t_abbrEntry* entries, int max) {
  int filled = 0;
  ForEachParsed(reader, [&](const char16_t* trigger, const t_str& phrase, int16_t position) {
    // Entries past max are still parsed, then dropped.
    if (entries == nullptr || filled >= max) return;
    t_abbrEntry& e = entries[filled++];
    e.trigger = trigger;
    e.phrase = phrase;
    // The sign carries the checked flag: -3 reads as position 3 unchecked, 0 as position 0
    // unchecked.
    e.position = static_cast<int16_t>(position < 0 ? -position : position);
    e.checked = position > 0;
  });
  return filled;
}

bool t_abbrLoader::WriteBackFromArray(t_error& err, const t_path& path, const t_abbrEntry* entries, int count) {
  t_fileTextWrite out;
  WriteHeader(out);
  for (int i = 0; i < count && entries != nullptr; ++i) {
    const t_abbrEntry& e = entries[i];
    // The inverse: an unchecked entry is written with its position negated.
    WriteEntry(out, e.trigger.sz(), e.checked ? e.position : -e.position, e.phrase.sz());
  }
  return out.Close(err, path, nullptr);
}
