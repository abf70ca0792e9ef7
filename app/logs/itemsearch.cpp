// Word search over item names: folding of Windows-1252 text, the words of a
// query, the match of a name and its rank.
#include "app/logs/itemsearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

// What a byte of Windows-1252 becomes when folded: up to two lower-case
// ASCII letters or digits, or nothing (a separator between words).
struct Fold {
    char out[2];
    uint8_t length;
};

constexpr std::array<Fold, 256> MakeFolds() {
    std::array<Fold, 256> t{};
    auto set = [&t](unsigned byte, const char* to) {
        uint8_t n = 0;
        while (to[n] && n < 2) {
            t[byte].out[n] = to[n];
            ++n;
        }
        t[byte].length = n;
    };
    for (unsigned c = '0'; c <= '9'; ++c) t[c] = {{char(c), 0}, 1};
    for (unsigned c = 'a'; c <= 'z'; ++c) t[c] = {{char(c), 0}, 1};
    for (unsigned c = 'A'; c <= 'Z'; ++c) t[c] = {{char(c - 'A' + 'a'), 0}, 1};
    // The letters of Windows-1252 beyond ASCII, and the superscript digits.
    set(0x83, "f");
    set(0x8A, "s");
    set(0x8C, "oe");
    set(0x8E, "z");
    set(0x9A, "s");
    set(0x9C, "oe");
    set(0x9E, "z");
    set(0x9F, "y");
    set(0xAA, "a");
    set(0xB2, "2");
    set(0xB3, "3");
    set(0xB5, "u");
    set(0xB9, "1");
    set(0xBA, "o");
    for (unsigned base : {0xC0u, 0xE0u}) {
        for (unsigned c = 0; c <= 5; ++c) set(base + c, "a");
        set(base + 6, "ae");
        set(base + 7, "c");
        for (unsigned c = 8; c <= 11; ++c) set(base + c, "e");
        for (unsigned c = 12; c <= 15; ++c) set(base + c, "i");
        set(base + 16, "d");
        set(base + 17, "n");
        for (unsigned c = 18; c <= 22; ++c) set(base + c, "o");
        set(base + 24, "o");
        for (unsigned c = 25; c <= 28; ++c) set(base + c, "u");
        set(base + 29, "y");
        set(base + 30, "th");
    }
    set(0xDF, "ss");
    set(0xFF, "y");
    return t;
}

constexpr std::array<Fold, 256> kFolds = MakeFolds();

// A name folded: its words joined by single spaces, where its leading part
// ends (the first comma, semicolon or opening parenthesis after a word; the
// leading part names the item, the rest tells which kind), and which of its
// first 64 words were written in capitals only (two letters or more, none
// small: the way brand names are written).
struct Folded {
    static constexpr size_t kCap = 2 * 128 + 2;
    char text[kCap];
    size_t length = 0;
    size_t leadEnd = SIZE_MAX;
    uint64_t capitals = 0;
};

bool IsCapital(uint8_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7); }

void FoldName(std::string_view name, Folded* f) {
    f->length = 0;
    f->leadEnd = SIZE_MAX;
    f->capitals = 0;
    bool inWord = false;
    size_t word = 0, capitals = 0, small = 0;   // the word being read: its index, its letters
    auto endWord = [&] {
        if (inWord && word < 64 && capitals >= 2 && small == 0) f->capitals |= uint64_t(1) << word;
        if (inWord) ++word;
        inWord = false;
        capitals = small = 0;
    };
    const size_t limit = Folded::kCap - 3;
    for (char ch : name) {
        if (ch == 0 || f->length >= limit) break;
        const Fold& fold = kFolds[uint8_t(ch)];
        if (fold.length) {
            if (!inWord && f->length) f->text[f->length++] = ' ';
            for (uint8_t k = 0; k < fold.length; ++k) f->text[f->length++] = fold.out[k];
            inWord = true;
            if (IsCapital(uint8_t(ch))) ++capitals;
            else if (fold.out[0] > '9') ++small;
            continue;
        }
        endWord();
        if ((ch == ',' || ch == ';' || ch == '(') && f->length && f->leadEnd == SIZE_MAX) f->leadEnd = f->length;
    }
    endWord();
    if (f->leadEnd == SIZE_MAX) f->leadEnd = f->length;
}

