// Word search over item names: folding of Windows-1252 text, the words of a
// query, the match of a name and its rank.
#include "app/logs/itemsearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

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

constexpr size_t kMaxNameWords = 64;

// A name's words (up to kMaxNameWords), and how many of them the leading part holds.
size_t NameWords(const Folded& f, std::string_view* words, size_t* leadWords) {
    const std::string_view text(f.text, f.length);
    size_t count = 0;
    *leadWords = 0;
    for (size_t at = 0; at < f.length && count < kMaxNameWords;) {
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = f.length;
        if (at < f.leadEnd) *leadWords = count + 1;
        words[count++] = text.substr(at, end - at);
        at = end + 1;
    }
    return count;
}

// The match of a folded name: false when a query word is missing; else
// *rank (all but `typical`) and, when given, the mask of the name words some
// query word occurs in.
bool MatchFolded(const SearchQuery& query, const Folded& f, std::string_view name, uint16_t uses, SearchRank* rank,
                 uint64_t* askedOut) {
    if (query.empty()) return false;
    const std::string_view text(f.text, f.length);
    // Most names fail here: one look for each word in the folded text (a
    // word holds no space, so it can only occur inside one word of the name).
    for (const std::string& w : query.words)
        if (text.find(w) == std::string_view::npos) return false;
    if (!rank) return true;

    // The name's words, and for each query word the best word it meets.
    std::string_view words[kMaxNameWords];
    size_t leadWords = 0;
    const size_t count = NameWords(f, words, &leadWords);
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
    r.brand = (f.capitals & all & ~asked) != 0;
    r.extra = uint16_t(count - size_t(std::popcount(asked)));
    r.uses = uses;
    r.usesClass = uses ? uint8_t(std::bit_width(unsigned(uses))) : uint8_t(0);
    r.length = Cap16(name.size());
    *rank = r;
    if (askedOut) *askedOut = asked;
    return true;
}

// Equal in every question asked before `typical`.
bool SameGroup(const SearchRank& a, const SearchRank& b) {
    return a.usesClass == b.usesClass && a.quality == b.quality && a.position == b.position &&
           a.leadExtra == b.leadExtra && a.brand == b.brand;
}

// Fixed-point scale of `typical`, and what each counted word costs.
constexpr double kTypicalScale = 1024.0;
constexpr double kTypicalWordCost = 0.1;

struct Hit {
    size_t index;
    SearchRank rank;
};

bool HasLetter(std::string_view word) {
    return std::any_of(word.begin(), word.end(), [](char c) { return c > '9'; });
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
void RankTypical(const SearchQuery& query, std::span<const std::string_view> names, std::span<Hit> group) {
    struct Member {
        Folded folded;
        std::string_view words[kMaxNameWords];
        size_t count = 0;
        uint64_t asked = 0;
        bool variant = false;
    };
    std::vector<Member> members(group.size());
    std::unordered_set<std::string_view> texts;
    for (size_t k = 0; k < group.size(); ++k) {
        Member& m = members[k];
        const std::string_view name = names[group[k].index];
        FoldName(name, &m.folded);
        SearchRank unused;
        MatchFolded(query, m.folded, name, 0, &unused, &m.asked);
        size_t leadWords = 0;
        m.count = NameWords(m.folded, m.words, &leadWords);
        texts.emplace(m.folded.text, m.folded.length);
    }
    std::unordered_map<std::string_view, uint32_t> holders;   // counted names holding each word
    size_t counted = 0;
    for (Member& m : members) {
        const std::string_view text(m.folded.text, m.folded.length);
        for (size_t at = text.find(' '); at != std::string_view::npos && !m.variant; at = text.find(' ', at + 1))
            m.variant = texts.count(text.substr(0, at)) != 0;
        if (m.variant) continue;
        ++counted;
        for (size_t i = 0; i < m.count; ++i) {
            bool seen = false;   // a word twice in one name counts once
            for (size_t j = 0; j < i && !seen; ++j) seen = m.words[j] == m.words[i];
            if (!seen) ++holders[m.words[i]];
        }
    }
    const double total = double(std::max<size_t>(counted, 1));
    for (size_t k = 0; k < group.size(); ++k) {
        const Member& m = members[k];
        double rarest = 0;
        size_t words = 0;
        for (size_t i = 0; i < m.count; ++i) {
            if ((m.asked & (uint64_t(1) << i)) || !HasLetter(m.words[i])) continue;
            auto it = holders.find(m.words[i]);
            const double held = it == holders.end() ? 0.5 : double(it->second);
            rarest = std::min(rarest, std::log(held / total));
            ++words;
        }
        const double score = words ? rarest - kTypicalWordCost * double(words) : 0.0;
        group[k].rank.typical = int32_t(std::lround(score * kTypicalScale));
    }
}

}  // namespace

bool SearchNameMatch(const SearchQuery& query, std::string_view name, uint16_t uses, SearchRank* rank) {
    if (query.empty()) return false;
    Folded f;
    FoldName(name, &f);
    return MatchFolded(query, f, name, uses, rank, nullptr);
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

std::vector<size_t> SearchRankNames(const SearchQuery& query, std::span<const std::string_view> names,
                                    std::span<const uint16_t> uses) {
    std::vector<Hit> hits;
    for (size_t i = 0; i < names.size(); ++i) {
        SearchRank rank;
        if (SearchNameMatch(query, names[i], i < uses.size() ? uses[i] : uint16_t(0), &rank))
            hits.push_back({i, rank});
    }
    auto before = [](const Hit& a, const Hit& b) { return SearchRankBefore(a.rank, b.rank); };
    // Ranked by the questions before `typical` (all 0 so far), the names of
    // each group of equal ranks stand together; then each group is ranked.
    std::stable_sort(hits.begin(), hits.end(), before);
    for (size_t from = 0; from < hits.size();) {
        size_t to = from + 1;
        while (to < hits.size() && SameGroup(hits[from].rank, hits[to].rank)) ++to;
        if (to - from > 1) {
            const std::span<Hit> group(hits.data() + from, to - from);
            RankTypical(query, names, group);
            std::stable_sort(group.begin(), group.end(), before);
        }
        from = to;
    }
    std::vector<size_t> order;
    order.reserve(hits.size());
    for (const Hit& h : hits) order.push_back(h.index);
    return order;
}
