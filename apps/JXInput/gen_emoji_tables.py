#!/usr/bin/env python3
"""Writes ZVEmojiTables.cpp: the word-to-emoji and emoji-to-word tables of
the input method's emoji search.

The keys of both tables are fixed below. The values are derived from the
Chinese emoji keywords of CLDR (Debian package unicode-cldr-core): a word
takes the emoji with a keyword equal to it; only where none is equal, a
compound keyword that still names its thing (运动鞋 for 运动, not
运动型多用途车); never a name that negates it (不高兴 for 高兴) or forbids,
nor a sign of the zodiac outside the zodiac words. Where no keyword holds
the word, a shorter keyword inside it counts: one of two or more characters
(the emoji whose keywords cover most of the word), or the one character
that names the word's thing, its last (水蜜桃 is a peach, 桃, not water, 水)
or the one before a noun suffix (桃子). A short hand-made list covers words
CLDR does not name that way, and the tables are then shaped so that:
  - a word lists 1 to 12 emoji, best first, none twice;
  - every emoji key except the last-resort one is used by some word;
  - an emoji lists 0 to 5 words, each of which lists that emoji;
  - a word is listed under the first emoji of its own array;
  - 360 emoji list exactly the words that use them, the others only some.
Run: python3 gen_emoji_tables.py [cldr-common-folder [output]]
(the build runs it with both; without an output the file goes to stdout).
"""
import os
import sys
import xml.etree.ElementTree as ET

CLDR = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/cldr/common"