// How a query word meets a name word: 3 the whole word (also with a plural
// ending "s" or "es"), 2 the word's start, 1 inside it, 0 not at all.
int WordQuality(std::string_view q, std::string_view w) {
    if (w.size() < q.size()) return 0;
    if (w.compare(0, q.size(), q) == 0) {
        std::string_view rest = w.substr(q.size());
        return rest.empty() || rest == "s" || rest == "es" ? 3 : 2;
    }
    return w.find(q, 1) != std::string_view::npos ? 1 : 0;
}

uint16_t Cap16(size_t v) { return uint16_t(std::min<size_t>(v, 0xFFFF)); }

}  // namespace

SearchQuery SearchQueryParse(std::string_view text) {
    SearchQuery q;
    if (text.size() > kSearchMaxQueryBytes) text = text.substr(0, kSearchMaxQueryBytes);
    std::string word;
    auto flush = [&] {
        if (!word.empty() && q.words.size() < kSearchMaxWords) q.words.push_back(word);
        word.clear();
    };
    for (char ch : text) {
        if (ch == 0) break;
        const Fold& fold = kFolds[uint8_t(ch)];
        if (!fold.length) {
            flush();
            continue;
        }
        word.append(fold.out, fold.length);
    }
    flush();
    return q;
}

namespace {

// The match of a name given its folded text and words: false when a query
// word is missing; else *rank (all but `typical`) and the mask of the name
// words some query word occurs in.
bool MatchWords(const SearchQuery& query, std::span<const std::string_view> words, size_t leadWords,
                uint64_t capitals, size_t nameLength, uint16_t uses, SearchRank* rank, uint64_t* askedOut) {
    const size_t count = words.size();
    uint64_t asked = 0;   // name words some query word occurs in
    SearchRank r;
    for (const std::string& q : query.words) {
        int best = 0;
        size_t bestAt = 0;
        for (size_t i = 0; i < count; ++i) {
            int quality = WordQuality(q, words[i]);
            if (quality == 0) continue;
            asked |= uint64_t(1) << i;
            if (quality > best) {
                best = quality;
                bestAt = i;
            }
        }
        if (best == 0) return false;   // cut off beyond the words counted
        r.quality = Cap16(r.quality + size_t(best));
        r.position = Cap16(r.position + bestAt);
    }
    const uint64_t all = count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    const uint64_t leadMask = leadWords >= 64 ? ~uint64_t(0) : (uint64_t(1) << leadWords) - 1;
    r.leadExtra = uint16_t(leadWords - size_t(std::popcount(asked & leadMask)));
    r.brand = (capitals & all & ~asked) != 0;
    r.extra = uint16_t(count - size_t(std::popcount(asked)));
    r.uses = uses;
    r.usesClass = uses ? uint8_t(std::bit_width(unsigned(uses))) : uint8_t(0);
    r.length = Cap16(nameLength);
    *rank = r;
    *askedOut = asked;
    return true;
}

// True when every query word occurs in the folded text (a word holds no
// space, so it can only occur inside one word of the name). Most names fail
// here, with one look for each word.
bool HoldsEvery(const SearchQuery& query, std::string_view text) {
    for (const std::string& w : query.words)
        if (text.find(w) == std::string_view::npos) return false;
    return true;
}

// Equal in every question asked before `typical`.
bool SameGroup(const SearchRank& a, const SearchRank& b) {
    return a.usesClass == b.usesClass && a.quality == b.quality && a.position == b.position &&
           a.leadExtra == b.leadExtra && a.brand == b.brand;
}

bool HasLetter(std::string_view word) {
    return std::any_of(word.begin(), word.end(), [](char c) { return c > '9'; });
}

// FNV-1a over folded bytes, continued from `h`.
uint64_t HashBytes(std::string_view bytes, uint64_t h = 14695981039346656037ull) {
    for (char c : bytes) h = (h ^ uint8_t(c)) * 1099511628211ull;
    return h;
}

// Fixed-point scale of `typical`, and what each counted word costs.
constexpr double kTypicalScale = 1024.0;
constexpr double kTypicalWordCost = 0.1;

}  // namespace

