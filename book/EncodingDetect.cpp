#include "book/EncodingDetect.h"

#include "foundation/io/CFileW.h"
#include "foundation/io/TextCodec.h"

#include <algorithm>
#include <memory>

namespace book {
namespace {

// Frequent characters of written Chinese: about 1,200 of the most frequent
// characters of modern texts by published frequency counts, and the
// traditional forms of those that differ (OpenCC's standard, Taiwan and Hong
// Kong forms). In the project's books (simplified, traditional, vernacular
// and classical) 78 to 90 % of the Han characters are among them; the same
// books decoded with the other of GB18030 and Big5 land on them for only 8 to
// 20 % of the Han characters they give. That gap is what tells the two codes
// apart, and it is wide enough that a small table serves.
const char16_t kFrequentHan[] =
    // Simplified forms, most frequent first.
    u"的一是不了在人有我他这个们中来上大为和国地到以说时要就出会可也你对生能而子那得于"
    u"着下自之年过发后作里用道行所然家种事成方多经么去法学如都同现当没动面起看定天分还"
    u"进好小部其些主样理心她本前开但因只从想实日军者意无力它与长把机十民第公此已工使情"
    u"明性知全三又关点正业外将两高间由问很最重并物手应战向头文体政美相见被利什二等产或"
    u"新己制身果加西斯月话合回特代内信表化老给世位次度门任常先海通教儿原东声提立及比员"
    u"解水名真论处走义各入几口认条平系气题活尔更别打女变四神总何电数安少报才结反受目太"
    u"量再感建务做接必场件计管期市直德资命山金指克许统区保至队形社便空决治展马科司五基"
    u"眼书非则听白却界达光放强即像难且权思王象完设式色路记南品住告类求据程北边死张该交"
    u"规万取拉格望觉术领共确传师观清今切院让识候带导争运笑飞风步改收根干造言联持组每济"
    u"车亲极林服快办议往元英士证近失转夫令准布始怎呢存未远叫台单影具罗字爱击流备兵连调"
    u"深商算质团集百需价花党华城石级整府离况亚请技际约示复病息究线似官火断精满支视消越"
    u"器容照须九增研写称企八功吗包片史委乎查轻易早曾除农找装广显吧阿李标谈吃图念六引历"
    u"首医局突专费号尽另周较注语仅考落青随选列武红响虽推势参希古众构房半节土投某案黑维"
    u"革划敌致陈律足态护七兴派孩验责营星够章音跟志底站严巴例防族供效续施留讲型料终答紧"
    u"黄绝奇察母京段依批群项故按河米围江织害斗双境客纪采举杀攻父苏密低朝友诉止细愿千值"
    u"仍男钱破网热助倒育属坐帝限船脸职速刻乐否刚威毛状率甚独球般普怕弹校苦创假久错承印"
    u"晚兰试股拿脑预谁益阳若哪微尼继送急血惊伤素药适波夜省初喜卫源食险待述陆习置居劳财"
    u"环排福纳欢雷警获模充负云停木游龙树疑层冷洲冲射略范竟句室异激汉村哈策演简卡罪判担"
    u"州静退既衣您宗积余痛检差富灵协角占配征修皮挥胜降阶审沉坚善妈刘读啊超免压银买皇养"
    u"伊怀执副乱抗犯追帮宣佛岁航优怪香著田铁控税左右份穿艺背阵草脚概恶块顿敢守酒岛托央"
    u"户烈洋哥索胡款靠评版宝座释景顾弟登货互付伯慢欧换闻危忙核暗姐介坏讨丽良序升监临亮"
    u"露永呼味野架域沙掉括舰鱼杂误湾吉减编楚肯测败屋跑梦散温困剑渐封救贵枪缺楼县尚毫移"
    u"娘朋画班智亦耳恩短掌恐遗固席松秘谢鲁遇康虑幸均销钟诗藏赶剧票损忽巨炮旧端探湖录叶"
    u"春乡附吸予礼港雨呀板庭妇归睛饭额含顺输摇招婚脱补谓督毒油疗旅泽材灭逐莫笔亡鲜词圣"
    u"择寻厂睡博勒烟授诺伦岸奥唐卖俄炸载洛健堂旁宫喝借君禁阴园谋宋避抓荣姑孙逃牙束跳顶"
    u"玉镇雪午练迫爷篇肉嘴馆遍凡础洞卷坦牛宁纸诸训私庄祖丝翻暴森塔默握戏隐熟骨访弱蒙歌"
    u"店鬼软典欲萨伙遭盘爸扩盖弄雄稳忘亿刺拥徒姆杨齐赛趣曲刀床迎冰虚玩析窗醒妻透购替塞"
    u"努休虎扬途侵刑绿兄迅套贸毕唯谷轮库迹尤竞街促延震弃甲伟麻川申缓潜闪售灯针哲络抵朱"
    u"埃抱鼓植纯夏忍页杰筑折郑贝尊吴秀混臣雅振染盛怒舞圆搞狂措姓残秋培迷诚宽宇猛摆梅毁"
    u"伸摩盟末乃悲拍丁赵侧"
    // The traditional forms of those that differ.
    u"這個們來爲國說時會對於過發後裏種經麼學現當沒動還進樣開從實軍無與長機關點業將兩間"
    u"問並應戰頭體見產話內給門兒東聲員論處義幾認條氣題爾別變總電數報結務場計資許統區隊"
    u"決馬書則聽卻達強難權設記類據邊張該規萬覺術領確傳師觀讓識帶導爭運飛風乾聯組濟車親"
    u"極辦議證轉準遠臺單羅愛擊備連調質團價黨華級離況亞請際約覆線斷滿視須寫稱嗎輕農裝廣"
    u"顯標談喫圖歷醫專費號盡較語僅隨選紅響雖勢參衆構節維劃敵陳態護興驗責營夠嚴續講終緊"
    u"黃絕羣項圍織鬥雙紀採舉殺蘇訴細願錢網熱屬臉職樂剛狀獨彈創錯蘭試腦預誰陽繼驚傷藥適"
    u"衛險陸習勞財環納歡獲負雲龍樹層衝範異漢簡擔靜積餘檢靈協佔徵揮勝階審堅媽劉讀壓銀買"
    u"養懷執亂幫歲優鐵稅藝陣腳惡塊頓島託戶評寶釋顧貨歐換聞壞討麗監臨艦魚雜誤灣減編測敗"
    u"夢溫劍漸貴槍樓縣畫遺祕謝魯慮銷鍾詩趕劇損舊錄葉鄉禮婦歸飯額順輸搖脫補謂療澤滅筆鮮"
    u"詞聖擇尋廠煙諾倫奧賣載宮陰園謀榮孫頂鎮練爺館礎寧紙諸訓莊絲戲隱訪軟薩夥盤擴蓋穩億"
    u"擁楊齊賽牀虛購揚綠貿畢輪庫跡競棄偉緩潛閃燈針絡純頁傑築鄭貝吳圓殘誠寬擺毀趙側為裡"
    u"眾説衞";

constexpr char16_t kHanFirst = 0x4E00;
constexpr char16_t kHanLast = 0x9FFF;

// kFrequentHan as one bit per character of the unified block (2.6 KiB).
class FrequentHan {
public:
    FrequentHan()
    {
        for (const char16_t* p = kFrequentHan; *p; ++p)
            if (*p >= kHanFirst && *p <= kHanLast)
                bits_[(*p - kHanFirst) >> 6] |= uint64_t(1) << ((*p - kHanFirst) & 63);
    }
    bool contains(char16_t u) const
    {
        return u >= kHanFirst && u <= kHanLast && (bits_[(u - kHanFirst) >> 6] >> ((u - kHanFirst) & 63) & 1);
    }

private:
    uint64_t bits_[(kHanLast - kHanFirst + 1 + 63) / 64] = {};
};

const FrequentHan& frequentHan()
{
    static const FrequentHan table;
    return table;
}

// Punctuation of Chinese text: CJK symbols, full-width forms, and the
// general punctuation block's dashes, quotes and ellipsis.
bool isChinesePunctuation(char16_t u)
{
    return (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF) || (u >= 0x2010 && u <= 0x2027) || u == 0x00B7;
}

bool isPrivateUse(char16_t u) { return u >= 0xE000 && u <= 0xF8FF; }

// Points a decoding earns: frequent characters and punctuation count for it;
// replacement characters (bytes that did not decode), private-use characters
// and C1 controls count against it; everything else is neutral.
struct Tally {
    int64_t good = 0;
    int64_t bad = 0;
    int64_t units = 0;