WORD_KEYS = """
按摩 甜瓜 扩音喇叭 洗澡 行人 可爱 汽艇 情侣 青蛙 落叶 打针 象 火车 包头巾 鸡尾酒 绿色书本
蜗牛 灯笼 卫星天线 十点钟 兔女郎 书本 理发店 运动背心 赛马 空 汤面 手表 厕所 茄子 夫妇 快艇
百货公司 爱你 高铁 冷汗 三角尺 咖喱饭 一百分 啤酒杯 猪头 高兴 左右 疲惫 一点 熊 钢琴 美国
书包 长靴 愤怒 货车 喷泉 韩国 猪鼻 头巾 猴子 轮船 绵羊 考拉 巧克力 女士帽 红旗 玉米
音乐 西红柿 情书 鲤鱼旗 白羊座 烟花 震动模式 上衣 结婚 球类 梨 蜜蜂 回形针 预定 气球 花束
意大利面条 天使 公鸡 加油 台球 帐篷 德国 大桥 跑步 电影打板 蓝心 棒球 水晶球 收件箱 娱乐 桃子
蜂蜜罐 鬼脸 药丸 六点 恳求 冲浪 生日 老虎机 关东煮 过山车 理发 处 蛋糕 乐谱 网球 书签
银河 英国国旗 吉他 右上 心 快进 自由女神 右下 光碟 足球 黄昏 拉面 十二点 酒杯 建筑 鄙视
头骨 女孩 露营 开心 十点 咖啡 骆驼 骷髅头 电量 樱桃 三叉戟 橄榄球 贝壳 四 绿叶 游轮
耳朵 小船 钢笔 火山 闭眼 饼干 乐器 划船 碰杯 庆祝 掌声 耳机 手势 圣诞老人 自行车 海关
货币兑换 鞋子 欧洲城堡 电视 鼓掌 巴士 望远镜 害怕 满月 割 微笑 比赛 火锅 十一点 鱼 双蜂骆驼
打车 蓝色书本 警灯 水滴 警车 彩虹 一 喷水池 菜刀 脸红 小巴 祖母 七 爱心 多云 日出
章鱼 伤心 衣服 音量 叶子 三 困倦 男孩 上 下 上面 公共汽车 四点钟 意大利面 温泉 快退
卫兵 怪物 施工 卷轴 刀叉 万圣节 山羊 手 狮子座 商标 意大利 绿茶 毛虫 比基尼 流星 秘密
爱情旅馆 布丁 汗水 不行 曲奇 拳头 运动鞋 铅笔 门 祝贺 公共汽车站 加 嘴巴 棕榈树 公文包 马
头像 美国国旗 金发 舒服 残月 酷 休闲车 向左 亚洲 面具 欧洲邮局 枫叶 西瓜 银河系 七点 毕业帽
羊 教堂 帆船 栗子 十一点钟 录影 口红 警告 闻 左 文件夹 笑 毛毛虫 环保 六角星 左右箭头
器官 哭 停车 震动 鲸 建筑工人 挥手 虎 啤酒 日本国旗 申请 红苹果 恶魔 强壮 女厕 家
青苹果 野猪 录像带 随机播放 禁止通话 天气 糖果 好 格子旗 茶杯 西班牙 新月 小白鼠 多人 一点钟 电池
仙人掌 跳舞 爱 七点钟 轮椅 钱袋 肌肉 中秋 加油站 天狗 奶瓶 灯泡 消防车 树叶 电车 饭团
比萨 烹饪 雪花 橙子 惊讶 噘嘴 火箭 软盘 太阳 月 有 三点钟 货币 鼠 日历 九
正确 惊叹号 家庭 严肃 注射 通讯 一个 薯条 红酒 八点钟 中秋节 手机 甜甜圈 水蜜桃 音符 扑克牌
方块 六点钟 韩国国旗 时间 顶 方片 帽子 单板滑雪 草莓 三角 包裹 九点 声音 男厕 小丑 老鼠
外星人 信号 牛 取款机 停车场 鼻 闪电 免费 移动电话 票据 奶牛 飞行 圣诞树 录像 菠萝 板栗
工人 ok 信用卡 五点 救火车 错误 梨子 母鸡 拖拉机 勾选 紧张 高尔夫球 面包 奖杯 马戏团 不看
星星 回收 黄心 二 赞 搜索 左边 宝宝 瓜皮帽 图表 黑桃 云 上锁 两点钟 吸烟 天文
悲伤 五 OK 图钉 巨蟹座 金钱 法国 披萨 说话 钻石 哈密瓜 派对 求救 营业中 玫瑰 船
哭泣 意面 中国 美甲 注射器 上下箭头 海贝 红中 向上 双子座 尝 便利店 向下 看 终点 米饭
俄罗斯 比 天妇罗 旅馆 裙子 烟火 锤子 冰淇淋 笔记本 舌头 邮局 蛇 肉骨 小轿车 刨冰 篮球
号角 单峰骆驼 草莓蛋糕 一见钟情 百货大楼 好运 笔记 清酒 红绿灯 欧元 关机 游乐场 传真机 缆车 假笑 郁金香
座位 不听 双鱼座 邮轮 轿车 单曲循环 骰子 游泳 无语 皇冠 十二点钟 米饼 火 美洲 十 雨伞
符号 扳手 眨眼 企鹅 葡萄 十八禁 剪贴板 日落 兔子 眼睛 胜利 蘑菇 凉鞋 酒店 红心 面条
电视机 高速列车 亲一口 婚礼 皮鞋 沉思 火焰 乌龟 船锚 水稻 身份 龙 指 广播 梅花 耳
房子 电子邮件 钱包 眼 耶 红唇 摄影机 传真 马桶 邮筒 地球 发件箱 注册 敲打 禁 血型
失望 旗杆 沙漏 困惑 意大利国旗 害羞 没有 快跑 橘子 高尔夫 八点 下雨 南瓜 虫子 闭嘴 淋浴
银行 锁定 火车站 水瓶座 下雪 狗 亲吻 热气腾腾 大哭 日本城堡 摩羯座 邮件 香蕉 医院 思考 枪
炸弹 英国 螺丝 老奶奶 女性 左上 松树 九点钟 邪恶 左下 服务员 麦克风 交通 橘色书本 信息 服装
申 信号灯 记录 柠檬 番茄 天蝎座 日元 楼房 萨克斯 开锁 兔 救护车 狼 钥匙 汉堡包 手电筒
礼品 喜欢 夕阳 问号 电脑 生气 直尺 救命 裤子 手枪 老爷爷 女人 棒棒糖 鳄鱼 钱 城堡
衬衫 循环 鲜花 吃药 俄罗斯国旗 电影 小狗 电话 水牛 零 八 汗 背心 学校 肉丸 礼物
红薯 六 照相机 文具 飞吻 公主 射手座 风铃 上下 日本邮局 礼帽 汽车 脚印 男性 草花 热带鱼
雪人 六芒星 戒指 营业 发邮件 五角星 金牛座 四点 歌记号 三点 鲸鱼 四叶草 富士山 妖怪 阴天 猪
舞者 猫 树袋熊 旋转木马 圣诞节 卫士 怪兽 樱花 漩涡 瓢虫 钓鱼 大便 猴 天秤座 小号 闪亮
月亮 男孩节 美元 喇叭 稻穗 单人 小提琴 红色书本 男人 挎包 电灯泡 循环播放 指甲油 糟糕 光盘 和服
笑出眼泪 处女座 中国国旗 盒饭 疑问 运动 寄信 滑雪 波浪 泳装 树 心动 法国国旗 大象 朋友 爪印
幽灵 赛车 便利商店 有轨电车 放大镜 睡觉 呵呵 打电话 飞机 眼镜 打球 无 五点钟 摩天轮 出租车 右
蚂蚁 寿司 摄像机 调色板 嘴 相机 口罩 邮箱 谨言 进行 文件 红桃 丝带 小鸟 仓鼠 一箭穿心
小鸡 游戏机 剪子 向右 紫心 星座 鼻子 合 两点 拜托 非洲 锚 龙卷风 德国国旗 食物 生日蛋糕
减 汉堡 旋律 生病 丸子 轻松 办公楼 洗手间 母牛 桃 煎蛋 数字 铃铛 水龙头 地铁 便便
绿心 右边 警察 鸟 鸡 信箱 向日葵 茶 日期 破壳 显微镜 高跟鞋 海豚 静音 浴缸 版权
闹钟 不高兴 毕业 吐舌头 鸡腿 自由 海浪 惊叹 蛇夫座 美式橄榄球 听 指定 报纸 麻将 电源 星光
面包车 恐怖 日本 快餐 禁止吸烟 苹果 收音机 老虎 蒸汽火车 大笑 剪刀 花朵 禁止 下面 不说 祖父
工厂 西班牙国旗 心碎 手提包 吃惊 哈哈 新干线 鞠躬 自然
""".split()

