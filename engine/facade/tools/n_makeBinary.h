// The facade's entries to the offline builders of the system tables: the
// stroke and component table, and the pinyin and hanzi tables. They live
// with the builders in the data tools' library, not in the runtime library
// that the programs link.
#pragma once

namespace n_convertor {

bool BhBsh_MakeBinary(const char16_t* strokeFile, const char16_t* splitFile, const char16_t* codeLetterFile,
                      const char16_t* outputFile, const char16_t* logFile);
bool PyHz_MakeBinary(const char16_t* pyList, const char16_t* hzList, const char16_t* ugmList, const char16_t* bgmList,
                     const char16_t* pyOut, const char16_t* hzOut);

}  // namespace n_convertor