    int64_t score() const { return good - bad; }
};

// Units of a GB18030 or Big5 decoding. ASCII decodes the same in both
// codes, so it is no evidence and is skipped (a download site's header
// lines weigh nothing).
void tallyDecoded(const char16_t* u, const char16_t* end, Tally& t)
{
    const FrequentHan& frequent = frequentHan();
    for (; u < end; ++u) {
        const char16_t c = *u;
        if (c < 0x80)
            continue;
        ++t.units;
        if (c == 0xFFFD)
            t.bad += 2;
        else if (frequent.contains(c) || isChinesePunctuation(c))
            ++t.good;
        else if (c < 0xA0 || isPrivateUse(c))
            ++t.bad;
    }
}

// Units of a UTF-16 reading. Here ASCII is evidence: in the wrong byte order
// it turns into rare characters, while control characters (NUL above all)
// and lone surrogates show that these bytes are not UTF-16 text.
void tallyUtf16(const uint8_t* p, const uint8_t* end, bool bigEndian, Tally& t)
{
    const FrequentHan& frequent = frequentHan();
    const int hi = bigEndian ? 0 : 1;
    for (; end - p >= 2; p += 2) {
        const char16_t c = char16_t(p[hi] << 8 | p[1 - hi]);
        ++t.units;
        if (c < 0x80) {
            if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r')
                ++t.good;
            else
                ++t.bad;
        } else if (c >= 0xD800 && c <= 0xDBFF && end - p >= 4) {
            const char16_t next = char16_t(p[2 + hi] << 8 | p[3 - hi]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                p += 2; // a whole pair: a character of the supplementary planes
                ++t.units;
            } else {
                ++t.bad;
            }
        } else if (frequent.contains(c) || isChinesePunctuation(c)) {
            ++t.good;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c < 0xA0 || isPrivateUse(c) || c >= 0xFFFE) {
            ++t.bad; // a lone surrogate among them
        }
    }
}

// UTF-16 needs zero bytes: at least this many, and one per this many bytes.
constexpr int64_t kUtf16MinZeros = 2;
constexpr int64_t kUtf16BytesPerZero = 4096;
// Fewer units than this are too few to tell a byte order by.
constexpr int64_t kUtf16MinUnits = 4;

// Offset of the first byte of a sample that can start a UTF-16 unit.
uint32_t utf16Start(const ByteSample& s) { return uint32_t(s.offset & 1); }

// UTF-16LE or UTF-16BE when the samples read as UTF-16 text; none otherwise.
std::optional<Encoding> utf16Order(const ByteSample* samples, size_t count)
{
    int64_t bytes = 0;
    int64_t zeros = 0;
    for (size_t i = 0; i < count; ++i) {
        const ByteSample& s = samples[i];
        const uint32_t start = std::min(utf16Start(s), s.size);
        bytes += s.size - start;
        zeros += std::count(s.bytes + start, s.bytes + s.size, uint8_t(0));
    }
    if (zeros < kUtf16MinZeros || zeros * kUtf16BytesPerZero < bytes)
        return std::nullopt;
    Tally le, be;
    for (size_t i = 0; i < count; ++i) {
        const ByteSample& s = samples[i];
        const uint32_t start = std::min(utf16Start(s), s.size);
        tallyUtf16(s.bytes + start, s.bytes + s.size, false, le);
        tallyUtf16(s.bytes + start, s.bytes + s.size, true, be);
    }
    if (le.units < kUtf16MinUnits)
        return std::nullopt;
    // Most units must read as text, and clearly better than the other order.
    const Tally& best = le.score() >= be.score() ? le : be;
    const Tally& other = le.score() >= be.score() ? be : le;
    if (best.score() * 2 < best.units || best.score() <= other.score())
        return std::nullopt;
    return &best == &le ? Encoding::Utf16LE : Encoding::Utf16BE;
}

using Decoder = const uint8_t* (*)(const uint8_t*, const uint8_t*, char16_t*&, bool, bool);

// Decodes one sample into scratch from where a sequence can start: the start
// of the file, or for a later sample the first point the decoder can pick up
// from (see the callers). A sequence cut by the sample's end is left out,
// unless the file ends there too. Returns the end of the decoded units;
// consumed tells how many bytes they came from.
char16_t* decodeSample(Decoder decode, const ByteSample& s, uint32_t start, char16_t* scratch,
                       size_t* consumed = nullptr)
{
    char16_t* out = scratch;
    const uint8_t* next = decode(s.bytes + start, s.bytes + s.size, out, false, s.reachesEnd);
    if (consumed)
        *consumed = size_t(next - (s.bytes + start));
    return out;
}

// Where GB18030 and Big5 decoding of a sample can start: after the first byte
// below 0x30, which is never part of a multi-byte code in either (a line
// break, a space, most ASCII punctuation). A sample without one starts at its
// first byte and may lose one character to the cut.
uint32_t multiByteStart(const ByteSample& s)
{
    if (s.offset == 0)
        return 0;
    for (uint32_t i = 0; i < s.size; ++i)
        if (s.bytes[i] < 0x30)
            return i + 1;
    return 0;
}

// Where UTF-8 decoding of a sample can start: past the continuation bytes of
// a sequence cut by the sample's start.
uint32_t utf8Start(const ByteSample& s)
{
    uint32_t i = 0;
    if (s.offset != 0)
        while (i < s.size && i < 3 && (s.bytes[i] & 0xC0) == 0x80)
            ++i;
    return i;
}

// Every sample valid UTF-8, with at least one multi-byte sequence.
bool allUtf8(const ByteSample* samples, size_t count, char16_t* scratch)
{
    bool multiByte = false;
    for (size_t i = 0; i < count; ++i) {
        const ByteSample& s = samples[i];
        const uint32_t start = utf8Start(s);
        size_t consumed = 0;
        const char16_t* end = decodeSample(io::decodeUtf8, s, start, scratch, &consumed);
        const size_t units = size_t(end - scratch);
        if (io::countReplacements(scratch, units) != 0)
            return false;
        multiByte = multiByte || units < consumed;
    }
    return multiByte;
}

// Big5 must earn this many points more than twice GB18030's to be chosen:
// a few characters that happen to read well in Big5 prove nothing.
constexpr int64_t kBig5Lead = 2;

Encoding gb18030OrBig5(const ByteSample* samples, size_t count, char16_t* scratch)
{
    Tally gb, big5;
    for (size_t i = 0; i < count; ++i) {
        const ByteSample& s = samples[i];
        const uint32_t start = multiByteStart(s);
        tallyDecoded(scratch, decodeSample(io::decodeGb18030, s, start, scratch), gb);
        tallyDecoded(scratch, decodeSample(io::decodeBig5, s, start, scratch), big5);
    }
    const int64_t gbScore = std::max<int64_t>(gb.score(), 0);
    if (big5.score() > 0 && big5.score() >= 2 * gbScore + kBig5Lead)
        return Encoding::Big5;
    return Encoding::Gb18030;
}

} // namespace

std::vector<SampleSpan> sampleSpans(int64_t fileSize)
{
    constexpr uint32_t kStart = 128 * 1024;
    constexpr uint32_t kPiece = 64 * 1024;
    static_assert(kStart + 2 * kPiece == kSampleBudget, "the samples fill the budget");
    if (fileSize <= 0)
        return {};
    if (fileSize <= kSampleBudget)
        return {{0, uint32_t(fileSize)}};
    // The end piece starts at an even offset, so it is a byte shorter when the
    // size is odd; the middle piece lies between the two others.
    const int64_t endOffset = (fileSize - kPiece + 1) & ~int64_t(1);
    const int64_t middle = std::max<int64_t>(kStart, (fileSize / 2 - kPiece / 2) & ~int64_t(1));
    return {{0, kStart}, {middle, kPiece}, {endOffset, uint32_t(fileSize - endOffset)}};
}

std::optional<Encoding> encodingFromStart(const uint8_t* b, size_t n)
{
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return Encoding::Utf16LE;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return Encoding::Utf16BE;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return Encoding::Utf8;
    if (io::looksLikeUtf8(b, std::min<size_t>(n, kSniffWindow)))
        return Encoding::Utf8;
    return std::nullopt;
}

Encoding detectEncoding(const ByteSample* samples, size_t count)
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i) {
        const ByteSample& s = samples[i];
        if (s.offset == 0) {
            if (const std::optional<Encoding> fromStart = encodingFromStart(s.bytes, s.size))
                return *fromStart;
        }
        largest = std::max(largest, s.size);
    }
    if (largest == 0)
        return Encoding::Gb18030;
    if (const std::optional<Encoding> utf16 = utf16Order(samples, count))
        return *utf16;
    // The decoders write at most one unit per byte.
    std::unique_ptr<char16_t[]> scratch(new char16_t[largest]);
    if (allUtf8(samples, count, scratch.get()))
        return Encoding::Utf8;
    return gb18030OrBig5(samples, count, scratch.get());
}