EMOJI_KEYS = """
🍴 📁 🍵 📂 🍶 📃 🍷 📄 🍸 📅 ⬆️ 4⃣️ 📆 🍺 🍻 📈 🍼 ⛳️ 📉 ✉️ 📋 📌 🎀 ☝️
🎁 🚀 📎 🎂 📏 🎃 🚂 ♉️ 🎄 📐 🚃 🎅 🚄 ⏩ 📒 🎆 ⏪ 🚅 📓 🎇 📔 🎈 🚇 📕
🎉 🚈 ⏰ 📖 ⚡️ 🚉 📗 🚊 ⏳ 📘 📙 🚌 🐀 ◀️ ™ 🎎 🐁 📚 🚍 🎏 ↗️ ⛎ 🐂 📜
🎐 🐃 🚎 🚏 📝 🎑 🐄 🚐 📞 🎒 ✏️ 🐅 🚑 🎓 🚒 📠 🚓 📡 🚔 🐈 📢 🚕 🐉 📣
3⃣️ 🐊 🚖 📤 ♏️ 🐋 🚗 📥 🚘 🐌 📦 🚙 © 🐍 📧 🚚 ♻️ 🐎 📩 🚜 ® 🐐 📪 🐑
📫 〽️ 🐒 📬 🎠 ⚽️ 🐓 ⬇️ 🎡 🐔 📭 🚠 📮 🎢 🐕 🚡 📯 🎣 🐖 ㊙️ 🚢 📰 🎤 🐗
🚣 📱 🎥 🐘 🇺🇸 🚤 📲 🚥 🐙 📳 🎧 🐚 🚦 📴 🎨 🐛 🚧 📵 🎩 🐜 🚨 📶 🎪 🐝
🚩 📷 🎫 🐞 ❗️ ♊️ 🚪 🎬 🐟 🚫 📹 ♠️ 🐠 🎭 🈚️ 📺 🎮 🚬 🚭 📻 🐢 📼 🎰 🐣
✅ 🎱 🐤 🚰 🎲 🐥 🚲 🐦 ✊ 🔀 ✋ 🐧 ▶️ 2⃣️ 🔁 🎵 🐨 🔂 🎶 🐩 ↘️ 🎷 🐪 🚶
🎸 🐫 ⛺️ 🎹 🐬 🎺 🐭 🚹 ☎️ 🎻 🐮 🔇 🚺 🎼 🐯 🚻 🎽 🐰 🚼 🔊 🎾 🐱 ☺️ 🚽
9⃣️ 🎿 🐲 🔋 ♐️ 🔌 🏀 🐳 🚾 🚿 🔍 🏁 🐴 ♦️ 🛀 🏂 🐵 🛁 🇷🇺 🐶 🏃 🏄 🐷 🛃
🔑 🐸 ✨ 🔒 🏆 🐹 🔓 🏇 🐺 ⚾️ 🔔 🏈 🐻 🏉 ⛔️ 🔖 🏊 🐽 ⛪️ 🐾 ⛵️ 👀 ✖️ ☔️
👂 👃 👄 🔞 1⃣️ 👅 🔟 ♋️ 👆 👇 🅿️ 👈 🗻 🔢 🇬🇧 👉 👊 🗽 👋 🔥 👌 🌀 🔦 👍
🔧 ❌ 👎 🌂 😁 ⛄️ 🔨 👏 8⃣️ 😂 🔩 👐 🌄 😃 🔪 👑 ↙️ 🌅 🔫 😄 ❓ 👒 🌆 ❔
🏠 👓 ❕ 🌇 🔬 🏡 👔 ⭐️ 🌈 🔭 🏢 👕 🌉 🔮 🔯 🏣 👖 🌊 😇 😈 🏤 👗 🌋 😉
🈲 🏥 👘 🌌 🔱 🈳 🏦 👙 🌍 😊 🈴 🏧 ♑️ 🌎 😋 😌 🏨 👛 🌏 😍 🈶 🏩 👜 🌐
😏 🏪 🌑 🈸 🏫 👞 🈹 ⚓️ 👟 🏬 😒 🈺 🏭 👠 😓 🏮 👡 🇰🇷 🌕 🇯🇵 🏯 👢 😔 0⃣️
🏰 👣 🔼 😖 🔽 👤 🌘 ↔️ 👥 🌙 😘 👦 🌚 👧 🌛 😚 ✌️ 👨 👩 🌝 ☕️ 😜 🇩🇪 👪
🌞 😝 👫 🌟 😞 👬 🌠 7⃣️ 👭 ⌚️ ♌️ 😠 ❤️ 👮 😡 🅰 👯 😢 🅱 👱 👲 😥 👳 👴
👵 😨 👶 ⛅️ 🕐 🇮🇹 👷 😪 🕑 👸 😫 🕒 👹 ➕ 🕓 👺 ➖ 😭 🕔 ➗ 👻 🕕 ✒️ 👼
🌰 🕖 🅾 👽 😰 🕗 👾 🌲 😱 🕘 👿 😲 🕙 💀 🌴 😳 🕚 💁 🌵 ♒️ 🕛 💂 💃 🌷
♨️ 😶 💄 🌸 😷 💅 🌹 💆 🌺 ➡️ 🇫🇷 💇 🌻 💈 💉 🌽 💊 🌾 6⃣️ 💋 💌 🍀 ↕️ 🆎
🍁 💍 💎 🍂 ✂️ 💏 🍃 ☀️ 🇨🇳 🍄 💐 🆒 🍅 💑 🇪🇸 🆓 🍆 💒 🙅 🆔 🍇 ❄️ 💓 🙆
💔 🍈 🙇 ⌛️ ♍️ 🍉 🆖 🙈 🆗 🍊 🙉 ♣️ 🆘 🍋 💗 🙊 🆙 🍌 💘 🆚 🍍 💙 💚 🍎
💛 🍏 💜 🍐 🙏 🍑 ⬅️ 🍒 🍓 Ⓜ️ 🍔 ㊗️ ⛲️ 🍕 💡 ⛽️ 💢 🍖 ✈️ 💣 🍗 💤 🍘 ☑️
🍙 💦 🍚 💧 🍛 🃏 5⃣️ 🍜 ♈️ 💨 💩 🍝 ♓️ 💪 🍞 🍟 💬 🍠 ♿️ 💭 🍡 🍢 ‼️ ⚠️
💯 🍣 💰 🍤 💱 🍦 💳 🍧 ↖️ 💴 🍨 💵 🍩 🈯️ 💶 🍪 ☁️ 🍫 🍬 🍭 💺 🍮 🈷️ 💻
🍯 🀄️ 💼 🍰 ♎️ 💽 🍱 💾 🍲 💿 🍳 📀
""".split()

