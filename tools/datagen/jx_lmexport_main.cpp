// jx_lmexport: command-line front of t_lmExporter for the system-data
// pipeline (data/build_data.py).
//
//   jx_lmexport unigram MODEL WORDS OUT
//   jx_lmexport pairs MODEL WORDS HEADS THREADS PAIRS_OUT BACKOFF_OUT
//   jx_lmexport pairs-scan MODEL WORDS HEADS THREADS PAIRS_OUT BACKOFF_OUT
//   jx_lmexport phrases MODEL WORDS PAIRS PHRASES THREADS PHRASES_OUT NEXT_OUT PREV_OUT
//   jx_lmexport phrases-scan MODEL WORDS PAIRS PHRASES THREADS PHRASES_OUT NEXT_OUT PREV_OUT
//
// WORDS is UTF-8 text, one word per line; PAIRS is the PAIRS_OUT of a pairs
// run over the same words; PHRASES has two words a line, tab-separated.
// pairs-scan and phrases-scan write what pairs and phrases write, but find
// the explicit pairs and contexts by trying every candidate instead of
// reading the model's stored n-grams: much slower, they are the check of the
// faster way.
// Output is UTF-8 text with tabs.
#include "t_lmExporter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool ReadWords(const char* path, std::vector<std::string>& words) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "jx_lmexport: cannot read %s\n", path);
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!line.empty()) {
      words.push_back(line);
    }
  }
  return true;
}

// Tab-separated lines of `path` whose first `fields` fields are all words of
// `position`, as their positions, and the text of the next field; other
// lines are skipped.
bool ReadWordLines(const char* path, const std::unordered_map<std::string, unsigned>& position, size_t fields,
                   std::vector<std::pair<std::vector<unsigned>, std::string>>& rows) {
  std::vector<std::string> lines;
  if (!ReadWords(path, lines)) {
    return false;
  }
  for (const std::string& line : lines) {
    std::vector<unsigned> ids;
    size_t start = 0;
    while (ids.size() < fields) {
      const size_t tab = line.find('\t', start);
      const auto it = position.find(line.substr(start, tab == std::string::npos ? tab : tab - start));
      if (it == position.end()) {
        break;
      }
      ids.push_back(it->second);
      start = tab == std::string::npos ? line.size() : tab + 1;
    }
    if (ids.size() == fields) {
      rows.emplace_back(std::move(ids), line.substr(std::min(start, line.size())));
    }
  }
  return true;
}

FilePtr OpenOut(const char* path) {
  FilePtr f(std::fopen(path, "wb"));
  if (!f) {
    std::fprintf(stderr, "jx_lmexport: cannot write %s\n", path);
  }
  return f;
}

bool ParseCount(const char* text, unsigned long& value) {
  char* end = nullptr;
  value = std::strtoul(text, &end, 10);
  return end != text && *end == '\0';
}

int Usage() {
  std::fprintf(stderr,
               "usage: jx_lmexport unigram MODEL WORDS OUT\n"
               "       jx_lmexport pairs MODEL WORDS HEADS THREADS PAIRS_OUT BACKOFF_OUT\n"
               "       jx_lmexport pairs-scan MODEL WORDS HEADS THREADS PAIRS_OUT BACKOFF_OUT\n"
               "       jx_lmexport phrases MODEL WORDS PAIRS PHRASES THREADS PHRASES_OUT NEXT_OUT "
               "PREV_OUT\n"
               "       jx_lmexport phrases-scan MODEL WORDS PAIRS PHRASES THREADS PHRASES_OUT NEXT_OUT "
               "PREV_OUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return Usage();
  }
  const std::string mode = argv[1];
  try {
    if (mode == "unigram" && argc == 5) {
      std::vector<std::string> words;
      FilePtr out;
      if (!ReadWords(argv[3], words) || !(out = OpenOut(argv[4]))) {
        return 1;
      }
      t_lmExporter exporter(argv[2]);
      exporter.WriteUnigrams(words, out.get());
      return std::ferror(out.get()) ? 1 : 0;
    }
    if ((mode == "pairs" || mode == "pairs-scan") && argc == 8) {
      unsigned long heads = 0;
      unsigned long threads = 0;
      if (!ParseCount(argv[4], heads) || !ParseCount(argv[5], threads)) {
        return Usage();
      }
      std::vector<std::string> words;
      if (!ReadWords(argv[3], words)) {
        return 1;
      }
      FilePtr pairs = OpenOut(argv[6]);
      FilePtr backoffs = OpenOut(argv[7]);
      if (!pairs || !backoffs) {
        return 1;
      }
      t_lmExporter exporter(argv[2]);
      exporter.WritePairs(words, heads, static_cast<unsigned>(threads), mode == "pairs-scan", pairs.get(),
                          backoffs.get());
      return std::ferror(pairs.get()) || std::ferror(backoffs.get()) ? 1 : 0;
    }
    if ((mode == "phrases" || mode == "phrases-scan") && argc == 10) {
      unsigned long threads = 0;
      if (!ParseCount(argv[6], threads)) {
        return Usage();
      }
      std::vector<std::string> words;
      if (!ReadWords(argv[3], words)) {
        return 1;
      }
      std::unordered_map<std::string, unsigned> position;
      for (unsigned i = 0; i < words.size(); ++i) {
        position.emplace(words[i], i);
      }
      std::vector<std::pair<std::vector<unsigned>, std::string>> pairRows;
      std::vector<std::pair<std::vector<unsigned>, std::string>> phraseRows;
      if (!ReadWordLines(argv[4], position, 2, pairRows) || !ReadWordLines(argv[5], position, 2, phraseRows)) {
        return 1;
      }
      std::vector<t_lmExporter::t_pair> pairs;
      for (const auto& [ids, value] : pairRows) {
        pairs.push_back({ids[0], ids[1], std::strtof(value.c_str(), nullptr)});
      }
      std::vector<std::pair<unsigned, unsigned>> phrases;
      for (const auto& [ids, rest] : phraseRows) {
        phrases.emplace_back(ids[0], ids[1]);
      }
      FilePtr phrasesOut = OpenOut(argv[7]);
      FilePtr nextOut = OpenOut(argv[8]);
      FilePtr prevOut = OpenOut(argv[9]);
      if (!phrasesOut || !nextOut || !prevOut) {
        return 1;
      }
      t_lmExporter exporter(argv[2]);
      exporter.WritePhrases(words, pairs, phrases, static_cast<unsigned>(threads), mode == "phrases-scan",
                            phrasesOut.get(), nextOut.get(), prevOut.get());
      return std::ferror(phrasesOut.get()) || std::ferror(nextOut.get()) || std::ferror(prevOut.get()) ? 1 : 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "jx_lmexport: %s\n", e.what());
    return 1;
  }
  return Usage();
}