HanTally tallyHan(const char16_t* text, size_t units)
{
    const FrequentHan& frequent = frequentHan();
    HanTally t;
    for (const SampleSpan& span : sampleSpans(int64_t(units))) {
        const char16_t* end = text + span.offset + span.size;
        for (const char16_t* u = text + span.offset; u < end; ++u) {
            if (*u < kHanFirst || *u > kHanLast)
                continue;
            ++t.han;
            t.frequent += frequent.contains(*u) ? 1 : 0;
        }
    }
    return t;
}

bool looksMisread(const char16_t* text, size_t units)
{
    const HanTally t = tallyHan(text, units);
    return t.han >= kMisreadMinHan && t.frequent * kMisreadFrequentShare < t.han;
}

Encoding detectFileEncoding(io::CFileW& file)
{
    const int64_t size = file.size();
    const std::vector<SampleSpan> spans = sampleSpans(size);
    if (spans.empty())
        return Encoding::Gb18030;
    uint32_t total = 0;
    for (const SampleSpan& span : spans)
        total += span.size;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[total]);
    std::vector<ByteSample> samples;
    uint8_t* at = buffer.get();
    for (const SampleSpan& span : spans) {
        const uint32_t got = file.readAt(span.offset, at, span.size);
        samples.push_back({at, got, span.offset, got == span.size && span.offset + span.size == size});
        at += span.size;
        // The start first: a mark or the sniff decide without the rest.
        if (samples.size() == 1) {
            if (const std::optional<Encoding> fromStart = encodingFromStart(samples[0].bytes, samples[0].size))
                return *fromStart;
        }
    }
    return detectEncoding(samples);
}

} // namespace book