# The emoji that no word uses; it keeps an empty word list.
UNUSED_EMOJI = "\U0001F646"

# Rows fixed by hand: word -> emoji, in order.
FIXED_WORDS = {
    "按摩": "💆",
    "扩音喇叭": "📢 📣",
    "轮船": "🚢", "游轮": "🚢", "邮轮": "🚢", "船": "🚢",
}
ZODIAC = "♈️ ♉️ ♊️ ♋️ ♌️ ♍️ ♎️ ♏️ ♐️ ♑️ ♒️ ♓️".split()
ZODIAC_WORDS = "白羊座 金牛座 双子座 巨蟹座 狮子座 处女座 天秤座 天蝎座 射手座 摩羯座 水瓶座 双鱼座".split()
# Rows fixed by hand: emoji -> words, in order.
FIXED_EMOJI = {"🚢": "轮船 游轮 邮轮 船 交通"}
# Words whose array must hold an emoji: the emoji's fixed row needs them,
# or no word is named by the emoji's keywords (😁, 嘻嘻, is a grin).
EXTRA = {"交通": "🚢", "笔记": "📝", "手": "👐", "有": "🈶", "不行": "🆖",
         "比赛": "🆚", "地铁": "Ⓜ️", "睡觉": "💤", "笑": "😁"}

