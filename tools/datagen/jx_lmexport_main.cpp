// jx_lmexport: command-line front of t_lmExporter for the system-data
// pipeline (data/build_data.py).
//
//   jx_lmexport unigram MODEL WORDS OUT
//   jx_lmexport pairs MODEL WORDS HEADS THREADS PAIRS_OUT BACKOFF_OUT
//
// WORDS is UTF-8 text, one word per line. Output is UTF-8 text with tabs.
#include "t_lmExporter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool ReadWords(const char *path, std::vector<std::string> &words)
{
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

FilePtr OpenOut(const char *path)
{
    FilePtr f(std::fopen(path, "wb"));
    if (!f) {
        std::fprintf(stderr, "jx_lmexport: cannot write %s\n", path);
    }
    return f;
}

bool ParseCount(const char *text, unsigned long &value)
{
    char *end = nullptr;
    value = std::strtoul(text, &end, 10);
    return end != text && *end == '\0';
}

int Usage()
{
    std::fprintf(stderr, "usage: jx_lmexport unigram MODEL WORDS OUT\n"
                         "       jx_lmexport pairs MODEL WORDS HEADS THREADS PAIRS_OUT BACKOFF_OUT\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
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
        if (mode == "pairs" && argc == 8) {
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
            exporter.WritePairs(words, heads, static_cast<unsigned>(threads), pairs.get(), backoffs.get());
            return std::ferror(pairs.get()) || std::ferror(backoffs.get()) ? 1 : 0;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "jx_lmexport: %s\n", e.what());
        return 1;
    }
    return Usage();
}
