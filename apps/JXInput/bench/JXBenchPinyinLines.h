// The pinyin lines the key round-trip programs type: short words, two- and
// three-word phrases and whole sentences.
#pragma once

namespace jxbench {

inline const char* const kPinyinLines[] = {
    "nihao",
    "zhongwen",
    "womendoushizhongguoren",
    "jintiantianqibucuo",
    "shurufa",
    "diannao",
    "xiexienidebangzhu",
    "mingtianjian",
    "zheshiyigeceshi",
    "pinyinshurufa",
    "beijingdaxue",
    "shanghai",
    "gongzuo",
    "xuexi",
    "chifanlema",
};

}  // namespace jxbench