# Words CLDR's Chinese keywords do not name.
HAND = {
    "小船": "🚣 ⛵️", "划船": "🚣", "船锚": "⚓️", "汽艇": "🚤", "汤面": "🍜", "夫妇": "💑 👫", "百货公司": "🏬", "长靴": "👢",
    "预定": "🈯️", "娱乐": "🎮 🎪 🎠", "恳求": "🙏", "电量": "🔋", "贝壳": "🐚",
    "掌声": "👏", "巴士": "🚌", "割": "🈹", "上面": "⬆️ 🔼", "布丁": "🍮",
    "舒服": "😌 ♨️", "环保": "♻️", "器官": "👀 👂 👃 👄",
    "天气": "☀️ ⛅️ ☁️ ☔️ ❄️", "多人": "👥 👪", "比萨": "🍕", "橙子": "🍊",
    "正确": "✅ ☑️", "严肃": "😒 😶", "通讯": "📞 📱 📧", "一个": "1⃣️ ☝️",
    "时间": "⌚️ ⏰ ⌛️ ⏳", "声音": "🔊 🎵", "小丑": "🃏 🎭", "停车场": "🅿️",
    "飞行": "✈️ 🚀", "板栗": "🌰", "错误": "❌ ✖️", "不看": "🙈",
    "左边": "⬅️ 👈", "悲伤": "😢 😭 😞", "说话": "💬", "哈密瓜": "🍈",
    "营业中": "🈺", "海贝": "🐚", "尝": "😋 👅", "裙子": "👗", "百货大楼": "🏬",
    "好运": "🍀 ✨", "游乐场": "🎡 🎢 🎠", "十八禁": "🔞", "耶": "✌️",
    "血型": "🅰 🅱 🆎 🅾", "快跑": "🏃 💨", "虫子": "🐛 🐜 🐞 🐌",
    "思考": "💭 😔", "邪恶": "😈 👿", "服务员": "💁", "服装": "👕 👗 👔 👖",
    "楼房": "🏢 🏠", "喜欢": "😍 ❤️ 👍", "救命": "🆘 🚑", "零": "0⃣️",
    "男性": "👨 🚹", "舞者": "💃 👯", "怪兽": "👾 👹", "漩涡": "🌀", "单人": "👤",
    "糟糕": "😱 😖", "疑问": "❓ ❔", "朋友": "👬 👭 👫", "赛车": "🚗 🏁",
    "谨言": "🙊", "进行": "▶️", "旋律": "🎵 🎶 🎼", "丸子": "🍡 🍢",
    "轻松": "😌 ☺️", "便便": "💩", "右边": "➡️ 👉", "海浪": "🌊", "指定": "🈯️",
    "一": "1⃣️", "二": "2⃣️", "三": "3⃣️", "四": "4⃣️", "五": "5⃣️", "六": "6⃣️",
    "七": "7⃣️", "八": "8⃣️", "九": "9⃣️", "十": "🔟", "快餐": "🍔 🍟", "下面": "⬇️ 🔽", "不说": "🙊", "祖父": "👴",
    "自然": "🌲 🌴 🌵 🌾", "ok": "👌 🆗", "OK": "🆗 👌",
    # Characters no keyword of CLDR is equal to; "没有" is only inside a
    # keyword of the teacup.
    "上": "⬆️ 🔼 👆 ☝️", "下": "⬇️ 🔽 👇", "左": "⬅️ ◀️ 👈", "右": "➡️ ▶️ 👉",
    "好": "👌 👍 🆗", "月": "🌙 🌕 🈷️", "有": "🈶", "顶": "👍", "看": "👀",
    "比": "🆚", "指": "👆 👇 👈 👉 ☝️", "眼": "👀", "禁": "🈲 🚫 ⛔️", "无": "🈚️",
    "合": "🈴", "赞": "👍", "没有": "🈚️",
    # 处 is a place or an office (办事处); CLDR names it only inside 处女座,
    # a sign of the zodiac.
    "处": "🏢",
    # CLDR gives 比赛 only as a keyword of the horse (horse racing).
    "比赛": "🆚 🏆 🏁",
    # Words whose head no keyword names, each given the emoji whose CLDR name
    # says the word: 兔女郎 (戴兔耳朵的人), 火锅 (一锅食物), 打车 (出租车), 头像
    # (人像), 旗杆 (旗杆上的三角旗), 龙卷风 (旋风), 稻穗 (稻), 阴天 (阴), 女性
    # (女人, 女士, as 男性). 肉丸: CLDR's meatball is not among the keys;
    # balls on a skewer (串) are.
    "兔女郎": "👯", "火锅": "🍲", "打车": "🚕 🚖", "头像": "👤", "旗杆": "🚩", "龙卷风": "🌀",
    "稻穗": "🌾", "阴天": "☁️ ⛅️", "肉丸": "🍢", "女性": "👩 🚺",
    # Two characters of one meaning (哭泣, 困倦, 票据, 惊叹) and a verb with
    # its object (爱你): the first character names the word.
    "哭泣": "😢 😭", "困倦": "😪", "票据": "🎫", "惊叹": "😲 ❗️", "爱你": "😍 ❤️ 💓",
    # Words whose last character names another thing than the word: 汗水 is
    # sweat, not water (🚰); 惊叹号 and 歌记号 are marks (感叹号, 庵点), not a
    # horn (号角); 红桃 the hearts of a card deck, not a peach; 树袋熊 the koala
    # (考拉), not a bear; 一箭穿心 the heart with an arrow (心中箭了) and
    # 一见钟情 love at first sight (花痴, 心中箭了), not a clock (钟); 鬼脸 a
    # face poked fun with (开玩笑), not any face; 骷髅头 a skull (头骨), not
    # an animal's head; 星光 shining stars, not a torch (光); 祖母 a
    # grandmother, not the ladybird (母).
    "汗水": "💦 😓", "惊叹号": "❗️ ❕ ‼️", "歌记号": "〽️", "红桃": "❤️", "树袋熊": "🐨",
    "一箭穿心": "💘", "一见钟情": "😍 💘", "鬼脸": "😜 😝", "骷髅头": "💀", "星光": "🌟 ✨",
    "祖母": "👵",
    # Words naming one kind of the thing their last character names, where
    # CLDR names other kinds too: a hen (not 公鸡, 小鸡), a cow (奶牛, not
    # 公牛), a green leaf (not 落叶), a red flag (红色旗帜, not a country's),
    # red wine (葡萄酒), snowing (not the snow sports).
    "母鸡": "🐔", "母牛": "🐄", "绿叶": "🍃", "红旗": "🚩", "红酒": "🍷", "下雪": "❄️ ⛄️",
    # Words that hold a keyword of another thing than theirs: 面包车 is a van
    # (小巴), not bread; 喷水池 a fountain (喷泉), not a whale or a shower
    # (喷水); 女士帽 a woman's hat (女帽), not the women's room (女士); 游戏机 a
    # game console (电子游戏), not a slot machine or billiards (游戏); 禁止通话
    # no phones (禁止使用手机), not under-18s (禁止); 爱情旅馆 the love hotel
    # (情人旅馆); 橘色书本 and 红色书本 the orange and red books, not any book
    # (书本); 双蜂骆驼 the two-humped camel (双峰骆驼).
    "面包车": "🚐", "喷水池": "⛲️", "女士帽": "👒", "游戏机": "🎮", "禁止通话": "📵 🚫",
    "爱情旅馆": "🏩", "橘色书本": "📙", "红色书本": "📕", "双蜂骆驼": "🐫",
}