bool SearchNameMatch(const SearchQuery& query, std::string_view name, uint16_t uses, SearchRank* rank) {
    if (query.empty()) return false;
    SearchIndex one;
    one.add(name);
    return one.match(query, 0, uses, rank);
}

bool SearchRankBefore(const SearchRank& a, const SearchRank& b) {
    if (a.usesClass != b.usesClass) return a.usesClass > b.usesClass;
    if (a.quality != b.quality) return a.quality > b.quality;
    if (a.position != b.position) return a.position < b.position;
    if (a.leadExtra != b.leadExtra) return a.leadExtra < b.leadExtra;
    if (a.brand != b.brand) return a.brand < b.brand;
    if (a.typical != b.typical) return a.typical > b.typical;
    if (a.extra != b.extra) return a.extra < b.extra;
    if (a.uses != b.uses) return a.uses > b.uses;
    return a.length < b.length;
}

void SearchIndex::add(std::string_view name) {
    Folded f;
    FoldName(name, &f);
    const std::string_view text(f.text, f.length);
    Entry e{};
    e.text = uint32_t(text_.size());
    e.textLength = uint16_t(f.length);
    e.firstWord = uint32_t(words_.size());
    e.capitals = f.capitals;
    e.length = Cap16(name.size());
    text_.append(text);
    uint64_t prefix = 14695981039346656037ull;   // the hash of the text up to each word's end
    for (size_t at = 0; at < f.length && e.wordCount < kMaxNameWords;) {
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = f.length;
        if (at < f.leadEnd) e.leadWords = uint8_t(e.wordCount + 1);
        const std::string_view word = text.substr(at, end - at);
        prefix = HashBytes(text.substr(at == 0 ? 0 : at - 1, end - (at == 0 ? 0 : at - 1)), prefix);
        auto it = ids_.find(word);
        if (it == ids_.end()) it = ids_.emplace(std::string(word), uint32_t(ids_.size())).first;
        words_.push_back({uint16_t(at), uint16_t(end - at), it->second, HasLetter(word), prefix});
        ++e.wordCount;
        at = end + 1;
    }
    entries_.push_back(e);
}

size_t SearchIndex::wordsOf(size_t i, std::string_view* out) const {
    const Entry& e = entries_[i];
    const std::string_view text(text_.data() + e.text, e.textLength);
    for (size_t k = 0; k < e.wordCount; ++k) {
        const Word& w = words_[e.firstWord + k];
        out[k] = text.substr(w.start, w.length);
    }
    return e.wordCount;
}

bool SearchIndex::match(const SearchQuery& query, size_t i, uint16_t uses, SearchRank* rank,
                        uint64_t* asked) const {
    if (query.empty() || i >= entries_.size()) return false;
    const Entry& e = entries_[i];
    if (!HoldsEvery(query, std::string_view(text_.data() + e.text, e.textLength))) return false;
    if (!rank) return true;
    std::string_view words[kMaxNameWords];
    const size_t count = wordsOf(i, words);
    uint64_t unused = 0;
    return MatchWords(query, std::span<const std::string_view>(words, count), e.leadWords, e.capitals, e.length,
                      uses, rank, asked ? asked : &unused);
}