# Characters that negate or forbid: a name holding one says the opposite of
# a word without it.
NEGATIONS = "不没禁反无非"
FORBIDS = "禁"
# Endings that add nothing to what the character before them names.
NOUN_SUFFIXES = "子类朵"
# The most characters a compound keyword may add to a word it holds.
COMPOUND_EXTRA = 2
# Words that frame a symbol's name without adding to what it names.
FRAMES = ("日文的", "“", "”", "按钮", "箭头")

MAX_EMOJI_PER_WORD = 12
MAX_WORDS_PER_EMOJI = 5
EXACT_TARGET = 360  # emoji, besides the unused one, whose list is complete


def load_cldr():
    names = {}
    for sub in ("annotations", "annotationsDerived"):
        root = ET.parse(f"{CLDR}/{sub}/zh.xml").getroot()
        for a in root.iter("annotation"):
            cp, text = a.get("cp"), a.text or ""
            entry = names.setdefault(cp, {"tts": "", "kw": []})
            if a.get("type") == "tts":
                entry["tts"] = entry["tts"] or text
            else:
                entry["kw"] += [x.strip() for x in text.split("|") if x.strip()]
    return names


def bare(name):
    """A symbol's name without its frame: 日文的“秘密”按钮 is 秘密, 向上箭头
    is 向上."""
    for frame in FRAMES:
        name = name.replace(frame, "")
    return name


def compound_of(name, word):
    """True when a name holding the word still names the word's thing: the
    word ends it (带中间点的六芒星 is a 六芒星), or at most two characters are
    added (运动鞋 for 运动, not 运动型多用途车, which names a car)."""
    name = bare(name)
    return name.endswith(word) or len(name) <= len(word) + COMPOUND_EXTRA


def negates(name, word):
    """True when the name says the opposite of the word (不高兴 for 高兴: a
    negation right before it) or forbids something (禁止使用手机, for a word
    that holds no negation)."""
    if any(n in name for n in FORBIDS) and not any(n in word for n in NEGATIONS):
        return True
    return any(n + word in name for n in NEGATIONS if n not in word)


def head(word):
    """The character naming the thing of a word: a Chinese compound names the
    thing of its last part (水蜜桃 is a kind of 桃, not of 水; 旗杆 a pole,
    not a 旗), before a noun suffix (桃子, 球类, 花朵)."""
    if len(word) >= 2 and word[-1] in NOUN_SUFFIXES:
        return word[-2]
    return word[-1]


def score(word, emoji, cldr, loose=False):
    # The signs of the zodiac belong to the zodiac words alone (the fixed
    # rows), not to a common character of their names (处, 鱼).
    if emoji in ZODIAC:
        return 0
    entry = cldr.get(emoji.replace("\ufe0f", ""), {"tts": "", "kw": []})
    tts = entry["tts"]
    # An emoji whose own name negates the word is no emoji for it (📵, the
    # forbidden phone, for 电话; 😒 不高兴 for 高兴).
    if negates(tts, word):
        return 0
    names = [tts] + entry["kw"] + (tts.split(": ") if ": " in tts else [])
    names = [n for n in names if n and not negates(n, word)]
    if word.endswith("国旗") and tts == "旗: " + word[:-2]:
        return 5
    if word == tts:
        return 4
    if word in names or word in (bare(n) for n in names):
        return 3
    # A longer keyword holding the word counts only for a word of two or
    # more characters (one character inside a keyword is no keyword of its
    # own: 比 inside 比赛, 合 inside 合上的书本), and only a compound that
    # still names the word's thing. Such a keyword counts only where no
    # keyword is equal to the word (build); an emoji that no word names
    # otherwise goes to the word that any keyword holds (loose).
    if len(word) >= 2 and any(word in n and (loose or compound_of(n, word)) for n in names):
        return 2
    # A shorter keyword inside the word, where none names it whole: one of
    # two or more characters anywhere (十点 in 十点钟), ranked by how much of
    # the word the emoji's keywords cover (十一点 over 一点 for 十一点钟; 火车
    # and 车站 over 火车 alone for 火车站); one character only where it is the
    # word's head, the thing the word names (see head()).
    inside = [n for n in names if len(n) >= 2 and n in word]
    if inside:
        covered = {i for n in inside for s in range(len(word)) if word.startswith(n, s)
                   for i in range(s, s + len(n))}
        return 1 + 0.01 * len(covered)
    if any(len(n) == 1 and n == head(word) for n in names):
        return 0.5
    return 0