std::vector<size_t> SearchIndex::rank(const SearchQuery& query, std::span<const uint16_t> uses) const {
    std::vector<Hit> hits;
    if (query.empty()) return {};
    for (size_t i = 0; i < entries_.size(); ++i) {
        Hit h{i, {}, 0};
        if (match(query, i, i < uses.size() ? uses[i] : uint16_t(0), &h.rank, &h.asked)) hits.push_back(h);
    }
    auto before = [](const Hit& a, const Hit& b) { return SearchRankBefore(a.rank, b.rank); };
    // Ranked by the questions before `typical` (all 0 so far), the names of
    // each group of equal ranks stand together; then each group is ranked.
    std::stable_sort(hits.begin(), hits.end(), before);
    Scratch scratch;
    scratch.holders.assign(ids_.size(), 0);
    scratch.stamp.assign(ids_.size(), 0);
    for (size_t from = 0; from < hits.size();) {
        size_t to = from + 1;
        while (to < hits.size() && SameGroup(hits[from].rank, hits[to].rank)) ++to;
        if (to - from > 1) {
            const std::span<Hit> group(hits.data() + from, to - from);
            rankTypical(group, &scratch);
            std::stable_sort(group.begin(), group.end(), before);
        }
        from = to;
    }
    std::vector<size_t> order;
    order.reserve(hits.size());
    for (const Hit& h : hits) order.push_back(h.index);
    return order;
}

// Sets `typical` of each hit of a group of names equal in the questions
// before it. A name that only adds words at the end of another name of the
// group ("..., without skin, cooked, boiled" after "..., without skin") is a
// variant of it and is not counted as a holder. For each name, the words no
// query word met and that hold a letter (amounts such as "2%" tell no kind)
// are looked up: the share of the counted names that hold the word; the
// rarest of them decides (ln of its share), less kTypicalWordCost a word.
// Qualifiers most of the group shares ("raw", "canned", "whole") mark the
// ordinary kind; a word few names hold ("glutinous", "sheep") a special one.
void SearchIndex::rankTypical(std::span<Hit> group, Scratch* s) const {
    s->texts.clear();
    for (const Hit& h : group) {
        const Entry& e = entries_[h.index];
        if (e.wordCount) s->texts.insert(words_[e.firstWord + e.wordCount - 1].prefix);
    }
    s->touched.clear();
    size_t counted = 0;
    uint32_t member = 0;
    for (const Hit& h : group) {
        ++member;
        const Entry& e = entries_[h.index];
        bool variant = false;
        for (size_t k = 0; k + 1 < e.wordCount && !variant; ++k)
            variant = s->texts.count(words_[e.firstWord + k].prefix) != 0;
        if (variant) continue;
        ++counted;
        for (size_t k = 0; k < e.wordCount; ++k) {
            const uint32_t id = words_[e.firstWord + k].id;
            if (s->stamp[id] == member) continue;   // a word twice in one name counts once
            s->stamp[id] = member;
            if (s->holders[id]++ == 0) s->touched.push_back(id);
        }
    }
    const double total = double(std::max<size_t>(counted, 1));
    for (Hit& h : group) {
        const Entry& e = entries_[h.index];
        double rarest = 0;
        size_t words = 0;
        for (size_t k = 0; k < e.wordCount; ++k) {
            const Word& w = words_[e.firstWord + k];
            if ((h.asked & (uint64_t(1) << k)) || !w.letter) continue;
            const double held = s->holders[w.id] ? double(s->holders[w.id]) : 0.5;
            rarest = std::min(rarest, std::log(held / total));
            ++words;
        }
        const double score = words ? rarest - kTypicalWordCost * double(words) : 0.0;
        h.rank.typical = int32_t(std::lround(score * kTypicalScale));
    }
    for (uint32_t id : s->touched) {
        s->holders[id] = 0;
        s->stamp[id] = 0;
    }
}

std::vector<size_t> SearchRankNames(const SearchQuery& query, std::span<const std::string_view> names,
                                    std::span<const uint16_t> uses) {
    SearchIndex index;
    index.reserve(names.size());
    for (std::string_view name : names) index.add(name);
    return index.rank(query, uses);
}