def build():
    cldr = load_cldr()
    emoji = [e for e in EMOJI_KEYS if e != UNUSED_EMOJI]
    order = {e: i for i, e in enumerate(emoji)}
    words = {}
    for w in WORD_KEYS:
        if w in FIXED_WORDS:
            words[w] = FIXED_WORDS[w].split()
        elif w in ZODIAC_WORDS:
            own = ZODIAC[ZODIAC_WORDS.index(w)]
            words[w] = [own] + [z for z in ZODIAC if z != own]
        elif w == "星座":
            words[w] = list(ZODIAC)
        elif w in HAND:
            words[w] = HAND[w].split()
        else:
            scored = sorted(((-score(w, e, cldr), order[e], e) for e in emoji))
            best = -scored[0][0]
            if best == 0:
                raise SystemExit(f"no emoji keyword names {w}: give it a hand-made row")
            # A keyword equal to the word wins over every compound holding it
            # (火车 is no fire engine, 救火车; 电脑 no computer disk, 电脑光盘).
            floor = min(best, 3)
            words[w] = [e for s, _, e in scored if -s >= floor][:MAX_EMOJI_PER_WORD]
            if best < 2:
                words[w] = words[w][:3]
        for e in EXTRA.get(w, "").split():
            if e not in words[w]:
                del words[w][MAX_EMOJI_PER_WORD - 1:]
                words[w].append(e)
    fixed_firsts = {w for w in words if w in FIXED_WORDS or w in ZODIAC_WORDS or w == "星座" or w in HAND}

    # Give every emoji a word: append it to the word that names it best.
    used = {e for v in words.values() for e in v}
    for e in emoji:
        if e in used:
            continue
        cands = sorted((-score(w, e, cldr, loose=True), i, w) for i, w in enumerate(WORD_KEYS)
                       if len(words[w]) < MAX_EMOJI_PER_WORD and w not in fixed_firsts)
        if cands[0][0] == 0:
            raise SystemExit(f"no word names {e}")
        words[cands[0][2]].append(e)
        used.add(e)

    # No emoji may head more than five words: move the later words' heads.
    def heads():
        h = {}
        for w in WORD_KEYS:
            h.setdefault(words[w][0], []).append(w)
        return h
    for _ in range(50):
        over = [(e, ws) for e, ws in heads().items() if len(ws) > MAX_WORDS_PER_EMOJI]
        if not over:
            break
        h = heads()
        for e, ws in over:
            for w in [x for x in ws if x not in fixed_firsts][MAX_WORDS_PER_EMOJI - len(ws):]:
                rest = [x for x in words[w][1:] if len(h.get(x, [])) < MAX_WORDS_PER_EMOJI]
                if rest:
                    words[w].remove(rest[0])
                    words[w].insert(0, rest[0])
                else:  # a fresh head: the best-named emoji heading fewest words
                    pick = sorted(emoji, key=lambda x: (-score(w, x, cldr), len(h.get(x, [])), order[x]))
                    pick = [x for x in pick if len(h.get(x, [])) < MAX_WORDS_PER_EMOJI][0]
                    if pick in words[w]:
                        words[w].remove(pick)
                    words[w].insert(0, pick)
                    del words[w][MAX_EMOJI_PER_WORD:]
                h = heads()
    else:
        raise SystemExit("could not spread the heads")

    # Emoji table: the words headed by the emoji, then other users, at most five.
    users = {e: [w for w in WORD_KEYS if e in words[w]] for e in emoji}
    table = {}
    for e in emoji:
        if e in FIXED_EMOJI:
            table[e] = FIXED_EMOJI[e].split()
            continue
        head = [w for w in users[e] if words[w][0] == e]
        other = [w for w in users[e] if words[w][0] != e]
        table[e] = (head + other)[:MAX_WORDS_PER_EMOJI]
    # Leave out one non-heading user from some complete lists so that the
    # number of complete lists is the fixed figure.
    exact = [e for e in emoji if set(table[e]) == set(users[e])]
    trimmable = [e for e in exact if e not in FIXED_EMOJI and any(words[w][0] != e for w in table[e])]
    surplus = len(exact) - EXACT_TARGET
    if surplus < 0 or surplus > len(trimmable):
        raise SystemExit(f"complete lists: {len(exact)}, cannot reach {EXACT_TARGET}")
    for e in trimmable[len(trimmable) - surplus:]:
        drop = [w for w in table[e] if words[w][0] != e][-1]
        table[e].remove(drop)
    table[UNUSED_EMOJI] = []
    check(words, table)
    return words, table


def check(words, table):
    used = {e for v in words.values() for e in v}
    problems = []
    if len(used) != len(EMOJI_KEYS) - 1 or UNUSED_EMOJI in used or not used <= set(table):
        problems.append("emoji use")
    for w, v in words.items():
        if not 1 <= len(v) <= MAX_EMOJI_PER_WORD or len(set(v)) != len(v) or w not in table[v[0]]:
            problems.append(w)
    for e, ws in table.items():
        if len(ws) > MAX_WORDS_PER_EMOJI or any(e not in words[w] for w in ws):
            problems.append(e)
    exact = sum(1 for e, ws in table.items() if set(ws) == {w for w in words if e in words[w]})
    if exact != EXACT_TARGET + 1:
        problems.append(f"{exact} complete lists")
    if problems:
        raise SystemExit("table check failed: " + ", ".join(problems[:10]))


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write(out, words, table):
    out.write("// Generated by gen_emoji_tables.py from CLDR's Chinese emoji keywords; do not edit.\n")
    out.write("// Each row is a key and its values separated by single spaces.\n")
    out.write('#include "apps/JXInput/core/ZVEmojiSearchUtil.h"\n\n#include <iterator>\n\n')
    out.write("const ZVEmojiTableRow kZVEmojiWordRows[] = {\n")
    for w in WORD_KEYS:
        out.write(f"    {{{c_string(w)}, {c_string(' '.join(words[w]))}}},\n")
    out.write("};\nconst std::size_t kZVEmojiWordRowCount = std::size(kZVEmojiWordRows);\n\n")
    out.write("const ZVEmojiTableRow kZVEmojiEmojiRows[] = {\n")
    for e in EMOJI_KEYS:
        out.write(f"    {{{c_string(e)}, {c_string(' '.join(table[e]))}}},\n")
    out.write("};\nconst std::size_t kZVEmojiEmojiRowCount = std::size(kZVEmojiEmojiRows);\n")


def main():
    words, table = build()
    if len(sys.argv) < 3:
        write(sys.stdout, words, table)
        return
    # Written beside the target and renamed over it, so that a failed run
    # never leaves a partial file for the build to compile.
    target = sys.argv[2]
    partial = target + ".partial"
    with open(partial, "w", encoding="utf-8", newline="\n") as out:
        write(out, words, table)
    os.replace(partial, target)


if __name__ == "__main__":
    main()
